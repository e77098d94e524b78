// Files made to break the tag library: each is read and written in a child process under a one-second
// deadline (a crash or an endless loop fails the test instead of ending it), then again here to check
// what was read and that a refused write left the file as it was.

#include "collection/TextField.h"
#include "collection/id3/Id3Tags.h"
#include "id3_fixtures.h"

#include <filesystem>
#include <vector>

#include <zlib.h>

namespace {

using namespace id3test;

// This test program's XML environment is registered by the read tests beside these.

std::string frame22(const std::string& id, const std::string& data) {
    return id + bigEndian(static_cast<uint32_t>(data.size()), 3) + data;
}

// A v2.3 title frame flagged as compressed whose body is no zlib stream, claiming the expanded size given.
std::string brokenCompressedTitle(uint32_t stated) {
    std::string body = bigEndian(stated, 4) + "notzlib!";
    return "TIT2" + bigEndian(static_cast<uint32_t>(body.size()), 4) + std::string("\0\x80", 2) + body;
}

// A text frame body: the encoding byte, then the text's bytes.
std::string text(char encoding, const std::string& bytes) {
    return std::string(1, encoding) + bytes;
}

class Id3Hostile : public Id3Files {
protected:
    // Reads the file's tags into a track that has a title of its own.
    Track readInto(const std::string& name) {
        Track track;
        track.file = tree.path(name).fullPath();
        setFieldText(track.title, "Mine");
        EXPECT_TRUE(readId3Tags(track, true));
        return track;
    }

    // The write of a changed title, expected to be refused with the file left byte for byte.
    void expectWriteRefused(const std::string& name, const std::string& bytes) {
        Track track;
        track.file = tree.path(name).fullPath();
        setFieldText(track.title, "Changed");
        Outcome outcome = runInChild([&] { writeId3Tags(track, true, false, false); });
        EXPECT_EQ(outcome, Outcome::finished) << "write " << describe(outcome);
        if (outcome != Outcome::finished) return;
        EXPECT_FALSE(writeId3Tags(track, true, false, false));
        EXPECT_EQ(bytesOf(name), bytes);
        for (const auto& entry : std::filesystem::directory_iterator(tree.root()))
            EXPECT_EQ(entry.path().filename().string().find(".tag-"), std::string::npos) << entry.path();
    }

