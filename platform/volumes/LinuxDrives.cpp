/*
 * Builds the lettered drive list from the kernel's mount table and the optical device nodes. The
 * provider reads the table, has the entries filtered and classified into candidates sorted by key,
 * and matches those keys with stored letters under its lock. Candidates, keys and letters
 * correspond by index, so nothing may reorder one of them in between. The root file system joins
 * as C: at the end, and the sorted result goes to the program's drive table when the sources ask
 * for it.
 */
#include "platform/volumes/LinuxDrives.h"

#include "platform/paths/DriveTable.h"
#include "platform/settings/SettingsFolders.h"
#include "platform/settings/SmallFile.h"
#include "platform/volumes/DriveLetters.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr size_t maxMountInfoBytes = 4 * 1024 * 1024;
// Linux gives block major 11 to its sr driver, so such a mount is optical whatever its source is
// called.
constexpr unsigned scsiCdromMajor = 11;

// Matches the whole type name, so a FUSE file system counts only with its listed subtype, such as
// "fuse.sshfs". Other types go on to the device and folder tests in classifyMount.
bool isNetworkFs(const std::string& type) {
    static const char* const network[] = {"nfs",   "nfs4", "cifs",       "smb3",        "smbfs",
                                          "ncpfs", "afs",  "ceph",       "glusterfs",   "9p",
                                          "davfs", "coda", "fuse.sshfs", "fuse.davfs2", "fuse.glusterfs"};
    return std::any_of(std::begin(network), std::end(network),
                       [&](const char* name) { return type == name; });
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The closing slash matters: "/media/ana/STICK" matches, but a mount on "/media" itself does not.
bool underMediaFolder(const std::string& mountPoint) {
    return startsWith(mountPoint, "/media/") || startsWith(mountPoint, "/run/media/");
}

bool readFirstByte(const std::string& native, char& byte) {
    std::string text;
    if (readSmallFile(native, 64, text) != SmallFileRead::Ok || text.empty()) return false;
    byte = text[0];
    return true;
}

// The kernel marks removable media on the whole disk; a partition's own folder has a "partition" file.
bool isRemovableBlock(const std::string& sysRoot, unsigned major, unsigned minor) {
    // Major 0 belongs to mounts without a real block device, such as tmpfs, so there is no disk to
    // ask.
    if (major == 0) return false;
    std::string link = sysRoot + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    char resolved[PATH_MAX];
    // The link must be resolved before the path is cut. For 8:1 it may lead to
    // ".../block/sda/sda1"; the "partition" file there sends the lookup up to ".../block/sda",
    // which holds the flag.
    if (!::realpath(link.c_str(), resolved)) return false;
    std::string folder = resolved;
    struct stat info {};
    if (::stat((folder + "/partition").c_str(), &info) == 0) folder = folder.substr(0, folder.rfind('/'));
    char flag = 0;
    return readFirstByte(folder + "/removable", flag) && flag == '1';
}

bool isOpticalSource(const MountEntry& mount, const std::vector<std::string>& optical) {
    if (mount.major == scsiCdromMajor) return true;
    return std::find(optical.begin(), optical.end(), mount.source) != optical.end();
}

// False for a mount that gets no letter.
bool classifyMount(const MountEntry& mount, const std::vector<std::string>& optical,
                   const std::string& sysRoot, SystemDriveType& type) {
    // The root is left out because listDrives adds it as C: itself.
    if (mount.mountPoint == "/" || mount.fsType == "autofs") return false;
    if (mount.mountPoint.find('\\') != std::string::npos) return false;
    // A disc is reached through its device candidate; its mount would give the same drive a second
    // letter.
    if (isOpticalSource(mount, optical)) return false;
    if (isNetworkFs(mount.fsType)) {
        type = SystemDriveType::Remote;
        return true;
    }
    bool removable = isRemovableBlock(sysRoot, mount.major, mount.minor);
    // The folder test catches disks that the kernel does not flag as removable but that are
    // mounted where removable media go.
    if (removable || underMediaFolder(mount.mountPoint)) {
        type = SystemDriveType::Removable;
        return true;
    }
    type = SystemDriveType::Fixed;
    // A fixed disk gets a letter only below /mnt: "/mnt/data" does, "/home" does not, although
    // type is set in both cases.
    return startsWith(mount.mountPoint, "/mnt/");
}

// Remote drives take the default branch and enter the table as Fixed.
DriveKind tableKind(SystemDriveType type) {
    switch (type) {
    case SystemDriveType::CdRom:
        return DriveKind::Cdrom;
    case SystemDriveType::Removable:
        return DriveKind::Removable;
    default:
        return DriveKind::Fixed;
    }
}

// Needs at least one drive, because the fallback reads the first entry; listDrives always supplies
// C:.
void publish(const std::vector<SystemDrive>& drives) {
    std::vector<DriveEntry> entries;
    for (const SystemDrive& drive : drives)
        entries.push_back(DriveEntry{drive.letter, drive.root, tableKind(drive.type)});
    if (setDriveTable(entries)) return;
    // One odd root must not cost the user every other drive.
    setDriveTable({entries.front()});
    for (size_t i = 1; i < entries.size(); ++i)
        addDrive(entries[i]);
}

} // namespace

