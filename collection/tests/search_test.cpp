#include "collection/Playlist.h"
#include "collection/SearchFolding.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"

#include "gp/src/Common/LocationMatch.h"
#include "gp/src/Common/Path.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string folded(const std::string& in) {
    std::string out = "left over";
    foldSearchText(in, out);
    return out;
}

TEST(SearchFolding, TableCases) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Caf\xC3\xA9", "cafe"},    // e acute
        {"\xC3\x84rger", "aerger"}, // A umlaut
        {"Stra\xC3\x9F"
         "e",
         "strasse"},                 // sharp s
        {"Don't Stop", "dont stop"}, // apostrophe dropped
        {"\xC3\xA7"
         "a",
         "\xC3\xA7"
         "a"},                    // c cedilla stays, and is not lowered
        {"\xC3\x87", "\xC3\x87"}, // nor is its capital
        {"\xC3\x91"
         "and\xC3\xBA",
         "\xC3\x91"
         "andu"},                     // N tilde stays, u acute folds
        {"\xC3\x98ST", "\xC3\x98st"}, // O stroke stays
        {"M\xC3\x9C"
         "NCHEN",
         "muenchen"},
        {"\xC3\x8E\xC3\xB4\xC3\xA0\xC3\xA8\xC3\xAC\xC3\xB2\xC3\xB9", "ioaeiou"},
        {"\xE2\x82\xAC 5", "\xE2\x82\xAC 5"}, // beyond U+00FF: untouched
        {"\xC3", "\xC3"},                     // a cut sequence is kept as it is
        {"\xE9t\xE9", "\xE9t\xE9"},           // Latin-1 bytes are not UTF-8: kept
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folded(c.in), c.out) << c.in;
        EXPECT_EQ(folded(folded(c.in)), folded(c.in)) << "idempotent: " << c.in;
    }
}

