// The browser's columns (layout, widths, settings), cell texts, row marks, sort orders and the quick search
// with its history.
#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/testing/TempTree.h"
#include "gp/src/Common/RegistrySettings.h"
#include "gp/src/Common/SettingsStore.h"
#include "ui/browser/BrowserCells.h"
#include "ui/browser/BrowserColumns.h"
#include "ui/browser/QuickSearch.h"
#include "ui/browser/TrackSort.h"
#include "xgl/src/List.h"
#include "xgl/src/PopupMenu.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Expected header texts, indexed by column number: entry c must describe column c, because the
// default layout test compares both tables slot by slot. A column inserted in the middle shifts
// every later entry here and in the widths below.
const char* const defaultTitles[browserColumnCount] = {
    "#",          "Title",       "Artist",       "Time",    "BPM",
    "A#",         "Album",       "Label",        "Genre",   "Key",
    "Comment",    "Keywords",    "Rating",       "File",    "Analysed (Peak, Perceived)",
    "Remixer",    "Producer",    "Release Date", "Bitrate", "Ranking",
    "Play Count", "Last Played", "Import Date"};
// Expected default widths in the same index order as the titles, for example 58 for "#" and 300
// for both File and the analysis column.
const int32_t defaultWidths[browserColumnCount] = {58,  120, 100, 36, 80, 26, 120, 100, 80, 36, 110, 110,
                                                   110, 300, 300, 70, 70, 70, 70,  50,  70, 70, 70};

// A settings store of its own in a temporary folder, installed while the test runs.
class ColumnSettings : public ::testing::Test {
protected:
    // Each test gets its own fixture object and with it its own temporary tree, so stored settings
    // do not leak from one test into the next.
    void SetUp() override { openStore(); }
    void TearDown() override { releaseSettingsStore(); }

    // Can be called again in the middle of a test: the current store is released first, then a new
    // one is opened on the same "config" folder. What the old store saved is therefore read back
    // from the folder and not from memory, which the round trip test depends on. The ASSERT leaves
    // only this function when it fails, not the test that called it.
    void openStore() {
        releaseSettingsStore();
        auto* store = new RegistrySettings;
        store->openFolders(tree.native("config"), "");
        ASSERT_TRUE(setSettingsStore(store));
    }
    // Reads one number straight from the store, past BrowserColumns. INT_MIN is both the default
    // and the initial value, so a key that was never written can be told from a stored 0 (width of
    // a hidden column) or -1 (position of a hidden column).
    static int32_t stored(const std::string& key) {
        int32_t value = INT_MIN;
        settingsStore->readInt(key, INT_MIN, value, settingsUserThenMachineScope);
        return value;
    }

    TempTree tree;
};

// Before any layout is set each column reports position -1. Widths are reset before the headers
// are built, since the build is what carries them into the List.
TEST_F(ColumnSettings, DefaultLayoutShowsEveryColumnInIndexOrder) {
    List list;
    BrowserColumns columns;
    for (int32_t c = 0; c < browserColumnCount; ++c)
        EXPECT_EQ(columns.position(c), -1);
    columns.bindList(&list);
    columns.resetColumnWidths();
    columns.buildHeaders();
    for (int32_t c = 0; c < browserColumnCount; ++c) {
        EXPECT_EQ(list.column(c).title, defaultTitles[c]) << c;
        EXPECT_EQ(list.column(c).width, defaultWidths[c]) << c;
        EXPECT_EQ(columns.columnWidth(c), defaultWidths[c]);
        EXPECT_EQ(columns.columnAtPosition(c), c);
    }
    // The 23 columns take slots 0 to 22, so slot 23 exists but is unused, which the List shows as
    // width -1. Asking for the column at an unused or negative position gives -1 rather than a
    // neighbour.
    EXPECT_EQ(list.column(23).width, -1);
    EXPECT_EQ(columns.columnAtPosition(23), -1);
    EXPECT_EQ(columns.columnAtPosition(-1), -1);
}

TEST_F(ColumnSettings, ColumnsSharingAPositionAreSeparated) {
    List list;
    BrowserColumns columns;
    columns.bindList(&list);
    BrowserColumns::Values layout;
    for (int32_t c = 0; c < browserColumnCount; ++c)
        layout[c] = c;
    // Title and Artist now both claim position 1, and nobody claims 2. Separating them moves
    // everything from 1 upwards, except Title, by one: Artist 1 to 2, Time 3 to 4, Import Date 22
    // to 23. No column held 2 before, so none lands on 3 and that slot stays empty; the gap is not
    // closed.
    layout[ArtistColumn] = 1; // with Title
    layout[BpmColumn] = -1;
    columns.setColumns(layout);
    // Title keeps 1; Artist and every column at 1 or more move right; BPM stays hidden.
    EXPECT_EQ(columns.position(TitleColumn), 1);
    EXPECT_EQ(columns.position(ArtistColumn), 2);
    EXPECT_EQ(columns.position(TimeColumn), 4);
    EXPECT_EQ(columns.position(BpmColumn), -1);
    EXPECT_EQ(columns.position(ImportDateColumn), 23);
    EXPECT_EQ(list.column(2).title, "Artist");
    EXPECT_EQ(list.column(3).width, -1); // the gap left behind
    EXPECT_EQ(list.column(23).title, "Import Date");
    EXPECT_EQ(columns.columnAtPosition(3), -1);
    EXPECT_EQ(columns.columnAtPosition(4), TimeColumn);
}

