/*
 * Checks the text side of the import against tables of inputs and exact results: file URLs to
 * paths, decimal texts to integers, and playlist names to file names. Each test walks its table
 * and names the failing input in the message. Nothing here needs a file on disk, and the tests
 * share no state.
 */
#include "collection/itunes/ItunesImport.h"
#include "collection/itunes/ItunesLocation.h"
#include "gp/src/Common/Path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// The expected path is in the program's form, with a drive and backslashes, even where the URL
// names a native file.
struct LocationCase {
    const char* url;
    const char* expected; // null: refused
};

TEST(ItunesLocation, DecodesLocalFileUrls) {
    // A hex escape in a literal takes in as many hex digits as follow, so the text with "\x9F" is
    // split before its "e", which would otherwise become part of the number.
    const LocationCase cases[] = {
        {"file://localhost/C:/My%20Music/Caf%C3%A4.mp3", "C:\\My Music\\Caf\xC3\xA4.mp3"},
        {"file://localhost/C:/Caf%C3%A9.mp3", "C:\\Caf\xC3\xA9.mp3"},
        {"file://localhost/C:/Caf%c3%a4.mp3", "C:\\Caf\xC3\xA4.mp3"},
        {"file://localhost/D:/Stra%C3%9Fe/%C2%B4.mp3", "D:\\Stra\xC3\x9F"
                                                       "e\\\xC2\xB4.mp3"},
        // A byte that starts no valid UTF-8 character becomes a blank, as does a lead without its tail.
        {"file://localhost/C:/Caf%E9.mp3", "C:\\Caf .mp3"},
        {"file://localhost/C:/x%C3", "C:\\x "},
        // A "%" without two hex digits stays as it stands, also at the very end.
        {"file://localhost/C:/100%25%20sure%", "C:\\100% sure%"},
        {"file://localhost/C:/a%2", "C:\\a%2"},
        {"file://localhost/C:/a%G0.mp3", "C:\\a%G0.mp3"},
        {"file://localhost/C:/Music/Folder/", "C:\\Music\\Folder"},
        // Native files of this system.
        {"file:///home/ana/Music/a%20b.mp3", "C:\\home\\ana\\Music\\a b.mp3"},
        {"file://localhost/home/ana/x.mp3", "C:\\home\\ana\\x.mp3"},
        {"file:///C:/Music/a.mp3", "C:\\Music\\a.mp3"},
        // Refused: too short, other forms, an escaped zero byte.
        {"", nullptr},
        {"file://loc", nullptr},
        {"file://localhost/", nullptr},
        {"file:///", nullptr},
        {"http://localhost/C:/a.mp3", nullptr},
        {"file://server/share/a.mp3", nullptr},
        {"C:/Music/a.mp3", nullptr},
        {"file://localhost/C:/a%00.mp3", nullptr},
    };
    for (const LocationCase& c : cases) {
        // Starts with a value, so a refused URL passes only if the function really clears its
        // output.
        Path path("stale");
        bool decoded = decodeItunesLocation(c.url, path);
        EXPECT_EQ(decoded, c.expected != nullptr) << c.url;
        EXPECT_EQ(path.fullPath(), c.expected != nullptr ? c.expected : "") << c.url;
    }
}

// The limits are tested from both sides: -2147483648 fits exactly, while the 26-digit number would
// overflow a 64-bit integer as well.
TEST(ItunesLocation, IntegersClampInsteadOfOverflowing) {
    constexpr int32_t most = std::numeric_limits<int32_t>::max();
    constexpr int32_t least = std::numeric_limits<int32_t>::min();
    const std::pair<const char*, int32_t> cases[] = {
        {"215500", 215500},
        {" 7", 7},
        {"-3", -3},
        {"+12", 12},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"3000000000", most},
        {"99999999999999999999999999", most},
        {"-2147483648", least},
        {"-99999999999", least},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseItunesInteger(text), expected) << text;
}

TEST(ItunesPlaylistFile, NamesNeverLeaveThePlaylistFolder) {
    const Path folder("C:\\home\\ana\\Playlists\\");
    // "..\..\x" first becomes ".._.._x" and then, with the leading dots replaced, "___.._x"; dots
    // further in are harmless and stay. Leading dots are replaced before trailing ones are
    // trimmed, so ".." gives "__", while "  . " is trimmed to nothing and falls back to "_".
    const std::pair<std::string, std::string> cases[] = {
        {"Friday Set", "Friday Set.qxl"},
        {"../x", "___x.qxl"},
        {"..\\..\\x", "___.._x.qxl"},
        {"a/b", "a_b.qxl"},
        {"C:x", "C_x.qxl"},
        {"C:\\Windows\\x", "C__Windows_x.qxl"},
        {"..", "__.qxl"},
        {".hidden", "_hidden.qxl"},
        {"", "_.qxl"},
        {"  . ", "_.qxl"},
        {"What? *Now*", "What_ _Now_.qxl"},
        {"Tab\tNew\nLine", "Tab_New_Line.qxl"},
        {"Caf\xC3\xA4 Mix.", "Caf\xC3\xA4 Mix.qxl"},
    };
    for (const auto& [name, fileName] : cases) {
        Path file;
        ASSERT_TRUE(itunesPlaylistFile(name, folder, FileType(), file)) << name;
        EXPECT_EQ(file.folder(), folder.fullPath()) << name;
        EXPECT_EQ(file.name() + file.extension(), fileName) << name;
    }
    // A long name is cut on a character boundary and still ends in ".qxl".
    std::string longName;
    // 150 characters of two bytes each make 300 bytes. The limit of 200 falls between two
    // characters here, so exactly 100 of them remain.
    for (int i = 0; i < 150; ++i)
        longName += "\xC3\xA4";
    Path file;
    ASSERT_TRUE(itunesPlaylistFile(longName, folder, FileType(), file));
    EXPECT_EQ(file.folder(), folder.fullPath());
    EXPECT_EQ(file.extension(), ".qxl");
    EXPECT_EQ(file.name(), longName.substr(0, 200));
    // Numbered names from 2 on, after the cleaning; the long name keeps room for its number.
    ASSERT_TRUE(itunesPlaylistFile("What? *Now*", folder, FileType(), file, 2));
    EXPECT_EQ(file.name() + file.extension(), "What_ _Now_ (2).qxl");
    ASSERT_TRUE(itunesPlaylistFile("  . ", folder, FileType(), file, 999));
    EXPECT_EQ(file.name() + file.extension(), "_ (999).qxl");
    // The number is added after the cut: 200 bytes, 5 for " (12)" and 4 for the extension make
    // 209, still below 255.
    ASSERT_TRUE(itunesPlaylistFile(longName, folder, FileType(), file, 12));
    EXPECT_EQ(file.name(), longName.substr(0, 200) + " (12)");
    // Numbers start at 1, which adds no suffix.
    EXPECT_FALSE(itunesPlaylistFile("x", folder, FileType(), file, 0));
    // Without a folder there is nowhere to write.
    EXPECT_FALSE(itunesPlaylistFile("x", Path(), FileType(), file));
}

} // namespace
