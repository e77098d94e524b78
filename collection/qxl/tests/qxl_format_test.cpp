// The bytes of the QXL format and the two ways of reading it. The golden files under golden/ were written by
// the document-tree writer that every stored collection comes from; today's writer must give the same bytes
// for the same lists, but for the entries whose file a list file cannot name (bytes that are not UTF-8,
// characters XML cannot carry), which it leaves out: those entries were taken out of the files whole. Every
// fixture is also read both through readQxl and by walking its document with readQxlEntry and readQxlMix, and
// the two results must agree.
//
// SELVANECX_WRITE_GOLDEN=<folder> writes the golden files there instead of comparing: only for a deliberate
// change of the format, never to make a failing comparison pass.
#include "collection/EntryIds.h"
#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/qxl/Qxl.h"
#include "collection/qxl/QxlMix.h"
#include "collection/testing/xml_test_env.h"
#include "collection/xml/XmlDocument.h"
#include "collection/xml/XmlValue.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new XmlEnvironment);

// A mix that also records the calls it receives, in order.
class FixtureMix : public QxlMix {
public:
    std::string title() const override { return title_; }
    std::string location() const override { return location_; }
    std::string comment() const override { return comment_; }
    // The assignment inside the call stores the text and yields it for the record, giving entries
    // such as "title m". The build functions set the fields directly, so they leave no calls
    // behind.
    void setTitle(const std::string& text) override { calls.push_back("title " + (title_ = text)); }
    void setLocation(const std::string& text) override { calls.push_back("location " + (location_ = text)); }
    void setComment(const std::string& text) override { calls.push_back("comment " + (comment_ = text)); }

    std::string title_, location_, comment_;
    std::vector<std::string> calls;
};

// One golden file: the list (and mix) written to it.
struct GoldenCase {
    std::string file;
    // Receives an empty list and an empty mix. A case with rows must number them itself, or its
    // ids would change with the program-wide counter.
    std::function<void(Playlist&, FixtureMix&)> build;
    // Unless this is set, the writer gets no mix, and whatever build put into it is ignored.
    bool withMix = false;
};

// Ids come from the program-wide counter; fixtures give their rows fixed ones so that the bytes are stable.
void numberRows(Playlist& list, int32_t first) {
    // Call this after the last row is added: three rows numbered from 101 get 101, 102 and 103,
    // but a row added later keeps the id from the counter.
    for (int32_t row = 0; row < list.count(); ++row)
        list.setEntryId(row, first + row);
}

void add(Playlist& list, const Track& track) {
    // A copy is handed over, so whatever addTrack does to its argument, the caller's track stays
    // as it was.
    Track copy = track;
    list.addTrack(&copy, false, false, false, false, false);
}

void setAudioId(Track& t, uint32_t seed) {
    uint8_t id[AudioId::size];
    // Gives a repeatable pattern that depends on the seed: seed 1 starts 131, 138, 145, with each
    // sum cut to eight bits.
    for (int i = 0; i < AudioId::size; ++i)
        id[i] = static_cast<uint8_t>(seed * 131 + i * 7);
    t.setAudioId(id);
}

// Every field the format stores, set to a value that is not its default.
Track everyField(int n) {
    // The number n changes the title, artist, album, label, file, comment and audio id, which
    // tells the tracks apart in a failure. The other fields are the same for each n.
    Track t;
    std::string suffix = std::to_string(n);
    setFieldText(t.title, "Title " + suffix);
    setFieldText(t.artist, "Artist " + suffix);
    setFieldText(t.album, "Album " + suffix);
    setFieldText(t.label, "Label " + suffix);
    setFieldText(t.genre, "House");
    setFieldText(t.key, "Am");
    t.file = "D:\\Music\\Set " + suffix + "\\a" + suffix + ".mp3";
    t.comment = "Comment " + suffix;
    t.keyLyrics = "Lyrics";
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
    t.perceivedDb = -12.5f;
    t.peakDb = -0.25f;
    t.fadeTime = 2.5f;
    setAudioId(t, static_cast<uint32_t>(n));
    t.playtime = 215;
    t.albumTrack = 3;
    // One index fills the cues and the loops, so the loop arrays need at least cueCount slots. The
    // positions start above 0, since the writer leaves out a cue or loop at 0.
    for (int i = 0; i < Track::cueCount; ++i) {
        t.cuePos[i] = 1000.25 * (i + 1);
        setFieldText(t.cueName[i], "Cue " + std::to_string(i));
        t.cueType[i] = static_cast<uint8_t>(i % 5);
        t.loopStart[i] = 500.5 * (i + 1);
        t.loopEnd[i] = 500.5 * (i + 1) + 250.0;
        // The first loop takes 255, the largest number a byte holds; the others take their index.
        t.loopRepeats[i] = static_cast<uint8_t>(i == 0 ? 255 : i);
    }
    t.bpm = 128.25f;
    t.bpmQuality = 0.87f;
    t.media = RemovableMedia;
    return t;
}

// Texts that test the escaping and the character conversion: markup characters, white space of every
// kind, control characters, characters XML cannot carry, four-byte characters, bytes that are not UTF-8.
const std::vector<std::string>& oddTexts() {
    // The order and the number of these texts are part of the golden files: buildTexts makes one
    // row of each, and buildGenerated picks by a random number modulo the count. Even a text added
    // at the end changes the picks.
    static const std::vector<std::string> texts = {
        "plain",
        "a & b < c > d \" e ' f",
        "tab\there",
        "line\nfeed",
        "carriage\rreturn",
        "crlf\r\nend",
        " leading and trailing ",
        "]]> and --> and <!-- and <?pi?>",
        "&amp; &#65; &lt; stays text",
        "control \x01\x02\x1f bytes",
        "delete \x7f and C1 \xc2\x80\xc2\x9f",
        "Latin-1 \xe4\xf6\xfc\xdf bytes",
        "UTF-8 \xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f \xe6\x97\xa5\xe6\x9c\xac",
        "four bytes \xf0\x9f\x8e\xb5 \xf0\x90\x80\x80",
        "not characters \xef\xbf\xbe \xef\xbf\xbf",
        "surrogate \xed\xa0\x80 \xed\xbf\xbf",
        "overlong \xc0\xaf \xe0\x80\xaf",
        "cut \xe6\x97",
        "",
        "   ",
        "\t\n\r",
    };
    return texts;
}

