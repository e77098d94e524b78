#pragma once
// The drive list of this machine: "C:" is the root file system, then one letter for each optical drive
// (/dev/srN, its device as root) and for each other mounted file system the user would look for: removable
// media, anything under /media, /run/media or /mnt, and network mounts. Letters are kept across runs
// (DriveLetters.h). Listing may run on any thread; one lock serialises the letter table.

#include "platform/volumes/DriveProvider.h"
#include "platform/volumes/MountInfo.h"

#include <mutex>
#include <string>
#include <vector>

namespace platform {

// One drive beyond C: before it has a letter.
struct DriveCandidate {
    std::string key; // "device:/dev/sr0" or "mount:/media/ana/STICK"
    std::string root;
    SystemDriveType type = SystemDriveType::Fixed;

    bool operator==(const DriveCandidate&) const = default;
};

// Where the Linux provider looks; tests point it at folders of their own.
struct LinuxDriveSources {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string deviceFolder = "/dev";
    std::string sysRoot = "/sys";
    std::string letterFile; // empty: "drive-letters.conf" in the user settings folder of SelvaneCX
    bool updateDriveTable = true;
};

// The optical drives and the mounts worth a letter, sorted by key. Mounts of an optical device, autofs
// placeholders and names that hold a backslash (which the program's paths cannot carry) are left out.
std::vector<DriveCandidate> findDriveCandidates(const std::vector<MountEntry>& mounts,
                                                const std::vector<std::string>& opticalDevices,
                                                const std::string& sysRoot);

// The optical devices "srN" in the folder, as full names in number order.
std::vector<std::string> findOpticalDevices(const std::string& deviceFolder);

class LinuxDriveProvider : public DriveProvider {
public:
    LinuxDriveProvider() = default;
    explicit LinuxDriveProvider(LinuxDriveSources sources) : sources_(std::move(sources)) {}

    std::vector<SystemDrive> listDrives() override;

private:
    std::string letterFile() const;

    LinuxDriveSources sources_;
    std::mutex lettersLock_;
};

} // namespace platform