    // Puts the bytes into a file, reads it in a child under the deadline, and returns what a read here gives.
    Track readGuarded(const std::string& name, const std::string& bytes) {
        tree.put(name, bytes);
        Outcome outcome = runInChild([&] { readInto(name); });
        EXPECT_EQ(outcome, Outcome::finished) << "read " << describe(outcome);
        if (outcome != Outcome::finished) return Track();
        return readInto(name);
    }
};

// The library, linked to a file, parses every ID3v2 tag that starts where the one before it ends; only the
// first one is checked. A compressed frame in the second makes it free a wild pointer (and, with a stated
// size near 4 GB, first try to allocate that).
TEST_F(Id3Hostile, TagStackedBehindTheFirstNeverReachesTheLibrary) {
    const std::string emptyTag = "ID3" + std::string("\x03\0\0", 3) + syncSafe(0);
    const std::string hostile = tag(3, brokenCompressedTitle(16), 0);
    const std::string huge = tag(3, brokenCompressedTitle(0xFFFFFFF0u), 0);
    struct Case {
        const char* what;
        std::string bytes;
        const char* title;
    };
    const Case cases[] = {
        {"empty v2.3 tag, then the hostile one", emptyTag + hostile + mpegFrames(2), "Mine"},
        {"empty v2.3 tag, then one claiming 4 GB", emptyTag + huge + mpegFrames(2), "Mine"},
        {"v2.2 tag, then the hostile one", tag(2, frame22("TT2", latin1("First"))) + hostile + mpegFrames(2),
         "First"},
        {"v2.2 tag, then one claiming 4 GB",
         tag(2, frame22("TT2", latin1("First")), 0) + huge + mpegFrames(2), "First"},
        {"v2.3 tag, then a plain one",
         tag(3, text23("TIT2", "First")) + tag(3, text23("TPE1", "Behind")) + mpegFrames(2), "First"},
        {"v2.2 tag, then a plain one",
         tag(2, frame22("TT2", latin1("First"))) + tag(2, frame22("TP1", latin1("Behind"))) + mpegFrames(2),
         "First"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Track track = readGuarded("stacked.mp3", c.bytes);
        EXPECT_STREQ(track.title, c.title);
        EXPECT_STREQ(track.artist, ""); // nothing of the tag behind is read
        expectWriteRefused("stacked.mp3", c.bytes);
    }
}

// A v2.2 frame the library parses as a list of texts up to the frame's end, two bytes at a time when they
// are UTF-16, loops for ever on an odd byte left over, holding the library's lock. Such a tag is not read.
TEST_F(Id3Hostile, Version22FramesTheLibraryLoopsOnAreRefusedWithTheTag) {
    const std::string title = frame22("TT2", latin1("Title"));
    const std::string audio = mpegFrames(2);
    struct Case {
        const char* what;
        std::string bytes;
        const char* title; // "Mine" when the tag is not read
    };
    const Case cases[] = {
        // The smallest file found: a compressed meta frame of odd UCS-2 text, and nothing else.
        {"the 20-byte file", "ID3" + std::string("\x02\0\0\0\0\0\x0a", 7) + frame22("CDM", text(1, "AAA")),
         "Mine"},
        {"meta frame before a title", tag(2, frame22("CDM", text(1, "AAA")) + title) + audio, "Mine"},
        {"meta frame of even text", tag(2, title + frame22("CDM", text(1, "AA"))) + audio, "Mine"},
        {"people list, UCS-2 of three bytes", tag(2, title + frame22("IPL", text(1, "AAA"))) + audio, "Mine"},
        {"people list, marked, odd", tag(2, title + frame22("IPL", text(1, "\xFF\xFE\x41"))) + audio, "Mine"},
        {"people list, encoding 2, odd", tag(2, title + frame22("IPL", text(2, "AAAAA"))) + audio, "Mine"},
        {"people list, encoding 3, odd", tag(2, title + frame22("IPL", text(3, "AAA"))) + audio, "Mine"},
        {"people list of one byte before a title",
         tag(2, frame22("IPL", text(1, std::string(1, '\0'))) + title) + audio, "Mine"},
        // What the library parses to its end stays readable.
        {"people list, UCS-2 of even length",
         tag(2, title + frame22("IPL", text(1, std::string("\xFF\xFE\x41\0\0\0\x42\0", 8)))) + audio,
         "Title"},
        {"people list, ISO-8859-1 of odd length",
         tag(2, title + frame22("IPL", text(0, std::string("A\0B", 3)))) + audio, "Title"},
        // Big-endian without a mark, as the library takes it.
        {"title of odd UCS-2", tag(2, frame22("TT2", text(1, "AAA")) + frame22("TAL", latin1("x"))) + audio,
         "\xE4\x85\x81"},
    };
    ASSERT_EQ(cases[0].bytes.size(), 20u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Track track = readGuarded("v22.mp3", c.bytes);
        EXPECT_STREQ(track.title, c.title);
        expectWriteRefused("v22.mp3", c.bytes); // v2.2 is never rewritten
    }
}

// The people list of v2.3 reaches the same endless parse: the reader leaves such a frame out of the tag it
// gives the library, and the writer, which gives it the file, refuses the file.
TEST_F(Id3Hostile, PeopleListsTheLibraryLoopsOnAreLeftOut) {
    const std::string title = text23("TIT2", "Title");
    const std::string audio = mpegFrames(2);
    const std::string packed = std::string(1, '\x01') + "AAA";
    std::vector<uint8_t> deflated(compressBound(packed.size()));
    uLongf deflatedSize = deflated.size();
    ASSERT_EQ(compress(deflated.data(), &deflatedSize, reinterpret_cast<const Bytef*>(packed.data()),
                       packed.size()),
              Z_OK);
    std::string body = bigEndian(static_cast<uint32_t>(packed.size()), 4) +
                       std::string(reinterpret_cast<const char*>(deflated.data()), deflatedSize);
    const std::string compressedList =
        "IPLS" + bigEndian(static_cast<uint32_t>(body.size()), 4) + std::string("\0\x80", 2) + body;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"UCS-2 of three bytes", tag(3, title + frame23("IPLS", text(1, "AAA"))) + audio},
        {"one byte before the title", tag(3, frame23("IPLS", text(1, std::string(1, '\0'))) + title) + audio},
        {"encoding 2, odd", tag(3, frame23("IPLS", text(2, "AAAAA")) + title) + audio},
        {"compressed", tag(3, compressedList + title) + audio},
        {"in a v2.4 tag", tag(4, frame24("TIT2", latin1("Title")) + frame24("IPLS", text(1, "AAA"))) + audio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(readGuarded("people.mp3", c.bytes).title, "Title");
        expectWriteRefused("people.mp3", c.bytes);
    }

    // A list the library parses to its end is read, and written back.
    const std::string whole = text(1, std::string("\xFF\xFE\x41\0\0\0\x42\0", 8));
    Track track = readGuarded("people.mp3", tag(3, frame23("IPLS", whole) + title) + audio);
    EXPECT_STREQ(track.title, "Title");
    setFieldText(track.title, "Written");
    ASSERT_EQ(runInChild([&] { writeId3Tags(track, true, false, false); }), Outcome::finished);
    EXPECT_TRUE(writeId3Tags(track, true, false, false));
    EXPECT_STREQ(readGuarded("people.mp3", bytesOf("people.mp3")).title, "Written");
    EXPECT_NE(bytesOf("people.mp3").find("IPLS"), std::string::npos);
}

// v2.2 tags are given to the library as the bytes of the tag, no longer through the file: what they hold
// still reads as before.
TEST_F(Id3Hostile, SoundVersion22TagsStillRead) {
    const std::string frames = frame22("TT2", latin1("Caf\xE9")) + frame22("TP1", latin1("Artist")) +
                               frame22("TAL", latin1("Album")) + frame22("TRK", latin1("3/9")) +
                               frame22("TCO", latin1("(31)")) + frame22("TBP", latin1("125")) +
                               frame22("COM", std::string("\0eng\0A note", 11)) +
                               frame22("TXX", std::string("\0SelvaneRating\0****", 19)) +
                               frame22("TT3", std::string("\x01\xFF\xFE"
                                                          "A\0\xE9\0",
                                                          7));
    // The same frames unsynchronised: a 0xFF byte followed by 0x00 stands for 0xFF.
    std::string unsynchronised = tag(2, frames + frame22("TKE", latin1("Am")));
    unsynchronised[5] = '\x80';
    size_t mark = unsynchronised.find("\xFF\xFE");
    ASSERT_NE(mark, std::string::npos);
    unsynchronised.insert(mark + 1, 1, '\0');
    unsynchronised.replace(6, 4, syncSafe(static_cast<uint32_t>(unsynchronised.size() - 10)));

    for (const std::string& bytes : {tag(2, frames) + mpegFrames(2), unsynchronised + mpegFrames(2)}) {
        Track track = readGuarded("sound.mp3", bytes);
        EXPECT_STREQ(track.title, "Caf\xC3\xA9");
        EXPECT_STREQ(track.artist, "Artist");
        EXPECT_STREQ(track.album, "Album");
        EXPECT_EQ(track.albumTrack, 3);
        EXPECT_STREQ(track.genre, "Trance");
        EXPECT_FLOAT_EQ(track.bpm, 125.0f);
        EXPECT_EQ(track.comment, "A note");
        EXPECT_EQ(track.rating, "****");
    }
}

} // namespace
