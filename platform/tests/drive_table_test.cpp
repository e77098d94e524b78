/*
 * Exercises the table that maps drive letters to native root folders, the lexical clean-up of
 * absolute names and the choice of a private temporary folder. The table is process-wide state
 * behind free functions, so its fixture puts the default back after each test. Tables reach it as
 * a whole list, one entry at a time, or from an environment variable, and are read back through
 * the same lookup functions. The temporary folder tests build a small tree under /tmp and remove
 * it piece by piece.
 */
#include "platform/paths/DriveTable.h"
#include "platform/paths/NativeName.h"
#include "platform/paths/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace platform;

class DriveTableTest : public ::testing::Test {
protected:
    // The variable goes first: a reset makes the default come from the environment again, so a
    // value left set could reach the next test.
    void TearDown() override {
        unsetenv("SELVANECX_DRIVES");
        resetDriveTable();
    }
};

TEST_F(DriveTableTest, ParsesTheTextForm) {
    std::vector<DriveEntry> entries;
    // A closing semicolon is accepted, a missing kind means Fixed, and the parser keeps the
    // letter's case: 'f' stays 'f' here, while setDriveTable() turns letters into capitals.
    ASSERT_TRUE(parseDriveTable("C:=/tmp/t/c;E:=/tmp/t/cd.img(cdrom);f:=/media/stick(removable);", entries));
    std::vector<DriveEntry> expected = {{'C', "/tmp/t/c", DriveKind::Fixed},
                                        {'E', "/tmp/t/cd.img", DriveKind::Cdrom},
                                        {'f', "/media/stick", DriveKind::Removable}};
    EXPECT_EQ(entries, expected);

    // An entry needs exactly one letter, then ":=", a root that is not empty and, if there are
    // parentheses, a known kind. "C:=/x;E" shows that one bad entry fails the whole text, even
    // after a good one.
    const char* bad[] = {"",      ";",      "C=/x",   "C:/x", "CC:=/x", "C:=", "C:=(cdrom)", "C:=/x(floppy)",
                         "1:=/x", "C:=/x)", "C:=/x;E"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseDriveTable(text, entries));
        // On the first round the vector still holds the three entries parsed above, so this also
        // proves that a failed parse empties its output.
        EXPECT_TRUE(entries.empty());
    }
}

TEST_F(DriveTableTest, SetRejectsInvalidTablesWhole) {
    // The setter tidies what it accepts: 'd' becomes 'D', "/data//music/" loses its doubled and
    // closing slashes, and the entries come back sorted by letter.
    ASSERT_TRUE(setDriveTable({{'d', "/data//music/", DriveKind::Fixed}, {'C', "/", DriveKind::Fixed}}));
    std::vector<DriveEntry> expected = {{'C', "/", DriveKind::Fixed}, {'D', "/data/music", DriveKind::Fixed}};
    EXPECT_EQ(driveEntries(), expected);

    // Roots must be absolute and free of backslashes, and letters must be real letters. The last
    // table fails because 'C' and 'c' count as the same drive.
    const std::vector<DriveEntry> bad[] = {
        {{'C', "relative", DriveKind::Fixed}},
        {{'C', "", DriveKind::Fixed}},
        {{'C', "/a\\b", DriveKind::Fixed}},
        {{'#', "/", DriveKind::Fixed}},
        {{'C', "/", DriveKind::Fixed}, {'c', "/x", DriveKind::Fixed}},
    };
    for (const auto& table : bad)
        EXPECT_FALSE(setDriveTable(table));
    EXPECT_EQ(driveEntries(), expected);
}

