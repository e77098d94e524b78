// The ID3v1 tag at the end of MP3 files that lame made and tagged (ID3v2 texts in ISO-8859-1 and in UTF-16,
// genres by name and by "(n)", with and without an ID3v1 tag), after the analysis's automatic write and
// after a write of changed standard fields: its 128 bytes read back from the file.

#include "collection/TextField.h"
#include "collection/id3/Id3Genres.h"
#include "collection/id3/Id3Tags.h"
#include "collection/id3/Id3Version1.h"
#include "collection/testing/TaggerTools.h"
#include "id3_fixtures.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace id3test;

// ID3v1.0 fields: a 30-byte comment.
std::string v10Tag(const std::string& title, const std::string& artist, const std::string& album,
                   const std::string& year, const std::string& comment, int genre) {
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) +
           field(comment, 30) + std::string(1, static_cast<char>(genre));
}

const std::vector<std::string> utf16Accents = {"--add-id3v2",
                                               "--id3v2-utf16",
                                               "--ta",
                                               "Zo\xC3\xAB Br\xC3\xBBl\xC3\xA9",
                                               "--tt",
                                               "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9"
                                               "e",
                                               "--tl",
                                               "\xC3\x89t\xC3\xA9",
                                               "--tg",
                                               "Jazz",
                                               "--ty",
                                               "2004",
                                               "--tc",
                                               "Tr\xC3\xA8s bien"};
const std::vector<std::string> latin1Plain = {"--add-id3v2", "--id3v2-latin1", "--ta", "Plain Artist",
                                              "--tt",        "Plain Title",    "--tl", "Plain Album",
                                              "--tg",        "Techno",         "--tn", "7"};
// Letters outside ISO-8859-1 and a genre by reference, with no ID3v1 tag.
const std::vector<std::string> utf16Foreign = {"--id3v2-only",
                                               "--id3v2-utf16",
                                               "--tt",
                                               "Caf\xC3\xA9 \xC5\xBDi\xC5\xBE"
                                               "ek",
                                               "--ta",
                                               "Mira \xC4\x90oki\xC4\x87",
                                               "--tg",
                                               "(35)"};
const std::vector<std::string> latin1Long = {
    "--id3v2-only", "--id3v2-latin1", "--tt", "A title longer than the thirty letters of the field",
    "--tl",         "Nights",         "--tg", "House",
    "--ty",         "1999",           "--tn", "12",
    "--tc",         "On the B side"};

class Id3Version1 : public Id3Files {
protected:
    void SetUp() override {
        Id3Files::SetUp();
        if (!haveProgram(lameProgram)) GTEST_SKIP() << "lame is not installed";
    }
    // lame's file (its ID3v1 tag replaced by planted, when given), and the track read from its tags as the
    // collection holds it.
    Track encoded(const std::string& name, const std::vector<std::string>& options,
                  const std::string& planted = "") {
        EXPECT_TRUE(encodeWithLame(tree.native(name), options)) << name;
        if (!planted.empty()) putLastBytes(name, planted);
        Track track;
        track.file = tree.path(name).fullPath();
        EXPECT_TRUE(readId3Tags(track, false));
        return track;
    }
    std::string lastBytes(const std::string& name) const {
        const std::string bytes = bytesOf(name);
        return bytes.size() < 128 ? std::string() : bytes.substr(bytes.size() - 128);
    }
    // Writes the bytes over the file's last 128.
    void putLastBytes(const std::string& name, const std::string& v1) {
        std::string bytes = bytesOf(name);
        ASSERT_GE(bytes.size(), 128u);
        bytes.replace(bytes.size() - 128, 128, v1);
        tree.put(name, bytes);
    }
};

// The texts the reader gives, which the write must leave as they were.
std::vector<std::string> standardTexts(const Track& t) {
    return {t.title,
            t.artist,
            t.album,
            t.genre,
            t.comment,
            std::to_string(t.releaseDate.year),
            std::to_string(t.albumTrack)};
}

// The analysis's write changes no standard field: an ID3v1 tag stays byte for byte as it was (also where it
// differs from the ID3v2 texts), and a file without one gets one made from the ID3v2 texts.
TEST_F(Id3Version1, TheAnalysisWriteKeepsTheId3v1TagOrMakesOne) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string planted;  // written over lame's ID3v1 tag first, when not empty
        std::string expected; // empty: lame's (or the planted) tag
    };
    const Case cases[] = {
        {"utf16.mp3", utf16Accents, "", ""},
        {"latin1.mp3", latin1Plain, "", ""},
        {"planted.mp3", latin1Plain, v1Tag("Only In V1", "Someone", "Elsewhere", "1980", "mine", 3, 99), ""},
        {"foreign.mp3", utf16Foreign, "", v10Tag("Caf\xE9 ?i?ek", "Mira ?oki?", "", "", "", 35)},
        {"long.mp3", latin1Long, "",
         v1Tag("A title longer than the thirty", "", "Nights", "1999", "On the B side", 12, 35)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Track track = encoded(c.name, c.options, c.planted);
        const std::string before = lastBytes(c.name);
        const std::vector<std::string> texts = standardTexts(track);
        track.bpm = 126.0f;
        track.bpmQuality = 0.8f;
        ASSERT_TRUE(writeId3Tags(track, true, false, true));
        const std::string after = lastBytes(c.name);
        if (c.expected.empty())
            EXPECT_EQ(after, before);
        else
            EXPECT_EQ(after, c.expected);
        Track back;
        back.file = track.file;
        ASSERT_TRUE(readId3Tags(back, false));
        EXPECT_EQ(standardTexts(back), texts) << "the ID3v2 tag reads as before";
        EXPECT_FLOAT_EQ(back.bpm, 126.0f);
    }
}

