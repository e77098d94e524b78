// Adding, removing and moving rows, and the use counts of the records they share.
#include "collection/CollectionValues.h"
#include "collection/PlayTimeline.h"
#include "collection/Playlist.h"
#include "collection/StorableFiles.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The parent's record for the same file, or null.
Track* parentRecord(const Playlist* parent, const Track& track) {
    Path location;
    if (parent == nullptr || !track.getLocation(location)) return nullptr;
    return parent->track(parent->search().findByLocation(0, location));
}

int32_t duplicateRow(const Playlist& list, const Track& track) {
    Path location;
    if (!track.getLocation(location)) return -1;
    return list.search().findByLocation(0, location);
}

} // namespace

int32_t Playlist::addTrack(Track* track, bool share, bool checkDuplicate, bool lookupParent,
                           bool stampImportDate, bool replaceDuplicate) {
    if (track == nullptr) return -1;
    if (lookupParent) {
        if (Track* shared = parentRecord(parent, *track)) {
            track = shared;
            share = true;
        }
    }
    if (refusesUnstorableFiles != 0 && !isStorableFile(track->file)) {
        noteUnstorableFile(track->file);
        return -1;
    }
    // The copy and the room for the row come first: past this point nothing allocates.
    std::unique_ptr<Track> copy;
    if (!share) {
        copy = std::make_unique<Track>();
        *copy = *track;
    }
    reserveFor(count_ + 1);
    // A shared record is held while a duplicate row is replaced, which may be its last other user.
    if (share) ++track->useCount;
    if (checkDuplicate) {
        int32_t existing = duplicateRow(*this, *track);
        if (existing >= 0 && !replaceDuplicate) {
            if (share) --track->useCount;
            return existing;
        }
        if (existing >= 0) removeEntry(existing, false, false);
    }
    return takeRow(track, share, stampImportDate, copy);
}

// Appends the row for a record already held (share) or for the prepared copy.
int32_t Playlist::takeRow(Track* track, bool share, bool stampImportDate, std::unique_ptr<Track>& copy) {
    int32_t row = count_;
    resize(count_ + 1);
    Track* held = track;
    if (!share) {
        held = copy.release();
        held->useCount = 1;
    }
    entries_[row].track = held;
    locations_.addRow(entries_.data(), row);
    if (marksMembers != 0) held->flags |= Track::memberFlag;
    if (keepsBrowseSets != 0) addToBrowseSets(*held);
    if (timeline != nullptr) {
        timeline->append(entries_[row].id, -1, true);
        timeline->dirty = 1;
    }
    if (stampImportDate && held->importDate.year == -1)
        held->importDate = TrackDate{collectionDate.year, static_cast<uint8_t>(collectionDate.month),
                                     static_cast<uint8_t>(collectionDate.day)};
    // Every view draws the new row; the record's texts are as they were (a copy has its own search
    // revision still to make), so the searches keep what they folded of it.
    held->changeMask |= Track::everyView;
    return row;
}

int32_t Playlist::appendTrack(Track* track, bool share, bool stampImportDate) {
    return addTrack(track, share, false, false, stampImportDate, false);
}

bool Playlist::insertTrack(int32_t index, Track* track, bool share) {
    if (index < 0 || index > count_ || track == nullptr) return false;
    int32_t row = addTrack(track, share, false, false, false, false);
    if (row < 0) return false;
    std::rotate(entries_.begin() + index, entries_.begin() + row, entries_.begin() + row + 1);
    locations_.rotateRows(index, row, row + 1);
    search_->rotateRows(index, row, row + 1);
    for (int32_t i = index; i <= row; ++i)
        entries_[i].track->changeMask |= Track::everyView;
    setChanged(true);
    return true;
}

bool Playlist::removeEntry(int32_t index, bool force, bool alsoFromParent) {
    // A list re-entered through a loop of parents is already removing this file.
    if (!validRow(index) || removingFromParent_) return false;
    if (entries_[index].locked != 0 && !force) return false;
    Track& track = *entries_[index].track;
    if (marksMembers != 0) track.flags &= ~Track::memberFlag;
    if (alsoFromParent) removeFromParent(track, force);

    // The removed row goes to the end, so that shrinking releases its record and no other.
    int32_t id = entries_[index].id;
    std::rotate(entries_.begin() + index, entries_.begin() + index + 1, entries_.begin() + count_);
    locations_.rotateRows(index, index + 1, count_);
    search_->rotateRows(index, index + 1, count_);
    for (int32_t i = index; i < count_ - 1; ++i)
        entries_[i].rowChanged = 1;
    resize(count_ - 1);

    setChanged(true);
    if (timeline != nullptr) {
        timeline->removeTrack(id, true);
        timeline->dirty = 1;
    }
    return true;
}

void Playlist::removeFromParent(const Track& track, bool force) {
    if (parent == nullptr || parent == this) return;
    Path location;
    if (!track.getLocation(location)) return;
    int32_t found = parent->search().findByLocation(0, location);
    if (found < 0) return;
    removingFromParent_ = true;
    parent->removeEntry(found, force, true);
    removingFromParent_ = false;
}

void Playlist::removeUnlocked() {
    for (int32_t i = count_ - 1; i >= 0; --i)
        if (entries_[i].locked == 0) removeEntry(i, false, false);
    setChanged(true);
}

bool Playlist::moveEntry(int32_t from, int32_t to) {
    if (!validRow(from) || !validRow(to)) return false;
    auto first = entries_.begin();
    if (from < to) {
        std::rotate(first + from, first + from + 1, first + to + 1);
        locations_.rotateRows(from, from + 1, to + 1);
        search_->rotateRows(from, from + 1, to + 1);
    } else {
        std::rotate(first + to, first + from, first + from + 1);
        locations_.rotateRows(to, from, from + 1);
        search_->rotateRows(to, from, from + 1);
    }
    for (int32_t i = std::min(from, to); i <= std::max(from, to); ++i)
        entries_[i].track->changeMask |= Track::everyView;
    return true;
}

bool Playlist::reorder(const std::vector<int32_t>& ids) {
    if (ids.size() != static_cast<size_t>(count_)) return false;
    std::unordered_map<int32_t, int32_t> rowOfId;
    rowOfId.reserve(ids.size());
    for (int32_t i = 0; i < count_; ++i)
        rowOfId.emplace(entries_[i].id, i);
    std::vector<PlaylistEntry> ordered;
    ordered.reserve(ids.size());
    std::vector<int32_t> oldRows;
    oldRows.reserve(ids.size());
    std::vector<bool> used(ids.size(), false);
    for (int32_t id : ids) {
        auto found = rowOfId.find(id);
        if (id == 0 || found == rowOfId.end() || used[found->second]) return false;
        used[found->second] = true;
        ordered.push_back(entries_[found->second]);
        ordered.back().rowChanged = 1;
        oldRows.push_back(found->second);
    }
    std::copy(ordered.begin(), ordered.end(), entries_.begin());
    locations_.invalidate();
    search_->reorderRows(oldRows);
    return true;
}

void Playlist::clear(bool alsoNameAndFile) {
    if (marksMembers != 0) clearTrackFlags(true);
    resize(0);
    if (alsoNameAndFile) {
        name_.clear();
        hasFile = 0;
    }
    artists.clear();
    albums.clear();
    labels.clear();
    genres.clear();
    if (timeline != nullptr) timeline->clear();
}
