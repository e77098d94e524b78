/*
 * Chooses the source of the drive list and tells whether a drive holds its medium. An installed
 * provider comes first, then a default picked from the environment. driveMediaPresent does not ask
 * the provider: it looks the letter up in the drive table and checks the entry's root.
 */
#include "platform/volumes/DriveProvider.h"

#include "platform/paths/DriveTable.h"
#include "platform/volumes/CdromStatus.h"
#include "platform/volumes/LinuxDrives.h"

#include <atomic>
#include <cstdlib>
#include <sys/stat.h>

namespace platform {

namespace {

// Not owned here. The release store and acquire load make sure a thread that sees the pointer also
// sees the provider as it was set up before the store.
std::atomic<DriveProvider*> installed{nullptr};

SystemDriveType typeOfKind(DriveKind kind) {
    switch (kind) {
    case DriveKind::Cdrom:
        return SystemDriveType::CdRom;
    case DriveKind::Removable:
        return SystemDriveType::Removable;
    case DriveKind::Fixed:
        break;
    }
    return SystemDriveType::Fixed;
}

DriveProvider& defaultProvider() {
    static TableDriveProvider table;
    static LinuxDriveProvider linux;
    // Read on each call, so the default can change between calls; an empty value counts as unset.
    const char* fake = std::getenv("SELVANECX_DRIVES");
    if (fake && *fake) return table;
    return linux;
}

} // namespace

DriveProvider& driveProvider() {
    if (DriveProvider* provider = installed.load(std::memory_order_acquire)) return *provider;
    return defaultProvider();
}

void setDriveProvider(DriveProvider* provider) {
    installed.store(provider, std::memory_order_release);
}

std::vector<SystemDrive> TableDriveProvider::listDrives() {
    std::vector<SystemDrive> drives;
    for (const DriveEntry& entry : driveEntries())
        drives.push_back(SystemDrive{entry.letter, typeOfKind(entry.kind), entry.root});
    return drives;
}

bool driveMediaPresent(char letter) {
    std::optional<DriveEntry> entry = findDrive(letter);
    if (!entry) return true;
    struct stat info {};
    if (entry->kind == DriveKind::Cdrom) {
        // A known optical drive whose device or image is gone counts as empty, unlike an unknown
        // letter.
        if (::stat(entry->root.c_str(), &info) != 0) return false;
        // Only a block device can answer the status question; an image file or a folder counts by
        // existing.
        if (S_ISBLK(info.st_mode)) return cdromDiscPresent(entry->root);
        return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode);
    }
    return ::stat(entry->root.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace platform