TEST_F(DriveTableTest, EntriesAreAddedFoundAndRemovedByLetter) {
    ASSERT_TRUE(setDriveTable({{'C', "/", DriveKind::Fixed}}));
    EXPECT_TRUE(addDrive({'E', "/media/cd", DriveKind::Cdrom}));
    // A letter already in the table is replaced, whatever its case, which is why four accepted
    // entries (C, E, e, D) leave three.
    EXPECT_TRUE(addDrive({'e', "/media/cd2", DriveKind::Cdrom}));
    EXPECT_TRUE(addDrive({'D', "/d", DriveKind::Fixed}));
    EXPECT_FALSE(addDrive({'F', "f", DriveKind::Fixed}));
    ASSERT_EQ(driveEntries().size(), 3u);
    // D was added last but sits between C and E, since adding keeps the order by letter.
    EXPECT_EQ(driveEntries()[1].letter, 'D');
    ASSERT_TRUE(findDrive('e').has_value());
    EXPECT_EQ(findDrive('E')->root, "/media/cd2");
    EXPECT_FALSE(findDrive('F').has_value());
    EXPECT_TRUE(removeDrive('d'));
    EXPECT_FALSE(removeDrive('D'));
    EXPECT_FALSE(findDrive('D').has_value());
}

TEST_F(DriveTableTest, NativeNamesGoToTheLongestContainingRoot) {
    ASSERT_TRUE(setDriveTable({{'C', "/", DriveKind::Fixed},
                               {'D', "/tmp/t/c", DriveKind::Fixed},
                               {'E', "/tmp/t/cd", DriveKind::Cdrom}}));
    // Roots match by whole path components. "/tmp/t/cdx" starts with the text of both "/tmp/t/c"
    // and "/tmp/t/cd" but lies inside neither, so it falls to C at "/". A root also contains
    // itself.
    const std::pair<const char*, char> cases[] = {
        {"/tmp/t/c/a.wav", 'D'}, {"/tmp/t/c", 'D'}, {"/tmp/t/cd/x", 'E'}, {"/tmp/t/cdx", 'C'}, {"/", 'C'},
    };
    for (const auto& [name, letter] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(findDriveOfNative(name).has_value());
        EXPECT_EQ(findDriveOfNative(name)->letter, letter);
    }
    // Without a drive at "/" a name can lie outside every root, and the lookup then returns no
    // drive.
    ASSERT_TRUE(setDriveTable({{'D', "/tmp/t/c", DriveKind::Fixed}}));
    EXPECT_FALSE(findDriveOfNative("/home").has_value());
}

TEST_F(DriveTableTest, DefaultComesFromTheEnvironment) {
    setenv("SELVANECX_DRIVES", "C:=/tmp/t/c;E:=/tmp/t/cd.img(cdrom)", 1);
    resetDriveTable();
    std::vector<DriveEntry> expected = {{'C', "/tmp/t/c", DriveKind::Fixed},
                                        {'E', "/tmp/t/cd.img", DriveKind::Cdrom}};
    EXPECT_EQ(driveEntries(), expected);

    // A relative root, text without the entry form and a letter given twice all lead to the same
    // table as no variable at all: C at "/".
    for (const char* bad : {"C:=relative", "nonsense", "C:=/a;C:=/b"}) {
        setenv("SELVANECX_DRIVES", bad, 1);
        resetDriveTable();
        EXPECT_EQ(driveEntries(), (std::vector<DriveEntry>{{'C', "/", DriveKind::Fixed}})) << bad;
    }
    unsetenv("SELVANECX_DRIVES");
    resetDriveTable();
    EXPECT_EQ(driveEntries(), (std::vector<DriveEntry>{{'C', "/", DriveKind::Fixed}}));
}

