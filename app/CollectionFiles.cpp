#include "app/CollectionFiles.h"

#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "gp/src/Common/FileOps.h"
#include "gp/src/Common/NativePath.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Path inFolder(const Path& folder, const std::string& name, bool qxlType) {
    Path file;
    file.setFolder(folder.folder());
    file.setFileName(name);
    if (qxlType) file.setType(qxlPlaylistFileType);
    return file;
}

std::string backupName(int32_t index) {
    char text[32];
    std::snprintf(text, sizeof text, "collection.qxl.bak.%03i", static_cast<int>(index));
    return text;
}

bool exists(const std::string& native) {
    struct stat info {};
    return ::lstat(native.c_str(), &info) == 0;
}

// Makes the renames of the folder durable; a folder that cannot be synced costs durability only.
void syncFolder(const std::string& folderNative) {
    int fd = ::open(folderNative.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Backup 000 as a second name of the current collection; a copy where the file system has no links.
bool makeNewestBackup(const std::string& current, const std::string& backup, const Path& currentPath,
                      const Path& backupPath) {
    if (::link(current.c_str(), backup.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    return copyFile(currentPath, backupPath, true);
}

} // namespace

Path collectionFilePath(const Path& folder) {
    return inFolder(folder, "collection.qxl", true);
}

Path newCollectionFilePath(const Path& folder) {
    return inFolder(folder, "collectionNew.qxl", true);
}

Path collectionBackupPath(const Path& folder, int32_t index) {
    return inFolder(folder, backupName(index), false);
}

CollectionInstall installNewCollection(const Path& folder, bool keepBackups) {
    std::string current;
    std::string fresh;
    if (!toNative(collectionFilePath(folder), current) || !toNative(newCollectionFilePath(folder), fresh))
        return CollectionInstall::NoNewFile;
    if (!exists(fresh)) return CollectionInstall::NoNewFile;
    std::string backups[collectionBackupCount];
    for (int32_t i = 0; i < collectionBackupCount; ++i)
        if (!toNative(collectionBackupPath(folder, i), backups[i])) return CollectionInstall::BackupFailed;

    if (keepBackups) {
        if (::unlink(backups[collectionBackupCount - 1].c_str()) != 0 && errno != ENOENT)
            return CollectionInstall::BackupFailed;
        // Each rename lands on a name the step before emptied; one that fails stops the shift before a
        // backup could be overwritten.
        for (int32_t i = collectionBackupCount - 2; i >= 0; --i) {
            if (!exists(backups[i])) continue;
            if (::rename(backups[i].c_str(), backups[i + 1].c_str()) != 0)
                return CollectionInstall::BackupFailed;
        }
        if (exists(current) && !makeNewestBackup(current, backups[0], collectionFilePath(folder),
                                                 collectionBackupPath(folder, 0)))
            return CollectionInstall::BackupFailed;
    }
    if (::rename(fresh.c_str(), current.c_str()) != 0) return CollectionInstall::ReplaceFailed;
    std::string folderNative;
    if (toNative(folder, folderNative)) syncFolder(folderNative);
    return CollectionInstall::Installed;
}

void discardNewCollection(const Path& folder) {
    Path fresh = newCollectionFilePath(folder);
    if (fileExists(fresh)) deleteFile(fresh);
}

bool readQxlPlaylistFile(Playlist& list, Path& file, bool append, QxlMix* mix, const char* folderOverride,
                         bool setAsFile, FileProgress* progress, bool lookupParent, bool checkFiles) {
    file.setExtension("qxl", false);
    file.setType(qxlPlaylistFileType);
    return list.readQxl(file, append, mix, folderOverride, setAsFile, progress, lookupParent, checkFiles);
}
