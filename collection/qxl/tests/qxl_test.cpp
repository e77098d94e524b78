#include "collection/EntryIds.h"
#include "collection/FileProgress.h"
#include "collection/PlayTimeline.h"
#include "collection/Playlist.h"
#include "collection/StorableFiles.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/qxl/Qxl.h"
#include "collection/qxl/QxlMix.h"
#include "collection/qxl/QxlServices.h"
#include "collection/testing/xml_test_env.h"
#include "collection/xml/XmlDocument.h"
#include "collection/xml/XmlValue.h"

#include <clocale>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new XmlEnvironment);

// Keeps the mix texts in plain public strings, so a test can set them before a write and look at
// them after a read without going through the accessors. A string that is still empty after a read
// shows that no setter stored anything in it.
class TestMix : public QxlMix {
public:
    std::string title() const override { return title_; }
    std::string location() const override { return location_; }
    std::string comment() const override { return comment_; }
    void setTitle(const std::string& text) override { title_ = text; }
    void setLocation(const std::string& text) override { location_ = text; }
    void setComment(const std::string& text) override { comment_ = text; }

    std::string title_, location_, comment_;
};

class CountingProgress : public FileProgress {
public:
    bool onFile(const Path& location) override {
        seen.push_back(location.fullPath());
        // The location is pushed before the comparison, so cancelAt counts from 1: with cancelAt =
        // 2 the second call returns true and the first does not. The default of -1 can never equal
        // a size, so such an object only records.
        return static_cast<int>(seen.size()) == cancelAt;
    }
    std::vector<std::string> seen;
    int cancelAt = -1;
};

// A track with every field the format stores set to a value that is not its default.
Track fullTrack(int n) {
    Track t;
    std::string suffix = std::to_string(n);
    setFieldText(t.title, "Tïtle ß 日本 " + suffix);
    setFieldText(t.artist, "Artist & \"Co\" <" + suffix + ">");
    setFieldText(t.album, "Album " + suffix);
    setFieldText(t.label, "Label");
    setFieldText(t.genre, "House");
    setFieldText(t.key, "Am");
    // Both folder and name depend on n, so rows can be told apart: n = 1 gives D:\Music\Set
    // 1\a1.mp3, which the progress test expects literally.
    t.file = "D:\\Music\\Set " + suffix + "\\a" + suffix + ".mp3";
    t.comment = std::string(1500, 'c') + " end"; // longer than any old text limit
    t.keyLyrics = "lyrics";
    t.rating = "***";
    t.remixer = "Remixer";
    t.producer = "Producer";
    t.releaseDate = {1999, 8, 9};
    t.lastPlayed = {2024, 12, 31};
    t.importDate = {2003, 1, 1};
    t.bitrate = 320;
    t.hasRanking = 1;
    t.ranking = 200;
    t.hasPlayCount = 1;
    t.playCount = 42;
    // This value, like the peak, fade time and tempo, is a binary fraction that a float holds
    // exactly, so a trip through decimal text can return it unchanged and the tests may compare
    // with ==.
    t.perceivedDb = -12.5f;
    t.peakDb = -0.25f;
    t.fadeTime = 2.5f;
    t.present = 1;
    // The cast wraps the sum modulo 256, and n shifts every byte, so each track number used here
    // gives a different fingerprint. The bytes must not all be zero, since an all-zero id counts
    // as none.
    uint8_t id[AudioId::size];
    for (int i = 0; i < AudioId::size; ++i)
        id[i] = static_cast<uint8_t>(i * 7 + n);
    t.setAudioId(id);
    t.playtime = 215;
    t.albumTrack = 3;
    // Fills every slot, so a writer or reader that handles too few slots fails the comparison.
    // Types cycle through 0 to 4, positions are multiples of 0.25 or 0.5 and so exact in text, and
    // the first loop repeats 255 times, the largest number a byte can hold.
    for (int i = 0; i < Track::cueCount; ++i) {
        t.cuePos[i] = 1000.25 * (i + 1);
        setFieldText(t.cueName[i], "Cue " + std::to_string(i));
        t.cueType[i] = static_cast<uint8_t>(i % 5);
        t.loopStart[i] = 500.5 * (i + 1);
        t.loopEnd[i] = 500.5 * (i + 1) + 250.0;
        t.loopRepeats[i] = static_cast<uint8_t>(i == 0 ? 255 : i);
    }
    t.bpm = 128.25f;
    t.bpmQuality = 0.87f;
    t.media = RemovableMedia;
    return t;
}

class QxlTest : public ::testing::Test {
protected:
    // The services pointer is global, and the genre test points it at an object local to its body.
    // That object is gone once the body ends, so the pointer must be cleared here before another
    // test reads a file.
    void TearDown() override { setQxlServices(nullptr); }

    Path file(const std::string& name) const { return qxlPath(tree, name); }
    // Writes a hand-made QXL file and reads it into list.
    bool readText(const std::string& name, const std::string& text, Playlist& list, bool append = false) {
        // An existing file of the same name is replaced, which lets tests call this in a loop with
        // one name. Only the append flag is open to the caller; a test that needs a mix, a
        // progress object or the list's own file calls readQxl itself.
        tree.put(name, text);
        return readQxl(list, file(name), append, nullptr, nullptr, false, nullptr, false, false);
    }
    // The element at a path of names below the root of a written file.
    bool find(XmlDocument& document, const std::vector<const char*>& names, XmlElement& out) {
        // Uses out as a cursor: it starts at the root, steps down one level for each name and
        // moves along the siblings to the first match. {"PLAYLIST", "ENTRY"} thus ends on the
        // first row, from where nextElement reaches the second. On failure out is left wherever
        // the search stopped, so callers assert the result before using it.
        if (!document.root(out, 0)) return false;
        for (const char* name : names) {
            if (!out.firstChild()) return false;
            while (!out.isNamed(name))
                if (!out.nextElement()) return false;
        }
        return true;
    }
    std::string attribute(const XmlElement& element, const char* name) {
        // Returns a marker for a missing attribute so that it differs from an empty one: the shape
        // test expects ARTIST to be "" but AUDIO_ID to be "<absent>".
        XmlValue value;
        return element.getAttribute(name, value) ? value.text() : "<absent>";
    }