void buildFields(Playlist& list, FixtureMix&) {
    list.setName("Every Field");
    for (int n = 1; n <= 3; ++n)
        add(list, everyField(n));
    Track sparse; // only what is always written
    sparse.file = "C:\\x.mp3";
    add(list, sparse);
    Track partial = everyField(4); // each optional part on its own
    partial.album[0] = '\0';
    partial.bpm = 0.0f;
    partial.perceivedDb = Track::unmeasuredDb;
    partial.hasAudioId = 0;
    partial.hasRanking = 0;
    partial.hasPlayCount = 0;
    partial.fadeTime = 0.0f;
    // Slot 7 is the one positive cue, among zeros and negative values, so CUE must hold a single
    // POINT at 12.5. The loops below do the same with slot 9 and a start of 1.0.
    for (int i = 0; i < Track::cueCount; ++i)
        partial.cuePos[i] = i == 7 ? 12.5 : (i % 2 == 0 ? 0.0 : -1.0);
    for (int i = 0; i < Track::loopCount; ++i)
        partial.loopStart[i] = i == 9 ? 1.0 : 0.0;
    add(list, partial);
    Track peakOnly;
    // A peak without a perceived level and a track number without an album name: each must open
    // its element by itself.
    peakOnly.peakDb = -1.0f;
    peakOnly.albumTrack = 9;
    add(list, peakOnly);
    numberRows(list, 101);
    // Rows count from 0, so the locks fall on the second full track, with id 102, and on the
    // partial one, with id 105.
    list.setLocked(1, true);
    list.setLocked(4, true);
}

void buildTexts(Playlist& list, FixtureMix&) {
    list.setName("Texts \xe2\x80\x94 & <odd> \"names\"");
    const std::vector<std::string>& texts = oddTexts();
    // Each text gets a row of its own and goes into the fixed-size fields and the strings alike,
    // so both kinds of storage meet the same bytes.
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        Track t;
        setFieldText(t.title, text);
        setFieldText(t.artist, text);
        setFieldText(t.album, text);
        setFieldText(t.label, text);
        setFieldText(t.genre, text);
        setFieldText(t.key, text);
        t.comment = text;
        t.keyLyrics = text;
        t.rating = text;
        t.remixer = text;
        t.producer = text;
        // The text stands in the folder and in the name. Where a list file cannot carry it, the
        // writer leaves out the whole row, and the ids in the file then have a gap.
        t.file = "E:\\" + text + "\\" + text + ".mp3";
        // A cue name is written only with a positive position; without this line the text in
        // cueName would not reach the file.
        t.cuePos[0] = 1.0;
        setFieldText(t.cueName[0], text);
        add(list, t);
    }
    Track nul; // a zero byte inside the texts that are not fixed fields
    // The length is given because a plain literal would end at the zero byte: 6 characters, the
    // zero and 5 more make 12. The same holds for the 10 of the file name below.
    nul.comment = std::string("before\0after", 12);
    nul.file = std::string("C:\\a\0b.mp3", 10);
    add(list, nul);
    Track longText;
    // The comment and the producer are strings and take these lengths whole, whereas the title
    // goes through setFieldText into a fixed field.
    longText.comment = std::string(1500, 'c') + " end";
    longText.producer = std::string(70000, 'p');
    setFieldText(longText.title, std::string(100, 'T'));
    add(list, longText);
    numberRows(list, 201);
}

