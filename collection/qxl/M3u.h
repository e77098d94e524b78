#pragma once
// M3U playlists, read (never written): one file per line, absolute or relative to the playlist's folder,
// with optional "#EXTINF:" lines that give the next file's length in seconds and a title. Files that are
// not found are still added (marked missing). No threads of its own: the GUI thread or a job thread while
// the GUI waits.

#include "gp/src/Common/Path.h"

#include <string>

class Playlist;

// Reads file into the list (replacing its rows, or appending); the list takes the file's name. False when
// the file cannot be opened; the list is then as it was.
bool readM3u(Playlist& list, const Path& file, bool append);

// The location a file line of the playlist in folder names: a drive path, a network path or a path from
// the root stands as written, a native absolute name ("/music/x.mp3") is taken through the drive map, and
// anything else (a name, or a name below sub-folders) is relative to folder.
Path m3uEntryPath(const std::string& line, const std::string& folder);