    TempTree tree;
};

// Opens the QXL element without closing it, so every text built on this must end with </QXL>.
const char* const v5Head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QXL VERSION=\"5\"><HEAD PROGRAM=\"Selvane DJ\"/>";

TEST_F(QxlTest, AListWithEveryFieldSurvivesARoundTrip) {
    // Pins the locale of the process, so that C library number formatting uses a dot as the
    // decimal point.
    std::setlocale(LC_ALL, "C");
    Playlist list;
    list.setName("My Set");
    for (int n = 1; n <= 3; ++n) {
        Track t = fullTrack(n);
        list.addTrack(&t, false, false, false, false, false);
    }
    // Only the middle row is locked, so a flag that is lost, shifted by a row or spread to all
    // rows fails the check on i == 1.
    list.setLocked(1, true);
    ASSERT_TRUE(writeQxl(list, file("set.qxl"), nullptr, nullptr));

    Playlist back;
    // Here the sixth argument is true, and the list is then expected to know its file (hasFile and
    // file). The tests that go on to call saveToFile pass true in the same place.
    ASSERT_TRUE(readQxl(back, file("set.qxl"), false, nullptr, nullptr, true, nullptr, false, false));
    EXPECT_EQ(back.name(), "My Set");
    EXPECT_EQ(back.hasFile, 1);
    EXPECT_EQ(back.file.fullPath(), file("set.qxl").fullPath());
    ASSERT_EQ(back.count(), 3);
    for (int i = 0; i < 3; ++i) {
        const Track& a = *list.track(i);
        const Track& b = *back.track(i);
        EXPECT_TRUE(a == b) << "row " << i;
        // These fields are compared one by one as well, so the test does not depend on which of
        // them Track's operator== looks at.
        EXPECT_EQ(b.fadeTime, a.fadeTime);
        EXPECT_EQ(b.comment, a.comment);
        EXPECT_STREQ(b.title, a.title);
        EXPECT_EQ(b.media, RemovableMedia);
        // Stored ids come back because the list is replaced, not appended to; the append test
        // expects the opposite.
        EXPECT_EQ(back.entryId(i), list.entryId(i));
        EXPECT_EQ(back.isLocked(i), i == 1);
    }

    // A second save of what was read gives the same content again.
    ASSERT_TRUE(writeQxl(back, file("again.qxl"), nullptr, nullptr));
    Playlist third;
    ASSERT_TRUE(readQxl(third, file("again.qxl"), false, nullptr, nullptr, false, nullptr, false, false));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(*third.track(i) == *back.track(i));
}

TEST_F(QxlTest, AListSavesOverItsOwnFile) {
    Playlist list;
    EXPECT_FALSE(list.saveToFile()); // no file of its own yet
    Track t = fullTrack(1);
    list.addTrack(&t, false, false, false, false, false);
    ASSERT_TRUE(list.writeQxl(file("own.qxl"), nullptr, nullptr));

    Playlist back;
    ASSERT_TRUE(back.readQxl(file("own.qxl"), false, nullptr, nullptr, true, nullptr, false, false));
    Track u = fullTrack(2);
    // Adding a row between read and save tells a real rewrite from one that changes nothing: the
    // file held one row, so the final count must be 2.
    back.addTrack(&u, false, false, false, false, false);
    ASSERT_TRUE(back.saveToFile());

    Playlist third;
    ASSERT_TRUE(third.readQxl(file("own.qxl"), false, nullptr, nullptr, false, nullptr, false, false));
    EXPECT_EQ(third.count(), 2);
}

TEST_F(QxlTest, AListReadFromANameWithoutTypeSavesBackToIt) {
    // The names cover the usual ending, no ending at all and an ending that belongs to another
    // format, since none of these may matter when the path carries no type.
    for (const char* name : {"untyped.qxl", "no extension", "list.xml"}) {
        Playlist list;
        Track t = fullTrack(1);
        list.addTrack(&t, false, false, false, false, false);
        ASSERT_TRUE(writeQxl(list, file(name), nullptr, nullptr)) << name;

        Path untyped = tree.path(name); // as a file chooser or a setting names it: no type
        ASSERT_TRUE(untyped.type().isNone());
        Playlist back;
        ASSERT_TRUE(back.readQxl(untyped, false, nullptr, nullptr, true, nullptr, false, false)) << name;
        // The list must keep the path exactly as it was given, still without a type, because
        // saveToFile works from it.
        EXPECT_EQ(back.file.fullPath(), untyped.fullPath());
        Track u = fullTrack(2);
        back.addTrack(&u, false, false, false, false, false);
        ASSERT_TRUE(back.saveToFile()) << name;
        // The second save overwrites a file that saveToFile itself wrote, so a first save that
        // altered the stored path or the file would show up here.
        ASSERT_TRUE(back.saveToFile()) << name << ": every later save too";

        Playlist third;
        ASSERT_TRUE(third.readQxl(untyped, false, nullptr, nullptr, false, nullptr, false, false)) << name;
        EXPECT_EQ(third.count(), 2) << name;
    }
}