TEST(SearchFolding, EveryWordMustOccurInAnyOrder) {
    struct Case {
        const char* haystack;
        const char* text;
        bool match;
    };
    const Case cases[] = {
        {"Love Song House", "house love", true},
        {"Love Song", "love house", false},
        {"Caf\xC3\xA9 del Mar", "cafe", true},
        {"Stra\xC3\x9F"
         "enbahn",
         "strasse", true},
        {"Don't Stop", "dont", true},
        {"Housemusic", "sem", true}, // inside a word
        {"anything", "", true},
        {"anything", "any  thing", true}, // two blanks make an empty word, which always occurs
        {"", "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchSearchText(c.haystack, c.text), c.match) << c.haystack;
}

class SearchTest : public ::testing::Test {
protected:
    Track* add(const char* title, const char* genre, const std::string& file) {
        Track t;
        setFieldText(t.title, title);
        setFieldText(t.genre, genre);
        t.file = file;
        return list.track(list.appendTrack(&t, false, false));
    }

    Playlist list;
};

TEST_F(SearchTest, TextSearchStepsThroughMatches) {
    add("Love", "", "C:\\a.mp3");
    add("Love", "House", "C:\\b.mp3");
    add("Other", "", "C:\\c.mp3");
    add("House of Love", "", "C:\\d.mp3");
    TrackSearch& search = list.search();
    EXPECT_EQ(search.start("love house", Track()), 1);
    EXPECT_EQ(search.findNext(), 3);
    EXPECT_EQ(search.findNext(), -1);
    EXPECT_EQ(search.findNext(), -1);
    EXPECT_EQ(search.findNext(), -1);
    EXPECT_EQ(search.start("LOVE", Track()), 0);
    // The file path is searched too.
    EXPECT_EQ(search.start("c.mp3", Track()), 2);
}

TEST_F(SearchTest, PatternSearchMatchesFieldByField) {
    add("Love", "", "C:\\a.mp3");
    Track* second = add("Love", "Deep House", "C:\\b.mp3");
    second->comment = "Caf\xC3\xA9";
    Track pattern;
    setFieldText(pattern.genre, "HOUSE");
    EXPECT_EQ(list.search().start("", pattern), 1);
    pattern.comment = "cafe";
    EXPECT_EQ(list.search().start("", pattern), 1);
    pattern.comment = "tea";
    EXPECT_EQ(list.search().start("", pattern), -1);
    // An empty pattern matches the next row.
    EXPECT_EQ(list.search().start("", Track()), 0);
    EXPECT_EQ(list.search().findNext(), 1);
}

TEST_F(SearchTest, StartOnAnEmptyListKeepsThePreviousSearch) {
    Playlist empty;
    EXPECT_EQ(empty.search().start("x", Track()), -1);
    add("Love", "", "C:\\a.mp3");
    EXPECT_EQ(list.search().start("lo", Track()), 0);
    list.clear(true);
    EXPECT_EQ(list.search().start("other", Track()), -1);
    EXPECT_EQ(list.search().text(), "lo");
    add("Slow", "", "C:\\b.mp3");
    EXPECT_EQ(list.search().current(), 0);
    // After rows went away the cursor never reads past the rows.
    list.clear(true);
    EXPECT_EQ(list.search().findNext(), -1);
}

// Locations compare as the file system names files: byte for byte, letters in their case; only the drive
// letter, the program's own name of a root, is the same in either case.
TEST_F(SearchTest, LocationsAreFoundAsTheFileSystemNamesThem) {
    add("ZED", "", "C:\\Music\\ZED.wav");
    add("zed", "", "C:\\Music\\zed.wav");
    add("cafe", "", "C:\\Music\\caf\xC3\xA9.wav");
    add("cafe latin", "", "C:\\Music\\caf\xE9.wav");
    add("zed again", "", "c:\\Music\\zed.wav");
    struct Case {
        const char* location;
        int32_t from;
        int32_t row;
    };
    const Case cases[] = {
        {"C:\\Music\\ZED.wav", 0, 0},     {"C:\\Music\\zed.wav", 0, 1},
        {"c:\\Music\\zed.wav", 0, 1},     {"C:\\Music\\zed.wav", 2, 4},
        {"C:\\Music\\Zed.wav", 0, -1},    {"C:\\music\\zed.wav", 0, -1},
        {"C:\\Music\\zed.WAV", 0, -1},    {"C:\\Music\\caf\xC3\xA9.wav", 0, 2},
        {"C:\\Music\\caf\xE9.wav", 0, 3}, {"C:\\Music\\CAF\xC3\x89.wav", 0, -1},
        {"C:\\Music\\ZED.wa", 0, -1},     {"C:\\Music\\ZED.wav", -7, 0},
        {"C:\\Music\\ZED.wav", 1, -1},    {"C:\\Music\\ZED.wav", 5, -1},
    };
    const TrackSearch& search = list.search();
    for (const Case& c : cases)
        EXPECT_EQ(search.findByLocation(c.from, Path(c.location)), c.row) << c.location << " from " << c.from;
    EXPECT_EQ(list.search().current(), 0);
}

TEST_F(SearchTest, FingerprintsAreFoundBySameAudioId) {
    add("none", "", "C:\\a.mp3");
    Track* withId = add("id", "", "C:\\b.mp3");
    uint8_t bytes[256] = {1, 2, 3};
    withId->setAudioId(bytes);
    Track probe;
    probe.setAudioId(bytes);
    EXPECT_EQ(list.search().findByAudioId(0, probe), 1);
    EXPECT_EQ(list.search().findByAudioId(2, probe), -1);
    // Without a fingerprint the first row without one matches: callers check hasAudioId.
    EXPECT_EQ(list.search().findByAudioId(-1, Track()), 0);
}

TEST_F(SearchTest, RecordsThatChangeTheirFileAreFoundAtTheNewOne) {
    Track* a = add("a", "", "C:\\Music\\a.mp3");
    add("b", "", "C:\\Music\\b.mp3");
    Playlist other; // shares the first record
    other.addTrack(a, true, false, false, false, false);
    const TrackSearch& search = list.search();
    ASSERT_EQ(search.findByLocation(0, Path("c:\\Music\\a.mp3")), 0);
    ASSERT_EQ(other.search().findByLocation(0, Path("C:\\Music\\a.mp3")), 0);

    a->setLocation(Path("D:\\Moved\\a.mp3"));
    EXPECT_EQ(search.findByLocation(0, Path("C:\\Music\\a.mp3")), -1);
    EXPECT_EQ(search.findByLocation(0, Path("d:\\Moved\\a.mp3")), 0);
    EXPECT_EQ(other.search().findByLocation(0, Path("D:\\Moved\\a.mp3")), 0);

    Track replacement;
    replacement.file = "E:\\New\\a.mp3";
    *a = replacement;
    EXPECT_EQ(search.findByLocation(0, Path("D:\\Moved\\a.mp3")), -1);
    EXPECT_EQ(search.findByLocation(0, Path("E:\\New\\a.mp3")), 0);

    a->setFile(Path("F:\\Last\\a.mp3"), false, false, nullptr, FixedDiskMedia);
    EXPECT_EQ(search.findByLocation(0, Path("F:\\Last\\a.mp3")), 0);
    EXPECT_EQ(other.search().findByLocation(0, Path("F:\\Last\\a.mp3")), 0);
    EXPECT_EQ(search.findByLocation(0, Path("C:\\Music\\b.mp3")), 1);

    // The folded texts follow an edit made as the editors make it, in both lists.
    EXPECT_EQ(list.search().start("title", Track()), -1);
    EXPECT_EQ(other.search().start("title", Track()), -1);
    setFieldText(a->title, "New Title");
    a->changeMask = Track::allViews;
    EXPECT_EQ(list.search().start("title", Track()), 0);
    EXPECT_EQ(other.search().start("title", Track()), 0);
}

TEST_F(SearchTest, FindNextGoesOnWithRowsAddedAfterTheEnd) {
    add("Love", "", "C:\\a.mp3");
    TrackSearch& search = list.search();
    EXPECT_EQ(search.start("love", Track()), 0);
    EXPECT_EQ(search.findNext(), -1);
    add("Other", "", "C:\\b.mp3");
    add("More Love", "", "C:\\c.mp3");
    EXPECT_EQ(search.findNext(), 2);
    EXPECT_EQ(search.findNext(), -1);
    add("Love Again", "", "C:\\d.mp3");
    EXPECT_EQ(search.findNext(), 3) << "the first row added after the end";
    EXPECT_EQ(search.findNext(), -1);
    EXPECT_EQ(search.findNext(), -1);
    // Rows taken away at the end and others added: the cursor goes on from the end of the shorter list.
    list.removeEntry(3, false, false);
    list.removeEntry(2, false, false);
    EXPECT_EQ(search.findNext(), -1);
    add("Love Once More", "", "C:\\e.mp3");
    EXPECT_EQ(search.findNext(), 2);
}

// The rows a whole search finds, and the rows a search would find that folded every row afresh as the
// format describes it (Track::foldText on a copy, the fields joined by blanks, or field by field).
std::vector<int32_t> searchAll(Playlist& list, const std::string& text, const Track& pattern) {
    std::vector<int32_t> rows;
    for (int32_t row = list.search().start(text, pattern); row >= 0; row = list.search().findNext())
        rows.push_back(row);
    return rows;
}

std::vector<int32_t> searchAfresh(const Playlist& list, const std::string& text, const Track& pattern) {
    std::string foldedText;
    foldSearchText(text, foldedText);
    const std::vector<std::string> words = splitSearchWords(foldedText);
    Track foldedPattern = pattern;
    foldedPattern.foldText();
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < list.count(); ++row) {
        Track t = *list.track(row);
        t.useCount = 0; // a copy, in no list
        t.foldText();
        bool match = true;
        if (!foldedText.empty()) {
            std::string joined = std::string(t.title) + " " + t.artist + " " + t.album + " " + t.label + " " +
                                 t.genre + " " + t.comment + " " + t.file + " " + t.keyLyrics + " " +
                                 t.rating + " " + t.producer + " " + t.remixer;
            match = containsAllWords(joined, words);
        } else {
            const std::pair<std::string, std::string> fields[] = {
                {foldedPattern.title, t.title},         {foldedPattern.artist, t.artist},
                {foldedPattern.album, t.album},         {foldedPattern.label, t.label},
                {foldedPattern.genre, t.genre},         {foldedPattern.comment, t.comment},
                {foldedPattern.keyLyrics, t.keyLyrics}, {foldedPattern.rating, t.rating},
                {foldedPattern.producer, t.producer},   {foldedPattern.remixer, t.remixer}};
            for (const auto& [wanted, field] : fields)
                match = match && field.find(wanted) != std::string::npos;
        }
        if (match) rows.push_back(row);
    }
    return rows;
}

int32_t findAfresh(const Playlist& list, int32_t from, const std::string& file) {
    for (int32_t row = std::max(from, 0); row < list.count(); ++row) {
        const std::string& own = list.track(row)->file;
        if (sameLocation(own, file)) return row;
    }
    return -1;
}

// Lists that share records are changed at random (rows added, shared, removed, moved, inserted, put in
// another order, cleared; records edited, relocated and assigned over), and after every step each list's
// search and location lookups must give what a search and a scan made afresh give: the folded texts and
// the location index kept between searches never show a record as it was before.
TEST(SearchKeptTexts, RandomChangesGiveTheAnswersOfAFreshSearch) {
    const char* const words[] = {
        "Love",
        "house",
        "Caf\xC3\xA9",
        "Stra\xC3\x9F"
        "e",
        "don't",
        "DEEP",
        "m\xC3\xBC"
        "ller",
        "soul",
        "x",
        "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"};
    std::mt19937 random(20240612);
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
    auto text = [&](int most) {
        std::string out;
        for (int i = pick(most + 1); i > 0; --i)
            out += std::string(out.empty() ? "" : " ") + words[pick(static_cast<int>(std::size(words)))];
        return out;
    };
    auto file = [&] {
        // The first two name one folder (the drive letter in either case), the third another.
        const char* const folders[] = {"C:\\Music\\", "c:\\Music\\", "C:\\music\\"};
        return std::string(folders[pick(3)]) + std::to_string(pick(30)) + ".mp3";
    };

    Playlist lists[3];
    lists[1].parent = &lists[0];
    lists[2].parent = &lists[0];
    for (int step = 0; step < 1500; ++step) {
        Playlist& list = lists[pick(3)];
        Playlist& other = lists[pick(3)];
        const int32_t rows = list.count();
        switch (pick(12)) {
        case 0:
        case 1: {
            Track t;
            setFieldText(t.title, text(8));
            setFieldText(t.artist, text(2));
            t.comment = text(3);
            t.file = file();
            list.addTrack(&t, false, pick(3) == 0, pick(2), false, pick(2));
            break;
        }
        case 2:
            if (other.count() > 0)
                list.addTrack(other.track(pick(other.count())), pick(2), false, false, false, false);
            break;
        case 3:
            if (rows > 0) list.removeEntry(pick(rows), pick(2), pick(2));
            break;
        case 4:
            if (rows > 0) list.moveEntry(pick(rows), pick(rows));
            break;
        case 5:
            if (other.count() > 0)
                list.insertTrack(pick(rows + 1), other.track(pick(other.count())), pick(2));
            break;
        case 6: {
            std::vector<int32_t> ids;
            for (int32_t i = 0; i < rows; ++i)
                ids.push_back(list.entryId(i));
            std::shuffle(ids.begin(), ids.end(), random);
            list.reorder(ids);
            break;
        }
        case 7:
        case 8:
            if (rows > 0) { // an edit as the program's editors make it: the change mask says so
                Track& t = *list.track(pick(rows));
                if (pick(2))
                    setFieldText(t.title, text(3));
                else
                    setFieldText(t.genre, text(3));
                t.producer = text(2);
                t.changeMask = Track::allViews;
            }
            break;
        case 9:
            if (rows > 0) // to a file no row holds yet, or to one that other rows hold
                list.track(pick(rows))
                    ->setLocation(Path(pick(2) ? file() : "D:\\Moved\\" + std::to_string(step) + ".mp3"));
            break;
        case 10:
            if (rows > 0 && other.count() > 0) *list.track(pick(rows)) = *other.track(pick(other.count()));
            break;
        default:
            if (pick(8) == 0) list.clear(pick(2));
            break;
        }

        for (Playlist& l : lists) {
            Track pattern;
            if (pick(3) == 0) setFieldText(pattern.title, words[pick(static_cast<int>(std::size(words)))]);
            if (pick(3) == 0) pattern.producer = words[pick(static_cast<int>(std::size(words)))];
            const std::string wanted = pick(4) == 0 ? std::string() : text(3);
            ASSERT_EQ(searchAll(l, wanted, pattern), searchAfresh(l, wanted, pattern))
                << "step " << step << " search for \"" << wanted << "\"";
            for (int probe = 0; probe < 4; ++probe) {
                // A file the list holds (as stored, or the same name in another case), or any file.
                const std::string location =
                    probe < 2 && l.count() > 0 ? l.track(pick(l.count()))->file : file();
                const int32_t from = pick(l.count() + 2) - 1;
                ASSERT_EQ(l.search().findByLocation(from, Path(location)),
                          findAfresh(l, from, Path(location).fullPath()))
                    << "step " << step << " " << location << " from " << from;
            }
        }
    }
}

} // namespace

