/*
 * Pins how a Path takes a text apart into drive, directory, name and extension, how its setters
 * put the parts back together, and how the comparison helpers order bytes. Several tests run a
 * chain of setter calls in which a call works on what the one before it left, so a step cannot be
 * moved without changing the texts expected after it. The Path tests share a fixture that brings
 * the file type registry up and takes it down again around each test. The comparison tests have no
 * need of the registry and stand outside the fixture.
 */
#include "gp/src/Common/Path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Paths give Folder and Volume paths the standard types, so the registry must stand.
class PathTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no path is checked against a
    // registry that did not come up.
    void SetUp() override { ASSERT_TRUE(initFileTypes()); }
    void TearDown() override { exitFileTypes(); }
};

// One text and what a path made from it must report. In each row drive, directory, name and
// extension joined in that order give full.
struct SplitCase {
    const char* text;
    const char* full;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
    PathKind kind;
};

// The text itself decides the kind: a closing backslash gives Folder, a drive or share alone gives
// Volume, an empty text None and the rest File. So D:\Music is a file named Music, as nothing
// marks it as a folder. The extension starts at the last dot of the name: arch.tar.gz gives
// arch.tar and .gz, while .profile, whose one dot comes first, is all name. A dot in a directory,
// as in D:\x.y\name, does not count.
TEST_F(PathTest, NewPathSplitsIntoItsParts) {
    const SplitCase cases[] = {
        {"D:/Music/a.WAV", "D:\\Music\\a.WAV", "D:", "\\Music\\", "a", ".WAV", PathKind::File},
        {"D:\\Music", "D:\\Music", "D:", "\\", "Music", "", PathKind::File},
        {"E:", "E:", "E:", "", "", "", PathKind::Volume},
        {"\\\\srv\\share\\mix\\a.mp3", "\\\\srv\\share\\mix\\a.mp3", "\\\\srv\\share", "\\mix\\", "a", ".mp3",
         PathKind::File},
        {"\\\\srv\\share", "\\\\srv\\share", "\\\\srv\\share", "", "", "", PathKind::Volume},
        {"//srv.local/share/x", "\\\\srv.local\\share\\x", "\\\\srv.local\\share", "\\", "x", "",
         PathKind::File},
        {"\\\\srv.local", "\\\\srv.local", "\\\\srv.local", "", "", "", PathKind::Volume},
        {"D:\\.profile", "D:\\.profile", "D:", "\\", ".profile", "", PathKind::File},
        {"D:\\x\\arch.tar.gz", "D:\\x\\arch.tar.gz", "D:", "\\x\\", "arch.tar", ".gz", PathKind::File},
        {"D:\\x.y\\name", "D:\\x.y\\name", "D:", "\\x.y\\", "name", "", PathKind::File},
        {"D:\\a\\file.", "D:\\a\\file.", "D:", "\\a\\", "file", ".", PathKind::File},
        {"D:\\dir\\", "D:\\dir\\", "D:", "\\dir\\", "", "", PathKind::Folder},
        {"readme", "readme", "", "", "readme", "", PathKind::File},
        {"C:\\a*?\\b?.wav", "C:\\a*?\\b?.wav", "C:", "\\a*?\\", "b?", ".wav", PathKind::File},
        {"", "", "", "", "", "", PathKind::None},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.text);
        Path path(c.text);
        EXPECT_EQ(path.fullPath(), c.full);
        EXPECT_EQ(path.drive(), c.drive);
        EXPECT_EQ(path.directory(), c.directory);
        EXPECT_EQ(path.name(), c.name);
        EXPECT_EQ(path.extension(), c.extension);
        EXPECT_EQ(path.kind(), c.kind);
        // The parts neither lose nor repeat a character, so a separator that moves out of one part
        // has to turn up in its neighbour.
        EXPECT_EQ(path.drive() + path.directory() + path.name() + path.extension(), path.fullPath());
    }
}

TEST_F(PathTest, FoldersAndVolumesCarryTheirStandardTypes) {
    EXPECT_EQ(Path("D:\\dir\\").type(), standardFileType(DirectoryFileTypeIndex));
    EXPECT_EQ(Path("E:").type(), standardFileType(VolumeFileTypeIndex));
    // A file path starts without a type; its extension alone does not give it one.
    EXPECT_TRUE(Path("D:\\a.wav").type().isNone());

    Path folder;
    // setFolder supplies the missing closing backslash, and the path, which had no kind before,
    // becomes a Folder with the directory type.
    folder.setFolder("D:\\Music");
    EXPECT_EQ(folder.fullPath(), "D:\\Music\\");
    EXPECT_EQ(folder.kind(), PathKind::Folder);
    EXPECT_EQ(folder.type(), standardFileType(DirectoryFileTypeIndex));
}