TEST_F(QxlTest, TheWrittenFileHasTheFormatsShape) {
    Playlist list;
    Track t;
    setFieldText(t.title, "a");
    t.file = "D:\\Music\\Set 1\\a.mp3";
    t.cuePos[0] = 0.0; // exactly 0.0 is not written
    // The only cue position that is neither unset nor 0.0. It sits in slot 1, yet it must become
    // the first and only POINT, which shows that empty slots leave no gap in the file.
    t.cuePos[1] = 0.5;
    t.loopStart[0] = 0.0;
    t.bpm = 120.0f;
    t.bpmQuality = 0.987f;
    list.addTrack(&t, false, false, false, false, false);
    Track odd; // a location that does not split is written whole
    odd.file = "odd";
    list.addTrack(&odd, false, false, false, false, false);
    ASSERT_TRUE(writeQxl(list, file("Shape List.qxl"), nullptr, nullptr));
    EXPECT_EQ(list.name(), "Shape List") << "an unnamed list takes the file's name";

    XmlDocument document;
    ASSERT_TRUE(document.load(file("Shape List.qxl")));
    XmlElement e;
    ASSERT_TRUE(document.root(e, 0));
    EXPECT_TRUE(e.isNamed("QXL"));
    EXPECT_EQ(attribute(e, "VERSION"), "5");
    ASSERT_TRUE(find(document, {"HEAD"}, e));
    EXPECT_EQ(attribute(e, "PROGRAM"), "Selvane DJ");
    EXPECT_EQ(attribute(e, "COMPANY"), qxlCompany());
    ASSERT_TRUE(find(document, {"PLAYLIST", "ENTRY"}, e));
    EXPECT_EQ(attribute(e, "TITLE"), "a");
    EXPECT_EQ(attribute(e, "ARTIST"), "");
    EXPECT_EQ(attribute(e, "ID"), std::to_string(list.entryId(0)));
    EXPECT_EQ(attribute(e, "LOCK"), "0");
    // A track without a fingerprint gets no attribute at all, whereas the empty ARTIST above is
    // written as an empty text.
    EXPECT_EQ(attribute(e, "AUDIO_ID"), "<absent>");

    std::vector<std::string> children;
    XmlElement child = e;
    // firstChild moves the cursor down and returns false if there is no child, so the loop also
    // copes with an empty element. It works on a copy, which leaves e on the entry.
    for (bool more = child.firstChild(); more; more = child.nextElement()) {
        std::string name;
        child.getName(name);
        children.push_back(name);
    }
    // Comparing the whole list fixes the order and also proves what is missing: a track with no
    // loop, loudness or fade value gets no element for it.
    EXPECT_EQ(children, (std::vector<std::string>{"LOCATION", "INFO", "TEMPO", "CUE"}));

    ASSERT_TRUE(find(document, {"PLAYLIST", "ENTRY", "LOCATION"}, e));
    EXPECT_EQ(attribute(e, "FILE"), "a.mp3");
    // One location is stored in two forms. PATH keeps the backslashes and the drive, while DIR has
    // forward slashes and no drive, which goes to VOLUME. Both end in a separator, so a reader can
    // put FILE straight behind them.
    EXPECT_EQ(attribute(e, "PATH"), "D:\\Music\\Set 1\\");
    EXPECT_EQ(attribute(e, "DIR"), "/Music/Set 1/");
    EXPECT_EQ(attribute(e, "VOLUME"), "D:");
    EXPECT_EQ(attribute(e, "MEDIA"), "<absent>");
    ASSERT_TRUE(find(document, {"PLAYLIST", "ENTRY", "INFO"}, e));
    // Ranking and play count are written as 0 even when the track has none, unlike the bit rate,
    // which is left out.
    EXPECT_EQ(attribute(e, "RANKING"), "0");
    EXPECT_EQ(attribute(e, "PLAYCOUNT"), "0");
    EXPECT_EQ(attribute(e, "BITRATE"), "<absent>");
    ASSERT_TRUE(find(document, {"PLAYLIST", "ENTRY", "TEMPO"}, e));
    EXPECT_EQ(attribute(e, "BPM"), "120.000000");
    // The writer cuts the fraction instead of rounding: 0.987 is 98.7 percent and becomes 98, so
    // the track read back below has 0.98.
    EXPECT_EQ(attribute(e, "BPM_QUALITY"), "98");
    ASSERT_TRUE(find(document, {"PLAYLIST", "ENTRY", "CUE", "POINT"}, e));
    EXPECT_EQ(attribute(e, "POS"), "       0.500000");
    EXPECT_EQ(attribute(e, "LABEL"), "Cue");
    EXPECT_FALSE(e.nextElement()) << "one point only";

    ASSERT_TRUE(find(document, {"PLAYLIST", "ENTRY"}, e));
    ASSERT_TRUE(e.nextElement());
    ASSERT_TRUE(e.firstChild());
    // LOCATION is the first child of the entry, so after firstChild the cursor is already on it.
    // Without a separator there is nothing to split, and the missing PATH makes the reader take
    // FILE as the whole location.
    EXPECT_EQ(attribute(e, "FILE"), "odd");
    EXPECT_EQ(attribute(e, "PATH"), "<absent>");

    Playlist back;
    ASSERT_TRUE(readQxl(back, file("Shape List.qxl"), false, nullptr, nullptr, false, nullptr, false, false));
    EXPECT_EQ(back.track(0)->file, "D:\\Music\\Set 1\\a.mp3");
    EXPECT_EQ(back.track(1)->file, "odd");
    EXPECT_FLOAT_EQ(back.track(0)->bpmQuality, 0.98f);
}

