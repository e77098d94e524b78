// Prints the drives as the program sees them (letter, kind, native root, medium present) and where its
// settings live.

#include "gp/src/Common/Path.h"
#include "gp/src/Common/ShellFolders.h"
#include "gp/src/Common/Volume.h"
#include "platform/paths/DriveTable.h"
#include "platform/settings/SettingsFolders.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

// The switch has no default, so a compiler can warn when a kind is added without a name here.
// Unknown and any value outside the enum reach the last return.
const char* kindName(VolumeKind kind) {
    switch (kind) {
    case VolumeKind::Fixed:
        return "fixed";
    case VolumeKind::CdRom:
        return "cdrom";
    case VolumeKind::Floppy:
        return "floppy";
    case VolumeKind::Removable:
        return "removable";
    case VolumeKind::Remote:
        return "remote";
    case VolumeKind::Unknown:
        break;
    }
    return "unknown";
}

// Gives a suffix to print straight after a path: nothing if stat succeeds, otherwise the note with
// its own leading spaces.
const char* existence(const std::string& native) {
    struct stat info {};
    return ::stat(native.c_str(), &info) == 0 ? "" : "  (not there yet)";
}

void printDrives() {
    // Only the variable's presence is tested, so an empty value also prints the note.
    std::printf("Drives%s:\n", std::getenv("SELVANECX_DRIVES") ? " (from SELVANECX_DRIVES)" : "");
    std::printf("  %-6s %-10s %-6s %s\n", "drive", "kind", "medium", "native root");
    for (int32_t i = 0; i < volumeCount(); ++i) {
        Volume volume;
        // A volume that cannot be read ends the list; the ones after it are not tried.
        if (!getVolume(i, volume)) break;
        // The native root isn't taken from the Volume but looked up by letter in the drive table;
        // a letter without an entry there prints "?".
        std::optional<platform::DriveEntry> entry = platform::findDrive(static_cast<char>(volume.letter));
        std::printf("  %-6s %-10s %-6s %s\n", volume.root.c_str(), kindName(volume.kind),
                    volume.isMediaPresent() ? "yes" : "no", entry ? entry->root.c_str() : "?");
    }
}

void printFolders() {
    std::string user, machine;
    std::printf("Settings:\n");
    if (platform::userSettingsFolder("SelvaneCX", user)) {
        std::string file = platform::settingsFileIn(user);
        std::printf("  user     %s%s\n", file.c_str(), existence(file));
        std::string letters = user + "/drive-letters.conf";
        std::printf("  letters  %s%s\n", letters.c_str(), existence(letters));
    } else {
        std::printf("  user     (no home folder found)\n");
    }
    // Unlike the user folder, a machine folder that isn't found prints no line at all.
    if (platform::machineSettingsFolder("SelvaneCX", machine)) {
        std::string file = platform::settingsFileIn(machine);
        std::printf("  machine  %s%s (read only)\n", file.c_str(), existence(file));
    }
    std::printf("User folders:\n");
    for (const char* name : {"My Music", "Personal"}) {
        std::string folder;
        // The condition of ?: is evaluated first, so folder is already filled when c_str() is
        // called.
        std::printf("  %-9s %s\n", name, readShellFolder(name, folder) ? folder.c_str() : "(none)");
    }
}

} // namespace

int main() {
    // The volume list must be set up before printDrives walks it, and it is released only after
    // all printing is done.
    initVolumes();
    printDrives();
    printFolders();
    exitVolumes();
    return 0;
}