void buildNumbers(Playlist& list, FixtureMix&) {
    // Each value serves as tempo, quality, both levels and fade time of one row. NaN and negative
    // numbers fail the writer's tests for a positive value, so TEMPO and FADE are left out, while
    // infinity passes. As a level, NaN is unequal to the unmeasured mark and is therefore written.
    const float floats[] = {-1.0f,
                            0.0f,
                            1e-7f,
                            0.5f,
                            127.999999f,
                            1e6f,
                            3.4e38f,
                            -3.4e38f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::denorm_min()};
    const double doubles[] = {1e-7,
                              0.0000005,
                              1.5,
                              99999999.5,
                              1e15,
                              1e300,
                              -5.0,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::max()};
    const int32_t ints[] = {
        0, 1, -1, 255, 256, 65535, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
    int n = 0;
    for (float f : floats) {
        Track t;
        t.bpm = f;
        t.bpmQuality = f;
        t.perceivedDb = f;
        t.peakDb = -f;
        t.fadeTime = f;
        // The offsets shift the fields against each other, so over the twelve rows each of them
        // meets all eight numbers. Row 6, for instance, gets the largest int as playtime, the
        // smallest as album track, 0 as bitrate and -1 as release year.
        t.playtime = ints[n % std::size(ints)];
        t.albumTrack = ints[(n + 1) % std::size(ints)];
        t.bitrate = ints[(n + 2) % std::size(ints)];
        t.hasRanking = 1;
        // The product is cut to a byte on purpose of range: row 7 gives 259, which is stored as 3.
        t.ranking = static_cast<uint8_t>(n * 37);
        t.hasPlayCount = static_cast<uint8_t>(n % 2);
        t.playCount = ints[(n + 3) % std::size(ints)];
        t.releaseDate = {ints[(n + 4) % std::size(ints)], static_cast<uint8_t>(n * 40),
                         static_cast<uint8_t>(n)};
        // The first four rows get years from -3 to 0, which the writer takes as no date; from row
        // 4 on LAST_PLAYED appears, with other parts that no calendar has.
        t.lastPlayed = {n - 3, 255, 0};
        t.importDate = {2000 + n, 0, 255};
        t.file = "C:\\n" + std::to_string(n) + ".mp3";
        for (int i = 0; i < Track::cueCount; ++i) {
            // Strides of 1, 2 and 3 through the ten values pair starts and ends in many ways. In
            // row 0, loop 4 starts at NaN and is left out, although its end is 99999999.5; other
            // loops end before they start and are stored like that.
            t.cuePos[i] = doubles[(n + i) % std::size(doubles)];
            t.cueType[i] = static_cast<uint8_t>(n * 50 + i);
            t.loopStart[i] = doubles[(n + 2 * i) % std::size(doubles)];
            t.loopEnd[i] = doubles[(n + 3 * i + 1) % std::size(doubles)];
            t.loopRepeats[i] = static_cast<uint8_t>(n + i * 20);
        }
        add(list, t);
        ++n;
    }
    numberRows(list, 301);
    // The writer stores this id as it is, but it lies above 1 << 30, the highest id taken back on
    // reading, so the row gets another id when the file is read.
    list.setEntryId(0, std::numeric_limits<int32_t>::max());
}

void buildLocations(Playlist& list, FixtureMix&) {
    // Covers paths with a drive, with a server, with neither, without a name and with nothing at
    // all, because the writer stores a file that splits into a path differently from one that does
    // not.
    const char* const files[] = {
        "D:\\Music\\Set 1\\a.mp3",
        "d:\\lower\\CASE.MP3",
        "\\\\server\\share\\dir\\b.mp3",
        "\\\\server\\share\\c.mp3",
        "\\Music\\no drive.mp3",
        "relative.mp3",
        "D:\\",
        "D:\\Music\\",
        "D:",
        "odd",
        "",
        "E:\\Track01.cda",
        "C:\\a\\b\\c\\d\\e\\f\\g\\h\\deep file name with spaces.flac",
        "C:/forward/slashes.mp3",
        "C:\\dots\\..\\and\\.\\x.mp3",
        "C:\\no extension",
        "C:\\two.dots.tar.gz",
    };
    int32_t media = 0;
    for (const char* file : files) {
        Track t;
        t.file = file;
        // The medium follows the row number and not the kind of path: the .cda file is row 11 and
        // gets 3.
        t.media = media;
        media = (media + 1) % 4; // 3 is no media the format knows
        add(list, t);
    }
    numberRows(list, 401);
}

// A generated list that mixes the values above at random, from a fixed seed.
void buildGenerated(Playlist& list, FixtureMix&) {
    // The sequence of calls is part of the golden file: a pick added, removed or moved changes the
    // values after it. The engine's numbers are fixed by the C++ standard, and they are reduced
    // with % because the library's distributions may differ between implementations.
    std::mt19937 random(20240611);
    auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
    const std::vector<std::string>& texts = oddTexts();
    for (int n = 0; n < 40; ++n) {
        // About a third of the tracks start from the defaults, the others from full fields, so the
        // changes below meet both empty and filled tracks.
        Track t = pick(3) == 0 ? Track() : everyField(n);
        if (pick(2) == 0) setFieldText(t.title, texts[pick(texts.size())]);
        if (pick(2) == 0) setFieldText(t.artist, texts[pick(texts.size())]);
        if (pick(3) == 0) setFieldText(t.album, texts[pick(texts.size())]);
        if (pick(3) == 0) t.comment = texts[pick(texts.size())];
        if (pick(4) == 0) t.producer = texts[pick(texts.size())];
        if (pick(4) == 0) t.file = "F:\\" + texts[pick(texts.size())] + ".mp3";
        t.bpm = static_cast<float>(random() % 20000) / 100.0f;
        t.bpmQuality = static_cast<float>(random() % 101) / 100.0f;
        for (int i = 0; i < Track::cueCount; ++i) {
            if (pick(3) == 0) t.cuePos[i] = static_cast<double>(random() % 1000000) / 7.0;
            // Only the start is replaced. The end keeps its earlier value and may lie before the
            // start, which the format stores without complaint.
            if (pick(4) == 0) t.loopStart[i] = static_cast<double>(random() % 1000000) / 3.0;
        }
        t.media = static_cast<int32_t>(pick(3));
        add(list, t);
    }
    numberRows(list, 501);
    // Rows 0, 3, 6 and so on up to 39. Locking draws no random number, so it does not disturb the
    // sequence above.
    for (int32_t row = 0; row < list.count(); row += 3)
        list.setLocked(row, true);
}

std::vector<GoldenCase> goldenCases() {
    std::vector<GoldenCase> cases = {
        {"empty.qxl", [](Playlist& list, FixtureMix&) { list.setName("Empty"); }},
        {"unnamed.qxl",
         [](Playlist& list, FixtureMix&) {
             // The list gets no name here, so the writer takes it from the file and the TITLE
             // becomes "unnamed".
             Track t;
             add(list, t);
             numberRows(list, 1);
         }},
        {"fields.qxl", buildFields},
        {"texts.qxl", buildTexts},
        {"numbers.qxl", buildNumbers},
        {"locations.qxl", buildLocations},
        {"generated.qxl", buildGenerated},
    };
    // The mix comment is the one text content of the format: each kind of text in a file of its own.
    const std::string comments[] = {"",
                                    "Warm-up set",
                                    "\n   ",
                                    "\n",
                                    "\n \n      ",
                                    "\r",
                                    "  \t",
                                    " \r\n \t\n ",
                                    "a\nb",
                                    "a\r\nb\r",
                                    "<&>\"']]>",
                                    "\x01\xe4 \xf0\x9f\x8e\xb5",
                                    std::string("before\0after", 12)};
    // The names follow the order of the array, from mix-0 to mix-12: a comment put in the middle
    // would rename the golden files after it.
    int n = 0;
    for (const std::string& text : comments) {
        // The text is captured by copy, because build runs after this function has returned and
        // its array is gone.
        cases.push_back({"mix-" + std::to_string(n++) + ".qxl",
                         [text](Playlist& list, FixtureMix& mix) {
                             // The mix has no title, so these files hold the writer's replacement
                             // for an empty one.
                             mix.location_ = "D:\\Mixes\\Friday & <Saturday>.qxm";
                             mix.comment_ = text;
                             list.setName("With Mix");
                             add(list, everyField(1));
                             numberRows(list, 601);
                         },
                         true});
    }
    cases.push_back({"mix-titled.qxl",
                     [](Playlist& list, FixtureMix& mix) {
                         // This list has neither rows nor a name: numberRows finds nothing to
                         // number, and the PLAYLIST is named after the file.
                         mix.title_ = "Title \"quoted\" & \xc3\xa4";
                         mix.location_ = "not a path";
                         mix.comment_ = "c";
                         numberRows(list, 701);
                     },
                     true});
    // A mix is passed here but has no location, so no MIX element may appear and its title and
    // comment must not reach the file.
    cases.push_back({"mix-without-location.qxl",
                     [](Playlist& list, FixtureMix& mix) {
                         mix.title_ = "never written";
                         mix.comment_ = "never written";
                         list.setName("No Mix");
                     },
                     true});
    return cases;
}

std::string goldenFolder() {
    // The build must define this macro; the golden files are read from there and not copied into
    // the temporary tree.
    return QXL_GOLDEN_DIR;
}

std::string readBytes(const std::string& native) {
    // Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty
    // string, which the golden test reports as missing.
    std::ifstream in(native, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The first line at which two texts differ, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
    // Walks to the first differing byte and then back to the start of its line. With "ab\ncd" and
    // "ab\ncx" the bytes differ at 4, the line feed before them is at 2, and the lines shown are
    // "cd" and "cx". The offset is found in the first text and used for both, since they are equal
    // up to the difference.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    size_t lineStart = a.rfind('\n', at == 0 ? 0 : at - 1);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    return "at byte " + std::to_string(at) + ", expected line: " + a.substr(lineStart, 120) +
           "\nwritten line: " + b.substr(lineStart, 120);
}

class QxlFormatTest : public ::testing::Test {
protected:
    Path file(const std::string& name) const { return qxlPath(tree, name); }

    // Writes the case into the tree; false when the writer failed.
    bool write(const GoldenCase& c) {
        // Each case gets a fresh list and mix, so that no rows or titles carry over. No progress
        // object is passed, so the write cannot be cancelled and false means a failed write.
        Playlist list;
        FixtureMix mix;
        c.build(list, mix);
        return writeQxl(list, file(c.file), c.withMix ? &mix : nullptr, nullptr);
    }

    TempTree tree;
};

TEST_F(QxlFormatTest, TheWriterGivesTheBytesOfTheGoldenFiles) {
    const char* target = std::getenv("SELVANECX_WRITE_GOLDEN");
    for (const GoldenCase& c : goldenCases()) {
        ASSERT_TRUE(write(c)) << c.file;
        std::string written = tree.read(c.file);
        if (target != nullptr) {
            // In this mode the loop compares nothing, so a pass says only that the writer reported
            // success for each case.
            std::ofstream(std::string(target) + "/" + c.file, std::ios::binary) << written;
            continue;
        }
        std::string golden = readBytes(goldenFolder() + "/" + c.file);
        // Stops the test before an empty text is compared, whereas a difference in bytes below
        // lets the remaining cases run.
        ASSERT_FALSE(golden.empty()) << c.file << " is missing";
        // The comparison is wrapped in a truth test so that a failure prints one line from each
        // text and not two whole files.
        EXPECT_TRUE(written == golden) << c.file << ": " << firstDifference(golden, written);
    }
}

// The file read through its document, entry by entry with readQxlEntry and readQxlMix, under the rules
// readQxl follows: the reference for the stream reader.
bool readByDocument(Playlist& list, const Path& file, bool append, QxlMix* mix) {
    XmlDocument document;
    XmlElement root;
    XmlValue value;
    // The file must load and its root must carry a VERSION before the list is touched, so a
    // refused file leaves the list as it was. The root's name is not checked: foreign-root.qxl is
    // read.
    if (!document.load(file) || !document.root(root, 0) || !root.getAttribute("VERSION", value)) return false;
    // Version 4 is the last of the old format; readQxlEntry and readQxlMix get the answer and read
    // locations and cues accordingly.
    const bool newFormat = value.toInt() > 4;
    XmlElement child = root;
    if (!child.firstChild()) return false;
    if (!append) list.clear(true);
    // The file name stands in until a PLAYLIST brings a TITLE, and a later TITLE replaces an
    // earlier one: many.qxl ends up named "Second", because the list after it has none. This also
    // renames a list that is appended to.
    list.setName(file.name().c_str());
    const std::string folder = file.folder();
    std::unordered_set<int32_t> ids;
    do {
        if (child.isNamed("MIX") && !append && mix != nullptr) readQxlMix(child, *mix, newFormat);
        // In a do-while loop, continue goes to the condition, so nextElement still moves on to the
        // following sibling. MIX is handled before this line for the same reason.
        if (!child.isNamed("PLAYLIST")) continue;
        if (child.getAttribute("TITLE", value)) list.setName(value.value());
        // A copy descends into the entries while child keeps its place among the root's children.
        XmlElement entry = child;
        if (!entry.firstChild()) continue;
        do {
            if (!entry.isNamed("ENTRY")) continue;
            int32_t row = readQxlEntry(list, entry, folder.c_str(), newFormat, false, false);
            // Appended rows keep the ids and locks they got when they were added, and a negative
            // row means that the entry gave none.
            if (append || row < 0) continue;
            if (entry.getAttribute("ID", value)) {
                int32_t id = value.toInt();
                // A stored id is taken only from 1 to 1073741824 and only if no earlier row of
                // this read has it. In many.qxl the first entry keeps 7, the second asks for 7
                // again and stays with its own id, and 0, -4 and 2000000000 are out of range.
                if (id >= 1 && id <= (1 << 30) && ids.count(id) == 0) list.setEntryId(row, id);
            }
            // Notes the id the row really has, whether stored or given by the counter, so a later
            // stored id cannot repeat either kind.
            ids.insert(list.entryId(row));
            // Any number but 0 locks the row, so the LOCK="3" in many.qxl counts. Without the
            // attribute the row keeps the lock state it was read with.
            if (entry.getAttribute("LOCK", value)) list.setLocked(row, value.toInt() != 0);
        } while (entry.nextElement());
    } while (child.nextElement());
    return true;
}

// readQxlMixTitle's answer taken from the document.
int32_t mixTitleByDocument(const Path& file, std::string& title) {
    // Gives 0 for a file that is refused, 1 when there is no MIX and 2 when there is one. The
    // refusals are the same as in readByDocument, so a root without child elements gives 0 too.
    XmlDocument document;
    XmlElement root;
    XmlValue value;
    if (!document.load(file) || !document.root(root, 0) || !root.getAttribute("VERSION", value)) return 0;
    XmlElement child = root;
    if (!child.firstChild()) return 0;
    do {
        if (!child.isNamed("MIX")) continue;
        if (child.getAttribute("TITLE", value)) title = value.text();
        // Returns at the first MIX even if it has no TITLE; the title is then left as the caller
        // passed it, and a second MIX is not looked at.
        return 2;
    } while (child.nextElement());
    return 1;
}

// The ID stored with each ENTRY the document reader reads, in row order (INT32_MIN for none).
std::vector<int32_t> storedIds(const Path& file) {
    std::vector<int32_t> out;
    XmlDocument document;
    XmlElement root;
    XmlValue value;
    if (!document.load(file) || !document.root(root, 0)) return out;
    XmlElement playlist = root;
    if (!playlist.firstChild()) return out;
    do {
        XmlElement entry = playlist;
        // The name is tested first, so the cursor goes down only into a PLAYLIST, and children of
        // other elements are not counted.
        if (!playlist.isNamed("PLAYLIST") || !entry.firstChild()) continue;
        do {
            // An entry without an ID is recorded as well. Leaving it out would shift the later ids
            // against the rows they are compared with.
            if (entry.isNamed("ENTRY"))
                out.push_back(entry.getAttribute("ID", value) ? value.toInt()
                                                              : std::numeric_limits<int32_t>::min());
        } while (entry.nextElement());
    } while (playlist.nextElement());
    return out;
}

// Hand-written files for what no writer makes: older versions and attributes, elements the format does not
// know in every place, the forms XML allows for the same content, and files that must be refused.
std::vector<std::pair<std::string, std::string>> handWritten() {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // POINT number i stands at i * 100, and each is followed by an element the format does not
    // know. From the ninth loop on, REPEATS is more than a byte holds: 9 * 30 gives 270.
    std::string twelvePoints, twelveLoops;
    for (int i = 1; i <= 12; ++i) {
        twelvePoints += "<POINT LABEL=\"P" + std::to_string(i) + "\" TYPE=\"" + std::to_string(i) +
                        "\" POS=\"" + std::to_string(i * 100) + "\"/><OTHER/>";
        twelveLoops += "<LOOP START=\"" + std::to_string(i) + "\" END=\"" + std::to_string(i * 2) +
                       "\" REPEATS=\"" + std::to_string(i * 30) + "\"/><NOTALOOP START=\"9\"/>";
    }
    // The files that can be read come first and those to be refused last, but one comparison runs
    // over both groups: it checks that the two readers agree, so the values themselves are checked
    // in a separate test. In laughs.qxl each entity repeats the one before it eight times, which
    // makes the last one 10 * 8 * 8 * 8 * 8, or 40960 characters, out of a very short file.
    return {
        {"v4.qxl",
         head + "<QXL VERSION=\"4\"><PLAYLIST TITLE=\"Old\"><ENTRY TITLE=\"t\" ID=\"12\">"
                "<LOCATION FILE=\"a.mp3\" PATH=\"E:\\Old\\Set 1\\\" DIR=\"/New/\" VOLUME=\"D:\" "
                "MEDIA=\"AUDIO_CD\"/><CUE POINT1=\"1000.5\" POINT3=\"3000\" POINT4=\"10\" "
                "POINT5=\"20\"/><TEMPO BPM=\"128,5\" BPM_QUALITY=\"150\"/><INFO GENRE_ID=\"7\" "
                "RELEASE_DATE=\"2008/08/09\" LAST_PLAYED=\"2001/2\" IMPORT_DATE=\"x\"/></ENTRY>"
                "<ENTRY><CUE POINT2=\"5\"><!-- a comment is no child --></CUE></ENTRY></PLAYLIST></QXL>"},
        {"many.qxl", head + "<QXL VERSION=\"5\"><PLAYLIST><ENTRY ID=\"7\" LOCK=\"3\"><CUE>" + twelvePoints +
                         "</CUE><LOOPS>" + twelveLoops +
                         "</LOOPS><CUE><POINT POS=\"1\"/></CUE></ENTRY><ENTRY ID=\"7\" LOCK=\"0\"/>"
                         "<ENTRY ID=\"0\"/><ENTRY ID=\"-4\"/><ENTRY ID=\"2000000000\"/><ENTRY ID=\"x\"/>"
                         "</PLAYLIST><PLAYLIST TITLE=\"Second\"><ENTRY ID=\"7\"/></PLAYLIST>"
                         "<PLAYLIST><ENTRY ID=\"8\"/></PLAYLIST></QXL>"},
        {"unknown.qxl",
         head + "<QXL VERSION=\"5\" EXTRA=\"1\"><FOO><PLAYLIST><ENTRY TITLE=\"hidden\"/></PLAYLIST></FOO>"
                "<ENTRY TITLE=\"not in a playlist\"/><HEAD><PLAYLIST><ENTRY/></PLAYLIST></HEAD>"
                "<PLAYLIST TITLE=\"p\"><FOO><ENTRY TITLE=\"nested\"/></FOO><ENTRY TITLE=\"outer\">"
                "<ENTRY TITLE=\"inner\"><INFO GENRE=\"inner genre\"/></ENTRY><INFO GENRE=\"g\"><INFO "
                "GENRE=\"deeper\"/></INFO><LOCATION FILE=\"x\"><LOCATION FILE=\"y\"/></LOCATION>"
                "<LOCATION FILE=\"z.mp3\" VOLUME=\"\"/><ALBUM TITLE=\"a\" TRACK=\"2\"/><ALBUM TRACK=\"3\"/>"
                "<FADE TIME=\"1e39\"/><LOUDNESS PEAK_DB=\"-1e400\" PERCEIVED_DB=\"inf\"/>"
                "<TEMPO BPM=\"nan\"/></ENTRY>text between<!-- and a comment --><?pi data?></PLAYLIST>"
                "<MIX TITLE=\"m\"><COMMENT>first</COMMENT><LOCATION FILE=\"f.qxm\" DIR=\"/m/\" "
                "VOLUME=\"E:\" PATH=\"ignored\\\"/><COMMENT>second</COMMENT></MIX></QXL>"},
        {"forms.qxl",
         "\xef\xbb\xbf<?xml version=\"1.0\"?>\r\n<!DOCTYPE QXL [\r\n<!ENTITY artist \"The &#38;#38; "
         "Band\">\r\n"
         "<!ATTLIST ENTRY LOCK CDATA \"1\" TITLE CDATA \"default title\">\r\n<!-- prolog -->\r\n]>\r\n"
         "<?pi before?><!-- before --><QXL VERSION=' 5x'>\r\n<PLAYLIST TITLE=\"a&#x9;b&#10;c\td\ne\">\r\n"
         "<ENTRY ARTIST=\"&artist;\" xmlns:x=\"urn:x\" x:TITLE=\"other\">"
         "<INFO COMMENT=\"line&#13;&#10;two\" RATING=\"&lt;&gt;&amp;&quot;&apos;\" KEY=\"C&#x266F;m\" "
         "LABEL=\"&#x1F3B5; &#xE9;\"/><LOCATION FILE=\"&#x41;.mp3\" DIR=\"/&#x2F;x/\" VOLUME=\"C:\"/>"
         "</ENTRY>\r\n<ENTRY TITLE=\"own\" LOCK=\"0\"/></PLAYLIST></QXL><!-- after -->\r\n"},
        {"latin1.qxl", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><QXL VERSION=\"5\"><PLAYLIST "
                       "TITLE=\"Caf\xe9\"><ENTRY TITLE=\"M\xfcller \xdf\"/></PLAYLIST></QXL>"},
        {"utf16.qxl",
         [] {
             std::string ascii = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><QXL VERSION=\"5\"><PLAYLIST "
                                 "TITLE=\"sixteen\"><ENTRY TITLE=\"wide\"/></PLAYLIST></QXL>";
             // The mark for little-endian UTF-16. The loop below then puts a zero byte after each
             // character, which is right as long as the text is plain ASCII.
             std::string wide = "\xff\xfe";
             for (char c : ascii) {
                 wide += c;
                 // Must be a single character: appending the literal "\0" as a string would add
                 // nothing.
                 wide += '\0';
             }
             return wide;
         }()},
        {"mixes.qxl",
         head +
             "<QXL VERSION=\"5\"><MIX><LOCATION PATH=\"P\\\" FILE=\"f\"/><COMMENT><![CDATA[cdata]]></COMMENT>"
             "</MIX><MIX TITLE=\"two\"><COMMENT>a<!-- c -->b</COMMENT></MIX><MIX><COMMENT>a<X/>b</COMMENT>"
             "<COMMENT><X/></COMMENT><COMMENT>  \n  </COMMENT><COMMENT>x&amp;y&#xD;&#x1F3B5;</COMMENT>"
             "<COMMENT><?pi?></COMMENT><COMMENT><![CDATA[]]></COMMENT><COMMENT>a<![CDATA[b]]></COMMENT>"
             "<COMMENT/><COMMENT>plain</COMMENT></MIX><MIX/><PLAYLIST/></QXL>"},
        {"entities.qxl",
         "<?xml version=\"1.0\"?><!DOCTYPE QXL [<!ENTITY e \"entity text\"><!ENTITY empty \"\">"
         "<!ENTITY mixed \"a<!--c-->b\">]><QXL VERSION=\"5\"><MIX TITLE=\"&e;\"><COMMENT>x&e;y</COMMENT>"
         "<COMMENT>&empty;</COMMENT><COMMENT>&mixed;</COMMENT><COMMENT>&e;</COMMENT></MIX>"
         "<PLAYLIST TITLE=\"&e;&empty;\"><ENTRY TITLE=\"&e;\"/></PLAYLIST></QXL>"},
        {"external.qxl",
         "<?xml version=\"1.0\"?><!DOCTYPE QXL SYSTEM \"/etc/passwd\" [<!ENTITY x SYSTEM \"/etc/hostname\">]>"
         "<QXL VERSION=\"5\"><MIX><COMMENT>[&x;]</COMMENT></MIX><PLAYLIST><ENTRY "
         "TITLE=\"t\"/></PLAYLIST></QXL>"},
        {"foreign-root.qxl",
         "<PLAYLISTS VERSION=\"3\"><PLAYLIST TITLE=\"r\"><ENTRY TITLE=\"t\"/></PLAYLIST></PLAYLISTS>"},
        // Refused, both ways.
        {"no-version.qxl", "<QXL><PLAYLIST><ENTRY/></PLAYLIST></QXL>"},
        {"no-child.qxl", "<QXL VERSION=\"5\">text only<!-- c --></QXL>"},
        {"cut.qxl", head + "<QXL VERSION=\"5\"><PLAYLIST><ENTRY TITLE=\"a\"/><ENTRY TITLE=\"b\""},
        {"late-error.qxl", head + "<QXL VERSION=\"5\"><PLAYLIST><ENTRY TITLE=\"a\"/></PLAYLIST></QXL><x/>"},
        {"bad-char.qxl", head + "<QXL VERSION=\"5\"><PLAYLIST TITLE=\"\x01\"><ENTRY/></PLAYLIST></QXL>"},
        {"undeclared.qxl", head + "<QXL VERSION=\"5\"><PLAYLIST TITLE=\"&nope;\"><ENTRY/></PLAYLIST></QXL>"},
        {"duplicate.qxl", head + "<QXL VERSION=\"5\" VERSION=\"5\"><PLAYLIST/></QXL>"},
        {"laughs.qxl",
         "<?xml version=\"1.0\"?><!DOCTYPE QXL [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;\">]><QXL VERSION=\"5\"><PLAYLIST TITLE=\"&e;\"/></QXL>"},
        {"long-entity.qxl", "<?xml version=\"1.0\"?><!DOCTYPE QXL [<!ENTITY a \"" + std::string(2000, 'a') +
                                "\">]><QXL VERSION=\"5\"><PLAYLIST TITLE=\"&a;\"/></QXL>"},
        {"empty-file.qxl", ""},
        {"text.qxl", "just text"},
    };
}

// Both readers on the same file: the same verdict, the same rows with the same values, ids and locks, the
// same name and the same calls on the mix.
void expectBothWaysAgree(const Path& file, const std::string& label, bool append,
                         const std::vector<int32_t>& stored) {
    Playlist byStream, byDocument;
    Track own;
    // In append mode both lists begin with this row, so a reader that cleared the list or wrote
    // over its rows would be caught by the count or the comparison.
    own.file = "C:\\own.mp3";
    if (append) {
        byStream.addTrack(&own, false, false, false, false, false);
        byDocument.addTrack(&own, false, false, false, false, false);
    }
    FixtureMix streamMix, documentMix;
    bool streamRead = readQxl(byStream, file, append, &streamMix, nullptr, false, nullptr, false, false);
    bool documentRead = readByDocument(byDocument, file, append, &documentMix);
    // Ends this function when the verdicts differ, since rows compared after that would say
    // nothing. If both readers refuse, the rest still checks that they left name, mix and rows
    // alike.
    ASSERT_EQ(streamRead, documentRead) << label;
    EXPECT_EQ(byStream.name(), byDocument.name()) << label;
    EXPECT_EQ(streamMix.calls, documentMix.calls) << label;
    // The loop below runs to the count of one list and indexes both, so the counts must be equal
    // before it starts.
    ASSERT_EQ(byStream.count(), byDocument.count()) << label;
    // The row added beforehand has no ENTRY in the file, so the stored ids begin one row later
    // when appending.
    const int32_t first = append ? 1 : 0;
    for (int32_t row = 0; row < byStream.count(); ++row) {
        const Track& a = *byStream.track(row);
        const Track& b = *byDocument.track(row);
        EXPECT_TRUE(a == b) << label << " row " << row << ": " << a.title << " / " << b.title;
        // Checked apart from the comparison above, so these two are covered whether or not the
        // equality of tracks looks at them.
        EXPECT_EQ(a.fadeTime, b.fadeTime) << label << " row " << row;
        EXPECT_EQ(a.present, b.present) << label << " row " << row;
        EXPECT_EQ(byStream.isLocked(row), byDocument.isLocked(row)) << label << " row " << row;
        if (row < first || static_cast<size_t>(row - first) >= stored.size()) continue;
        const int32_t id = stored[static_cast<size_t>(row - first)];
        // Rows without a usable stored id take one from the shared counter, so the two lists
        // differ there and the ids cannot be compared directly. What must agree is whether the
        // stored id was taken: for the second ID 7 in many.qxl, neither reader may have it.
        EXPECT_EQ(byStream.entryId(row) == id, byDocument.entryId(row) == id) << label << " row " << row;
    }
}

// Both readers, as the list's own file and appended to a list, and both answers of the mix title probe.
void expectBothWaysAgree(const Path& file, const std::string& label) {
    // Taken once, since both runs below read the same file and the stored ids do not depend on the
    // mode.
    const std::vector<int32_t> stored = storedIds(file);
    expectBothWaysAgree(file, label, false, stored);
    expectBothWaysAgree(file, label + " appended", true, stored);
    std::string streamTitle, documentTitle;
    // Both titles start empty, so a reader that sets one where the other leaves it alone is caught
    // by the line after.
    EXPECT_EQ(readQxlMixTitle(file, &streamTitle), mixTitleByDocument(file, documentTitle)) << label;
    EXPECT_EQ(streamTitle, documentTitle) << label;
}

TEST_F(QxlFormatTest, EveryFixtureReadsTheSameBothWays) {
    int read = 0;
    for (const GoldenCase& c : goldenCases()) {
        Path golden;
        // Turns the host's form of the path into a Path; the golden file is read in place, while
        // the hand-written ones must first be put into the tree.
        ASSERT_TRUE(fromNative(goldenFolder() + "/" + c.file, golden));
        expectBothWaysAgree(golden, c.file);
        ++read;
    }
    for (const auto& [name, text] : handWritten()) {
        tree.put(name, text);
        expectBothWaysAgree(file(name), name);
        ++read;
    }
    // Guards against fixtures that silently fall away: there are 22 golden cases and 21
    // hand-written files, so the test fails if either group comes back empty.
    EXPECT_GT(read, 30);
}

// What the hand-written files hold, read as the stream reader reads them: the places where a reading
// rule meets a form of XML, checked for their values and not only for agreement.
TEST_F(QxlFormatTest, TheStreamReaderTakesTheFormsXmlAllows) {
    for (const auto& [name, text] : handWritten())
        tree.put(name, text);
    // Reads a file as the list's own, not appended, with the same arguments as the comparison
    // uses, so the values checked below belong to the reading that was compared.
    auto read = [&](const char* name, Playlist& list, FixtureMix* mix = nullptr) {
        return readQxl(list, file(name), false, mix, nullptr, false, nullptr, false, false);
    };

    Playlist forms;
    ASSERT_TRUE(read("forms.qxl", forms));
    EXPECT_EQ(forms.name(), "a\tb\nc d e") << "white space is normalised, references to it are kept";
    ASSERT_EQ(forms.count(), 2);
    const Track& a = *forms.track(0);
    // The ampersand is resolved in two steps: declaring the entity turns &#38;#38; into &#38;, and
    // using it turns that into the character itself.
    EXPECT_STREQ(a.artist, "The & Band");
    EXPECT_STREQ(a.title, "default title") << "a default from the document type";
    EXPECT_TRUE(forms.isLocked(0)) << "a defaulted LOCK";
    EXPECT_FALSE(forms.isLocked(1));
    EXPECT_EQ(a.comment, "line\r\ntwo");
    EXPECT_EQ(a.rating, "<>&\"'");
    // The sharp sign takes three bytes in UTF-8 and does not fit after the C; the m behind it is
    // dropped as well, although it would need one byte.
    EXPECT_STREQ(a.key, "C") << "cut before a character that does not fit";
    EXPECT_STREQ(a.label, "\xf0\x9f\x8e\xb5 \xc3\xa9");
    // DIR decodes to //x/ and each slash becomes a backslash, so the doubled separator stays
    // doubled.
    EXPECT_EQ(a.file, "C:\\\\x\\A.mp3");

    Playlist unknown;
    FixtureMix mix;
    ASSERT_TRUE(read("unknown.qxl", unknown, &mix));
    ASSERT_EQ(unknown.count(), 1) << "only ENTRY elements right under PLAYLIST are rows";
    const Track& outer = *unknown.track(0);
    EXPECT_STREQ(outer.title, "outer");
    EXPECT_STREQ(outer.genre, "g");
    // The last LOCATION right under the entry wins, and the one nested inside the first is not
    // read. With an empty VOLUME and no DIR, the file name stands alone.
    EXPECT_EQ(outer.file, "z.mp3");
    // The second ALBUM has only a TRACK: it replaces the number 2, while the title from the first
    // one stays.
    EXPECT_EQ(outer.albumTrack, 3);
    EXPECT_STREQ(outer.album, "a");
    EXPECT_EQ(outer.fadeTime, 0.0f) << "a float beyond the float range is no value";
    // The same rule covers -1e400, inf and nan in the three fields from here on: none is taken as
    // a value, and each field reads as 0.
    EXPECT_EQ(outer.peakDb, 0.0f);
    EXPECT_EQ(outer.perceivedDb, 0.0f);
    EXPECT_EQ(outer.bpm, 0.0f);
    // The calls come in the order of the elements, with the location between the two comments. It
    // is joined from VOLUME, DIR and FILE; the PATH in the same element has no effect in version
    // 5.
    EXPECT_EQ(mix.calls, (std::vector<std::string>{"title m", "comment first", "location E:\\m\\f.qxm",
                                                   "comment second"}));

    Playlist mixes;
    FixtureMix comments;
    ASSERT_TRUE(read("mixes.qxl", mixes, &comments));
    // A COMMENT gives its text when it holds one plain run of characters, white space alone
    // included. A CDATA section, a comment, a child element or an instruction inside makes it read
    // as empty, even with text around it, and the setter is still called with that empty text.
    EXPECT_EQ(comments.calls,
              (std::vector<std::string>{"location f", "comment ", "title two", "comment ", "comment ",
                                        "comment ", "comment   \n  ", "comment x&y\r\xf0\x9f\x8e\xb5",
                                        "comment ", "comment ", "comment ", "comment ", "comment plain"}));

    Playlist external;
    FixtureMix externalMix;
    ASSERT_TRUE(read("external.qxl", external, &externalMix));
    EXPECT_EQ(externalMix.comment_, "[]") << "an external entity reads as empty";

    Playlist v4;
    ASSERT_TRUE(read("v4.qxl", v4));
    // Version 4 joins PATH and FILE; the DIR and VOLUME in the same element name another folder
    // and are not used.
    EXPECT_EQ(v4.track(0)->file, "E:\\Old\\Set 1\\a.mp3");
    EXPECT_EQ(v4.track(0)->media, AudioCdMedia);
    EXPECT_EQ(v4.entryId(0), 12);
    // The name does not stand in the file: the reader supplies it for the old POINT attributes, so
    // finding it proves that they were read.
    EXPECT_STREQ(v4.track(1)->cueName[0], "Fade In") << "a comment inside CUE leaves the old attributes";
}

} // namespace