TEST_F(QxlTest, LocationsOfEachVersionAreRead) {
    // PATH and VOLUME plus DIR name different places on purpose, so the result shows which of them
    // the reader used. From version 5 on it is D: + /Music/Set 1/ + a.mp3 with the slashes turned
    // round; the older versions in the table use PATH + FILE.
    const std::string location =
        "<LOCATION FILE=\"a.mp3\" PATH=\"E:\\Old\\Set 1\\\" DIR=\"/Music/Set 1/\" VOLUME=\"D:\"/>";
    struct Case {
        int version;
        const char* expected;
    };
    for (Case c : {Case{5, "D:\\Music\\Set 1\\a.mp3"}, Case{6, "D:\\Music\\Set 1\\a.mp3"},
                   Case{4, "E:\\Old\\Set 1\\a.mp3"}, Case{1, "E:\\Old\\Set 1\\a.mp3"}}) {
        Playlist list;
        std::string text = "<QXL VERSION=\"" + std::to_string(c.version) +
                           "\"><PLAYLIST><ENTRY TITLE=\"t\">" + location + "</ENTRY></PLAYLIST></QXL>";
        ASSERT_TRUE(readText("v.qxl", text, list)) << c.version;
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.track(0)->file, c.expected) << c.version;
        EXPECT_EQ(list.track(0)->present, 1);
    }
}

TEST_F(QxlTest, OlderAndForeignValuesAreRead) {
    Playlist list;
    // The first entry uses the old CUE attributes, a decimal comma and a quality above 100. The
    // second uses POINT elements, leading blanks, a negative quality and a repeat count too large
    // for a byte.
    ASSERT_TRUE(readText(
        "old.qxl",
        std::string(v5Head) +
            "<PLAYLIST TITLE=\"Old\">"
            "<ENTRY TITLE=\"legacy\"><CUE POINT1=\"1000.5\" POINT3=\"3000\" POINT4=\"10\" POINT5=\"20\"/>"
            "<TEMPO BPM=\"128,5\" BPM_QUALITY=\"150\"/>"
            "<INFO RELEASE_DATE=\"2008/08/09\" LAST_PLAYED=\"2001/2\" IMPORT_DATE=\"x\" "
            "GENRE_ID=\"7\"/></ENTRY>"
            "<ENTRY><CUE>" +
            [] {
                // Twelve points have to cover every slot, because the loop below expects slot i to
                // hold P(i+1) at (i+1) * 100. Raising Track::cueCount above 12 would need more
                // points here.
                std::string points;
                for (int i = 1; i <= 12; ++i)
                    points += "<POINT LABEL=\"P" + std::to_string(i) + "\" TYPE=\"1\" POS=\"" +
                              std::to_string(i * 100) + "\"/>";
                return points;
            }() +
            "</CUE><TEMPO BPM=\"  99.5\" BPM_QUALITY=\"-5\"/><INFO GENRE_ID=\"7\" GENRE=\"Own\"/>"
            "<LOOPS><LOOP START=\"5\" END=\"9\" REPEATS=\"257\"/></LOOPS></ENTRY>"
            "</PLAYLIST></QXL>",
        list));
    EXPECT_EQ(list.name(), "Old");
    ASSERT_EQ(list.count(), 2);
    const Track& a = *list.track(0);
    EXPECT_STREQ(a.cueName[0], "Cue");
    EXPECT_EQ(a.cueType[0], 0);
    EXPECT_DOUBLE_EQ(a.cuePos[0], 1000.5);
    // Old attributes are packed into the next free slot while name and type follow their number.
    // POINT2 is missing, so POINT3 lands in slot 1 as "Fade Out" of type 2. POINT4 and POINT5 are
    // not cues but the start and end of the first loop.
    EXPECT_STREQ(a.cueName[1], "Fade Out");
    EXPECT_EQ(a.cueType[1], 2);
    EXPECT_DOUBLE_EQ(a.cuePos[1], 3000.0);
    // -1.0 marks a slot without a cue; 0.0 would not do, since it is a valid position in memory.
    EXPECT_DOUBLE_EQ(a.cuePos[2], -1.0);
    EXPECT_DOUBLE_EQ(a.loopStart[0], 10.0);
    EXPECT_DOUBLE_EQ(a.loopEnd[0], 20.0);
    EXPECT_FLOAT_EQ(a.bpm, 128.5f);
    // Quality is limited to the range 0 to 1: 150 percent gives 1.0 here, and -5 in the second
    // entry gives 0.0.
    EXPECT_FLOAT_EQ(a.bpmQuality, 1.0f);
    EXPECT_EQ(a.releaseDate, (TrackDate{2008, 8, 9})) << "\"08\" is decimal";
    EXPECT_EQ(a.lastPlayed, (TrackDate{2001, 2, 0})) << "a partial date keeps what it holds";
    EXPECT_EQ(a.importDate, TrackDate());
    EXPECT_STREQ(a.genre, "") << "no genre table installed";

    const Track& b = *list.track(1);
    for (int i = 0; i < Track::cueCount; ++i) {
        EXPECT_STREQ(b.cueName[i], ("P" + std::to_string(i + 1)).c_str());
        EXPECT_DOUBLE_EQ(b.cuePos[i], (i + 1) * 100.0);
    }
    EXPECT_FLOAT_EQ(b.bpm, 99.5f);
    EXPECT_FLOAT_EQ(b.bpmQuality, 0.0f);
    EXPECT_STREQ(b.genre, "Own") << "GENRE wins over GENRE_ID";
    // The repeat count is kept in one byte, so 257 becomes 257 - 256 = 1.
    EXPECT_EQ(b.loopRepeats[0], 1) << "the low byte";
}