// Settings files are outside input: positions that are no List slot count as hidden, many columns
// stored at one high position still end inside the List, and widths end within 1..400.
TEST_F(ColumnSettings, HostileStoredPositionsAndWidthsStayInRange) {
    // Each case writes its damaged settings through store, and one shared set of checks runs after
    // loading. The setters are closures, so they run only once that case's own store is open, not
    // while the table is built.
    struct Case {
        const char* name;
        std::function<void()> store;
    };
    // Both constants are key prefixes: a column's suffix such as "Title" is appended to form the
    // full key.
    const std::string order = BrowserColumns::orderKey;
    const std::string width = BrowserColumns::widthKey;
    // The shared checks state only what must hold for every case: positions in range, no two
    // columns on one slot, usable widths. For the text "7" they therefore leave open whether it is
    // read as 7 or as a missing value; they only require that the layout stays valid.
    const Case cases[] = {
        {"far out",
         [&] {
             settingsStore->writeInt(order + "Title", 50, false);
             settingsStore->writeInt(order + "Artist", INT_MAX, false);
             settingsStore->writeInt(order + "Time", INT_MIN, false);
             settingsStore->writeInt(order + "BPM", -7, false);
             settingsStore->writeInt(width + "Order", INT_MAX, false);
             settingsStore->writeInt(width + "Album", INT_MIN, false);
             settingsStore->writeInt(width + "Genre", 0, false);
         }},
        {"all at the last slot",
         [&] {
             for (int32_t c = 1; c < browserColumnCount; ++c)
                 settingsStore->writeInt(order + browserColumnInfo(c).keySuffix, 23, false);
         }},
        {"all at zero",
         [&] {
             for (int32_t c = 1; c < browserColumnCount; ++c)
                 settingsStore->writeInt(order + browserColumnInfo(c).keySuffix, 0, false);
         }},
        {"a text where a number belongs", [&] { settingsStore->writeString(order + "Title", "7", false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's folder, so keys of the case before could mix with this
        // one's. The settings also have to be in place before loadColumns below, which is the call
        // that reads them.
        openStore();
        settingsStore->deleteKey("", false);
        c.store();
        List list;
        BrowserColumns columns;
        columns.bindList(&list);
        columns.resetColumnWidths();
        columns.buildHeaders();
        columns.loadColumns();
        // Positions already taken by earlier columns. Hidden columns report -1 and are skipped, as
        // any number of them may share that value.
        std::vector<int32_t> seen;
        for (int32_t col = 0; col < browserColumnCount; ++col) {
            int32_t p = columns.position(col);
            ASSERT_GE(p, -1);
            ASSERT_LE(p, BrowserColumns::lastPosition);
            if (p < 0) continue;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), p), 0) << "two columns at " << p;
            seen.push_back(p);
            // The List must agree with the column object: the header at slot p has to carry the
            // title of the column that claims p, otherwise cells would appear under the wrong
            // heading.
            EXPECT_EQ(list.column(p).title, browserColumnInfo(col).title);
            EXPECT_GT(list.column(p).width, 0);
            EXPECT_LE(list.column(p).width, BrowserColumns::maximumWidth);
        }
        // Column 0 holds the first slot in every case, even in "all at zero", where the other 22
        // columns claim it too and have to give way.
        EXPECT_EQ(columns.position(OrderColumn), 0);
    }
    // Columns piled on one slot keep their index order when they are spread out again.
    openStore();
    settingsStore->deleteKey("", false);
    for (int32_t c = 1; c < browserColumnCount; ++c)
        settingsStore->writeInt(order + browserColumnInfo(c).keySuffix, 23, false);
    // No List is bound this time, so the positions are worked out without one. The 22 columns from
    // Title on all claim slot 23, the last one; pushing them right is impossible, so they are
    // packed downwards and end at 1 to 22, each at its own index.
    BrowserColumns columns;
    columns.resetColumnWidths();
    columns.loadColumns();
    for (int32_t c = 0; c < browserColumnCount; ++c)
        EXPECT_EQ(columns.position(c), c);
}

TEST_F(ColumnSettings, StoredLayoutAndWidthsComeBack) {
    BrowserColumns::Values layout;
    for (int32_t c = 0; c < browserColumnCount; ++c)
        layout[c] = c;
    // The swap gives Artist position 1 and Title position 2, so a mix-up of column index and
    // position shows: both numbers would be the same in the default layout.
    std::swap(layout[TitleColumn], layout[ArtistColumn]);
    layout[FileColumn] = -1;
    {
        // The inner block destroys the first List and BrowserColumns before the store is reopened,
        // so the second pair can only learn the layout from the settings.
        List list;
        BrowserColumns columns;
        columns.bindList(&list);
        columns.resetColumnWidths();
        columns.buildHeaders();
        columns.setColumns(layout);
        // The width is set by column but arrives at the column's position: Artist sits at 1, so
        // list.column(1) becomes 222 and not list.column(2).
        columns.setColumnWidth(ArtistColumn, 222);
        columns.setColumnWidth(FileColumn, 333); // hidden: nothing
        EXPECT_EQ(list.column(1).width, 222);
        columns.storeColumns();
    }
    EXPECT_EQ(stored(std::string(BrowserColumns::widthKey) + "Artist"), 222);
    // A hidden column is stored with width 0 and position -1. The attempt to give File 333 while
    // hidden left no trace.
    EXPECT_EQ(stored(std::string(BrowserColumns::widthKey) + "File"), 0);
    EXPECT_EQ(stored(std::string(BrowserColumns::orderKey) + "Title"), 2);
    EXPECT_EQ(stored(std::string(BrowserColumns::orderKey) + "File"), -1);
    EXPECT_EQ(stored(std::string(BrowserColumns::orderKey) + "Order"), INT_MIN); // column 0 has no order key
    openStore();

    List list;
    BrowserColumns columns;
    columns.bindList(&list);
    columns.resetColumnWidths();
    columns.buildHeaders();
    // Runs after the defaults have been set and built, and replaces them with the stored values.
    // Artist's default of 100 gives way to 222, and File is hidden again, so its slot 13 has width
    // -1.
    columns.loadColumns();
    EXPECT_EQ(columns.layout(), layout);
    EXPECT_EQ(columns.columnWidth(ArtistColumn), 222);
    EXPECT_EQ(columns.columnWidth(FileColumn), 0);
    EXPECT_EQ(list.column(1).title, "Artist");
    EXPECT_EQ(list.column(1).width, 222);
    EXPECT_EQ(list.column(13).width, -1);

    // The preferences page shows File again: it takes what the store says of it, the width of a hidden
    // column, which becomes the narrowest.
    BrowserColumns::Values shown = layout;
    // File returns to slot 13, its default place. Its stored width is 0, which would make it
    // invisible, so fallbackWidth is used instead of the default 300.
    shown[FileColumn] = 13;
    columns.setColumns(shown);
    EXPECT_EQ(list.column(13).title, "File");
    EXPECT_EQ(list.column(13).width, BrowserColumns::fallbackWidth);
    shown[OrderColumn] = 5; // column 0 stays first whatever the page says
    // 99 is no List slot, so Import Date becomes hidden and is not clamped to the last slot.
    shown[ImportDateColumn] = 99;
    columns.setColumns(shown);
    EXPECT_EQ(columns.position(OrderColumn), 0);
    EXPECT_EQ(columns.position(ImportDateColumn), -1);
}

