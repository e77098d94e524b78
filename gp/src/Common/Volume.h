#pragma once
// The machine's drives (volumes) as the program sees them: a letter, a root "D:" and a kind. The list is
// built at start (initVolumes) from the drive provider (platform/volumes/DriveProvider.h) and rebuilt when a
// medium arrives. Any thread may read it: every access takes the list's own lock, and readers get copies.

#include <cstdint>
#include <string>

class Path;

// Flags of 32 bits, as listener masks use them.
enum class VolumeKind : uint32_t {
    Unknown = 0,
    Fixed = 1,
    CdRom = 2,
    Floppy = 4,
    Removable = 8,
    Remote = 16
};

struct Volume {
    std::string root; // "D:"
    VolumeKind kind = VolumeKind::Unknown;
    uint32_t letter = 0; // upper case

    // True for a fixed drive; otherwise whether the drive holds a readable medium (a drive that cannot be
    // asked counts as holding one).
    bool isMediaPresent() const;
};

// Returns true; the first call sets up the list, every call rescans.
bool initVolumes();
// Rescans under the lock.
void refreshVolumes();
// Empties the volume and listener lists; the next initVolumes starts afresh.
void exitVolumes();
// Rebuilds the list; true when at least one volume exists. Takes the list's lock itself (it may be held).
bool scanVolumes();

int32_t volumeCount();
// False (out unchanged) when index is out of range.
bool getVolume(int32_t index, Volume& out);
// The first volume whose root equals the text byte for byte ("d:" does not find "D:").
bool findVolume(const std::string& root, Volume& out);
bool findVolumeOfPath(const Path& path, Volume& out);