TEST_F(QxlTest, PartialDatesKeepWhatTheyHoldAndHugeNumbersAreNoValue) {
    struct Case {
        const char* date;
        TrackDate expected;
    };
    // Parsing stops at the first part that does not fit, and the parts after it stay 0. Blanks
    // before a number are accepted, but one between a number and its slash ends the date, so "
    // 1999 / 8/ 9" gives just the year. A month is stored in a byte, so 300 becomes 300 - 256 =
    // 44. A fourth part is ignored, and a negative year is kept.
    const Case dates[] = {
        {"2003", {2003, 0, 0}},
        {"2010/5", {2010, 5, 0}},
        {"2010/5/", {2010, 5, 0}},
        {" 1999 / 8/ 9", {1999, 0, 0}},
        {"1999/ 8/ 9", {1999, 8, 9}},
        {"2008/08/09", {2008, 8, 9}},
        {"2001/x/3", {2001, 0, 0}},
        {"x", {}},
        {"", {}},
        {"2020/300/2", {2020, 44, 2}},
        {"-5/1/1/9", {-5, 1, 1}},
    };
    for (const Case& c : dates) {
        Playlist list;
        ASSERT_TRUE(readText("d.qxl",
                             std::string(v5Head) + "<PLAYLIST><ENTRY><INFO RELEASE_DATE=\"" + c.date +
                                 "\"/></ENTRY></PLAYLIST></QXL>",
                             list));
        EXPECT_EQ(list.track(0)->releaseDate, c.expected) << c.date;
    }

    // A number beyond the float range is stored as no value, as a text that is no number; one inside it,
    // however large, is kept.
    const std::pair<const char*, float> floats[] = {{"1e39", 0.0f},    {"-1e39", 0.0f}, {"1e400", 0.0f},
                                                    {"inf", 0.0f},     {"nan", 0.0f},   {"3e38", 3e38f},
                                                    {"-12.5", -12.5f}, {"1e-3", 1e-3f}};
    // The largest float is about 3.4e38, so 3e38 is kept and 1e39 is not, although a double could
    // hold it. 1e400 is too large even for a double, and "inf" and "nan" count as no number. The
    // same text goes into four attributes of three elements, so they all have to follow one rule.
    for (const auto& [text, expected] : floats) {
        Playlist list;
        ASSERT_TRUE(readText("f.qxl",
                             std::string(v5Head) + "<PLAYLIST><ENTRY><TEMPO BPM=\"" + text +
                                 "\"/><LOUDNESS PEAK_DB=\"" + text + "\" PERCEIVED_DB=\"" + text +
                                 "\"/><FADE TIME=\"" + text + "\"/></ENTRY></PLAYLIST></QXL>",
                             list));
        const Track& t = *list.track(0);
        EXPECT_EQ(t.bpm, expected) << text;
        EXPECT_EQ(t.peakDb, expected) << text;
        EXPECT_EQ(t.perceivedDb, expected) << text;
        EXPECT_EQ(t.fadeTime, expected) << text;
    }
}

TEST_F(QxlTest, GenreNumbersAreNamedByTheInstalledTable) {
    class Genres : public QxlServices {
    public:
        // Counts its calls; the comparison merely supplies the bool to return, which is true from
        // the first call on.
        bool fillMissingPlaytimes(Playlist&) override { return ++fills > 0; }
        void checkFiles(Playlist&, bool) override {}
        std::string genreName(int32_t number) override { return number == 7 ? "Hip-Hop" : ""; }
        int fills = 0;
    } genres;
    setQxlServices(&genres);
    Playlist list;
    PlayTimeline timeline;
    // The timeline must be set before the read, because the reader asks the services to fill play
    // times for a list that has one.
    list.timeline = &timeline;
    ASSERT_TRUE(readText(
        "g.qxl", std::string(v5Head) + "<PLAYLIST><ENTRY><INFO GENRE_ID=\"7\"/></ENTRY></PLAYLIST></QXL>",
        list));
    EXPECT_STREQ(list.track(0)->genre, "Hip-Hop");
    EXPECT_EQ(genres.fills, 1) << "a list with a timeline has its play times filled";
}

TEST_F(QxlTest, BpmQualityNeverDriftsAcrossSaves) {
    for (int percent = 0; percent <= 100; ++percent) {
        Playlist list;
        Track t;
        t.bpm = 120.0f;
        t.bpmQuality = percent * 0.01f;
        list.addTrack(&t, false, false, false, false, false);
        ASSERT_TRUE(writeQxl(list, file("q.qxl"), nullptr, nullptr));
        // Each pass reads what the pass before wrote to the same file, so a small loss per save
        // would add up and be caught.
        for (int save = 0; save < 3; ++save) {
            Playlist back;
            ASSERT_TRUE(readQxl(back, file("q.qxl"), false, nullptr, nullptr, false, nullptr, false, false));
            ASSERT_FLOAT_EQ(back.track(0)->bpmQuality, percent * 0.01f) << percent;
            ASSERT_TRUE(writeQxl(back, file("q.qxl"), nullptr, nullptr));
        }
    }
}

