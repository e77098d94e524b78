/*
 * Ranks tracks by a browser column and rearranges a list's rows to match. Small helpers reduce two
 * values to -1, 0 or 1, compareTracks chains them per column, and sortRows feeds the result to
 * std::sort. Sorting runs on a side array of entry ids and record pointers; the list itself
 * changes in one step, when the sorted ids go to reorder. The click toggle sits on top and keeps
 * its state in the list, not here. Comparisons must stay a consistent ordering, since std::sort
 * has undefined behaviour otherwise.
 */
#include "ui/browser/TrackSort.h"

#include "collection/Playlist.h"
#include "collection/Track.h"
#include "gp/src/Common/StringCompare.h"
#include "ui/browser/BrowserColumns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Track::flags bit 2: the track was played in a deck.
constexpr int32_t playedFlag = 4;

template <typename T> int32_t order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A damaged value (NaN) must not break the sort's ordering: it comes before every number.
int32_t orderFloat(float a, float b) {
    bool aNan = std::isnan(a);
    bool bNan = std::isnan(b);
    // The swapped arguments put the NaN first: with only a NaN this is order(0, 1) = -1, and two
    // NaNs tie at 0. A plain < would make NaN tie with every number.
    if (aNan || bNan) return order(static_cast<int>(bNan), static_cast<int>(aNan));
    return order(a, b);
}

// A fixed field may be filled to its last byte without a terminator; the bound N ends the scan
// there.
template <size_t N> std::string_view viewOf(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

int32_t orderText(std::string_view a, std::string_view b) {
    int difference = compareStrings(a, b, false);
    return order(difference, 0);
}

int32_t orderDate(const TrackDate& a, const TrackDate& b) {
    if (int32_t r = order(a.year, b.year)) return r;
    if (int32_t r = order(a.month, b.month)) return r;
    return order(a.day, b.day);
}

int32_t orderTitle(const Track& a, const Track& b) {
    return orderText(viewOf(a.title), viewOf(b.title));
}

// The level a track sorts by: unmeasured counts below every measured level.
float perceivedLevel(const Track& t) {
    return t.perceivedDb == Track::unmeasuredDb ? -1000.0f : t.perceivedDb;
}

} // namespace

int32_t compareTracks(int32_t column, const Track& a, const Track& b) {
    switch (column) {
    case OrderColumn: {
        // Present files first, then the ones not played yet.
        if (int32_t r = order(a.present == 0, b.present == 0)) return r;
        return order((a.flags & playedFlag) != 0, (b.flags & playedFlag) != 0);
    }
    case TitleColumn:
        return orderTitle(a, b);
    case ArtistColumn: {
        if (int32_t r = orderText(viewOf(a.artist), viewOf(b.artist))) return r;
        return orderTitle(a, b);
    }
    case TimeColumn:
        return order(a.playtime, b.playtime);
    case BpmColumn:
        return orderFloat(a.bpm, b.bpm);
    case AlbumTrackColumn:
        return order(a.albumTrack, b.albumTrack);
    case AlbumColumn: {
        if (int32_t r = orderText(viewOf(a.album), viewOf(b.album))) return r;
        if (int32_t r = order(a.albumTrack, b.albumTrack)) return r;
        return orderTitle(a, b);
    }
    case LabelColumn:
        return orderText(viewOf(a.label), viewOf(b.label));
    case GenreColumn:
        return orderText(viewOf(a.genre), viewOf(b.genre));
    case KeyColumn:
        return orderText(viewOf(a.key), viewOf(b.key));
    case CommentColumn:
        return orderText(a.comment, b.comment);
    case KeyLyricsColumn:
        return orderText(a.keyLyrics, b.keyLyrics);
    case RatingColumn:
        return orderText(a.rating, b.rating);
    case FileColumn:
        return orderText(a.file, b.file);
    case StripeColumn: {
        // Not analysed first, then the loudest first.
        if (int32_t r = order(a.hasAudioId != 0, b.hasAudioId != 0)) return r;
        // Swapped arguments turn ascending into loudest first: a at -3 dB against b at -10 dB
        // gives order(-10, -3) = -1. A NaN level thereby ends up last, after the unmeasured ones
        // at -1000.
        return orderFloat(perceivedLevel(b), perceivedLevel(a));
    }
    case RemixerColumn:
        return orderText(a.remixer, b.remixer);
    case ProducerColumn:
        return orderText(a.producer, b.producer);
    case ReleaseDateColumn:
        return orderDate(a.releaseDate, b.releaseDate);
    case BitRateColumn:
        return order(a.bitrate, b.bitrate);
    case RankingColumn:
        return order(a.ranking, b.ranking);
    case PlayCountColumn:
        // Counts compare unsigned, so a stored -1 becomes 4294967295 and sorts as the largest
        // count.
        return order(static_cast<uint32_t>(a.playCount), static_cast<uint32_t>(b.playCount));
    case LastPlayedColumn:
        return orderDate(a.lastPlayed, b.lastPlayed);
    case ImportDateColumn:
        return orderDate(a.importDate, b.importDate);
    default:
        return 0;
    }
}

void sortRows(Playlist& list, int32_t column, bool ascending) {
    if (list.count() == 0 || !BrowserColumns::validColumn(column)) return;
    std::vector<std::pair<int32_t, const Track*>> rows;
    rows.reserve(static_cast<size_t>(list.count()));
    for (int32_t i = 0; i < list.count(); ++i)
        rows.emplace_back(list.entryId(i), list.track(i));
    const int32_t sign = ascending ? 1 : -1;
    // Ties give 0 and so false both ways, whatever the sign. Each row needs a non-null track, as
    // it is dereferenced here.
    std::sort(rows.begin(), rows.end(), [column, sign](const auto& a, const auto& b) {
        return sign * compareTracks(column, *a.second, *b.second) < 0;
    });
    std::vector<int32_t> ids;
    ids.reserve(rows.size());
    for (const auto& row : rows)
        ids.push_back(row.first);
    list.reorder(ids);
}

bool sortToggle(Playlist& list, int32_t column) {
    // Checked before the comparison below, because sortColumn can itself be -1 and would then
    // match column -1.
    if (!BrowserColumns::validColumn(column)) return false;
    if (list.sortColumn == column) {
        // With -1 stored no valid column matches, so the next click on any column sorts ascending.
        list.sortColumn = -1;
        sortRows(list, column, false);
    } else {
        list.sortColumn = column;
        sortRows(list, column, true);
    }
    return true;
}

bool isPlayOrderList(int32_t listIndex) {
    return listIndex == 0 || listIndex == 5 || (listIndex >= 10 && listIndex <= 18);
}