std::vector<DriveCandidate> findDriveCandidates(const std::vector<MountEntry>& mounts,
                                                const std::vector<std::string>& opticalDevices,
                                                const std::string& sysRoot) {
    // A later line for the same mount point stacks over the earlier one.
    std::map<std::string, DriveCandidate> byMountPoint;
    for (const MountEntry& mount : mounts) {
        SystemDriveType type{};
        if (!classifyMount(mount, opticalDevices, sysRoot, type)) {
            // An unlettered mount also hides what lies below it: autofs over a disk at "/mnt/x"
            // removes the disk, while a network mount listed after autofs stays.
            byMountPoint.erase(mount.mountPoint);
            continue;
        }
        byMountPoint[mount.mountPoint] = DriveCandidate{"mount:" + mount.mountPoint, mount.mountPoint, type};
    }
    std::vector<DriveCandidate> candidates;
    for (const std::string& device : opticalDevices)
        if (device.find('\\') == std::string::npos)
            candidates.push_back(DriveCandidate{"device:" + device, device, SystemDriveType::CdRom});
    for (auto& [mountPoint, candidate] : byMountPoint)
        candidates.push_back(std::move(candidate));
    // Text order puts "device:" keys before "mount:" keys, and sr10 before sr2.
    std::sort(candidates.begin(), candidates.end(),
              [](const DriveCandidate& a, const DriveCandidate& b) { return a.key < b.key; });
    return candidates;
}

std::vector<std::string> findOpticalDevices(const std::string& deviceFolder) {
    std::vector<std::pair<unsigned long, std::string>> found;
    DIR* folder = ::opendir(deviceFolder.c_str());
    if (!folder) return {};
    while (const dirent* entry = ::readdir(folder)) {
        const char* name = entry->d_name;
        // The tests run left to right, so a shorter name stops at its terminator before anything
        // beyond it is read.
        if (name[0] != 's' || name[1] != 'r' || name[2] == '\0') continue;
        char* end = nullptr;
        unsigned long number = std::strtoul(name + 2, &end, 10);
        // strtoul would accept a sign or leading space, hence the explicit digit test. "sr0"
        // passes; "sr+1" and "sr0p1" do not.
        if (*end != '\0' || name[2] < '0' || name[2] > '9') continue;
        found.emplace_back(number, deviceFolder + "/" + name);
    }
    ::closedir(folder);
    // Pairs compare by number first, so sr2 comes before sr10.
    std::sort(found.begin(), found.end());
    std::vector<std::string> devices;
    for (auto& item : found)
        devices.push_back(std::move(item.second));
    return devices;
}

// Empty when there is no settings folder; listDrives then assigns letters without loading or
// saving any.
std::string LinuxDriveProvider::letterFile() const {
    if (!sources_.letterFile.empty()) return sources_.letterFile;
    std::string folder;
    if (!userSettingsFolder("SelvaneCX", folder)) return {};
    return folder + "/drive-letters.conf";
}

std::vector<SystemDrive> LinuxDriveProvider::listDrives() {
    std::string text;
    readSmallFile(sources_.mountInfo, maxMountInfoBytes, text);
    std::vector<DriveCandidate> candidates = findDriveCandidates(
        parseMountInfo(text), findOpticalDevices(sources_.deviceFolder), sources_.sysRoot);
    std::vector<std::string> keys;
    for (const DriveCandidate& candidate : candidates)
        keys.push_back(candidate.key);

    std::vector<char> letters;
    {
        // Loading, assigning and saving form one step, so two threads using this provider cannot
        // both work from the same old table and overwrite each other's letters.
        std::lock_guard guard(lettersLock_);
        std::string file = letterFile();
        std::map<std::string, char> stored =
            file.empty() ? std::map<std::string, char>() : loadDriveLetters(file);
        // A failed save is only reported; this listing still uses the letters just assigned.
        if (assignDriveLetters(stored, keys, letters) && !file.empty() && !saveDriveLetters(file, stored))
            std::fprintf(stderr, "cannot store the drive letters in %s\n", file.c_str());
    }
    std::vector<SystemDrive> drives{SystemDrive{'C', SystemDriveType::Fixed, "/"}};
    // Letter 0 means the candidate got none, and it is dropped from the list.
    for (size_t i = 0; i < candidates.size(); ++i)
        if (letters[i] != 0)
            drives.push_back(SystemDrive{letters[i], candidates[i].type, candidates[i].root});
    std::sort(drives.begin(), drives.end(),
              [](const SystemDrive& a, const SystemDrive& b) { return a.letter < b.letter; });
    if (sources_.updateDriveTable) publish(drives);
    return drives;
}

} // namespace platform
