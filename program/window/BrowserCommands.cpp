/*
 * Runs the browser's commands by walking a list's selected rows and changing the lists, the tracks
 * or the files behind them. Loops that remove rows continue from the row before the removed one,
 * because the rows below move up. Appending to the deck playlist and addThroughCollection both
 * swap a track for its collection record first; deletion takes its question and its file rule from
 * two small helpers, and renaming builds its target with playlistFileIn. Commands that alter a
 * list's rows mostly finish with one setChanged call after the loop.
 */
#include "program/window/BrowserCommands.h"

#include "program/window/BrowserRules.h"

#include "app/AppFileTypes.h"
#include "app/DjApp.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"
#include "gp/src/Common/FileOps.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace browserCommands {

namespace {

// A track's record in the collection, a copy added there first when the collection lacks its file; the
// track itself when it cannot be added.
Track* collectionRecord(DjApp& app, Track* track, bool stampImportDate) {
    // The add returns the row of the new or already known record. A failed add shows up as a null
    // record, and the caller's own track is used instead.
    Playlist& collection = app.collection();
    const int32_t row = collection.addTrack(track, false, true, false, stampImportDate, false);
    Track* record = collection.track(row);
    return record ? record : track;
}

// A dropped folder, by its kind or, for a name without a trailing separator, by what is on the disk.
bool droppedFolder(const Path& path, Path& folder) {
    if (path.kind() == PathKind::Folder) {
        folder = path;
        return true;
    }
    if (path.kind() != PathKind::File) return false;
    // A dropped "/music/sets" counts as a file by its form, so it is tried as a folder and
    // accepted only if that folder exists. The out value is written even when the answer is false.
    folder.setFolder(path.fullPath());
    return folderExists(folder);
}

// Compares track objects, not files: another record of the same file does not count as loaded.
bool loadedOnDeck(DjApp& app, const Track* track) {
    return track != nullptr && (app.engineCore().track(0) == track || app.engineCore().track(1) == track);
}

bool sameText(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// The file name with its extension, as a Path splits it.
std::string fileNameOf(const Track& track) {
    Path location;
    // An empty name stands for a track without a location; relocateSelection refuses to match on
    // it.
    if (!track.getLocation(location)) return {};
    return location.name() + location.extension();
}

} // namespace

// The pointers are gathered before the caller changes anything, so adding or selecting rows later
// cannot disturb the walk. The tracks are not owned by the result.
std::vector<Track*> selectedTracks(const Playlist& list) {
    std::vector<Track*> tracks;
    for (int32_t row = list.firstSelected(); row >= 0; row = list.nextSelected(row))
        if (Track* track = list.track(row)) tracks.push_back(track);
    return tracks;
}

void addSelectionAtEnd(DjApp& app, Playlist& shown, int32_t shownIndex) {
    if (shownIndex == ListDeckPlaylist) return;
    Playlist& deck = app.deckPlaylist();
    for (Track* track : selectedTracks(shown)) {
        Track* record = collectionRecord(app, track, true);
        const int32_t row = deck.appendTrack(record, true, false);
        // Adds to the selection the deck playlist already has. A negative row means the track was
        // not appended, so there is nothing to select.
        if (row >= 0) deck.setSelected(row, true);
    }
    deck.setChanged(false);
}

void addSelectionAsNext(DjApp& app, Playlist& shown, int32_t shownIndex) {
    Playlist& deck = app.deckPlaylist();
    int32_t next = app.nextTrackIndex();
    if (shownIndex != ListDeckPlaylist) {
        if (next < 0) {
            addSelectionAtEnd(app, shown, shownIndex);
            return;
        }
        for (Track* track : selectedTracks(shown)) {
            // A refused track leaves next unchanged, so the following one takes its place without
            // a gap. With next at 4, two accepted tracks land in rows 4 and 5.
            if (!deck.insertTrack(next, track, true)) continue;
            deck.setSelected(next, true);
            ++next;
        }
        deck.setChanged(false);
        return;
    }
    if (next < 0) return;
    // The rows to move are held in a list of their own while they are out of the deck playlist.
    Playlist moving;
    int32_t row = deck.firstSelected();
    while (row >= 0) {
        Track* track = deck.track(row);
        // Loaded and locked rows stay put; the walk steps past them without changing next.
        if (loadedOnDeck(app, track) || deck.isLocked(row)) {
            row = deck.nextSelected(row);
            continue;
        }
        moving.appendTrack(track, true, false);
        // If the deck playlist keeps the row, its entry is taken off the holding list again;
        // otherwise the track would be inserted a second time.
        if (!deck.removeEntry(row, false, false)) {
            moving.removeEntry(moving.count() - 1, true, false);
            row = deck.nextSelected(row);
            continue;
        }
        // Removing a row above the target shifts the target up. With next at 5 and rows 2 and 7
        // selected, removing row 2 makes next 4 and turns row 7 into row 6; the moved tracks then
        // go in at 4 and 5.
        if (row < next) --next;
        row = deck.nextSelected(row - 1);
    }
    for (int32_t i = 0; i < moving.count(); ++i) {
        if (!deck.insertTrack(next, moving.track(i), true)) break;
        deck.setSelected(next, true);
        ++next;
    }
    deck.setChanged(false);
}

int32_t deletePrompt(int32_t shownIndex, bool erase) {
    // Erasing from disk takes precedence over the list's own question, so this test comes first.
    // An index that fits no case gives 0, and no question is asked.
    if (erase || shownIndex == ListExplorer) return 13075;
    if (shownIndex >= ListCollection && shownIndex <= ListSearchResults) return 13090;
    if (shownIndex == ListPlaylists || isCaseIndex(shownIndex)) return 13104;
    return 0;
}

bool deletesFiles(int32_t shownIndex, bool erase) {
    return erase || shownIndex == ListExplorer;
}

bool deleteSelection(DjApp& app, Playlist& shown, int32_t shownIndex, bool erase,
                     std::recursive_mutex* lock) {
    // The range test relies on the collection, browse and search indexes lying next to each other.
    // Live mode refuses before any question appears.
    if (app.liveMode && shownIndex >= ListCollection && shownIndex <= ListSearchResults) return false;
    if (shown.firstSelected() < 0) return false;
    // Asked before the lock is taken, so other threads are not held up while the dialog waits for
    // an answer.
    if (const int32_t prompt = deletePrompt(shownIndex, erase);
        prompt != 0 && !app.showMessageById(prompt, 2, false))
        return false;

    // Only the deck playlist is asked without force, which lets it refuse its locked rows; those
    // are counted in stayed.
    const bool force = shownIndex != ListDeckPlaylist;
    const bool alsoParent = shownIndex == ListBrowse || shownIndex == ListSearchResults;
    const bool files = deletesFiles(shownIndex, erase);
    int32_t stayed = 0;
    std::vector<std::string> undeleted;
    std::unique_lock<std::recursive_mutex> held;
    // With a null lock the rows are removed without locking.
    if (lock) held = std::unique_lock<std::recursive_mutex>(*lock);
    int32_t row = shown.firstSelected();
    while (row >= 0) {
        Path location;
        const Track* track = shown.track(row);
        // A track without a location skips the file step and only loses its row. A failed delete
        // keeps the row only while the file still exists, so a file that was already missing does
        // not block removal.
        const bool located = track && track->getLocation(location);
        // The file goes first: a row leaves the list only when its file is gone.
        if (files && located && !deleteFile(location) && fileExists(location)) {
            undeleted.push_back(location.fullPath());
            row = shown.nextSelected(row);
            continue;
        }
        if (shown.removeEntry(row, force, alsoParent)) {
            // After row 3 is removed the old row 4 is row 3, so the search resumes from 2. For row
            // 0 it resumes from -1, before the first row.
            row = shown.nextSelected(row - 1);
        } else {
            ++stayed;
            row = shown.nextSelected(row);
        }
    }
    shown.setChanged(false);
    // Released before the messages, which may wait for the user.
    if (held.owns_lock()) held.unlock();
    if (stayed > 0) app.showMessageById(109, 0, false);
    if (!undeleted.empty()) app.showMessage(undeletedFilesMessage(undeleted), 0, 0, false);
    return true;
}

std::string undeletedFilesMessage(const std::vector<std::string>& files) {
    // For five files the text names the first two and ends with "... and 3 more"; for one or two
    // files that last line is left out.
    constexpr size_t namedFiles = 2;
    std::string text = "Could not delete " + std::to_string(files.size()) +
                       (files.size() == 1 ? " file" : " files") +
                       " (write-protected or in use); the tracks stay in the list:";
    for (size_t i = 0; i < files.size() && i < namedFiles; ++i)
        text += "\n" + files[i];
    if (files.size() > namedFiles) text += "\n... and " + std::to_string(files.size() - namedFiles) + " more";
    return text;
}

int32_t readSelectedTags(Playlist& shown) {
    int32_t read = 0;
    for (Track* track : selectedTracks(shown)) {
        Path location;
        if (!track->getLocation(location)) continue;
        // Sets the type on the local path, which the next test compares.
        identifyFileType(location);
        // While the MP3 type is not registered, nothing is read; without the first check an
        // unidentified file could compare equal to it.
        if (appFileTypes.mp3.isNone() || location.type() != appFileTypes.mp3) continue;
        if (track->readTags() != 0) ++read;
        // Set even when no tags were read, so the views redraw the track in either case. The count
        // includes only reads with a nonzero result.
        track->changeMask = Track::allViews;
    }
    return read;
}

void clearPlayMarks(DjApp& app) {
    app.deckPlaylist().clearTrackFlags(false);
    app.collection().clearTrackFlags(false);
    app.explorerList().clearTrackFlags(false);
}

int32_t deckTrackRow(DjApp& app, const Playlist& list, int32_t deck) {
    return list.findEntryById(app.engineCore().tag(deck));
}

int32_t relocateSelection(Playlist& shown, const Playlist& found) {
    int32_t moved = 0;
    for (int32_t row = shown.firstSelected(); row >= 0; row = shown.nextSelected(row)) {
        Track* track = shown.track(row);
        // Tracks whose file is still present are left alone, even if the found list has a match.
        if (!track || shown.isTrackPresent(row)) continue;
        int32_t match = -1;
        // A track with a fingerprint is matched by that alone; if none fits, title and file name
        // are not tried.
        if (track->hasAudioId) {
            match = found.search().findByAudioId(0, *track);
        } else {
            const std::string name = fileNameOf(*track);
            // The first match ends the search. Title, artist and file name must agree exactly,
            // including case, and an empty file name never matches.
            for (int32_t i = 0; i < found.count() && match < 0; ++i) {
                const Track* candidate = found.track(i);
                if (candidate && sameText(candidate->title, track->title) &&
                    sameText(candidate->artist, track->artist) && !name.empty() &&
                    fileNameOf(*candidate) == name)
                    match = i;
            }
        }
        Path location;
        // The negative test comes first, so found is not asked for a row that does not exist.
        if (match < 0 || !found.track(match)->getLocation(location)) continue;
        track->setLocation(location);
        // Runs after the new location is set, so the presence check applies to the new file.
        track->checkPresent();
        track->changeMask = Track::allViews;
        ++moved;
    }
    shown.setChanged(false);
    return moved;
}

bool playlistFileIn(const Path& folder, const std::string& typedName, Path& out) {
    std::string name;
    if (!cleanPlaylistName(typedName, name)) return false;
    Path file;
    // Takes just the folder part, so a playlist file may be passed as well: "/lists/old.qxl" with
    // the name "new" gives "/lists/new.qxl".
    file.setFolder(folder.folder());
    file.setFileName(name + ".qxl");
    if (!appFileTypes.qxl.isNone()) file.setType(appFileTypes.qxl);
    // The cleaned name holds no separator: the file must lie in the folder itself.
    if (file.folder() != folder.folder()) return false;
    // Written only on success; a refused name leaves the caller's path as it was.
    out = file;
    return true;
}

bool renamePlaylistFile(const Path& file, const std::string& typedName, Path& renamed) {
    Path target;
    if (!playlistFileIn(file, typedName, target)) return false;
    // An existing target is never overwritten. This also refuses a rename to the file's present
    // name, since that file exists.
    if (fileExists(target) || !moveFile(file, target)) return false;
    renamed = target;
    return true;
}

void fillFromDroppedFiles(const std::vector<Path>& paths, Playlist& list) {
    // Each path is copied because identifying the file type changes it.
    for (Path path : paths) {
        Path folder;
        // Folders are tested before file types, so a folder dropped without a trailing separator
        // is not handled as a file.
        if (droppedFolder(path, folder)) {
            list.addFolder(folder, false, appFileTypes.trackGroup, nullptr, true, false);
            continue;
        }
        identifyFileType(path);
        const FileType type = path.type();
        if (type.isNone()) continue;
        if (type == appFileTypes.m3u) {
            list.readM3u(path, true);
        } else if (type == appFileTypes.qxl) {
            list.readQxl(path, true, nullptr, nullptr, false, nullptr, false, true);
        } else if (!appFileTypes.trackGroup.isNone() && isFileTypeInGroup(type, appFileTypes.trackGroup)) {
            list.addFile(path, true, nullptr, FixedDiskMedia, false);
        }
    }
}

std::vector<int32_t> addThroughCollection(DjApp& app, const std::vector<Track*>& tracks, Playlist& list,
                                          bool select) {
    std::vector<int32_t> rows;
    for (Track* track : tracks) {
        if (!track) continue;
        // The collection takes the track directly; another list gets the collection's record, so
        // both refer to the same track object where the add succeeds.
        const int32_t row = &list == &app.collection() ? list.addTrack(track, false, true, false, true, false)
                                                       : list.addTrack(collectionRecord(app, track, true),
                                                                       true, true, false, false, false);
        // Null and refused tracks leave no entry, so the result can be shorter than tracks and its
        // positions need not correspond.
        if (row < 0) continue;
        if (select) list.setSelected(row, true);
        rows.push_back(row);
    }
    list.setChanged(false);
    return rows;
}

} // namespace browserCommands