TEST_F(ColumnSettings, WidthsOutOfRangeAreBroughtInAtTheNextBuild) {
    List list;
    BrowserColumns columns;
    columns.bindList(&list);
    columns.resetColumnWidths();
    // Widths 0 and 4000 are accepted here and corrected only when the headers are built, to 36 and
    // 400. The calls with -1 and 23 name no column and change nothing; reading the width of column
    // 23 gives 0.
    columns.setColumnWidth(TitleColumn, 0);
    columns.setColumnWidth(ArtistColumn, 4000);
    columns.setColumnWidth(-1, 10);
    columns.setColumnWidth(browserColumnCount, 10);
    EXPECT_EQ(columns.columnWidth(browserColumnCount), 0);
    columns.buildHeaders();
    EXPECT_EQ(list.column(1).width, 36);
    EXPECT_EQ(list.column(2).width, 400);
}

// Cell texts.

Track sampleTrack() {
    // Only the text columns are filled; numbers, dates and levels keep the defaults of a new
    // Track. Cases with the empty setter thus show how an unset value is displayed, for example
    // "?" for a date. Fixed character fields go through setFieldText, the others are plain
    // strings.
    Track t;
    setFieldText(t.title, "Night Drive");
    setFieldText(t.artist, "Ana");
    setFieldText(t.album, "Roads");
    setFieldText(t.label, "Kestrel");
    setFieldText(t.genre, "House");
    setFieldText(t.key, "8A");
    t.comment = "warm";
    t.keyLyrics = "drive";
    t.rating = "good";
    t.file = "C:\\Music\\night.mp3";
    t.remixer = "Bo";
    t.producer = "Cy";
    return t;
}

