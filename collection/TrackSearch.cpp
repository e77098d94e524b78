#include "collection/TrackSearch.h"

#include "collection/Playlist.h"
#include "collection/SearchFolding.h"
#include "collection/TextField.h"
#include "gp/src/Common/Path.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <limits>

namespace {

constexpr size_t noLimit = std::string::npos;

// The length the fixed fields are cut to, in the order of the joined text.
constexpr size_t fieldLimits[] = {63, 63, 63, 63, 31, noLimit, noLimit, noLimit, noLimit, noLimit, noLimit};
// The pattern's fields (title, artist, album, label, genre, comment, key lyrics, rating, producer,
// remixer) as fields of the joined text: all but the file.
constexpr size_t patternFields[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10};

// Revisions are unique across the process, so that a search never takes another record's texts (or a
// text made before a change) for the one a row holds now.
std::atomic<uint32_t> revisions{0};

uint32_t nextRevision() {
    uint32_t revision = revisions.fetch_add(1, std::memory_order_relaxed) + 1;
    return revision != 0 ? revision : revisions.fetch_add(1, std::memory_order_relaxed) + 1;
}

// How far ahead of the row being tested its record is fetched.
constexpr int32_t prefetchRows = 16;

// Room for the offsets of the folded texts: they are 32-bit.
constexpr size_t mostTextBytes = std::numeric_limits<uint32_t>::max() / 2;

} // namespace

TrackSearch::TrackSearch(const Playlist* playlist) : playlist_(playlist) {}

int32_t TrackSearch::findByLocation(int32_t from, const Path& location) const {
    return playlist_->findFile(from, location.fullPath());
}

int32_t TrackSearch::findByAudioId(int32_t from, const Track& track) const {
    for (int32_t i = std::max(from, 0); i < playlist_->count(); ++i)
        if (playlist_->track(i)->sameAudioId(track)) return i;
    return -1;
}

int32_t TrackSearch::start(const std::string& text, const Track& pattern) {
    if (playlist_->count() == 0) return -1;
    foldSearchText(text, text_);
    words_ = splitSearchWords(text_);
    pattern_ = pattern;
    pattern_.foldText();
    current_ = -1;
    atEnd_ = false;
    return findNext();
}

int32_t TrackSearch::findNext() {
    const int32_t count = playlist_->count();
    // Past the end the cursor stays where it stopped (or at the end of a list that became shorter), so that
    // it cannot run away and rows added later are not passed over.
    current_ = atEnd_ ? std::min(current_, count) : current_ + 1;
    if (rows_.size() > static_cast<size_t>(count)) {
        for (size_t i = static_cast<size_t>(count); i < rows_.size(); ++i)
            liveBytes_ -= rows_[i].end - rows_[i].offset;
        rows_.resize(static_cast<size_t>(count));
    }
    for (; current_ < count; ++current_) {
        // The records lie apart in memory: ask for the ones a few rows ahead while this one is tested.
        if (current_ + prefetchRows < count) {
            const Track* ahead = playlist_->entries_[static_cast<size_t>(current_ + prefetchRows)].track;
            __builtin_prefetch(&ahead->changeMask);
        }
        if (matches(current_)) {
            atEnd_ = false;
            return current_;
        }
    }
    atEnd_ = true;
    return -1;
}

bool TrackSearch::matches(int32_t row) {
    const RowText& folded = rowText(row);
    if (!text_.empty())
        return containsAllWords(std::string_view(texts_).substr(folded.offset, folded.end - folded.offset),
                                words_);
    return matchesPattern(folded);
}

bool TrackSearch::matchesPattern(const RowText& row) const {
    const std::string_view patterns[] = {
        pattern_.title,   pattern_.artist,    pattern_.album,  pattern_.label,    pattern_.genre,
        pattern_.comment, pattern_.keyLyrics, pattern_.rating, pattern_.producer, pattern_.remixer};
    for (size_t i = 0; i < std::size(patterns); ++i) {
        if (patterns[i].empty()) continue;
        const size_t field = patternFields[i];
        const size_t end = field + 1 < fieldCount ? row.starts[field + 1] - 1 : row.end;
        std::string_view folded = std::string_view(texts_).substr(row.starts[field], end - row.starts[field]);
        if (folded.find(patterns[i]) == std::string_view::npos) return false;
    }
    return true;
}

const TrackSearch::RowText& TrackSearch::rowText(int32_t row) {
    if (rows_.size() <= static_cast<size_t>(row)) rows_.resize(static_cast<size_t>(playlist_->count()));
    Track& track = *playlist_->track(row);
    // A change of the record makes a revision that no search has folded yet.
    if ((track.changeMask & Track::searchTextStale) != 0 || track.searchRevision_ == 0) {
        track.changeMask &= ~Track::searchTextStale;
        track.searchRevision_ = nextRevision();
    }
    RowText& folded = rows_[static_cast<size_t>(row)];
    if (folded.track != &track || folded.revision != track.searchRevision_) fold(track, folded);
    return folded;
}

// Appends the record's folded texts; the row's earlier text stays behind until the next compaction.
void TrackSearch::fold(Track& track, RowText& row) {
    liveBytes_ -= row.end - row.offset;
    if (texts_.size() > 2 * liveBytes_ + (1 << 20) || texts_.size() > mostTextBytes) {
        row = RowText();
        compact();
    }
    const std::string_view fields[fieldCount] = {track.title,  track.artist,   track.album,  track.label,
                                                 track.genre,  track.comment,  track.file,   track.keyLyrics,
                                                 track.rating, track.producer, track.remixer};
    row.offset = static_cast<uint32_t>(texts_.size());
    for (size_t i = 0; i < fieldCount; ++i) {
        if (i > 0) texts_ += ' ';
        row.starts[i] = static_cast<uint32_t>(texts_.size());
        foldSearchText(fields[i], folded_);
        texts_ += cutToCharacter(folded_, fieldLimits[i]);
    }
    row.end = static_cast<uint32_t>(texts_.size());
    row.track = &track;
    row.revision = track.searchRevision_;
    liveBytes_ += row.end - row.offset;
}

// Copies the texts still in use, in row order, into a new block.
void TrackSearch::compact() {
    std::string kept;
    kept.reserve(liveBytes_ + liveBytes_ / 4);
    for (RowText& row : rows_) {
        if (row.track == nullptr) continue;
        const uint32_t offset = static_cast<uint32_t>(kept.size());
        kept.append(texts_, row.offset, row.end - row.offset);
        for (uint32_t& start : row.starts)
            start = start - row.offset + offset;
        row.end = row.end - row.offset + offset;
        row.offset = offset;
    }
    texts_.swap(kept);
    liveBytes_ = texts_.size();
}

void TrackSearch::rotateRows(int32_t first, int32_t middle, int32_t last) {
    if (first < 0 || first >= middle || middle >= last) return;
    if (rows_.size() < static_cast<size_t>(last)) rows_.resize(static_cast<size_t>(last));
    std::rotate(rows_.begin() + first, rows_.begin() + middle, rows_.begin() + last);
}

void TrackSearch::reorderRows(const std::vector<int32_t>& oldRows) {
    std::vector<RowText> reordered(oldRows.size());
    for (size_t i = 0; i < oldRows.size(); ++i)
        if (oldRows[i] >= 0 && static_cast<size_t>(oldRows[i]) < rows_.size())
            reordered[i] = rows_[oldRows[i]];
    liveBytes_ = 0;
    for (const RowText& row : reordered)
        liveBytes_ += row.end - row.offset;
    rows_.swap(reordered);
}