// A write of changed standard fields: each changed field in ISO-8859-1 ("?" for a letter outside it), cut to
// its field, the genre by its number; the fields the write leaves as they were keep the old ID3v1 bytes.
TEST_F(Id3Version1, AWriteOfChangedFieldsPutsThemInAndKeepsTheOthers) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::function<void(Track&)> edit;
        std::string expected;
    };
    const Case cases[] = {
        {"utf16.mp3", utf16Accents,
         [](Track& t) {
             setFieldText(t.title, "\xC5\x92uvre No\xC3\xABl"); // "Œuvre Noël"
             setFieldText(t.genre, "Trance");
         },
         v10Tag("?uvre No\xEBl", "Zo\xEB Br\xFBl\xE9", "\xC9t\xE9", "2004", "Tr\xE8s bien", 31)},
        {"latin1.mp3", latin1Plain,
         [](Track& t) {
             setFieldText(t.artist, "Anna Kov\xC3\xA1\xC5\x99");
             t.comment = "Peak time";
             t.albumTrack = 300; // no byte holds it
         },
         v10Tag("Plain Title", "Anna Kov\xE1?", "Plain Album", "", "Peak time", 18)},
        {"foreign.mp3", utf16Foreign,
         [](Track& t) {
             setFieldText(t.genre, "Nu Skool");
             t.releaseDate = TrackDate{2021, 5, 1};
             t.albumTrack = 4;
         },
         v1Tag("Caf\xE9 ?i?ek", "Mira ?oki?", "", "2021", "", 4, 255)},
        {"long.mp3", latin1Long,
         [](Track& t) {
             setFieldText(t.album, "Days");
             setFieldText(t.genre, "(17)Rock");
         },
         v1Tag("A title longer than the thirty", "", "Days", "1999", "On the B side", 12, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Track track = encoded(c.name, c.options);
        c.edit(track);
        ASSERT_TRUE(writeId3Tags(track, true, false, false));
        EXPECT_EQ(lastBytes(c.name), c.expected);
    }
    // Fields the write leaves alone keep what the ID3v1 tag held, even where it differs from the ID3v2
    // texts; the changed title alone is put in.
    Track track = encoded("planted.mp3", latin1Plain,
                          v1Tag("Only In V1", "Someone", "Elsewhere", "1980", "mine", 3, 99));
    setFieldText(track.title, "New Title");
    ASSERT_TRUE(writeId3Tags(track, true, false, false));
    EXPECT_EQ(lastBytes("planted.mp3"), v1Tag("New Title", "Someone", "Elsewhere", "1980", "mine", 3, 99));
}

// ID3v1.1 keeps the track number in the comment's last two bytes: a comment without one has all thirty, one
// beside a track number is cut to twenty-eight; a kept comment moves with a changed track number.
TEST(Id3Version1Layout, TheCommentGivesItsLastTwoBytesToATrackNumber) {
    const std::string thirty = "Thirty letters of comment, ok!";
    ASSERT_EQ(thirty.size(), 30u);
    Id3v1Texts none;
    Id3v1Texts withComment;
    withComment.comment = thirty;
    Id3v1Texts withTrack = withComment;
    withTrack.track = 9;
    auto bytes = [](const Id3v1Tag& tag) { return std::string(tag.begin(), tag.end()); };
    auto asTag = [](const std::string& text) {
        Id3v1Tag tag{};
        std::copy(text.begin(), text.end(), tag.begin());
        return tag;
    };
    EXPECT_EQ(bytes(makeId3v1Tag(none, withComment, nullptr)), v10Tag("", "", "", "", thirty, 255));
    EXPECT_EQ(bytes(makeId3v1Tag(none, withTrack, nullptr)), v1Tag("", "", "", "", thirty, 9, 255));
    // Only the track number changes: the old comment keeps its first twenty-eight letters beside it.
    const Id3v1Tag old = asTag(v10Tag("T", "A", "B", "1999", thirty, 17));
    Id3v1Texts before = withComment;
    before.genre = "Rock";
    Id3v1Texts after = before;
    after.track = 4;
    EXPECT_EQ(bytes(makeId3v1Tag(before, after, &old)), v1Tag("T", "A", "B", "1999", thirty, 4, 17));
    // And the track number goes again: the comment keeps what is left of it.
    const Id3v1Tag numbered = asTag(v1Tag("T", "A", "B", "1999", "Short", 4, 17));
    after.track = 0;
    before.track = 4;
    EXPECT_EQ(bytes(makeId3v1Tag(before, after, &numbered)), v10Tag("T", "A", "B", "1999", "Short", 17));
}

// A genre frame's text gives the byte of the genre the reader makes of it.
TEST(Id3Version1Genre, TheByteOfAGenreFrameIsTheReadersMatch) {
    struct Case {
        const char* text;
        int byte;
    };
    const Case cases[] = {
        {"Jazz", 8},         {"(8)", 8},          {"(17)Rock", 17}, {"Techno", 18},    {"House", 35},
        {"Dance Hall", 125}, {"(125)", 125},      {"jazz", 255},    {"Nu Skool", 255}, {"(126)", 255},
        {"(200)", 255},      {"(999)Blues", 255}, {"", 255},        {" Jazz", 255},    {"Rock & Roll", 78},
    };
    for (const Case& c : cases)
        EXPECT_EQ(id3v1GenreByte(id3GenreOfText(c.text)), c.byte) << c.text;
}

} // namespace
