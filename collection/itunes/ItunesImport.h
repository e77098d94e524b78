#pragma once
// Takes an iTunes library over into the collection each time the collection loads: every track the
// library lists is added when the collection lacks it (tags read, import date stamped) or, unless only new
// tracks are wanted, has its tags read again; rating, bit rate and length come from the library. On request
// every library playlist is written as a QXL file of its own into the playlist folder, its rows shared with
// the collection. The files carry the mark of a mirror (writeQxlMirror): a later import writes each
// playlist into the file it wrote for it before, and never over a file it did not write (a user's playlist
// of the same name, a file saved since by the user); such a name is passed over for the next numbered one.
// Runs on the job thread of the collection loading while the user interface waits (the collection is not
// locked). The XML layer must be started.

#include "gp/src/Common/FileType.h"

#include <cstdint>
#include <string>

class Path;
class Playlist;

// The library file where iTunes keeps it: "<My Music>\iTunes\iTunes Music Library.xml", or the bare file
// name when the music folder is not known. The default of the preference "ITunesLibrary".
std::string findItunesLibrary();

// False when the library cannot be read or is not a supported property list (the collection is then
// unchanged), and when playlists are asked for but the library has none after its tracks or the playlist
// folder does not exist (the tracks are imported then). A library without tracks gives true.
bool importItunesLibrary(const Path& libraryFile, Playlist& collection, bool writePlaylists, bool onlyAddNew,
                         const Path& playlistFolder, FileType playlistType);

// The playlist file for an iTunes playlist name: one file name in playlistFolder with the extension "qxl".
// Separators, drive colons, wildcard and control characters become "_", leading dots too, so that a name
// never leads out of the folder or to a hidden file; trailing blanks and dots are dropped and long names
// cut. A number from 2 on follows the name as " (2)". False when no such file name fits in the folder.
bool itunesPlaylistFile(const std::string& name, const Path& playlistFolder, FileType playlistType, Path& out,
                        int32_t number = 1);