TEST_F(PathTest, KindIsKeptByAssign) {
    Path file("D:\\x\\a.wav");
    // In a new path this text would mean a Folder. The path is a File already and stays one, with
    // nothing left over for the name.
    file.assign("D:\\y\\");
    EXPECT_EQ(file.kind(), PathKind::File);
    EXPECT_EQ(file.name(), "");

    Path folder("D:\\x\\");
    // Fitted to the Folder kind, D:/y gains a closing backslash instead of becoming a file named
    // y.
    folder.assign("D:/y");
    EXPECT_EQ(folder.fullPath(), "D:\\y\\");
    EXPECT_EQ(folder.kind(), PathKind::Folder);

    // Unlike assign, clear gives up the kind, and the type goes with it.
    folder.clear();
    EXPECT_EQ(folder.kind(), PathKind::None);
    EXPECT_TRUE(folder.type().isNone());
    EXPECT_TRUE(folder.isEmpty());
}

// start settles the kind the path has before the call, and kind is the one it must have
// afterwards, also where the verdict is false.
struct CheckedCase {
    const char* start; // null: an empty path of kind None
    const char* text;
    bool verdict;
    PathKind kind;
};

TEST_F(PathTest, AssignCheckedGivesTheStrictVerdict) {
    const CheckedCase cases[] = {
        {nullptr, "readme", false, PathKind::File},
        {"D:\\a.wav", "D:\\dir\\", false, PathKind::File},
        {nullptr, "D:a.wav", false, PathKind::File},
        {nullptr, "D:\\x\\a.wav", true, PathKind::File},
        {nullptr, "\\\\srv\\share\\a.wav", true, PathKind::File},
        {nullptr, "D:\\x\\", true, PathKind::Folder},
        {nullptr, "E:", true, PathKind::Volume},
        {"E:", "E:\\a.x", false, PathKind::Volume},
        {nullptr, "", true, PathKind::None},
    };
    for (const CheckedCase& c : cases) {
        SCOPED_TRACE(c.text);
        Path path = c.start ? Path(c.start) : Path();
        EXPECT_EQ(path.assignChecked(c.text), c.verdict);
        EXPECT_EQ(path.kind(), c.kind);
    }
}

TEST_F(PathTest, PartSettersRebuildTheFullPath) {
    Path path("C:\\x\\y.wav");
    // Set by hand so that the last line can show that none of the setters below drops it, not even
    // the change to .mp3.
    path.setType(standardFileType(WavFileTypeIndex));
    // Replaces drive and directory together and leaves y.wav alone.
    path.setFolder("D:/a/b");
    EXPECT_EQ(path.fullPath(), "D:\\a\\b\\y.wav");
    EXPECT_EQ(path.type(), standardFileType(WavFileTypeIndex));
    path.setVolume("E:");
    EXPECT_EQ(path.fullPath(), "E:\\a\\b\\y.wav");
    path.setDirectory("/Music");
    EXPECT_EQ(path.fullPath(), "E:\\Music\\y.wav");
    path.setBaseName("z");
    EXPECT_EQ(path.fullPath(), "E:\\Music\\z.wav");
    // The flag tells whether the text brings its own dot: with false one is put in front of mp3,
    // with true .aif is taken as it stands.
    path.setExtension("mp3", false);
    EXPECT_EQ(path.fullPath(), "E:\\Music\\z.mp3");
    path.setExtension(".aif", true);
    EXPECT_EQ(path.fullPath(), "E:\\Music\\z.aif");
    // Appending turns the old extension into a piece of the name, so z.aif becomes the name and
    // .bak the extension.
    path.appendExtension(".bak", true);
    EXPECT_EQ(path.fullPath(), "E:\\Music\\z.aif.bak");
    path.appendExtension("old", false);
    EXPECT_EQ(path.fullPath(), "E:\\Music\\z.aif.bak.old");
    // Takes off .old and nothing before it, since .aif and .bak belong to the name by now. An
    // empty text adds no dot, although the flag is false.
    path.setExtension("", false);
    EXPECT_EQ(path.fullPath(), "E:\\Music\\z.aif.bak");
    EXPECT_EQ(path.folder(), "E:\\Music\\");
    EXPECT_EQ(path.kind(), PathKind::File);
    EXPECT_EQ(path.type(), standardFileType(WavFileTypeIndex));
}

