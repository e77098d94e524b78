/*
 * Decides where CD devices come from: the system installed through setCdDeviceSystem or, without
 * one, the default that works from the drive table. The default looks a letter up at each call,
 * then lets the file type of its root choose between the simulated drive and the Linux device.
 */
#include "platform/cdrom/SystemCdDevices.h"

#include "platform/cdrom/LinuxCdDevices.h"
#include "platform/cdrom/SimCdDrive.h"
#include "platform/paths/DriveTable.h"

#include <atomic>
#include <optional>
#include <sys/stat.h>

namespace platform {

namespace {

// Not owned: an installed system must stay alive until it has been replaced and its users are done
// with it.
std::atomic<CdDeviceSystem*> installed{nullptr};

// The native root of a CD-ROM drive of the table; empty for any other letter.
std::string cdRoot(char letter) {
    std::optional<DriveEntry> entry = findDrive(letter);
    return entry && entry->kind == DriveKind::Cdrom ? entry->root : std::string();
}

bool isImage(const std::string& root) {
    struct stat info {};
    // stat follows links, so a link to an image counts as one. A root that cannot be examined is
    // treated as a device.
    return ::stat(root.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

CdDeviceSystem& cdDeviceSystem() {
    static SystemCdDevices system;
    // Pairs with the release store in setCdDeviceSystem, so a thread that sees the pointer also
    // sees the finished object behind it.
    CdDeviceSystem* chosen = installed.load(std::memory_order_acquire);
    return chosen != nullptr ? *chosen : system;
}

void setCdDeviceSystem(CdDeviceSystem* system) {
    installed.store(system, std::memory_order_release);
}

std::vector<char> SystemCdDevices::cdLetters() {
    std::vector<char> letters;
    for (const DriveEntry& entry : driveEntries())
        if (entry.kind == DriveKind::Cdrom) letters.push_back(entry.letter);
    return letters;
}

std::unique_ptr<CdControlDevice> SystemCdDevices::openControls(char letter) {
    std::string root = cdRoot(letter);
    if (root.empty()) return nullptr;
    if (!isImage(root)) return openLinuxCdControls(root);
    // Default options mean no hooks and no injected faults.
    auto image = std::make_unique<SimCdControls>(SimCdOptions());
    return image->open(root) ? std::move(image) : nullptr;
}

std::unique_ptr<ScsiDevice> SystemCdDevices::openPassThrough(char letter) {
    std::string root = cdRoot(letter);
    if (root.empty()) return nullptr;
    if (!isImage(root)) return openLinuxScsiDevice(root);
    auto image = std::make_unique<SimScsiTarget>(SimCdOptions());
    return image->open(root) ? std::move(image) : nullptr;
}

} // namespace platform
