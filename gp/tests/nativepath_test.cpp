/*
 * Checks the translation between the program's drive-letter paths and native Linux paths, in both
 * directions. The fixture installs a small drive table, toNative replaces a drive letter with its
 * root, and fromNative finds the drive whose root fits a native name. Failures are checked along
 * with the result they leave behind, an empty text or path. The last test sends names there and
 * back.
 */
#include "gp/src/Common/Path.h"
#include "platform/paths/DriveTable.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

using platform::DriveEntry;
using platform::DriveKind;

// The mapping is pure text: the roots need not exist.
class NativePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root of C: contains the other two roots, so a name under /tmp/t-root fits two drives
        // and the choice between them can be tested.
        ASSERT_TRUE(platform::setDriveTable({{'C', "/", DriveKind::Fixed},
                                             {'T', "/tmp/t-root", DriveKind::Fixed},
                                             {'E', "/media/cd", DriveKind::Cdrom}}));
    }
    // The table is shared by the whole process, so tests that run later must not find these
    // drives.
    void TearDown() override { platform::resetDriveTable(); }
};

TEST_F(NativePathTest, ToNativeMapsDrivesToTheirRoots) {
    // Dots are resolved within the drive: the two .. steps in T:\..\..\etc\passwd stop at
    // /tmp/t-root instead of climbing above it. A path that starts with one backslash is taken
    // from C:, and one with neither drive nor backslash stays relative.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\home\\ana\\Music\\", "/home/ana/Music/"},
        {"C:\\home\\ana\\a.wav", "/home/ana/a.wav"},
        {"C:", "/"},
        {"C:\\", "/"},
        {"T:\\a\\b.wav", "/tmp/t-root/a/b.wav"},
        {"t:\\a", "/tmp/t-root/a"},
        {"T:", "/tmp/t-root"},
        {"T:\\", "/tmp/t-root/"},
        {"T:\\..\\..\\etc\\passwd", "/tmp/t-root/etc/passwd"},
        {"C:\\a\\.\\b\\..\\c", "/a/c"},
        {"C:\\a\\\\b", "/a/b"},
        {"\\x\\y", "/x/y"},
        {"a\\b.wav", "a/b.wav"},
        {"C:\\a*?\\b?.wav", "/a*?/b?.wav"},
        {"E:\\Track01.cda", "/media/cd/Track01.cda"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        std::string native;
        EXPECT_TRUE(toNative(Path(text), native));
        EXPECT_EQ(native, expected);
        EXPECT_EQ(toNative(Path(text)), expected);
    }
}

TEST_F(NativePathTest, PathsWithoutNativeFormAreRefused) {
    // Network shares and drives absent from the table have no root to map to. The last text needs
    // its length of 6 spelled out, since a plain C string would end at the null byte inside it.
    const std::string cases[] = {
        "",      "\\\\srv\\share\\a.wav",    "//srv/share", "\\\\srv", "Q:\\a.wav",
        "1:\\a", std::string("C:\\a\0b", 6),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // Filled beforehand to show that a refusal empties the output rather than leaving an old
        // path in it.
        std::string native = "left over";
        EXPECT_FALSE(toNativeText(text, native));
        EXPECT_EQ(native, "");
        EXPECT_EQ(toNative(Path(text)), "");
    }
}

struct FromNativeCase {
    const char* native;
    const char* full;
    PathKind kind;
};

TEST_F(NativePathTest, FromNativePicksTheLongestRoot) {
    // A root matches only whole folder names, so /tmp/t-rootx/a belongs to C: and not to T:. A
    // drive root and a name ending in .. are folders even without a closing slash.
    const FromNativeCase cases[] = {
        {"/home/ana/x.wav", "C:\\home\\ana\\x.wav", PathKind::File},
        {"/", "C:\\", PathKind::Folder},
        {"/home/ana/Music/", "C:\\home\\ana\\Music\\", PathKind::Folder},
        {"/tmp/t-root/a/b.wav", "T:\\a\\b.wav", PathKind::File},
        {"/tmp/t-root", "T:\\", PathKind::Folder},
        {"/tmp/t-rootx/a", "C:\\tmp\\t-rootx\\a", PathKind::File},
        {"/media/cd/Track01.cda", "E:\\Track01.cda", PathKind::File},
        {"/a//b/./c/", "C:\\a\\b\\c\\", PathKind::Folder},
        {"/a/b/..", "C:\\a\\", PathKind::Folder},
        {"/x/a*?:b.wav", "C:\\x\\a*?:b.wav", PathKind::File},
    };
    for (const FromNativeCase& c : cases) {
        SCOPED_TRACE(c.native);
        Path path;
        ASSERT_TRUE(fromNative(c.native, path));
        EXPECT_EQ(path.fullPath(), c.full);
        EXPECT_EQ(path.kind(), c.kind);
    }
}

TEST_F(NativePathTest, FromNativeRefusesWhatItCannotRepresent) {
    // Starts with a path in it, so the checks for empty show that a refusal clears the old value.
    Path path("D:\\old.wav");
    EXPECT_FALSE(fromNative("", path));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(fromNative("/music/back\\slash.wav", path));
    EXPECT_TRUE(path.isEmpty());

    // Without C: no root covers /home, and root-relative paths lose the drive they are taken from.
    ASSERT_TRUE(platform::setDriveTable({{'T', "/tmp/t-root", DriveKind::Fixed}}));
    EXPECT_FALSE(fromNative("/home/a.wav", path));
    EXPECT_TRUE(fromNative("/tmp/t-root/a.wav", path));
    std::string native;
    EXPECT_FALSE(toNative(Path("\\a.wav"), native)) << "no C: drive, no root-relative path";
}

TEST_F(NativePathTest, RelativeNamesAreTakenFromTheCurrentFolder) {
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    Path expected;
    // Built from the current folder at run time, so the test does not depend on where it is
    // started.
    ASSERT_TRUE(fromNative(std::string(buffer) + "/rel.wav", expected));
    Path path;
    ASSERT_TRUE(fromNative("rel.wav", path));
    EXPECT_EQ(path.fullPath(), expected.fullPath());
}

TEST_F(NativePathTest, NativeNamesSurviveTheRoundTrip) {
    const char* names[] = {"/home/ana/Music/Artist - Title (Remix) [1].mp3",
                           "/tmp/t-root/deep/er/x.aiff",
                           "/media/cd/",
                           "/tmp/t-root/",
                           "/x/\xc3\xa9t\xc3\xa9.wav",
                           "/x/a b/c d.wav"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Path path;
        ASSERT_TRUE(fromNative(name, path));
        EXPECT_EQ(toNative(path), name);
    }
}

} // namespace
