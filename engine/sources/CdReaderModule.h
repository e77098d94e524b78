#pragma once
// The CD layer's shared state, inside the engine's source library only: the drive slots, the request
// entries (one per source slot) and the reader thread.
// Locks: readLock is held by the reader for the whole of a request, so that whoever takes it knows no read
// is running; requestLock guards the entries, the source slots, the current read and every change of a
// source's ring windows, and is held only for short steps (never across a drive read). Order: readLock
// before requestLock.

#include "engine/sources/CdReader.h"
#include "engine/sources/SectorRing.h"
#include "gp/src/Common/CriticalSection.h"
#include "gp/src/Common/Event.h"
#include "gp/src/Common/Thread.h"
#include "platform/cdrom/CdDrive.h"

#include <atomic>
#include <cstdint>

class CdTrackSource;

constexpr int32_t cdSourceSlots = 3;

struct CdRequest {
    const CdTrackSource* source = nullptr; // null: empty
    SectorRing* ring = nullptr;
    int32_t trackFirst = 0; // absolute first sector of the track
    int32_t start = 0;      // relative to the track
    int32_t count = 0;
    int32_t drive = 0;
    std::atomic<bool> done{true};
};

struct CdDriveSlot {
    std::atomic<char> letter{0};
    // Set once the drive's table of contents is accepted, cleared when it is released; the reader and the
    // sources use the drive only while it is set.
    std::atomic<bool> hasTable{false};
    platform::CdDrive drive;
};

class CdReaderThread : public Thread {
protected:
    void run() override;
};

struct CdReaderModule {
    std::atomic<bool> running{false};
    Event wakeUp; // manual reset
    CriticalSection readLock;
    CriticalSection requestLock;
    CdRequest entries[cdSourceSlots];
    int32_t position = 0;
    // The source whose request the reader serves, with what the chunk callback needs of it.
    const CdTrackSource* current = nullptr;
    SectorRing* currentRing = nullptr;
    int32_t currentTrackFirst = 0;
    int32_t currentDrive = -1;
    const CdTrackSource* sources[cdSourceSlots] = {};
    int32_t sourcesInUse = 0;
    CdDriveSlot drives[cdDriveSlots];
    CdReaderThread thread;
};

CdReaderModule& cdModule();
// The slot (0 or 1) whose letter is the first character of driveText in upper case, -1 for none.
int32_t cdDriveSlotOf(const char* driveText);
// Under requestLock: stops the current read when it is that source's, rolling its ring back.
void cdAbortCurrentLocked(const CdTrackSource* source);
