#include "collection/TrackSearch.h"

#include "collection/Playlist.h"
#include "collection/SearchFolding.h"
#include "collection/TextField.h"
#include "gp/src/Common/Path.h"

#include <algorithm>

TrackSearch::TrackSearch(const Playlist* playlist) : playlist_(playlist) {}

int32_t TrackSearch::findByLocation(int32_t from, const Path& location) const {
    const std::string& wanted = location.fullPath();
    for (int32_t i = std::max(from, 0); i < playlist_->count(); ++i) {
        const std::string& file = playlist_->track(i)->file;
        if (file.size() == wanted.size() && compareNoCase(file, wanted) == 0) return i;
    }
    return -1;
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
    return findNext();
}

int32_t TrackSearch::findNext() {
    const int32_t count = playlist_->count();
    // Past the end the cursor stays where it is, so that it cannot run away.
    if (current_ < count) ++current_;
    for (; current_ < count; ++current_)
        if (matches(*playlist_->track(current_))) return current_;
    return -1;
}

bool TrackSearch::matches(const Track& track) {
    return text_.empty() ? matchesPattern(track) : matchesText(track);
}

namespace {

// Appends the folded field, cut as Track::foldText cuts the fixed fields.
void appendFolded(std::string_view field, size_t limit, std::string& scratch, std::string& out) {
    foldSearchText(field, scratch);
    out += cutToCharacter(scratch, limit);
}

constexpr size_t noLimit = std::string::npos;

} // namespace

bool TrackSearch::matchesText(const Track& track) {
    joined_.clear();
    const std::pair<std::string_view, size_t> fields[] = {
        {track.title, 63},         {track.artist, 63},         {track.album, 63},
        {track.label, 63},         {track.genre, 31},          {track.comment, noLimit},
        {track.file, noLimit},     {track.keyLyrics, noLimit}, {track.rating, noLimit},
        {track.producer, noLimit}, {track.remixer, noLimit}};
    for (size_t i = 0; i < std::size(fields); ++i) {
        if (i > 0) joined_ += ' ';
        appendFolded(fields[i].first, fields[i].second, folded_, joined_);
    }
    return containsAllWords(joined_, words_);
}

bool TrackSearch::matchesPattern(const Track& track) {
    const std::pair<std::string_view, std::string_view> fields[] = {
        {pattern_.title, track.title},         {pattern_.artist, track.artist},
        {pattern_.album, track.album},         {pattern_.label, track.label},
        {pattern_.genre, track.genre},         {pattern_.comment, track.comment},
        {pattern_.keyLyrics, track.keyLyrics}, {pattern_.rating, track.rating},
        {pattern_.producer, track.producer},   {pattern_.remixer, track.remixer}};
    const size_t limits[] = {63, 63, 63, 63, 31, noLimit, noLimit, noLimit, noLimit, noLimit};
    for (size_t i = 0; i < std::size(fields); ++i) {
        if (fields[i].first.empty()) continue;
        foldSearchText(fields[i].second, folded_);
        if (cutToCharacter(folded_, limits[i]).find(fields[i].first) == std::string_view::npos) return false;
    }
    return true;
}