TEST(BrowserCells, TextsOfEveryColumn) {
    struct Case {
        // The row matters only to the "#" column, which shows it counted from 1 with at least
        // three digits: row 41 gives "042", row 1233 gives "1234".
        int32_t column;
        std::function<void(Track&)> set;
        int32_t row;
        const char* text;
    };
    auto none = [](Track&) {};
    // Several expected texts mark a boundary. Minutes are not split into hours: 3725 seconds are
    // 62 * 60 + 5, so "62:05". A bit rate is divided by 1000 and cut, so 999 gives "0 KBit/s". A
    // ranking earns one star per full 51: 50 gives none, 51 one, 254 four and 255 five. Column
    // numbers on either side of the range give an empty text.
    const Case cases[] = {
        {OrderColumn, none, 0, "001"},
        {OrderColumn, none, 41, "042"},
        {OrderColumn, none, 1233, "1234"},
        {TitleColumn, none, 0, "Night Drive"},
        {ArtistColumn, none, 0, "Ana"},
        {TimeColumn, [](Track& t) { t.playtime = -1; }, 0, ""},
        {TimeColumn, [](Track& t) { t.playtime = 0; }, 0, ""},
        {TimeColumn, [](Track& t) { t.playtime = 61; }, 0, "01:01"},
        {TimeColumn, [](Track& t) { t.playtime = 3725; }, 0, "62:05"},
        {BpmColumn,
         [](Track& t) {
             // A quality of 0 blanks the cell although the tempo itself is set.
             t.bpm = 128.0f;
             t.bpmQuality = 0.0f;
         },
         0, ""},
        {BpmColumn,
         [](Track& t) {
             // The tempo is shown with one decimal, and the percentage is cut and not rounded:
             // 0.876 gives 87.
             t.bpm = 128.04f;
             t.bpmQuality = 0.876f;
         },
         0, "128.0 ( 87%)"},
        {BpmColumn,
         [](Track& t) {
             t.bpm = 95.5f;
             t.bpmQuality = 1.0f;
         },
         0, "95.5 (100%)"},
        {BpmColumn,
         [](Track& t) {
             // Small values are padded with blanks, the tempo to four characters and the
             // percentage to three, so that the texts line up from row to row.
             t.bpm = 5.0f;
             t.bpmQuality = 0.05f;
         },
         0, " 5.0 (  5%)"},
        {BpmColumn,
         [](Track& t) {
             // A quality of 1e30 does not fit an int once turned into a percentage; the shown
             // number stops at 999999999.
             t.bpm = 120.0f;
             t.bpmQuality = 1e30f;
         },
         0, "120.0 (999999999%)"},
        {AlbumTrackColumn, [](Track& t) { t.albumTrack = 0; }, 0, ""},
        {AlbumTrackColumn, [](Track& t) { t.albumTrack = 7; }, 0, "07"},
        {AlbumTrackColumn, [](Track& t) { t.albumTrack = 123; }, 0, "123"},
        {AlbumColumn, none, 0, "Roads"},
        {LabelColumn, none, 0, "Kestrel"},
        {GenreColumn, none, 0, "House"},
        {KeyColumn, none, 0, "8A"},
        {CommentColumn, none, 0, "warm"},
        {KeyLyricsColumn, none, 0, "drive"},
        {RatingColumn, none, 0, "good"},
        {FileColumn, none, 0, "C:\\Music\\night.mp3"},
        {StripeColumn, none, 0, "No"},
        {StripeColumn,
         [](Track& t) {
             // The levels appear only with hasAudioId set; without it the cell just says "No".
             // Both are shown with a sign and one decimal, so -12.04 becomes -12.0.
             t.hasAudioId = 1;
             t.peakDb = -0.3f;
             t.perceivedDb = -12.04f;
         },
         0, "Striped (-0.3 dB, -12.0 dB)"},
        {StripeColumn,
         [](Track& t) {
             // The perceived level is left at its default, which shows as dashes, while a peak
             // above zero gets an explicit plus sign. Each level is judged on its own.
             t.hasAudioId = 1;
             t.peakDb = 1.5f;
         },
         0, "Striped (+1.5 dB,  --- )"},
        {StripeColumn, [](Track& t) { t.hasAudioId = 1; }, 0, "Striped ( --- ,  --- )"},
        {RemixerColumn, none, 0, "Bo"},
        {ProducerColumn, none, 0, "Cy"},
        {ReleaseDateColumn, none, 0, "?"},
        {ReleaseDateColumn,
         [](Track& t) {
             // Year 0 makes the whole date unknown, even though month and day are valid.
             t.releaseDate = {0, 1, 1};
         },
         0, "?"},
        {ReleaseDateColumn,
         [](Track& t) {
             // Month and day are padded to two digits.
             t.releaseDate = {2003, 4, 9};
         },
         0, "2003/04/09"},
        {BitRateColumn, none, 0, "?"},
        {BitRateColumn, [](Track& t) { t.bitrate = 320000; }, 0, "320 KBit/s"},
        {BitRateColumn, [](Track& t) { t.bitrate = 999; }, 0, "0 KBit/s"},
        {RankingColumn, [](Track& t) { t.ranking = 0; }, 0, ""},
        {RankingColumn, [](Track& t) { t.ranking = 50; }, 0, ""},
        {RankingColumn, [](Track& t) { t.ranking = 51; }, 0, "*"},
        {RankingColumn, [](Track& t) { t.ranking = 254; }, 0, "****"},
        {RankingColumn, [](Track& t) { t.ranking = 255; }, 0, "*****"},
        {PlayCountColumn, none, 0, "0"},
        {PlayCountColumn, [](Track& t) { t.playCount = 12; }, 0, "12"},
        {LastPlayedColumn, none, 0, "?"},
        {LastPlayedColumn,
         [](Track& t) {
             t.lastPlayed = {2024, 12, 31};
         },
         0, "2024/12/31"},
        {ImportDateColumn,
         [](Track& t) {
             t.importDate = {1999, 1, 2};
         },
         0, "1999/01/02"},
        {-1, none, 0, ""},
        {browserColumnCount, none, 0, ""},
    };
    for (const Case& c : cases) {
        // A new sample for each case, so that no setter's change carries over into the next one.
        Track t = sampleTrack();
        c.set(t);
        EXPECT_EQ(browserCellText(c.column, t, c.row), c.text) << "column " << c.column;
    }
    // A damaged record whose fixed field has no end shows the field and no more.
    Track t;
    // Every byte of both fields is overwritten, including the place of the terminator. The
    // expected lengths, 64 and 4, are the field sizes: reading on to the next zero byte would run
    // into the members behind them.
    std::fill(std::begin(t.title), std::end(t.title), 'x');
    std::fill(std::begin(t.key), std::end(t.key), 'k');
    EXPECT_EQ(browserCellText(TitleColumn, t, 0), std::string(64, 'x'));
    EXPECT_EQ(browserCellText(KeyColumn, t, 0), "kkkk");
}

TEST(BrowserCells, RowsAreWrittenAtTheirColumnsPositions) {
    List list;
    BrowserColumns columns;
    BrowserColumns::Values layout;
    // Starts with everything hidden, then shows three columns with Artist before Title. Writing
    // cells by column index instead of by position would swap the two names and fail the checks
    // below.
    layout.fill(-1);
    layout[OrderColumn] = 0;
    layout[ArtistColumn] = 1;
    layout[TitleColumn] = 2;
    columns.bindList(&list);
    columns.setColumns(layout);
    list.addRow();
    list.addRow();
    // Row 1 is the second row, hence "002". Only the three visible columns are written, so cell 3
    // stays empty.
    writeBrowserRow(list, columns, 1, sampleTrack());
    EXPECT_EQ(list.row(1).cell(0), "002");
    EXPECT_EQ(list.row(1).cell(1), "Ana");
    EXPECT_EQ(list.row(1).cell(2), "Night Drive");
    EXPECT_EQ(list.row(1).cell(3), "");
}

