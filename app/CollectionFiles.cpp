/*
 * Names the files of the collection folder and swaps a newly written collection in for the current
 * one. The new collection is expected under its own name; installNewCollection shifts the numbered
 * backups up, keeps the current file as backup 000 and only then replaces it. A step that fails
 * ends the installation with the current collection still under its name.
 */
#include "app/CollectionFiles.h"

#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "gp/src/Common/FileOps.h"

#include <cstdio>
#include <string>

namespace {

Path inFolder(const Path& folder, const std::string& name, bool qxlType) {
    Path file;
    file.setFolder(folder.folder());
    file.setFileName(name);
    // Backups go without the playlist type, as their names end in a number: index 7 gives
    // collection.qxl.bak.007.
    if (qxlType) file.setType(qxlPlaylistFileType);
    return file;
}

std::string backupName(int32_t index) {
    char text[32];
    std::snprintf(text, sizeof text, "collection.qxl.bak.%03i", static_cast<int>(index));
    return text;
}

// Backup 000 as a second name of the current collection; a copy where the file system has no links.
bool makeNewestBackup(const Path& current, const Path& backup) {
    switch (hardLink(current, backup)) {
    case HardLink::Made:
        return true;
    case HardLink::NameTaken:
        // Slot 000 should be empty after the shift; if it is not, the backup fails rather than
        // overwrite what is there.
        return false;
    case HardLink::Failed:
        break;
    }
    return copyFile(current, backup, true);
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

Path freeNumberedFile(const Path& folder, const std::string& stem, const std::string& extension,
                      FileType type) {
    // Tries stem1 to stem999 and returns the first name not in use, without creating the file;
    // with stem1 and stem2 present the result is stem3. An empty path means that all are taken.
    for (int32_t n = 1; n < 1000; ++n) {
        Path candidate = inFolder(folder, stem + std::to_string(n) + "." + extension, false);
        candidate.setType(type);
        if (!fileExists(candidate)) return candidate;
    }
    return Path();
}

CollectionInstall installNewCollection(const Path& folder, bool keepBackups) {
    const Path current = collectionFilePath(folder);
    const Path fresh = newCollectionFilePath(folder);
    if (!fileExists(fresh)) return CollectionInstall::NoNewFile;

    if (keepBackups) {
        // The oldest backup goes first, which frees the last slot for the shift.
        if (!deleteFileIfPresent(collectionBackupPath(folder, collectionBackupCount - 1)))
            return CollectionInstall::BackupFailed;
        // Each rename lands on a name the step before emptied; one that fails stops the shift before a
        // backup could be overwritten.
        for (int32_t i = collectionBackupCount - 2; i >= 0; --i) {
            // Runs from high to low: 001 moves to 002 before 000 moves to 001. A gap in the
            // numbering is skipped.
            const Path backup = collectionBackupPath(folder, i);
            if (!fileExists(backup)) continue;
            if (!replaceFile(backup, collectionBackupPath(folder, i + 1)))
                return CollectionInstall::BackupFailed;
        }
        // A first installation has no current file and so nothing to back up. Linking or copying,
        // instead of moving, leaves the current name in place until the replacement.
        if (fileExists(current) && !makeNewestBackup(current, collectionBackupPath(folder, 0)))
            return CollectionInstall::BackupFailed;
    }
    if (!replaceFile(fresh, current)) return CollectionInstall::ReplaceFailed;
    syncFolder(folder);
    return CollectionInstall::Installed;
}

void discardNewCollection(const Path& folder) {
    Path fresh = newCollectionFilePath(folder);
    if (fileExists(fresh)) deleteFile(fresh);
}

bool readQxlPlaylistFile(Playlist& list, Path& file, bool append, QxlMix* mix, const char* folderOverride,
                         bool setAsFile, FileProgress* progress, bool lookupParent, bool checkFiles) {
    // Changes the caller's path too, since file is a reference: afterwards it carries the qxl
    // extension and type.
    file.setExtension("qxl", false);
    file.setType(qxlPlaylistFileType);
    return list.readQxl(file, append, mix, folderOverride, setAsFile, progress, lookupParent, checkFiles);
}
