#pragma once
// The one boundary between the program's Windows-shaped Paths and native Linux names. Every open, stat,
// opendir, rename, drop, chooser answer and command-line argument passes through it. Drive letters map to
// native roots by the drive table (platform/paths/DriveTable.h); "C:" is "/" unless the table says otherwise.
// Any thread.

#include <string>
#include <string_view>

class Path;

// The native name of a path; false (and an empty text) when it has none: an empty path, a network path
// ("\\server\share"), a drive letter the table does not know, or a text holding a zero byte.
// "." and ".." are resolved within the drive and never climb above its root. A path without a drive is
// relative to the current directory, one that starts with a separator is on drive C:, and "D:name" counts
// from the root of D:.
bool toNative(const Path& path, std::string& native);
std::string toNative(const Path& path);
// The same for a bare text in the program's form (as a Path's full path).
bool toNativeText(std::string_view text, std::string& native);

// The Path of a native name, by the longest drive root that contains it. A relative name is taken from the
// current directory. A name ending in '/' (or a drive root itself) becomes a Folder path. False (and out
// cleared) when no drive holds the name or when a part of it contains a backslash, which the program's form
// cannot represent.
bool fromNative(std::string_view native, Path& out);
