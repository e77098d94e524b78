/*
 * Plays one CD track as a sequence of sectors that the reader thread puts into this source's ring.
 * open checks the path against the drive's table, takes a source slot, files the first request and
 * waits for it. From then on readBlock decodes the sector at current_ and seeks to the next, which
 * also files refills. The slot index ties a source to its request entry, and close gives both back
 * once the reader can no longer touch the ring.
 */
#include "engine/sources/CdTrackSource.h"

#include "engine/sources/CdReaderModule.h"
#include "gp/src/Common/ScopedLock.h"
#include "gp/src/Common/Timing.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t pollMs = 30;

// expected has to be lower case, since only text is converted. The caller makes sure that text
// holds n characters.
bool sameNoCase(const char* text, const char* expected, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != expected[i]) return false;
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

int32_t cdTrackNumberOf(const char* path) {
    // "X:\TrackNN.cda": the number sits at characters 8 and 9 of exactly this form.
    if (path == nullptr || std::strlen(path) != 14) return -1;
    if (!std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' || path[2] != '\\') return -1;
    if (!sameNoCase(path + 3, "track", 5) || !sameNoCase(path + 10, ".cda", 4)) return -1;
    if (!isDigit(path[8]) || !isDigit(path[9])) return -1;
    // "E:\Track07.cda" gives 7. Track00 gives 0, which open refuses.
    return (path[8] - '0') * 10 + (path[9] - '0');
}

void cdAbortCurrentLocked(const CdTrackSource* source) {
    CdReaderModule& module = cdModule();
    if (source == nullptr || module.current != source) return;
    // With current cleared, the reader drops further chunks and finishRequest leaves the ring
    // alone, so the rollback below is the last word on this read.
    module.current = nullptr;
    if (module.currentDrive >= 0) module.drives[module.currentDrive].drive.requestAbort();
    module.currentRing->rollback();
}

bool CdTrackSource::driveReady() const {
    return slot_ >= 0 && cdModule().drives[drive_].hasTable.load(std::memory_order_acquire);
}

bool CdTrackSource::open(const char* path) {
    close();
    CdReaderModule& module = cdModule();
    int32_t track = cdTrackNumberOf(path);
    int32_t drive = cdDriveSlotOf(path);
    if (track < 1 || drive < 0 || !module.running.load()) return false;
    if (!ring_.isAllocated()) ring_.init(platform::cdRawSectorSize, ringSectors);
    {
        // A release clears hasTable under this lock before it unloads the drive, so a table found
        // here stays valid until the lock is dropped.
        ScopedLock hold(module.requestLock);
        CdDriveSlot& slot = module.drives[drive];
        if (!slot.hasTable.load()) return false;
        const platform::CdTrackTable& table = slot.drive.table();
        if (track > table.count || table.length[track - 1] == 0) return false;
        drive_ = drive;
        firstSector_ = msfToFrames(table.start[track - 1]) - platform::cdLeadInFrames;
        length_ = msfToFrames(table.length[track - 1]);
        if (!takeSlot()) return false;
        ring_.reset(0);
        current_ = 0;
        // queueFront cuts the request to the track's length. It files into the shared entry, so it
        // needs requestLock and the slot taken above.
        queueFront(firstRequest);
    }
    char text[32];
    std::snprintf(text, sizeof text, "CD Track %i", static_cast<int>(track));
    name_ = text;
    // The wait comes after requestLock is dropped, because the reader needs that lock to take the
    // request and store its chunks.
    if (waitForFirstRead()) return true;
    close();
    return false;
}

bool CdTrackSource::takeSlot() {
    CdReaderModule& module = cdModule();
    // With no source open, entries left from earlier use are emptied before a slot is given out.
    if (module.sourcesInUse == 0) {
        for (int32_t i = 0; i < cdSourceSlots; ++i) {
            module.sources[i] = nullptr;
            module.entries[i].source = nullptr;
            module.entries[i].done.store(true);
        }
    }
    for (int32_t i = 0; i < cdSourceSlots; ++i) {
        if (module.sources[i] != nullptr) continue;
        module.sources[i] = this;
        ++module.sourcesInUse;
        slot_ = i;
        return true;
    }
    return false;
}

bool CdTrackSource::waitForFirstRead() const {
    const CdRequest& entry = cdModule().entries[slot_];
    for (uint32_t waited = 0; waited < openTimeoutMs; waited += pollMs) {
        // done means that the request is over, whether its read succeeded, failed or was dropped
        // with the drive.
        if (entry.done.load()) return true;
        if (!cdModule().running.load()) return false;
        sleepMilliseconds(pollMs);
    }
    return entry.done.load();
}

void CdTrackSource::close() {
    if (slot_ >= 0) {
        CdReaderModule& module = cdModule();
        bool wasCurrent = false;
        {
            ScopedLock hold(module.requestLock);
            // Noted before the abort, which sets current to null.
            wasCurrent = module.current == this;
            cdAbortCurrentLocked(this);
            CdRequest& entry = module.entries[slot_];
            if (entry.source == this) entry.source = nullptr;
            entry.done.store(true);
            ring_.rollback();
            module.sources[slot_] = nullptr;
            --module.sourcesInUse;
        }
        // The reader stops at its next chunk; after that it no longer touches this source.
        if (wasCurrent) {
            // Taken only to wait, as the reader holds readLock for a whole request. It must come
            // after requestLock is released: the reader takes the two in the opposite order and
            // would deadlock.
            ScopedLock reading(module.readLock);
        }
    }
    slot_ = -1;
    length_ = 0;
    current_ = 0;
    name_.clear();
}

uint32_t CdTrackSource::readBlock(int16_t* left, int16_t* right) {
    const uint8_t* sector = nullptr;
    if (driveReady() && current_ >= 0 && current_ < length_) sector = ring_.validSector(current_);
    uint32_t frames = 0;
    if (sector != nullptr) {
        for (int32_t i = 0; i < framesPerBlock; ++i, sector += 4) {
            // Samples are 16-bit, low byte first, left before right: bytes 0x34 0x12 give 0x1234,
            // and 0xFF 0xFF gives -1.
            left[i] = int16_t(uint16_t(sector[0] | sector[1] << 8));
            right[i] = int16_t(uint16_t(sector[2] | sector[3] << 8));
        }
        frames = framesPerBlock;
    } else {
        std::memset(left, 0, framesPerBlock * sizeof(int16_t));
        std::memset(right, 0, framesPerBlock * sizeof(int16_t));
    }
    // The position moves on even when the sector was missing, so a late read costs a block of
    // silence and does not hold up playback. A result of 0 therefore does not by itself mean the
    // end of the track.
    if (slot_ >= 0) seekBlock(current_ + 1);
    return frames;
}
