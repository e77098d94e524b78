#pragma once
// The free file operations on Paths. Each converts its Paths at the native boundary (NativePath.h) and
// reports failure by false, leaving nothing behind; none throws. Any thread.
// Names are taken literally: '*' and '?' are ordinary characters in Linux names.

#include <cstdint>

class Path;

// Anything at the full path (a file, a folder, a link).
bool fileExists(const Path& path);
// The path's folder (drive + directory) is a folder; false for an empty folder part.
bool folderExists(const Path& path);
// True when the folder exists, else creates its last level (a missing parent makes it fail).
bool createFolder(const Path& path);
// The size in bytes of the regular file at the path (links followed); false for anything else.
bool fileSize(const Path& path, uint64_t& size);
// The system refuses this user the reading of the file at path: no read permission on it, or no access to
// a folder on the way to it.
bool readingRefused(const Path& path);
// Only for a File path with a type: true when something exists there, else creates an empty file.
bool createFileIfMissing(const Path& path);
// Moves a file or folder; fails when the target exists. Moves files across file systems by copying.
bool moveFile(const Path& from, const Path& to);
// Copies a regular file with its permissions and modification time. Without failIfExists an existing
// target is replaced only once the copy is complete; a link there keeps pointing at the new contents.
bool copyFile(const Path& from, const Path& to, bool failIfExists);
bool deleteFile(const Path& path);
// Removes the file at path; true also when there was nothing there to remove.
bool deleteFileIfPresent(const Path& path);
// Renames from to to in one step, replacing a file that stands at to.
bool replaceFile(const Path& from, const Path& to);

enum class HardLink { Made, NameTaken, Failed };
// Gives the file at from the second name to. NameTaken when something already stands at to (it is left
// as it is), so that a caller can tell it from a file system that has no links.
HardLink hardLink(const Path& from, const Path& to);
// Makes the renames within the path's folder durable; a folder that cannot be synced costs durability only.
void syncFolder(const Path& path);
// Whether the two paths name one file: the same text, or two names (links followed) of one existing file.
bool sameFile(const Path& a, const Path& b);
// A private folder of this user for temporary files (never a shared, guessable name).
bool tempFolder(Path& out);
