#include "collection/Playlist.h"
#include "collection/SearchFolding.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"

#include <gtest/gtest.h>

#include <string>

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

TEST_F(SearchTest, LocationsAreFoundWithoutRegardToCase) {
    add("a", "", "c:\\music\\a.MP3");
    add("b", "", "C:\\Music\\b.mp3");
    add("a again", "", "C:\\MUSIC\\A.mp3");
    const TrackSearch& search = list.search();
    EXPECT_EQ(search.findByLocation(0, Path("C:\\Music\\A.mp3")), 0);
    EXPECT_EQ(search.findByLocation(1, Path("C:\\Music\\A.mp3")), 2);
    EXPECT_EQ(search.findByLocation(-7, Path("C:\\Music\\A.mp3")), 0);
    EXPECT_EQ(search.findByLocation(3, Path("C:\\Music\\A.mp3")), -1);
    EXPECT_EQ(search.findByLocation(0, Path("C:\\Music\\A.mp")), -1);
    EXPECT_EQ(search.findByLocation(0, Path("C:\\Music\\\xC3\xA4.mp3")), -1);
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

} // namespace