TEST_F(QxlTest, StoredIdsNeverBreakTheCounterOrRepeat) {
    // The counter is shared by the process and earlier tests have moved it, so the limit below is
    // taken relative to its value now.
    int32_t before = lastEntryId();
    Playlist list;
    // The rows cover the largest 32-bit id, zero, a negative id, a duplicate, a missing id, a text
    // that is no number and 1073741824, which is 2 to the power of 30.
    ASSERT_TRUE(
        readText("ids.qxl",
                 std::string(v5Head) +
                     "<PLAYLIST><ENTRY ID=\"2147483647\" LOCK=\"7\"/><ENTRY ID=\"0\"/><ENTRY ID=\"-5\"/>"
                     "<ENTRY ID=\"900000\"/><ENTRY ID=\"900000\"/><ENTRY/><ENTRY ID=\"x\" LOCK=\"0\"/>"
                     "<ENTRY ID=\"1073741824\"/></PLAYLIST></QXL>",
                 list));
    ASSERT_EQ(list.count(), 8);
    std::set<int32_t> ids;
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_GT(list.entryId(i), 0);
        ids.insert(list.entryId(i));
    }
    EXPECT_EQ(ids.size(), 8u) << "ids are unique";
    // The first row with 900000 keeps it; the second must get another id, or the set above would
    // hold fewer than eight. The id 1 << 30 in the last row is still accepted as it stands.
    EXPECT_EQ(list.entryId(3), 900000);
    EXPECT_EQ(list.entryId(7), 1 << 30);
    // LOCK is not limited to 0 and 1: the value 7 counts as locked.
    EXPECT_TRUE(list.isLocked(0));
    EXPECT_FALSE(list.isLocked(6));
    // If the stored 2147483647 had moved the counter, the next id would overflow. The limit allows
    // the counter to reach the highest accepted id plus one new id for each of the eight rows.
    EXPECT_LE(lastEntryId(), std::max(before, 1 << 30) + 8) << "the counter keeps room to grow";
    int32_t next = nextEntryId();
    EXPECT_GT(next, 0);
    // Ids handed out after the read must not collide with the ones the file brought in.
    EXPECT_EQ(ids.count(next), 0u);
}

TEST_F(QxlTest, AppendingKeepsTheListsOwnIdsAndSkipsTheMix) {
    Playlist list;
    Track t;
    t.file = "C:\\own.mp3";
    list.addTrack(&t, false, false, false, false, false);
    list.setLocked(0, true);
    int32_t ownId = list.entryId(0);
    TestMix mix;
    // The added row has an id and a lock, and the file has a mix title, so each thing that
    // appending must drop is really there to be dropped.
    tree.put("add.qxl", std::string(v5Head) +
                            "<MIX TITLE=\"m\"><COMMENT>c</COMMENT></MIX>"
                            "<PLAYLIST TITLE=\"Added\"><ENTRY ID=\"777777\" LOCK=\"1\"/></PLAYLIST></QXL>");
    ASSERT_TRUE(readQxl(list, file("add.qxl"), true, &mix, nullptr, false, nullptr, false, false));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.entryId(0), ownId);
    EXPECT_TRUE(list.isLocked(0));
    // An appended row gets a fresh id and starts unlocked, so it cannot clash with rows already in
    // the list.
    EXPECT_NE(list.entryId(1), 777777);
    EXPECT_FALSE(list.isLocked(1));
    EXPECT_EQ(mix.title_, "");
}

TEST_F(QxlTest, AFileThatFailsLeavesTheListAsItWas) {
    Playlist full;
    // With fifty rows, the copy cut in half still holds many complete entries before the break. A
    // reader that filled the list while parsing would leave them behind.
    for (int n = 1; n <= 50; ++n) {
        Track t = fullTrack(n);
        full.addTrack(&t, false, false, false, false, false);
    }
    ASSERT_TRUE(writeQxl(full, file("good.qxl"), nullptr, nullptr));
    const std::string good = tree.read("good.qxl");

    const std::string cases[] = {
        good.substr(0, good.size() / 2),             // cut off in the middle
        good.substr(0, good.size() - 8),             // only the last end tag damaged
        "<QXL><PLAYLIST/></QXL>",                    // no VERSION
        "<QXL VERSION=\"5\"/>",                      // no child element
        "<QXL VERSION=\"5\"><!-- nothing --></QXL>", //
        "plain text",                                //
    };
    for (const std::string& text : cases) {
        // Every case starts with one row and a known name, so both a cleared list and a partly
        // filled one are noticed.
        Playlist list;
        Track t;
        list.addTrack(&t, false, false, false, false, false);
        list.setName("kept");
        EXPECT_FALSE(readText("bad.qxl", text, list)) << text.substr(0, 50);
        EXPECT_EQ(list.count(), 1);
        EXPECT_EQ(list.name(), "kept");
    }
    Playlist list;
    EXPECT_FALSE(readQxl(list, file("missing.qxl"), false, nullptr, nullptr, false, nullptr, false, false));
}

// The stream reader may begin a file again with the XML library when it meets, late in the file, a form it
// leaves to the library (here a comment or a CDATA section): the list must then hold each row once, as the
// plain file gives it.
TEST_F(QxlTest, AFileReadAgainFromItsStartGivesEachRowOnce) {
    Playlist list;
    for (int n = 1; n <= 40; ++n) {
        Track t = fullTrack(n);
        list.addTrack(&t, false, false, false, false, false);
    }
    // A lock on a single row in the middle shows rows that are shifted or doubled, even where
    // their tracks look right.
    list.setLocked(7, true);
    TestMix mix;
    mix.location_ = "D:\\Mixes\\Late.qxm";
    mix.comment_ = "Late & <night>";
    ASSERT_TRUE(writeQxl(list, file("plain.qxl"), &mix, nullptr));
    const std::string plain = tree.read("plain.qxl");
    const size_t lastEntry = plain.rfind("<ENTRY ");
    ASSERT_NE(lastEntry, std::string::npos);
    // In the first two variants 39 of the 40 rows come before the inserted markup. A reader that
    // started again without dropping them would end with 39 + 40 = 79 rows.
    const std::string variants[] = {
        plain.substr(0, lastEntry) + "<!-- kept by hand -->" + plain.substr(lastEntry),
        plain.substr(0, lastEntry) + "<![CDATA[ x ]]>" + plain.substr(lastEntry),
        plain + "<!-- after the document -->",
    };
    for (const std::string& text : variants) {
        Playlist back;
        TestMix backMix;
        tree.put("variant.qxl", text);
        ASSERT_TRUE(
            readQxl(back, file("variant.qxl"), false, &backMix, nullptr, false, nullptr, false, false));
        ASSERT_EQ(back.count(), list.count());
        for (int32_t i = 0; i < list.count(); ++i) {
            EXPECT_TRUE(*back.track(i) == *list.track(i)) << "row " << i;
            EXPECT_EQ(back.isLocked(i), i == 7);
        }
        EXPECT_EQ(backMix.location_, mix.location_);
        EXPECT_EQ(backMix.comment_, mix.comment_);
    }
}

