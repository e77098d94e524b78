#pragma once
// The collection's files in the collection folder: "collection.qxl", the new one being written
// ("collectionNew.qxl") and the ten backups "collection.qxl.bak.000" (newest) to ".bak.009" (oldest).
// A save writes the new file completely first; installing it then shifts the backups up by renames, makes
// backup 000 a link to (or, where links are not possible, a copy of) the current collection, and finally
// renames the new file over "collection.qxl" in one step. So at every moment a complete "collection.qxl"
// stands in the folder, and a step that fails stops the install before anything is lost: the new file then
// stays beside the collection. Any thread; one save of a folder at a time.

#include "gp/src/Common/Path.h"

#include <cstdint>
#include <string>

constexpr int32_t collectionBackupCount = 10;

// "collection.qxl" and "collectionNew.qxl" in folder, with the QXL type; backup 0 .. 9.
Path collectionFilePath(const Path& folder);
Path newCollectionFilePath(const Path& folder);
Path collectionBackupPath(const Path& folder, int32_t index);

enum class CollectionInstall {
    Installed,     // the new file is "collection.qxl" now
    NoNewFile,     // there was nothing to install
    BackupFailed,  // a backup could not be shifted or made: nothing replaced, the new file stays
    ReplaceFailed, // the final rename failed: the old collection and the new file both stay
};

// The first "<stem><n>.<extension>" in folder (n from 1 to 999) that nothing holds, with the type; empty when
// every one is taken. A file an earlier session left beside the collection's own is never written over.
Path freeNumberedFile(const Path& folder, const std::string& stem, const std::string& extension,
                      FileType type);

// Moves "collectionNew.qxl" over "collection.qxl", with keepBackups shifting the backups first.
CollectionInstall installNewCollection(const Path& folder, bool keepBackups);
// Removes a new file that is not to be installed; nothing when there is none.
void discardNewCollection(const Path& folder);

class FileProgress;
class Playlist;
class QxlMix;

// Reads a QXL list file: the path gets the extension "qxl" and the QXL type first, then Playlist::readQxl.
bool readQxlPlaylistFile(Playlist& list, Path& file, bool append, QxlMix* mix, const char* folderOverride,
                         bool setAsFile, FileProgress* progress, bool lookupParent, bool checkFiles);