TEST_F(PathTest, CdTrackPathIsBuiltFromAVolume) {
    Path path;
    // The kind grows with the parts: a drive on an empty path makes a Volume, a directory turns
    // that into a Folder, and a file name turns the Folder into a File.
    path.setVolume("E:");
    EXPECT_EQ(path.kind(), PathKind::Volume);
    EXPECT_EQ(path.type(), standardFileType(VolumeFileTypeIndex));
    path.setDirectory("\\");
    EXPECT_EQ(path.kind(), PathKind::Folder);
    EXPECT_EQ(path.type(), standardFileType(DirectoryFileTypeIndex));
    // The directory type must not stay behind on what is now a file, so the type falls back to
    // none here.
    path.setFileName("Track01.cda");
    EXPECT_EQ(path.fullPath(), "E:\\Track01.cda");
    EXPECT_EQ(path.kind(), PathKind::File);
    EXPECT_TRUE(path.type().isNone());
}

TEST_F(PathTest, SettersAcceptThePathsOwnTexts) {
    Path path("D:\\a\\b.wav");
    // The whole text D:\a\b.wav goes in as the file name behind the directory D:\a\, which stays.
    // Where an argument refers to the path's own text, a setter has to take what it needs before
    // it overwrites anything.
    path.setFileName(path.fullPath());
    EXPECT_EQ(path.fullPath(), "D:\\a\\D:\\a\\b.wav");
    // Giving a path its own drive and name back must change nothing.
    path.setVolume(path.drive());
    path.setBaseName(path.name());
    EXPECT_EQ(path.fullPath(), "D:\\a\\D:\\a\\b.wav");
}

TEST_F(PathTest, LongDirectoryKeepsItsWholeText) {
    std::string directory = "\\";
    for (int i = 0; i < 30; ++i)
        directory += "folder" + std::to_string(100 + i) + "\\";
    // Each folder adds ten characters, so thirty of them and the leading backslash make 301, just
    // past the bound.
    ASSERT_GT(directory.size(), 300u);
    Path path("D:" + directory + "a.wav");
    EXPECT_EQ(path.directory(), directory);
    // Rebuilding the full path must carry the long directory over whole as well.
    path.setExtension("mp3", false);
    EXPECT_EQ(path.fullPath(), "D:" + directory + "a.mp3");
}

TEST_F(PathTest, LongNameIsCutOnACharacterBoundary) {
    std::string name;
    for (int i = 0; i < 200; ++i)
        name += "\xc3\xa9"; // 400 bytes of U+00E9
    Path path("D:\\" + name + ".wav");
    // The character takes two bytes, so 254 bytes are 127 whole characters and a cut at 255 would
    // leave half of one. The extension still comes out whole, although it stands behind the part
    // that was cut away.
    EXPECT_EQ(path.name(), name.substr(0, 254));
    EXPECT_EQ(path.extension(), ".wav");
}

// expected is the exact result and not just its sign.
struct CompareCase {
    const char* a;
    const char* b;
    bool caseSensitive;
    int expected;
};

// With case the result is -1, 0 or 1. Without case it is the difference of the first two unequal
// bytes after raising a to z: ab against abc gives 0 - 'C', which is -67. Bytes count as unsigned,
// so 0xE9 against e gives 233 - 69 = 164 and not a negative number. Bytes beyond ASCII are not
// folded, hence 0xA9 - 0x89 = 32 for the two accented letters. Null compares like an empty text.
TEST(StringCompareTest, ComparesBytesAsUnsigned) {
    const CompareCase cases[] = {
        {"abc", "ABD", false, 'C' - 'D'},
        {"abc", "ABC", true, 1},
        {"ABC", "abc", true, -1},
        {"abc", "ABC", false, 0},
        {"abc", "abc", true, 0},
        {"ab", "abc", true, -1},
        {"ab", "abc", false, -'C'},
        {"\xe9", "e", true, 1},
        {"\xe9", "e", false, 0xE9 - 'E'},
        {"e", "\xe9", false, 'E' - 0xE9},
        {"\xc3\xa9", "\xc3\x89", false, 0xA9 - 0x89},
        {nullptr, "", true, 0},
        {"", nullptr, false, 0},
    };
    for (const CompareCase& c : cases) {
        // A std::string cannot be made from a null pointer, so null gets a readable substitute.
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(compareStrings(c.a, c.b, c.caseSensitive), c.expected);
        if (!c.caseSensitive) {
            EXPECT_EQ(compareNoCase(c.a, c.b), c.expected);
        }
    }
    EXPECT_EQ(compareNoCase("Music", std::string("MUSIC")), 0);
    // As plain bytes a (97) would come after B (66); raised to A (65) it comes before.
    EXPECT_LT(compareNoCase(std::string("a"), std::string("B")), 0);
}

} // namespace