TEST(BrowserCells, RowMarksFromTheStateWord) {
    struct Case {
        uint32_t state;
        BrowserRowMarks marks;
    };
    // The table fixes which bit wins when several compete for one mark. In the first number deck A
    // (0) beats deck B (1), which beats the membership mark (5); played gives 8 and also beats
    // membership. In the second, preview (6) beats a missing file (3), which beats locked (4). The
    // first flag is set for either deck or the preview, the last one for selection alone.
    // RowWasLoaded by itself marks nothing.
    const Case cases[] = {
        {0, {false, -1, -1, false}},
        {RowInDeckA | RowInDeckB | RowWasPlayed, {true, 0, -1, false}},
        {RowInDeckB | RowMember, {true, 1, -1, false}},
        {RowWasPlayed | RowMember, {false, 8, -1, false}},
        {RowMember, {false, 5, -1, false}},
        {RowWasLoaded, {false, -1, -1, false}},
        {RowInPreview | RowFileMissing | RowLocked, {true, -1, 6, false}},
        {RowWasPlayed | RowInPreview, {true, 8, 6, false}},
        {RowFileMissing | RowLocked, {false, -1, 3, false}},
        {RowLocked | RowSelected, {false, -1, 4, true}},
        {RowSelected, {false, -1, -1, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(browserRowMarks(c.state), c.marks) << std::hex << c.state;
}

// Sort orders. Each case builds a few tracks and gives their ascending order; the cases hold no full
// ties, so descending is the exact reverse.

struct SortCase {
    const char* name;
    int32_t column;
    // One setter per track, applied to a new Track in this order; a setter's place in the vector
    // is the number by which ascending names the track.
    std::vector<std::function<void(Track&)>> tracks;
    std::vector<int> ascending; // indexes into tracks
};

// Builds a setter that puts the value into the field behind the column. The value is captured by
// copy because the setter runs long after this call has returned. Artist and Album are absent, as
// they have cases of their own with tie-breaks. A column not listed leaves the track unchanged, so
// its case would compare equal tracks and mean nothing.
std::function<void(Track&)> text(int32_t column, std::string value) {
    return [column, value](Track& t) {
        switch (column) {
        case TitleColumn:
            setFieldText(t.title, value);
            break;
        case LabelColumn:
            setFieldText(t.label, value);
            break;
        case GenreColumn:
            setFieldText(t.genre, value);
            break;
        case KeyColumn:
            setFieldText(t.key, value);
            break;
        case CommentColumn:
            t.comment = value;
            break;
        case KeyLyricsColumn:
            t.keyLyrics = value;
            break;
        case RatingColumn:
            t.rating = value;
            break;
        case FileColumn:
            t.file = value;
            break;
        case RemixerColumn:
            t.remixer = value;
            break;
        case ProducerColumn:
            t.producer = value;
            break;
        default:
            break;
        }
    };
}

// Sets the one date field that belongs to the column. Month and day are cast because braces do not
// allow an int variable to narrow to uint8_t.
std::function<void(Track&)> date(int32_t column, int32_t year, int month, int day) {
    return [=](Track& t) {
        TrackDate d{year, static_cast<uint8_t>(month), static_cast<uint8_t>(day)};
        if (column == ReleaseDateColumn) t.releaseDate = d;
        if (column == LastPlayedColumn) t.lastPlayed = d;
        if (column == ImportDateColumn) t.importDate = d;
    };
}

std::vector<SortCase> sortCases() {
    // Expected orders, for the less obvious cases. In the first, only flag value 4 means played:
    // track 2 with 2 | 1 is present and unplayed, so it leads, and both absent tracks follow the
    // present ones. "ANA" and "Ana" tie, so the titles "A" and "b" decide. "Apple" precedes "apple
    // pie" because it is a prefix of it. A level of -999 still ranks above an unmeasured one. A
    // play count of -1 is taken as unsigned and goes last.
    std::vector<SortCase> cases = {
        {"present, then not played",
         OrderColumn,
         {[](Track& t) { t.present = 1, t.flags = 4 | 1; }, [](Track& t) { t.present = 0; },
          [](Track& t) { t.present = 1, t.flags = 2 | 1; }, [](Track& t) { t.present = 0, t.flags = 4; }},
         {2, 0, 1, 3}},
        {"title without case",
         TitleColumn,
         {text(TitleColumn, "banana"), text(TitleColumn, "Apple"), text(TitleColumn, "Zebra"),
          text(TitleColumn, "apple pie"), text(TitleColumn, "")},
         {4, 1, 3, 0, 2}},
        {"artist, then title",
         ArtistColumn,
         {[](Track& t) { setFieldText(t.artist, "Ana"), setFieldText(t.title, "b"); },
          [](Track& t) { setFieldText(t.artist, "bo"), setFieldText(t.title, "a"); },
          [](Track& t) { setFieldText(t.artist, "ANA"), setFieldText(t.title, "A"); }},
         {2, 0, 1}},
        {"playtime signed",
         TimeColumn,
         {[](Track& t) { t.playtime = 300; }, [](Track& t) { t.playtime = -1; },
          [](Track& t) { t.playtime = 59; }, [](Track& t) { t.playtime = 0; }},
         {1, 3, 2, 0}},
        {"bpm, none first",
         BpmColumn,
         {[](Track& t) { t.bpm = 128.0f; }, [](Track& t) { t.bpm = 0.0f; }, [](Track& t) { t.bpm = 95.5f; },
          [](Track& t) { t.bpm = std::numeric_limits<float>::quiet_NaN(); }},
         {3, 1, 2, 0}},
        {"album track signed",
         AlbumTrackColumn,
         {[](Track& t) { t.albumTrack = 12; }, [](Track& t) { t.albumTrack = -3; },
          [](Track& t) { t.albumTrack = 2; }},
         {1, 2, 0}},
        {"album, then album track, then title",
         AlbumColumn,
         {[](Track& t) { setFieldText(t.album, "x"), t.albumTrack = 2, setFieldText(t.title, "a"); },
          [](Track& t) { setFieldText(t.album, "X"), t.albumTrack = 1, setFieldText(t.title, "z"); },
          [](Track& t) { setFieldText(t.album, "x"), t.albumTrack = 1, setFieldText(t.title, "B"); },
          [](Track& t) { setFieldText(t.album, "w"), t.albumTrack = 9, setFieldText(t.title, "a"); }},
         {3, 2, 1, 0}},
        {"not analysed first, then loudest, unmeasured last",
         StripeColumn,
         {[](Track& t) { t.hasAudioId = 0, t.perceivedDb = -5.0f; },
          [](Track& t) { t.hasAudioId = 1, t.perceivedDb = Track::unmeasuredDb; },
          [](Track& t) { t.hasAudioId = 1, t.perceivedDb = -3.0f; },
          [](Track& t) { t.hasAudioId = 1, t.perceivedDb = -10.0f; },
          [](Track& t) { t.hasAudioId = 0, t.perceivedDb = -20.0f; },
          [](Track& t) { t.hasAudioId = 1, t.perceivedDb = -999.0f; }},
         {0, 4, 2, 3, 5, 1}},
        {"bitrate signed",
         BitRateColumn,
         {[](Track& t) { t.bitrate = 128000; }, [](Track& t) { t.bitrate = -1; },
          [](Track& t) { t.bitrate = 96000; }},
         {1, 2, 0}},
        {"ranking as a byte",
         RankingColumn,
         {[](Track& t) { t.ranking = 255; }, [](Track& t) { t.ranking = 0; },
          [](Track& t) { t.ranking = 128; }},
         {1, 2, 0}},
        {"play count unsigned",
         PlayCountColumn,
         {[](Track& t) { t.playCount = 5; }, [](Track& t) { t.playCount = -1; },
          [](Track& t) { t.playCount = 0; }},
         {2, 0, 1}},
    };
    // These columns compare one text and have no tie-break. The mix of cases matters: by byte
    // value "C" would come before "b" and give 3, 1, 2, 0, while ignoring case gives 3, 1, 0, 2.
    for (int32_t column : {LabelColumn, GenreColumn, KeyColumn, CommentColumn, KeyLyricsColumn, RatingColumn,
                           FileColumn, RemixerColumn, ProducerColumn})
        cases.push_back({browserColumnInfo(column).title,
                         column,
                         {text(column, "b"), text(column, "A"), text(column, "C"), text(column, "")},
                         {3, 1, 0, 2}});
    // The date 2000-12-31 has the largest month and day of the five but must precede every date in
    // 2001, which shows that the year decides first. The two days in May test the last step, and
    // year -1 stands before all real years.
    for (int32_t column : {ReleaseDateColumn, LastPlayedColumn, ImportDateColumn})
        cases.push_back({browserColumnInfo(column).title,
                         column,
                         {date(column, 2001, 5, 3), date(column, 2001, 5, 2), date(column, 2000, 12, 31),
                          date(column, -1, 0, 0), date(column, 2001, 6, 1)},
                         {3, 2, 1, 0, 4}});
    return cases;
}

// The list's rows as indexes of the records it was made from.
std::vector<int> rowOrder(const Playlist& list, const std::vector<Track*>& records) {
    // Records are matched by address, which works because sorting rearranges rows and leaves the
    // Track objects where they are. A track that is not among the records would give
    // records.size(), an index no expected order contains.
    std::vector<int> out;
    for (int32_t i = 0; i < list.count(); ++i)
        out.push_back(
            static_cast<int>(std::find(records.begin(), records.end(), list.track(i)) - records.begin()));
    return out;
}

TEST(BrowserSort, EveryColumnWithItsTieBreaks) {
    std::vector<SortCase> cases = sortCases();
    // Ticks off the columns that have a case. The loop at the end fails for any column without
    // one, so a new column cannot be added without a sort case.
    std::vector<bool> covered(browserColumnCount, false);
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        covered[static_cast<size_t>(c.column)] = true;
        Playlist list;
        std::vector<Track*> records;
        for (const auto& set : c.tracks) {
            auto* t = new Track;
            set(*t);
            records.push_back(t);
            list.appendTrack(t, true, false);
        }
        sortRows(list, c.column, true);
        EXPECT_EQ(rowOrder(list, records), c.ascending);
        // This sort starts from the ascending order produced just before, not from the order of
        // insertion. The reversed expectation must hold regardless of the starting order.
        sortRows(list, c.column, false);
        EXPECT_EQ(rowOrder(list, records), std::vector<int>(c.ascending.rbegin(), c.ascending.rend()));
        // The new records entered one list, so their use count is 1. Sorting must neither add a
        // reference nor drop one; a lost one could free a track that the list still shows.
        for (int32_t i = 0; i < list.count(); ++i)
            EXPECT_EQ(list.track(i)->useCount, 1);
    }
    for (int32_t c = 0; c < browserColumnCount; ++c)
        EXPECT_TRUE(covered[static_cast<size_t>(c)]) << "column " << c << " has no case";
}

TEST(BrowserSort, HeaderClicksToggleBetweenAscendingAndDescending) {
    Playlist list;
    const float bpms[] = {128.0f, 0.0f, 140.0f, 95.0f};
    for (float bpm : bpms) {
        auto* t = new Track;
        t->bpm = bpm;
        t->present = 1;
        t->flags = bpm == 140.0f ? 4 : 0;
        list.appendTrack(t, true, false);
    }
    // Reads the tempos in row order. The four values are all different, so they identify the rows.
    auto bpmOrder = [&] {
        std::vector<float> out;
        for (int32_t i = 0; i < list.count(); ++i)
            out.push_back(list.track(i)->bpm);
        return out;
    };
    // A new list starts with sortColumn 0, which is the "#" column. BPM is another column, so the
    // first click sorts ascending and the second, which finds BPM remembered, descending.
    EXPECT_EQ(list.sortColumn, 0);
    ASSERT_TRUE(sortToggle(list, BpmColumn));
    EXPECT_EQ(bpmOrder(), (std::vector<float>{0.0f, 95.0f, 128.0f, 140.0f}));
    EXPECT_EQ(list.sortColumn, BpmColumn);
    sortToggle(list, BpmColumn);
    EXPECT_EQ(bpmOrder(), (std::vector<float>{140.0f, 128.0f, 95.0f, 0.0f}));
    EXPECT_EQ(list.sortColumn, -1);
    // The third click finds -1, which matches no column, and so starts again with ascending.
    sortToggle(list, BpmColumn);
    EXPECT_EQ(bpmOrder(), (std::vector<float>{0.0f, 95.0f, 128.0f, 140.0f}));

    // A list never sorted counts as sorted by "#": the first click there sorts descending (played first).
    Playlist fresh;
    // The unplayed track goes in first, so the descending sort has to swap the two rows; a click
    // that did nothing would fail the check on track 0.
    for (int played : {0, 1}) {
        auto* t = new Track;
        t->present = 1;
        t->flags = played ? 4 : 0;
        fresh.appendTrack(t, true, false);
    }
    sortToggle(fresh, OrderColumn);
    EXPECT_EQ(fresh.sortColumn, -1);
    EXPECT_EQ(fresh.track(0)->flags, 4);
    sortToggle(fresh, OrderColumn);
    EXPECT_EQ(fresh.sortColumn, OrderColumn);
    EXPECT_EQ(fresh.track(0)->flags, 0);

    // Only the lists the user plays in order ask before a sort: deck playlist, playlist file, cases.
    std::vector<int32_t> asking;
    // Runs from one below the first index to one above the last case, so both ends of the range 10
    // to 18 are tested along with the single indexes 0 and 5.
    for (int32_t index = -1; index <= 19; ++index)
        if (isPlayOrderList(index)) asking.push_back(index);
    EXPECT_EQ(asking, (std::vector<int32_t>{0, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18}));

    // Invalid columns are refused even though -1 is also a value that sortColumn can hold. An
    // empty list, by contrast, accepts the click: the toggle is remembered although there are no
    // rows to move.
    EXPECT_FALSE(sortToggle(list, -1));
    EXPECT_FALSE(sortToggle(list, browserColumnCount));
    Playlist empty;
    EXPECT_TRUE(sortToggle(empty, TitleColumn));
    EXPECT_EQ(empty.count(), 0);
}

// Damaged numbers (NaN levels and tempos) among many equal keys must leave the sort well ordered: an
// inconsistent order would let the quicksort run off the array.
TEST(BrowserSort, ManyRowsWithDamagedNumbersSortConsistently) {
    // A fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(7);
    Playlist list;
    for (int i = 0; i < 5000; ++i) {
        auto* t = new Track;
        // One draw decides the damage: 0 gives a NaN tempo, 1 a NaN level, each for about a fifth
        // of the rows, and no row gets both. The other rows share four tempos and three levels, so
        // 5000 rows hold long runs of equal keys.
        int r = static_cast<int>(random() % 5);
        t->bpm = r == 0 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(random() % 4) * 10.0f;
        // The NaN is negated here so that both signs of NaN occur in the test; the order must not
        // depend on the sign.
        t->perceivedDb =
            r == 1 ? -std::numeric_limits<float>::quiet_NaN() : -static_cast<float>(random() % 3);
        t->hasAudioId = static_cast<uint8_t>(random() % 2);
        setFieldText(t->title, std::string(1, static_cast<char>('a' + random() % 3)));
        list.appendTrack(t, true, false);
    }
    // The first two columns compare the floats that may be damaged, the third has only three
    // different titles and so tests heavy ties. Each sort begins with the rows as the one before
    // left them.
    for (int32_t column : {BpmColumn, StripeColumn, TitleColumn}) {
        for (bool ascending : {true, false}) {
            sortRows(list, column, ascending);
            ASSERT_EQ(list.count(), 5000);
            for (int32_t i = 1; i < list.count(); ++i) {
                // Each neighbouring pair is checked with the same comparison the sort used:
                // ascending allows -1 or 0, and descending is checked by negating the result.
                // Exact positions cannot be expected, since equal rows may come out in any order.
                int32_t r = compareTracks(column, *list.track(i - 1), *list.track(i));
                ASSERT_LE(ascending ? r : -r, 0) << "column " << column << " row " << i;
            }
        }
    }
}

// The quick search over a collection and the search results the application owns.
class FakeBrowser : public QuickSearchHost {
public:
    // Stands in for switching the browser to another list. It logs each index and shows the
    // collection for 2 and the results for 4; any other index leaves no list shown, so shownList()
    // then returns null.
    void selectList(int32_t index) override {
        selected.push_back(index);
        shown = index == 2 ? &collection : index == 4 ? &results : nullptr;
    }
    Playlist* shownList() override { return shown; }
    Playlist* searchResults() override { return &results; }
    // Counts forced refreshes only; an unforced one leaves no trace in the test.
    void refresh(bool force) override { refreshes += force ? 1 : 0; }
    void showSearchText(const std::string& text) override { field = text; }

    void add(const char* title, const char* artist) {
        auto* t = new Track;
        setFieldText(t->title, title);
        setFieldText(t->artist, artist);
        collection.appendTrack(t, true, false);
    }

    Playlist collection;
    Playlist results;
    Playlist* shown = nullptr;
    std::vector<int32_t> selected;
    int refreshes = 0;
    std::string field;
};

std::vector<int32_t> selectedRows(const Playlist& list) {
    // Follows the list's own selection walk, which ends with a negative row. Rows are returned in
    // the order of that walk.
    std::vector<int32_t> out;
    for (int32_t row = list.firstSelected(); row >= 0; row = list.nextSelected(row))
        out.push_back(row);
    return out;
}

TEST(QuickSearchTest, MatchesBecomeTheResultsAndTheCollectionsSelection) {
    FakeBrowser browser;
    browser.add("Love Song", "Ana");
    browser.add("Night", "Bo");
    browser.add("Deep", "Lovelace");
    browser.add("Day", "Cy");
    // Row 1 does not match the search below. Selecting it first shows that a search replaces the
    // old selection instead of adding to it.
    browser.collection.setSelected(1, true);
    QuickSearch search(browser);
    // "love" is found in the title of row 0 and in the artist of row 2, both spelled with a
    // capital L. The search visits the collection first, where it selects the matches, and then
    // list 4, where it shows them.
    search.runSearch("love");
    EXPECT_EQ(browser.selected, (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(browser.refreshes, 1);
    EXPECT_EQ(browser.field, "love");
    ASSERT_EQ(browser.results.count(), 2);
    EXPECT_EQ(browser.results.track(0), browser.collection.track(0)); // the records are shared
    EXPECT_EQ(browser.results.track(1), browser.collection.track(2));
    // One reference from the collection and one from the results. After the next search empties
    // the results, the count has to be back at 1.
    EXPECT_EQ(browser.collection.track(0)->useCount, 2);
    EXPECT_EQ(selectedRows(browser.collection), (std::vector<int32_t>{0, 2}));

    // A search without matches still counts as a search: it clears both the results and the
    // selection, and its text enters the history as slot 1.
    search.runSearch("nothing like it");
    EXPECT_EQ(browser.results.count(), 0);
    EXPECT_TRUE(selectedRows(browser.collection).empty());
    EXPECT_EQ(browser.collection.track(0)->useCount, 1);
    EXPECT_EQ(search.history().menuSlots(), (std::vector<int32_t>{1, 0}));

    // A history entry runs its text again.
    EXPECT_TRUE(search.runHistoryEntry(0));
    // Slot 0 holds "love", so the first result comes back and the text field shows the old text
    // again. Slot 5 has not been filled and slot 10 lies outside the ring; both are refused.
    EXPECT_EQ(browser.results.count(), 2);
    EXPECT_EQ(browser.field, "love");
    EXPECT_FALSE(search.runHistoryEntry(5));
    EXPECT_FALSE(search.runHistoryEntry(10));
}

TEST(QuickSearchTest, HistoryRingAndMenuOrder) {
    SearchHistory history;
    EXPECT_TRUE(history.menuSlots().empty());
    // An empty text is not remembered and takes no slot, so the ten texts below start at slot 0.
    EXPECT_FALSE(history.remember(""));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(history.remember("text " + std::to_string(i)));
    // Ten texts fill slots 0 to 9, and the write index wraps to 0, where the oldest text stands.
    EXPECT_EQ(history.writeIndex(), 0);
    // A repeated text is refused and does not move the write index; otherwise "eleventh" below
    // would land in slot 1 and not in slot 0.
    EXPECT_FALSE(history.remember("text 3"));  // already there: not again
    EXPECT_TRUE(history.remember("eleventh")); // overwrites the oldest
    EXPECT_EQ(history.entry(0), "eleventh");
    for (int i = 0; i < 3; ++i)
        history.remember("more " + std::to_string(i));
    // "eleventh" took slot 0 and the three texts after it slots 1 to 3, so slot 4 is next and
    // still holds "text 4".
    EXPECT_EQ(history.writeIndex(), 4);
    EXPECT_EQ(history.menuSlots(), (std::vector<int32_t>{4, 3, 2, 1, 0, 9, 8, 7, 6, 5}));
    EXPECT_EQ(history.entry(4), "text 4");
    EXPECT_EQ(history.entry(-1), "");
    EXPECT_EQ(history.entry(10), "");

    FakeBrowser browser;
    QuickSearch search(browser);
    PopupMenu menu;
    // With an empty history there is nothing to offer, and the return value says so.
    EXPECT_FALSE(search.fillSearchHistoryMenu(menu));
    search.history().remember("a");
    search.history().remember("b");
    // An item left from an earlier use. Filling the menu must remove it, which the count of 2
    // below confirms.
    menu.addItem("stale", nullptr, 77);
    ASSERT_TRUE(search.fillSearchHistoryMenu(menu));
    ASSERT_EQ(menu.itemCount(), 2);
    EXPECT_EQ(menu.item(0)->text, "b");
    // The command id is the history slot and not the menu row: "b" is the first item but has id 1.
    // The chosen id can therefore be passed to runHistoryEntry as it is.
    EXPECT_EQ(menu.item(0)->commandId, 1);
    EXPECT_EQ(menu.item(1)->text, "a");
    EXPECT_EQ(menu.item(1)->commandId, 0);
}

} // namespace