TEST_F(QxlTest, AnAudioIdThatDoesNotDecodeIsNoFingerprint) {
    Playlist list;
    // In base64 the letter A stands for six zero bits, so 342 of them decode to zero bytes only.
    // The last id has the same length but consists of B, which is not zero. It ends in A because
    // 342 characters carry 256 bytes and four spare bits, and those stay zero this way. 400
    // characters make 300 bytes.
    ASSERT_TRUE(readText("id.qxl",
                         std::string(v5Head) +
                             "<PLAYLIST><ENTRY AUDIO_ID=\"!!not base64!!\"/><ENTRY AUDIO_ID=\"" +
                             std::string(342, 'A') + "\"/><ENTRY AUDIO_ID=\"" + std::string(400, 'B') +
                             "\"/><ENTRY AUDIO_ID=\"" + std::string(341, 'B') + "A\"/></PLAYLIST></QXL>",
                         list));
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.track(0)->hasAudioId, 0);
    EXPECT_EQ(list.track(1)->hasAudioId, 0) << "all zero means none";
    EXPECT_EQ(list.track(2)->hasAudioId, 0) << "too long for a fingerprint";
    EXPECT_EQ(list.track(3)->hasAudioId, 1);
}

TEST_F(QxlTest, TheMixDescriptionTravelsWithTheList) {
    Playlist list;
    Track t;
    list.addTrack(&t, false, false, false, false, false);
    TestMix mix;
    mix.location_ = "D:\\Mixes\\Friday.qxm";
    mix.comment_ = "Warm-up, 日本";
    ASSERT_TRUE(writeQxl(list, file("mix.qxl"), &mix, nullptr));
    std::string title;
    // The result has three levels: 2 for a mix with a location, 1 for a list file whose mix has
    // none, and 0 for a file that is missing or is no list file. The mix was saved without a
    // title, so "untitled" appears in its place.
    EXPECT_EQ(readQxlMixTitle(file("mix.qxl"), &title), 2);
    EXPECT_EQ(title, "untitled");

    TestMix back;
    Playlist read;
    ASSERT_TRUE(readQxl(read, file("mix.qxl"), false, &back, nullptr, false, nullptr, false, false));
    EXPECT_EQ(back.title_, "untitled");
    EXPECT_EQ(back.location_, "D:\\Mixes\\Friday.qxm");
    EXPECT_EQ(back.comment_, "Warm-up, 日本");

    TestMix noLocation;
    noLocation.title_ = "t";
    ASSERT_TRUE(writeQxl(list, file("plain.qxl"), &noLocation, nullptr));
    EXPECT_EQ(readQxlMixTitle(file("plain.qxl"), &title), 1);
    tree.put("text.qxl", "just text");
    EXPECT_EQ(readQxlMixTitle(file("text.qxl"), nullptr), 0);
    EXPECT_EQ(readQxlMixTitle(file("none.qxl"), nullptr), 0);

    tree.put("old.qxl",
             "<QXL VERSION=\"4\"><MIX TITLE=\"Old\"><LOCATION FILE=\"m.qxm\" PATH=\"E:\\M\\\"/></MIX></QXL>");
    TestMix old;
    XmlDocument document;
    // Calls readQxlMix on an element of a loaded document instead of going through readQxl. This
    // version 4 location has only PATH and FILE, which are joined to E:\M\m.qxm.
    ASSERT_TRUE(document.load(file("old.qxl")));
    XmlElement mixElement;
    ASSERT_TRUE(find(document, {"MIX"}, mixElement));
    EXPECT_TRUE(readQxlMix(mixElement, old, false));
    EXPECT_EQ(old.location_, "E:\\M\\m.qxm");
    EXPECT_EQ(old.title_, "Old");
}

TEST_F(QxlTest, ProgressSeesEveryRowAndCanCancelAWrite) {
    Playlist list;
    for (int n = 1; n <= 3; ++n) {
        Track t = fullTrack(n);
        list.addTrack(&t, false, false, false, false, false);
    }
    // The target exists beforehand, so the test can prove that a write cancelled at the second of
    // three rows leaves the old file untouched.
    tree.put("keep.qxl", "old contents");
    CountingProgress cancel;
    cancel.cancelAt = 2;
    EXPECT_FALSE(writeQxl(list, file("keep.qxl"), nullptr, &cancel));
    EXPECT_EQ(tree.read("keep.qxl"), "old contents");

    CountingProgress all;
    ASSERT_TRUE(writeQxl(list, file("keep.qxl"), nullptr, &all));
    EXPECT_EQ(all.seen.size(), 3u);
    EXPECT_EQ(all.seen[0], "D:\\Music\\Set 1\\a1.mp3");
    CountingProgress reading;
    reading.cancelAt = 1; // ignored by the reader
    Playlist back;
    ASSERT_TRUE(readQxl(back, file("keep.qxl"), false, nullptr, nullptr, false, &reading, false, false));
    EXPECT_EQ(back.count(), 3);
    // Reader and writer must report the same locations in the same order, and the reader goes on
    // to the last row although its callback returned true at the first.
    EXPECT_EQ(reading.seen, all.seen);
}

