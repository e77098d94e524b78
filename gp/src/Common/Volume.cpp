/*
 * Keeps one process-wide list of drives, filled from the drive provider and guarded by its own
 * lock. Lookups copy an entry out under that lock. A change notice updates the list first, then
 * passes a copy to the listeners with this function's lock released.
 */
#include "gp/src/Common/Volume.h"

#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/Path.h"
#include "gp/src/Common/VolumeListener.h"
#include "platform/volumes/DriveProvider.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

struct VolumeList {
    // Recursive because refreshVolumes and notifyVolumeChange call scanVolumes, which locks again,
    // while already holding it.
    std::recursive_mutex lock;
    std::vector<Volume> volumes; // in the order the provider lists the drives
};

VolumeList& volumeList() {
    static VolumeList list;
    return list;
}

std::atomic<bool> initialised{false};

VolumeKind kindOf(const platform::SystemDrive& drive, char letter) {
    using platform::SystemDriveType;
    switch (drive.type) {
    case SystemDriveType::Fixed:
    case SystemDriveType::RamDisk:
        return VolumeKind::Fixed;
    case SystemDriveType::NoRootDir:
        debugPrint("DriveType DRIVE_NO_ROOT_DIR detected!?!\n");
        return VolumeKind::Fixed;
    case SystemDriveType::Removable:
        return (letter == 'A' || letter == 'B') ? VolumeKind::Floppy : VolumeKind::Removable;
    case SystemDriveType::Remote:
        return VolumeKind::Remote;
    case SystemDriveType::CdRom:
        return VolumeKind::CdRom;
    case SystemDriveType::Unknown:
        break;
    }
    debugPrint("unknown DriveType: %d\n", static_cast<int>(drive.type));
    return VolumeKind::Unknown;
}

char upperLetter(char letter) {
    return (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
}

} // namespace

bool scanVolumes() {
    std::vector<platform::SystemDrive> drives = platform::driveProvider().listDrives();
    VolumeList& list = volumeList();
    std::lock_guard guard(list.lock);
    list.volumes.clear();
    for (const platform::SystemDrive& drive : drives) {
        char letter = upperLetter(drive.letter);
        // Drives without a letter A to Z are skipped, so an index here need not match the
        // provider's.
        if (letter < 'A' || letter > 'Z') continue;
        // The braces matter: they build the two characters "D:", whereas parentheses would ask for
        // 68 colons.
        list.volumes.push_back(
            Volume{std::string{letter, ':'}, kindOf(drive, letter), static_cast<uint32_t>(letter)});
    }
    return !list.volumes.empty();
}

bool initVolumes() {
    initialised.store(true);
    refreshVolumes();
    return true;
}

void refreshVolumes() {
    std::lock_guard guard(volumeList().lock);
    scanVolumes();
}

void exitVolumes() {
    // The exchange lets just one caller clean up; repeated calls, or one before initVolumes, do
    // nothing.
    if (!initialised.exchange(false)) return;
    {
        std::lock_guard guard(volumeList().lock);
        volumeList().volumes.clear();
    }
    clearVolumeListeners();
}

int32_t volumeCount() {
    VolumeList& list = volumeList();
    std::lock_guard guard(list.lock);
    return static_cast<int32_t>(list.volumes.size());
}

bool getVolume(int32_t index, Volume& out) {
    VolumeList& list = volumeList();
    std::lock_guard guard(list.lock);
    if (index < 0 || static_cast<size_t>(index) >= list.volumes.size()) return false;
    out = list.volumes[static_cast<size_t>(index)];
    return true;
}

bool findVolume(const std::string& root, Volume& out) {
    VolumeList& list = volumeList();
    std::lock_guard guard(list.lock);
    for (const Volume& volume : list.volumes) {
        if (volume.root != root) continue;
        out = volume;
        return true;
    }
    return false;
}

bool findVolumeOfPath(const Path& path, Volume& out) {
    return findVolume(path.drive(), out);
}

bool Volume::isMediaPresent() const {
    if (kind == VolumeKind::Fixed) return true;
    // Such a value would be cut to a different letter by the cast to char below.
    if (letter > 0xFF) return true;
    return platform::driveMediaPresent(static_cast<char>(letter));
}

void notifyVolumeChange(VolumeChange change, const Volume& volume) {
    if (!initialised.load()) return;
    // A private copy can take the list's root and kind and outlives the erased entry.
    Volume copy = volume;
    {
        VolumeList& list = volumeList();
        std::lock_guard guard(list.lock);
        // An arrived drive may not be listed yet, so the rescan must precede the search. A removed
        // one is still listed, and its details are copied before the erase. With no match,
        // listeners get the caller's values.
        if (change == VolumeChange::Arrived) scanVolumes();
        for (auto at = list.volumes.begin(); at != list.volumes.end(); ++at) {
            if (at->letter != copy.letter) continue;
            copy.root = at->root;
            copy.kind = at->kind;
            if (change == VolumeChange::Removed) list.volumes.erase(at);
            // Leaving at once is required after erase, which invalidates the iterator.
            break;
        }
    }
    // Called outside the block so that a listener waiting for another thread does not keep that
    // thread from the list.
    callVolumeListeners(change, copy);
}
