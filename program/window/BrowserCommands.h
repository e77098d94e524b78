#pragma once
// The browser's commands on the application's lists, apart from the tree and the track list that show them:
// adding the selection to the deck playlist, deleting it (from the list, the collection or the disk),
// reading tags, clearing play marks, finding moved files again, the playlist files below the playlists
// folder, and the lists made from dropped files. The browser panel runs them with its shown list and list
// index and redraws afterwards. GUI thread only; the application owns every list.

#include "gp/src/Common/Path.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class DjApp;
class Playlist;
class Track;

namespace browserCommands {

// The tracks of the selected rows in row order.
std::vector<Track*> selectedTracks(const Playlist& list);

// Each selected track into the collection (duplicates found, the collection's record kept) and appended to
// the deck playlist, where its row is selected. Nothing from the deck playlist itself.
void addSelectionAtEnd(DjApp& app, Playlist& shown, int32_t shownIndex);
// Each selected track inserted into the deck playlist at the next row to play, in row order, selected;
// with no next row the tracks go at the end. From the deck playlist itself the selected rows move there,
// except those loaded in deck A or B, which stay where they are.
void addSelectionAsNext(DjApp& app, Playlist& shown, int32_t shownIndex);

// The question before a delete (string id, 0: none) for a list index, and whether the list's files go
// from the disk with the rows.
int32_t deletePrompt(int32_t shownIndex, bool erase);
bool deletesFiles(int32_t shownIndex, bool erase);
// The whole delete: nothing in live mode for the collection, browse and search lists; the question (any
// answer but Yes stops); the rows removed under lock (locked rows of the deck playlist stay); when
// deletesFiles each file is deleted first and its row leaves only when the file is gone; then the messages
// that rows stayed and which files could not be deleted. True when the rows were gone through.
bool deleteSelection(DjApp& app, Playlist& shown, int32_t shownIndex, bool erase, std::recursive_mutex* lock);
// The message naming files that could not be deleted from the disk (the first ones, and how many more).
std::string undeletedFilesMessage(const std::vector<std::string>& files);

// Reads the tags of the selected MP3 files again; every list redraws them. The number read.
int32_t readSelectedTags(Playlist& shown);
// Play marks (loaded, played) cleared on the deck playlist, the collection and the explorer list.
void clearPlayMarks(DjApp& app);
// The row of list that deck's last load named (-1 when none).
int32_t deckTrackRow(DjApp& app, const Playlist& list, int32_t deck);

// Each selected missing track of shown takes the location of its match in found: the same audio
// fingerprint when it has one, else the same title, artist and file name with extension. The number moved.
int32_t relocateSelection(Playlist& shown, const Playlist& found);

// A playlist file's location: folder + the cleaned name + ".qxl"; false for a name that cleaning refuses.
bool playlistFileIn(const Path& folder, const std::string& typedName, Path& out);
// Renames a playlist file within its folder; false for a refused name, an existing target or a failed move.
bool renamePlaylistFile(const Path& file, const std::string& typedName, Path& renamed);

// A temporary list filled from dropped paths in order: tracks (tags read), folders (their audio files, not
// their sub-folders), M3U and QXL playlists; anything else skipped.
void fillFromDroppedFiles(const std::vector<Path>& paths, Playlist& list);

// Each track into the collection (duplicates found, import date set) and into list, where its row is
// selected when select; the rows in list.
std::vector<int32_t> addThroughCollection(DjApp& app, const std::vector<Track*>& tracks, Playlist& list,
                                          bool select);

} // namespace browserCommands
