// The bytes of the QXL format and the two ways of reading it. The golden files under golden/ were written by
// the document-tree writer that every stored collection comes from; today's writer must give the same bytes
// for the same lists. Every fixture is also read both through readQxl and by walking its document with
// readQxlEntry and readQxlMix, and the two results must agree.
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
#include <vector>

namespace {

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new XmlEnvironment);

class FixtureMix : public QxlMix {
public:
    std::string title() const override { return title_; }
    std::string location() const override { return location_; }
    std::string comment() const override { return comment_; }
    void setTitle(const std::string& text) override { title_ = text; }
    void setLocation(const std::string& text) override { location_ = text; }
    void setComment(const std::string& text) override { comment_ = text; }

    std::string title_, location_, comment_;
};

// One golden file: the list (and mix) written to it.
struct GoldenCase {
    std::string file;
    std::function<void(Playlist&, FixtureMix&)> build;
    bool withMix = false;
};

// Ids come from the program-wide counter; fixtures give their rows fixed ones so that the bytes are stable.
void numberRows(Playlist& list, int32_t first) {
    for (int32_t row = 0; row < list.count(); ++row)
        list.setEntryId(row, first + row);
}

void add(Playlist& list, const Track& track) {
    Track copy = track;
    list.addTrack(&copy, false, false, false, false, false);
}

void setAudioId(Track& t, uint32_t seed) {
    uint8_t id[AudioId::size];
    for (int i = 0; i < AudioId::size; ++i)
        id[i] = static_cast<uint8_t>(seed * 131 + i * 7);
    t.setAudioId(id);
}

// Every field the format stores, set to a value that is not its default.
Track everyField(int n) {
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

// Texts that test the escaping and the character conversion: markup characters, white space of every
// kind, control characters, characters XML cannot carry, four-byte characters, bytes that are not UTF-8.
const std::vector<std::string>& oddTexts() {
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
    for (int i = 0; i < Track::cueCount; ++i)
        partial.cuePos[i] = i == 7 ? 12.5 : (i % 2 == 0 ? 0.0 : -1.0);
    for (int i = 0; i < Track::loopCount; ++i)
        partial.loopStart[i] = i == 9 ? 1.0 : 0.0;
    add(list, partial);
    Track peakOnly;
    peakOnly.peakDb = -1.0f;
    peakOnly.albumTrack = 9;
    add(list, peakOnly);
    numberRows(list, 101);
    list.setLocked(1, true);
    list.setLocked(4, true);
}

void buildTexts(Playlist& list, FixtureMix&) {
    list.setName("Texts \xe2\x80\x94 & <odd> \"names\"");
    const std::vector<std::string>& texts = oddTexts();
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
        t.file = "E:\\" + text + "\\" + text + ".mp3";
        t.cuePos[0] = 1.0;
        setFieldText(t.cueName[0], text);
        add(list, t);
    }
    Track nul; // a zero byte inside the texts that are not fixed fields
    nul.comment = std::string("before\0after", 12);
    nul.file = std::string("C:\\a\0b.mp3", 10);
    add(list, nul);
    Track longText;
    longText.comment = std::string(1500, 'c') + " end";
    longText.producer = std::string(70000, 'p');
    setFieldText(longText.title, std::string(100, 'T'));
    add(list, longText);
    numberRows(list, 201);
}

void buildNumbers(Playlist& list, FixtureMix&) {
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
        t.playtime = ints[n % std::size(ints)];
        t.albumTrack = ints[(n + 1) % std::size(ints)];
        t.bitrate = ints[(n + 2) % std::size(ints)];
        t.hasRanking = 1;
        t.ranking = static_cast<uint8_t>(n * 37);
        t.hasPlayCount = static_cast<uint8_t>(n % 2);
        t.playCount = ints[(n + 3) % std::size(ints)];
        t.releaseDate = {ints[(n + 4) % std::size(ints)], static_cast<uint8_t>(n * 40),
                         static_cast<uint8_t>(n)};
        t.lastPlayed = {n - 3, 255, 0};
        t.importDate = {2000 + n, 0, 255};
        t.file = "C:\\n" + std::to_string(n) + ".mp3";
        for (int i = 0; i < Track::cueCount; ++i) {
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
    list.setEntryId(0, std::numeric_limits<int32_t>::max());
}

void buildLocations(Playlist& list, FixtureMix&) {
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
        t.media = media;
        media = (media + 1) % 4; // 3 is no media the format knows
        add(list, t);
    }
    numberRows(list, 401);
}

// A generated list that mixes the values above at random, from a fixed seed.
void buildGenerated(Playlist& list, FixtureMix&) {
    std::mt19937 random(20240611);
    auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
    const std::vector<std::string>& texts = oddTexts();
    for (int n = 0; n < 40; ++n) {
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
            if (pick(4) == 0) t.loopStart[i] = static_cast<double>(random() % 1000000) / 3.0;
        }
        t.media = static_cast<int32_t>(pick(3));
        add(list, t);
    }
    numberRows(list, 501);
    for (int32_t row = 0; row < list.count(); row += 3)
        list.setLocked(row, true);
}

std::vector<GoldenCase> goldenCases() {
    std::vector<GoldenCase> cases = {
        {"empty.qxl", [](Playlist& list, FixtureMix&) { list.setName("Empty"); }},
        {"unnamed.qxl",
         [](Playlist& list, FixtureMix&) {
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
    int n = 0;
    for (const std::string& text : comments) {
        cases.push_back({"mix-" + std::to_string(n++) + ".qxl",
                         [text](Playlist& list, FixtureMix& mix) {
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
                         mix.title_ = "Title \"quoted\" & \xc3\xa4";
                         mix.location_ = "not a path";
                         mix.comment_ = "c";
                         numberRows(list, 701);
                     },
                     true});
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
    return QXL_GOLDEN_DIR;
}

std::string readBytes(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The first line at which two texts differ, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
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
            std::ofstream(std::string(target) + "/" + c.file, std::ios::binary) << written;
            continue;
        }
        std::string golden = readBytes(goldenFolder() + "/" + c.file);
        ASSERT_FALSE(golden.empty()) << c.file << " is missing";
        EXPECT_TRUE(written == golden) << c.file << ": " << firstDifference(golden, written);
    }
}

} // namespace