// The quick search puts every match of the collection into the search results, sharing the records. A row
// that shares a record redraws in every view but leaves the record's folded texts alone: otherwise each
// search would fold every match again. A record whose texts change is folded again all the same.
TEST_F(SearchTest, SharingARecordKeepsItsFoldedSearchTexts) {
    for (int i = 0; i < 6; ++i)
        add(i % 2 == 0 ? "Love Song" : "Other", "", "C:\\" + std::to_string(i) + ".mp3");
    list.search().start("love", Track());
    while (list.search().findNext() >= 0) {
    }
    struct Way {
        const char* name;
        void (*put)(Playlist& into, Track* track);
    };
    const Way ways[] = {
        {"addTrack", [](Playlist& into, Track* t) { into.addTrack(t, true, true, false, false, false); }},
        {"appendTrack", [](Playlist& into, Track* t) { into.appendTrack(t, true, true); }},
        {"insertTrack at the front", [](Playlist& into, Track* t) { into.insertTrack(0, t, true); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Playlist results;
        results.viewBit = 2;
        results.appendTrack(list.track(5), true, false);
        results.collectChangedRows();
        for (int32_t row = 0; row < list.count(); row += 2) {
            way.put(results, list.track(row));
            EXPECT_EQ(list.track(row)->changeMask & Track::searchTextStale, 0u) << row;
        }
        // Every new row is drawn again.
        for (int32_t row = 0; row < list.count(); row += 2)
            EXPECT_TRUE(results.isTrackChanged(*list.track(row))) << row;
        // So are rows that move or are shown anew, and the texts stay folded all the same.
        results.moveEntry(0, results.count() - 1);
        results.removeEntry(0, true, false);
        results.setChanged(true);
        for (int32_t row = 0; row < list.count(); ++row)
            EXPECT_EQ(list.track(row)->changeMask & Track::searchTextStale, 0u) << row;
    }
    // A new location is a new text: folded again and found.
    list.track(2)->setLocation(Path("C:\\Loved\\x.mp3"));
    EXPECT_NE(list.track(2)->changeMask & Track::searchTextStale, 0u);
    EXPECT_EQ(list.search().start("loved", Track()), 2);
    // A copy of a record is its own, folded when first searched.
    Playlist copies;
    copies.appendTrack(list.track(4), false, false);
    EXPECT_EQ(copies.search().start("love song", Track()), 0);
}