// A file whose name a list file cannot hold as it is (Latin-1 bytes, a control character, a broken UTF-8
// sequence) is never stored as another file's name: a list kept in a file refuses it, and the writer leaves
// it out of every file (a mix's own file too), noting each; names the format keeps, tab and line ends
// included, read back byte for byte.
TEST_F(QxlTest, ANameAListFileCannotHoldIsNeverStoredAsAnother) {
    struct Case {
        std::string file;
        bool storable;
    };
    // The refused names are a lone Latin-1 byte, a control character, a three-byte sequence that
    // lacks its last byte, and a well-formed sequence for U+FFFE, which XML does not allow as a
    // character. Accented letters and four-byte characters pass when they are proper UTF-8.
    const Case cases[] = {
        {"C:\\Music\\caf\xC3\xA9.wav", true},
        {"C:\\Music\\caf\xE9.wav", false},
        {"C:\\Music\\M\xE4rz\\a.wav", false},
        {"C:\\Music\\bell\x07.wav", false},
        {"C:\\Music\\cut \xE6\x97.wav", false},
        {"C:\\Music\\not a character \xEF\xBF\xBE.wav", false},
        {"C:\\Music\\tab\there & \"quoted\" <x>.wav", true},
        {"C:\\Music\\line\nfeed\r\nend.wav", true},
        {"C:\\Music\\four bytes \xF0\x9F\x8E\xB5.wav", true},
    };
    // Taking the record also empties it, so this drops names noted by earlier tests and the
    // comparisons below see only their own.
    takeUnstorableFiles();
    Playlist loose; // a list of no file: it shows every file
    Playlist kept;
    kept.refusesUnstorableFiles = 1;
    std::vector<std::string> storable, unstorable;
    for (const Case& c : cases) {
        SCOPED_TRACE(printableFileName(c.file));
        EXPECT_EQ(isStorableFile(c.file), c.storable);
        Track t = fullTrack(1);
        t.file = c.file;
        EXPECT_GE(loose.addTrack(&t, false, false, false, false, false), 0);
        // addTrack gives the new row or a negative number for a refusal, while insertTrack gives a
        // bool. Both ways into the list must apply the same rule.
        const int32_t row = kept.addTrack(&t, false, false, false, false, false);
        EXPECT_EQ(row >= 0, c.storable);
        EXPECT_EQ(kept.insertTrack(0, &t, false), c.storable);
        (c.storable ? storable : unstorable).push_back(c.file);
    }
    // Each of the four storable names went in twice, once by addTrack and once by insertTrack,
    // which makes 8 rows. The refused names were also tried twice but are noted once each.
    EXPECT_EQ(kept.count(), static_cast<int32_t>(2 * storable.size()));
    EXPECT_EQ(takeUnstorableFiles(), unstorable) << "each refused file is noted once";

    TestMix mix;
    // The literal is split because c is a hexadecimal digit: written in one piece, the escape
    // would run on and take in the c of "cht".
    mix.location_ = "D:\\Mixes\\N\xE4"
                    "cht.qxm";
    ASSERT_TRUE(writeQxl(loose, file("loose.qxl"), &mix, nullptr));
    EXPECT_EQ(tree.read("loose.qxl").find("<MIX"), std::string::npos) << "a mix named by another name";
    std::vector<std::string> noted = unstorable;
    // The writer notes the mix's location before it comes to the rows, so it is expected first.
    // The names appear again because the record was emptied above.
    noted.insert(noted.begin(), mix.location_);
    EXPECT_EQ(takeUnstorableFiles(), noted);
    Playlist back;
    TestMix mixBack;
    ASSERT_TRUE(readQxl(back, file("loose.qxl"), false, &mixBack, nullptr, false, nullptr, false, false));
    std::vector<std::string> files;
    for (int32_t row = 0; row < back.count(); ++row)
        files.push_back(back.track(row)->file);
    // The remaining rows keep their order, and leaving out a row does not make the write or the
    // later read fail.
    EXPECT_EQ(files, storable);
    EXPECT_EQ(mixBack.location_, "");

    // The names as a log line shows them.
    EXPECT_EQ(printableFileName("C:\\Music\\caf\xE9\tx\xC3\xA9.wav"), "C:\\Music\\caf<E9><09>x\xC3\xA9.wav");
}

TEST_F(QxlTest, XmllintAcceptsAWrittenCollection) {
    Playlist list;
    for (int n = 1; n <= 3; ++n) {
        Track t = fullTrack(n);
        // Unlike a file name, a label with bytes that XML cannot hold does not keep its row out of
        // the file, so the writer has to turn it into text that still parses.
        setFieldText(t.label, std::string("bad \x01 byte \xE4"));
        list.addTrack(&t, false, false, false, false, false);
    }
    TestMix mix;
    mix.location_ = "D:\\Mixes\\a.qxm";
    ASSERT_TRUE(writeQxl(list, file("lint.qxl"), &mix, nullptr));
    // -1 means that the tool could not be run, which skips the test instead of failing it; 0 means
    // that it accepted the file.
    int verdict = xmllint(tree.native("lint.qxl"));
    if (verdict == -1) GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(verdict, 0);
}

} // namespace
