#include "collection/id3/Id3Genres.h"
#include "collection/id3/Id3Rebuild.h"
#include "collection/id3/Id3Text.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

namespace {

TEST(Id3Genres, NamesAndIndexes) {
    EXPECT_EQ(id3GenreName(0), "Blues");
    EXPECT_EQ(id3GenreName(31), "Trance");
    EXPECT_EQ(id3GenreName(67), "Psychadelic");
    EXPECT_EQ(id3GenreName(125), "Dance Hall");
    for (int32_t index : {-1, 126, 127, 128, 200, 255, 256, 100000})
        EXPECT_EQ(id3GenreName(index), "") << index;
    EXPECT_EQ(id3GenreIndex("Trance"), 31);
    EXPECT_EQ(id3GenreIndex("A capella"), 123);
    EXPECT_EQ(id3GenreIndex("trance"), -1);
    EXPECT_EQ(id3GenreIndex("Psychedelic"), -1);
    for (int32_t i = 0; i < 126; ++i)
        EXPECT_EQ(id3GenreIndex(id3GenreName(i)), i);
}

TEST(Id3Text, CleaningKeepsHighBytesAndEmptiesBlankTexts) {
    const std::pair<std::string, std::string> cases[] = {
        {" \t\r\n", ""},  {"", ""}, {"a\tb", "a b"}, {"\x01x\x1F", " x "}, {"Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"\xFF", "\xFF"},
    };
    for (auto [text, expected] : cases) {
        cleanTagText(text);
        EXPECT_EQ(text, expected);
    }
}

TEST(Id3Text, TagDates) {
    struct Case {
        const char* text;
        int32_t year;
        int month;
        int day;
    };
    const Case cases[] = {
        {"2003/07/15", 2003, 7, 15}, {"2003", 2003, 0, 0},     {"", -1, 0, 0},
        {"x2003", -1, 0, 0},         {"2003-7-5", 2003, 7, 5}, {"2003//15", 2003, 0, 15},
        {"12345/6/7", 1234, 0, 6},   {"99/300/1", 99, 44, 1},
    };
    for (const Case& c : cases) {
        int32_t year = 0;
        uint8_t month = 99, day = 99;
        parseTagDate(c.text, year, month, day);
        EXPECT_EQ(year, c.year) << c.text;
        EXPECT_EQ(month, c.month) << c.text;
        EXPECT_EQ(day, c.day) << c.text;
    }
}

TEST(Id3Text, Latin1WhereItFitsAndUtf16Otherwise) {
    std::string latin1;
    EXPECT_TRUE(utf8ToLatin1("Caf\xC3\xA9", latin1));
    EXPECT_EQ(latin1, "Caf\xE9");
    EXPECT_EQ(latin1ToUtf8(latin1), "Caf\xC3\xA9");
    EXPECT_FALSE(utf8ToLatin1("\xE2\x82\xAC", latin1));
    // A stray byte from an 8-bit collection stands for its own ISO-8859-1 character.
    EXPECT_TRUE(utf8ToLatin1("Caf\xE9", latin1));
    EXPECT_EQ(latin1, "Caf\xE9");

    std::string text = "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\xB5"; // A, é, 中 and a character beyond 16 bits
    std::u16string units = utf8ToUtf16(text);
    ASSERT_EQ(units.size(), 5u);
    EXPECT_EQ(units[3], 0xD83C);
    EXPECT_EQ(utf16ToUtf8(units.data(), units.size()), text);
    std::u16string library = utf8ToLibraryUnits(text);
    EXPECT_EQ(library[1], 0xE900); // the library's swapped order
    EXPECT_EQ(libraryUnitsToUtf8(reinterpret_cast<const uint16_t*>(library.data()), library.size()), text);
    const char16_t lone[] = {0x41, 0xDC00, 0x42};
    EXPECT_EQ(utf16ToUtf8(lone, 3), "A\xEF\xBF\xBD"
                                    "B");
    EXPECT_EQ(sanitizeUtf8("ok\xC3"), "ok\xC3\x83");
}

std::vector<uint8_t> bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string syncSafe(uint32_t value) {
    std::string out;
    for (int shift = 21; shift >= 0; shift -= 7)
        out += static_cast<char>((value >> shift) & 0x7F);
    return out;
}

std::string frame24(const std::string& id, const std::string& data, char format = 0) {
    return id + syncSafe(static_cast<uint32_t>(data.size())) + std::string(1, '\0') + std::string(1, format) +
           data;
}

std::string tag24(const std::string& frames) {
    return "ID3\x04" + std::string(2, '\0') + syncSafe(static_cast<uint32_t>(frames.size())) + frames;
}

TEST(Id3Rebuild, Version24FramesBecomeTheirVersion23Form) {
    std::string frames =
        frame24("TIT2", std::string("\x03", 1) + "Caf\xC3\xA9") +                    // UTF-8, fits Latin-1
        frame24("TALB", std::string("\x02\x4E\x2D\0A", 5)) +                         // UTF-16BE, needs UTF-16
        frame24("TDRC", std::string("\x00", 1) + "2004-05-06") +                     // time becomes year
        frame24("TPE1", std::string("\x00", 1) + "A" + std::string(1, '\0') + "B") + // two values
        frame24("TXXX", std::string("\x03", 1) + "fBPM" + std::string(1, '\0') + "120") + // description kept
        frame24("TRCK", std::string("\0\0\0\x02", 4) + std::string("\x00", 1) + "7", 1) + // data length field
        frame24("TPUB", std::string("\x00\xFF\x00\xFF", 4), 2) +                          // unsynchronised
        frame24("TCOP", std::string("zz"), 8); // compressed: left out
    std::vector<uint8_t> v23;
    ASSERT_TRUE(rebuildId3Tag(bytes(tag24(frames)), v23));
    std::string out(v23.begin(), v23.end());
    EXPECT_EQ(out.substr(0, 6), std::string("ID3\x03\0\0", 6));
    auto has = [&out](const std::string& id, const std::string& data) {
        return out.find(id + std::string("\0\0\0", 3) + static_cast<char>(data.size()) +
                        std::string(2, '\0') + data) != std::string::npos;
    };
    EXPECT_TRUE(has("TIT2", std::string("\0Caf\xE9", 5)));
    EXPECT_TRUE(has("TALB", std::string("\x01\xFF\xFE\x2D\x4E"
                                        "A\0",
                                        7)));
    EXPECT_TRUE(has("TYER", std::string("\0"
                                        "2004",
                                        5)));
    EXPECT_TRUE(has("TPE1", std::string("\0A/B", 4)));
    EXPECT_TRUE(has("TXXX", std::string("\0fBPM\0"
                                        "120",
                                        9)));
    EXPECT_TRUE(has("TRCK", std::string("\0"
                                        "7",
                                        2)));
    EXPECT_TRUE(has("TPUB", std::string("\0\xFF\xFF", 3)));
    EXPECT_EQ(out.find("TCOP"), std::string::npos);

    // Sizes that do not hold end the frames; a header of another version is refused.
    EXPECT_TRUE(rebuildId3Tag(bytes(tag24("TIT2" + syncSafe(1000) + std::string(4, '\0'))), v23));
    EXPECT_EQ(v23.size(), 10u);
    EXPECT_FALSE(rebuildId3Tag(bytes("ID3\x02" + std::string(6, '\0')), v23));
    EXPECT_FALSE(rebuildId3Tag(bytes("ID3"), v23));
}

std::string bigEndian(uint32_t value) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}

std::string frame23(const std::string& id, const std::string& data, char format = 0) {
    return id + bigEndian(static_cast<uint32_t>(data.size())) + std::string(1, '\0') +
           std::string(1, format) + data;
}

TEST(Id3Rebuild, Version23TagIsPlainAfterwards) {
    std::string title("\0Compressed title", 17);
    std::vector<uint8_t> packed(compressBound(title.size()));
    uLongf packedSize = packed.size();
    ASSERT_EQ(
        compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(title.data()), title.size()),
        Z_OK);
    std::string frames = frame23("TIT2",
                                 bigEndian(static_cast<uint32_t>(title.size())) +
                                     std::string(reinterpret_cast<const char*>(packed.data()), packedSize),
                                 '\x80') +
                         frame23("TALB", std::string("\x01xxxx", 5), '\x40') +     // encrypted: left out
                         frame23("TPE1", std::string("\x07\0Artist", 8), '\x20') + // group byte dropped
                         frame23("TCOM", bigEndian(1000) + "not zlib", '\x80') + // does not expand: left out
                         frame23("TPUB", std::string("\0A\xFF"
                                                     "B",
                                                     4));
    // The whole tag unsynchronised: 0xFF 0x00 stands for 0xFF.
    std::string body;
    for (char c : frames) {
        body += c;
        if (c == '\xFF') body += '\0';
    }
    std::string whole =
        "ID3\x03" + std::string(1, '\0') + "\x80" + syncSafe(static_cast<uint32_t>(body.size())) + body;
    std::vector<uint8_t> v23;
    ASSERT_TRUE(rebuildId3Tag(bytes(whole), v23));
    std::string out(v23.begin(), v23.end());
    EXPECT_EQ(out[5], '\0');
    EXPECT_NE(out.find(frame23("TIT2", title)), std::string::npos);
    EXPECT_EQ(out.find("TALB"), std::string::npos);
    EXPECT_NE(out.find(frame23("TPE1", std::string("\0Artist", 7))), std::string::npos);
    EXPECT_EQ(out.find("TCOM"), std::string::npos);
    EXPECT_NE(out.find(frame23("TPUB", std::string("\0A\xFF"
                                                   "B",
                                                   4))),
              std::string::npos);
}

} // namespace
