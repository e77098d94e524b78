// Filling a list from files, folders and other lists.
#include "collection/FileProgress.h"
#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"
#include "gp/src/Common/FolderIterator.h"

#include <cstring>

// The track filled here is temporary. addTrack runs with share off and the parent lookup on, so
// the row ends up with a copy of it or with the parent's own record for the same file. Gives the
// row, or -1 when the list refuses the file.
int32_t Playlist::addFile(const Path& path, bool readTags, const char* folderOverride, MediaKind media,
                          bool stampImportDate) {
    auto track = std::make_unique<Track>();
    track->setFile(path, true, readTags, folderOverride, media);
    return addTrack(track.get(), false, false, true, stampImportDate, false);
}

bool Playlist::addFolder(const Path& folder, bool recursive, FileTypeGroup group, FileProgress* progress,
                         bool readTags, bool stampImportDate) {
    FolderIterator walk(recursive, standardFileType(UnknownFileTypeIndex), folder);
    Path found;
    while (walk.next(found)) {
        if (found.kind() != PathKind::File) continue;
        identifyFileType(found);
        // A file outside the group is not added, but it is still reported to progress below.
        if (!found.type().isNone() && isFileTypeInGroup(found.type(), group))
            addFile(found, readTags, nullptr, FixedDiskMedia, stampImportDate);
        // A true answer from onFile stops the walk; rows added up to then stay in the list.
        if (progress != nullptr && progress->onFile(found)) return false;
    }
    // addTrack has already marked each new record for the views, so the other rows need no redraw.
    setChanged(false);
    return true;
}

namespace {

// A null filter accepts everything, while an empty one accepts only an empty field. The comparison
// is exact: "House" does not accept "house".
bool matchesFilter(const char* field, const char* filter) {
    return filter == nullptr || std::strcmp(field, filter) == 0;
}

} // namespace

bool Playlist::copyMatching(const Playlist& source, const char* album, const char* artist, const char* genre,
                            const char* label, bool share, bool clearFirst, bool checkDuplicate) {
    if (clearFirst) clear(true);
    setName(source.name().c_str());
    // Only the rows there were at the start, in case source is this list.
    int32_t rows = source.count();
    for (int32_t i = 0; i < rows; ++i) {
        Track* track = source.track(i);
        if (matchesFilter(track->album, album) && matchesFilter(track->artist, artist) &&
            matchesFilter(track->genre, genre) && matchesFilter(track->label, label))
            addTrack(track, share, checkDuplicate, false, false, false);
    }
    setChanged(true);
    return true;
}

bool Playlist::importSelected(const Playlist& source, const Track& defaults, bool stampImportDate,
                              bool replaceDuplicate) {
    // From itself, every replaced row would come back selected at the end and be found again.
    if (&source == this) return false;
    for (int32_t i = source.firstSelected(); i >= 0; i = source.nextSelected(i)) {
        // The row shares the source's record. For a file already listed, addTrack gives the
        // existing row unless replaceDuplicate is set, so that row too is selected and receives
        // the defaults.
        int32_t row = addTrack(source.track(i), true, true, false, stampImportDate, replaceDuplicate);
        if (row < 0) continue;
        setSelected(row, true);
        overwriteFromTemplate(*entries_[row].track, defaults);
    }
    return true;
}

// Only values that are set in defaults are copied: an empty text, a year of -1 or a has-flag of 0
// leaves the track's own value. The flags let a ranking or play count of 0 be written on purpose.
void Playlist::overwriteFromTemplate(Track& track, const Track& defaults) const {
    if (defaults.album[0] != '\0') setFieldText(track.album, defaults.album);
    if (defaults.artist[0] != '\0') setFieldText(track.artist, defaults.artist);
    if (defaults.label[0] != '\0') setFieldText(track.label, defaults.label);
    if (defaults.genre[0] != '\0') setFieldText(track.genre, defaults.genre);
    if (!defaults.keyLyrics.empty()) track.keyLyrics = defaults.keyLyrics;
    if (!defaults.rating.empty()) track.rating = defaults.rating;
    if (!defaults.remixer.empty()) track.remixer = defaults.remixer;
    if (!defaults.producer.empty()) track.producer = defaults.producer;
    if (defaults.releaseDate.year != -1) track.releaseDate = defaults.releaseDate;
    if (defaults.hasRanking != 0) {
        track.ranking = defaults.ranking;
        track.hasRanking = 1;
    }
    if (defaults.hasPlayCount != 0) {
        track.playCount = defaults.playCount;
        track.hasPlayCount = 1;
    }
    // Texts may have changed here, unlike in setChanged, whose everyView lets the searches keep
    // what they folded.
    track.changeMask = Track::allViews;
}

void Playlist::refreshFromCollection(const Playlist& collection) {
    Path location;
    for (int32_t i = 0; i < count_; ++i) {
        Track& track = *entries_[i].track;
        if (!track.getLocation(location)) continue;
        // The record is overwritten in place, so other lists sharing it see the new values. Rows
        // whose file the collection lacks stay as they are.
        if (Track* known = collection.track(collection.search().findByLocation(0, location))) track = *known;
    }
}