TEST(NativeNameTest, NormalisesLexically) {
    // A ".." at the top stays at the top, so "/../../etc" gives "/etc". Wildcards and colons are
    // ordinary characters here.
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"},         {"//", "/"},
        {"/a//b/", "/a/b"}, {"/a/./b", "/a/b"},
        {"/a/../b", "/b"},  {"/../../etc", "/etc"},
        {"/a/b/..", "/a"},  {"/a*?/b:c", "/a*?/b:c"},
    };
    for (const auto& [in, out] : cases) {
        std::string clean;
        EXPECT_TRUE(normaliseAbsoluteName(in, clean)) << in;
        EXPECT_EQ(clean, out) << in;
    }
    std::string clean;
    EXPECT_FALSE(normaliseAbsoluteName("a/b", clean));
    EXPECT_FALSE(normaliseAbsoluteName("", clean));
    // The explicit length keeps the zero byte in the view. A plain literal would end at "/a",
    // which is a valid name.
    EXPECT_FALSE(normaliseAbsoluteName(std::string_view("/a\0b", 4), clean));
}

// A scratch folder standing in for $XDG_RUNTIME_DIR and $TMPDIR.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the chosen name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/tempfolder-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        runtime = base + "/runtime";
        tmp = base + "/tmp";
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(tmp.c_str(), 0777), 0);
    }
    // rmdir() removes empty folders only, so the inner ones go first. "SelvaneCX" is tried both as
    // a link and as a folder because the tests make either; calls that find nothing are ignored.
    void TearDown() override {
        for (const std::string& made : created)
            rmdir(made.c_str());
        unlink((runtime + "/SelvaneCX").c_str());
        rmdir((runtime + "/SelvaneCX").c_str());
        rmdir((base + "/elsewhere").c_str());
        rmdir(runtime.c_str());
        rmdir(tmp.c_str());
        rmdir(base.c_str());
    }

    // Remembers each folder for TearDown(). The checks are EXPECT_* because ASSERT_* cannot be
    // used in a function that returns a value.
    std::string make(const char* runtimeDir, const char* tmpDir) {
        std::string folder;
        EXPECT_TRUE(makePrivateTempFolder(runtimeDir, tmpDir, folder));
        created.push_back(folder);
        EXPECT_TRUE(isPrivateFolder(folder)) << folder;
        return folder;
    }

    std::string base, runtime, tmp;
    std::vector<std::string> created;
};

TEST_F(TempFolderTest, UsesThePrivateRuntimeFolder) {
    EXPECT_EQ(make(runtime.c_str(), tmp.c_str()), runtime + "/SelvaneCX");
    // The second call finds the folder already there and must reuse it instead of falling back.
    EXPECT_EQ(make(runtime.c_str(), tmp.c_str()), runtime + "/SelvaneCX");
}

TEST_F(TempFolderTest, FallsBackToAFreshFolderWhenTheRuntimeFolderIsNotPrivate) {
    // rfind() with position 0 tests for a prefix: it returns 0 only when the name starts with the
    // given text.
    EXPECT_EQ(make(nullptr, tmp.c_str()).rfind(tmp + "/selvanecx-", 0), 0u);
    EXPECT_EQ(make("relative", tmp.c_str()).rfind(tmp + "/selvanecx-", 0), 0u);

    ASSERT_EQ(mkdir((base + "/elsewhere").c_str(), 0700), 0);
    // The link leads to a folder of our own with mode 0700, so only the link itself can be the
    // reason for the fallback.
    ASSERT_EQ(symlink((base + "/elsewhere").c_str(), (runtime + "/SelvaneCX").c_str()), 0);
    EXPECT_EQ(make(runtime.c_str(), tmp.c_str()).rfind(tmp + "/selvanecx-", 0), 0u) << "a planted link";
    unlink((runtime + "/SelvaneCX").c_str());

    // With the link gone, the open mode of the runtime folder is the one thing left that differs
    // from the accepted case.
    chmod(runtime.c_str(), 0777);
    EXPECT_EQ(make(runtime.c_str(), tmp.c_str()).rfind(tmp + "/selvanecx-", 0), 0u);
    chmod(runtime.c_str(), 0700);
}

TEST_F(TempFolderTest, TwoFallbackFoldersAreDistinct) {
    EXPECT_NE(make(nullptr, tmp.c_str()), make(nullptr, tmp.c_str()));
}

} // namespace
