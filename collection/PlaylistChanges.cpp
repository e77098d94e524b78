// Change tracking for the views of a list, and the browse sets.
#include "collection/Playlist.h"
#include "collection/Track.h"

void Playlist::setChanged(bool allTracks) {
    changed = 1;
    if (!allTracks) return;
    // Redrawn everywhere; the records' texts are unchanged, so the searches keep what they folded.
    for (int32_t i = 0; i < count_; ++i)
        entries_[i].track->changeMask |= Track::everyView;
}

void Playlist::clearTrackFlags(bool all) {
    for (int32_t i = 0; i < count_; ++i) {
        Track& track = *entries_[i].track;
        track.flags = all ? 0 : (track.flags & Track::memberFlag);
    }
    setChanged(true);
}

bool Playlist::isTrackChanged(const Track& track) const {
    return (track.changeMask & viewBit) != 0;
}

void Playlist::clearTrackChanged(Track& track) const {
    track.changeMask &= ~viewBit;
}

bool Playlist::collectChangedRows() {
    // A track in several rows is collected in its first row only: that clears its bit for the others.
    for (int32_t i = 0; i < count_; ++i) {
        Track& track = *entries_[i].track;
        if ((track.changeMask & viewBit) == 0) continue;
        track.changeMask &= ~viewBit;
        entries_[i].rowChanged = 1;
        changed = 1;
    }
    for (int32_t i = 0; i < count_; ++i)
        if (entries_[i].rowChanged != 0) entries_[i].track->changeMask &= ~viewBit;
    return changed != 0;
}

void Playlist::addToBrowseSets(const Track& track) {
    if (track.artist[0] != '\0') artists.insert(track.artist);
    if (track.album[0] != '\0') albums.insert(track.album);
    if (track.label[0] != '\0') labels.insert(track.label);
    if (track.genre[0] != '\0') genres.insert(track.genre);
}

void Playlist::rebuildBrowseSets() {
    artists.clear();
    albums.clear();
    labels.clear();
    genres.clear();
    for (int32_t i = 0; i < count_; ++i)
        addToBrowseSets(*entries_[i].track);
}
