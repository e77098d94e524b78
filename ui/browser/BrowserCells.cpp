/*
 * Turns a track into the text of its list cells, and a row state word into the frames and flags
 * the row is drawn with. writeBrowserRow drives the text side: it goes through the columns, asks
 * the layout where each one is shown, has browserCellText fill one reused string and hands that to
 * the List. The small helpers keep formatted text inside fixed buffers and give missing dates and
 * levels a placeholder. Nothing is kept between calls.
 */
#include "ui/browser/BrowserCells.h"

#include "collection/Track.h"
#include "ui/browser/BrowserColumns.h"
#include "xgl/src/List.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A fixed text field up to its end, also when a damaged record left no terminating zero.
template <size_t N> void fieldText(const char (&field)[N], std::string& out) {
    out.assign(field, strnlen(field, N));
}

// snprintf returns the length the whole text would need, not what it wrote, so the length is
// capped at the 95 characters the buffer can hold: a text of 120 is cut to 95. A negative return,
// an encoding error, gives an empty text.
template <typename... Args> void format(std::string& out, const char* pattern, Args... args) {
    char buffer[96];
    int n = std::snprintf(buffer, sizeof buffer, pattern, args...);
    out.assign(buffer, n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

// A year of 0 or less counts as no date. Month and day are not checked: 2009, 3, 7 gives
// "2009/03/07".
void dateText(const TrackDate& date, std::string& out) {
    if (date.year > 0)
        format(out, "%04i/%02i/%02i", date.year, static_cast<int>(date.month), static_cast<int>(date.day));
    else
        out = "?";
}

void levelText(float db, char (&buffer)[32]) {
    if (db == Track::unmeasuredDb)
        std::snprintf(buffer, sizeof buffer, " --- ");
    else
        std::snprintf(buffer, sizeof buffer, "%+4.1f dB", static_cast<double>(db));
}

// The quality as a whole percentage; a damaged value cannot overflow the conversion. A stored percentage n
// is read as the float nearest n * 0.01, often a hair below it: a tolerance far below one percent shows n
// again, as the collection's writer stores it (qxlQualityPercent).
int percentOf(float quality) {
    // 0.29f is about 0.28999999, which times 100 would truncate to 28; with 0.001 added it is
    // 29.00099 and gives 29.
    double percent = static_cast<double>(quality) * 100.0 + 1e-3;
    // Written as a negated test so that NaN lands here too: NaN > 0 is false, which gives 0, while
    // infinity gives 999999999.
    if (!(percent < 1e9)) return percent > 0 ? 999999999 : 0;
    return static_cast<int>(percent);
}

} // namespace

// Two separate chains, one for the icon and one for the marker; in each the first bit that matches
// wins. RowInDeckA with RowWasPlayed (0x081) gives frame 0 and the highlight, not frame 8.
// RowWasLoaded changes no mark.
BrowserRowMarks browserRowMarks(uint32_t state) {
    BrowserRowMarks marks;
    if (state & RowInDeckA) {
        marks.highlighted = true;
        marks.iconFrame = 0;
    } else if (state & RowInDeckB) {
        marks.highlighted = true;
        marks.iconFrame = 1;
    } else if (state & RowWasPlayed) {
        marks.iconFrame = 8;
    } else if (state & RowMember) {
        marks.iconFrame = 5;
    }
    // The preview highlights the row whatever the icon chain chose, and it hides the other
    // markers: 0x028, in preview with its file missing, shows frame 6, not 3.
    if (state & RowInPreview) {
        marks.markerFrame = 6;
        marks.highlighted = true;
    } else if (state & RowFileMissing) {
        marks.markerFrame = 3;
    } else if (state & RowLocked) {
        marks.markerFrame = 4;
    }
    marks.selected = (state & RowSelected) != 0;
    return marks;
}

void browserCellText(int32_t column, const Track& t, int32_t row, std::string& out) {
    // Cases below that write nothing, such as a time of 0, rely on this to leave an empty cell
    // instead of the previous cell's text.
    out.clear();
    switch (column) {
    case OrderColumn:
        format(out, "%03i", row + 1);
        break;
    case TitleColumn:
        fieldText(t.title, out);
        break;
    case ArtistColumn:
        fieldText(t.artist, out);
        break;
    case TimeColumn:
        // Minutes are not carried into hours: 245 gives "04:05" and 3725 gives "62:05".
        if (t.playtime > 0) format(out, "%02i:%02i", t.playtime / 60, t.playtime % 60);
        break;
    case BpmColumn:
        if (t.bpmQuality > 0.0f)
            format(out, "%4.1f (%3i%%)", static_cast<double>(t.bpm), percentOf(t.bpmQuality));
        break;
    case AlbumTrackColumn:
        if (t.albumTrack > 0) format(out, "%02i", t.albumTrack);
        break;
    case AlbumColumn:
        fieldText(t.album, out);
        break;
    case LabelColumn:
        fieldText(t.label, out);
        break;
    case GenreColumn:
        fieldText(t.genre, out);
        break;
    case KeyColumn:
        fieldText(t.key, out);
        break;
    case CommentColumn:
        out = t.comment;
        break;
    case KeyLyricsColumn:
        out = t.keyLyrics;
        break;
    case RatingColumn:
        out = t.rating;
        break;
    case FileColumn:
        out = t.file;
        break;
    case StripeColumn:
        if (t.hasAudioId != 0) {
            char peak[32];
            char perceived[32];
            levelText(t.peakDb, peak);
            levelText(t.perceivedDb, perceived);
            // Each level is at most 31 characters, so the whole is at most 74 and format never
            // cuts it.
            format(out, "Striped (%s, %s)", peak, perceived);
        } else {
            out = "No";
        }
        break;
    case RemixerColumn:
        out = t.remixer;
        break;
    case ProducerColumn:
        out = t.producer;
        break;
    case ReleaseDateColumn:
        dateText(t.releaseDate, out);
        break;
    case BitRateColumn:
        if (t.bitrate != -1)
            format(out, "%i KBit/s", t.bitrate / 1000);
        else
            out = "?";
        break;
    case RankingColumn:
        // One star for each full 51: 50 gives none, 102 two, 255 five.
        out.assign(static_cast<size_t>(t.ranking / 51), '*');
        break;
    case PlayCountColumn:
        format(out, "%i", t.playCount);
        break;
    case LastPlayedColumn:
        dateText(t.lastPlayed, out);
        break;
    case ImportDateColumn:
        dateText(t.importDate, out);
        break;
    default:
        break;
    }
}

std::string browserCellText(int32_t column, const Track& track, int32_t row) {
    std::string out;
    browserCellText(column, track, row, out);
    return out;
}

void writeBrowserRow(List& list, const BrowserColumns& columns, int32_t row, const Track& track) {
    std::string text;
    for (int32_t c = 0; c < browserColumnCount; ++c) {
        int32_t position = columns.position(c);
        // A hidden column has position -1 and no slot to write to.
        if (position < 0) continue;
        browserCellText(c, track, row, text);
        list.setCell(row, position, text.c_str(), nullptr);
    }
}
