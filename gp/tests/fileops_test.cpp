/*
 * Runs the file operations that take a Path against real files in a fresh directory, and judges
 * them by their return value and by what is on disk afterwards. The fixture maps that directory to
 * drive T:, so a test prepares and inspects files through native names with POSIX calls and
 * streams, while the operation under test gets the T: spelling. The order of setup matters: file
 * types are registered first, then the directory is made, then the drive table points at it. UNC
 * names recur as paths with no native counterpart, which the operations must refuse.
 */
#include "gp/src/Common/Path.h"
#include "platform/paths/DriveTable.h"
#include "platform/paths/TempFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::DriveKind;

// Yields the new directory without a trailing slash, or an empty string on failure. Callers test
// for the empty string, either to fail the test or to skip it.
std::string makeTempDir(const char* base) {
    std::string pattern = std::string(base) + "/fileops-test-XXXXXX";
    // mkdtemp writes the chosen letters over the X's in place, so it needs a writable,
    // null-terminated buffer rather than the string's c_str().
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

// Works depth first, because rmdir removes only an empty directory. Errors are ignored, and a path
// that can't be opened just falls through to an rmdir that fails too.
void removeTree(const std::string& native) {
    if (DIR* dir = opendir(native.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            // Following these two entries would recurse into the same folder without end or climb
            // out and delete the parent's content.
            if (name == "." || name == "..") continue;
            std::string child = native + "/" + name;
            struct stat info;
            // lstat looks at the entry itself, so a symbolic link to a folder is unlinked as a
            // link instead of being entered and emptied.
            if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                removeTree(child);
            else
                unlink(child.c_str());
        }
        closedir(dir);
    }
    rmdir(native.c_str());
}

// Names come in whatever order readdir gives them, so a test expecting several names sorts first.
// A folder that can't be opened gives the same empty list as an empty one.
std::vector<std::string> listFolder(const std::string& native) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(native.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

void writeText(const std::string& native, const std::string& text) {
    // The stream is a temporary, destroyed at the end of this statement; the text is therefore
    // flushed and the file closed before the caller goes on. An existing file is truncated first.
    std::ofstream(native, std::ios::binary) << text;
}

// A missing file reads as an empty string, just like an empty file, so a test that expects "" has
// to check existence separately.
std::string readText(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A real folder mapped to drive T:, so the tests go through the same boundary as the program.
class FileOpsTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs. With an empty root,
    // removeTree can then neither open nor remove anything.
    void SetUp() override {
        ASSERT_TRUE(initFileTypes());
        root = makeTempDir("/tmp");
        ASSERT_FALSE(root.empty());
        // Only C: and T: are in the table, so Q: stands for an unmapped drive, and S: is free for
        // tests that add a second file system.
        ASSERT_TRUE(platform::setDriveTable({{'C', "/", DriveKind::Fixed}, {'T', root, DriveKind::Fixed}}));
    }
    void TearDown() override {
        // The mapping goes first, so T: never names a folder that has already been deleted.
        platform::resetDriveTable();
        removeTree(root);
        exitFileTypes();
    }

    std::string native(const std::string& relative) const { return root + "/" + relative; }
    // A Path built from text alone carries no file type, which createFileIfMissing insists on. The
    // type comes from the registry, so this works only after initFileTypes.
    static Path typed(const char* text) {
        Path path(text);
        path.setType(standardFileType(WavFileTypeIndex));
        return path;
    }

    std::string root;
};

TEST_F(FileOpsTest, FileExistsTakesNamesLiterally) {
    writeText(native("abc.wav"), "x");
    mkdir(native("sub").c_str(), 0755);
    EXPECT_TRUE(fileExists(Path("T:\\abc.wav")));
    EXPECT_TRUE(fileExists(Path("T:\\sub")));
    EXPECT_FALSE(fileExists(Path("T:\\missing.wav")));
    // As patterns, both names would match abc.wav. They must be taken as plain file names, and no
    // file is called that yet; once one named "a*.wav" is written below, the same query succeeds.
    EXPECT_FALSE(fileExists(Path("T:\\a*.wav")));
    EXPECT_FALSE(fileExists(Path("T:\\ab?.wav")));
    writeText(native("a*.wav"), "x");
    EXPECT_TRUE(fileExists(Path("T:\\a*.wav")));
    // Three names that lead to no native file: a network share, an unmapped drive letter and an
    // empty path.
    EXPECT_FALSE(fileExists(Path("\\\\srv\\share\\abc.wav")));
    EXPECT_FALSE(fileExists(Path("Q:\\abc.wav")));
    EXPECT_FALSE(fileExists(Path()));
}

// The file name at the end of the path is ignored: "T:\sub\not-there.wav" asks about T:\sub, and
// "T:\x.wav" asks about the drive's root.
TEST_F(FileOpsTest, FolderExistsLooksAtTheFolderPart) {
    mkdir(native("sub").c_str(), 0755);
    writeText(native("file.txt"), "x");
    EXPECT_TRUE(folderExists(Path("T:\\sub\\")));
    EXPECT_TRUE(folderExists(Path("T:\\sub\\not-there.wav")));
    EXPECT_TRUE(folderExists(Path("T:\\")));
    EXPECT_TRUE(folderExists(Path("T:\\x.wav")));
    // The trailing backslash makes file.txt the folder part, and a regular file doesn't count as a
    // folder.
    EXPECT_FALSE(folderExists(Path("T:\\file.txt\\")));
    EXPECT_FALSE(folderExists(Path("T:\\nope\\")));
    // A bare file name has no folder part to look for, so the answer is no rather than the current
    // directory's state.
    EXPECT_FALSE(folderExists(Path("x.wav")));
    EXPECT_FALSE(folderExists(Path("\\\\srv\\share\\")));
}

TEST_F(FileOpsTest, CreateFolderMakesOnlyTheLastLevel) {
    // With new1 absent, the call must fail without creating new1 on the way, which the next line
    // verifies. Going level by level then succeeds.
    EXPECT_FALSE(createFolder(Path("T:\\new1\\new2\\")));
    EXPECT_FALSE(fileExists(Path("T:\\new1")));
    EXPECT_TRUE(createFolder(Path("T:\\new1\\")));
    EXPECT_TRUE(createFolder(Path("T:\\new1\\new2\\")));
    EXPECT_TRUE(folderExists(Path("T:\\new1\\new2\\")));
    // A folder that is already there counts as success, whereas a regular file holding the name,
    // as below, is a failure.
    EXPECT_TRUE(createFolder(Path("T:\\new1\\new2\\")));
    writeText(native("file.txt"), "x");
    EXPECT_FALSE(createFolder(Path("T:\\file.txt\\")));
}

TEST_F(FileOpsTest, CreateFileIfMissingNeedsATypedFile) {
    // Neither an untyped file path nor a folder path is accepted, and the refusal must come before
    // anything is created.
    EXPECT_FALSE(createFileIfMissing(Path("T:\\untyped.wav")));
    EXPECT_FALSE(fileExists(Path("T:\\untyped.wav")));
    EXPECT_FALSE(createFileIfMissing(Path("T:\\folder\\")));

    EXPECT_TRUE(createFileIfMissing(typed("T:\\new.wav")));
    EXPECT_TRUE(fileExists(Path("T:\\new.wav")));
    EXPECT_EQ(readText(native("new.wav")), "");

    // An existing file counts as success and must keep its content; opening it with truncation
    // would lose "keep me".
    writeText(native("full.wav"), "keep me");
    EXPECT_TRUE(createFileIfMissing(typed("T:\\full.wav")));
    EXPECT_EQ(readText(native("full.wav")), "keep me");
    EXPECT_FALSE(createFileIfMissing(typed("T:\\no-folder\\new.wav")));
}

TEST_F(FileOpsTest, CopyKeepsDataModeAndTime) {
    writeText(native("src.wav"), "audio data");
    // chmod sets the bits exactly, whatever the umask. A copy created with common default
    // permissions, such as 0644, would show up as a mismatch with 0640.
    chmod(native("src.wav").c_str(), 0640);
    // The first entry is the access time and the second the modification time, so 1234567890 is
    // the value expected on the copy.
    const struct timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, native("src.wav").c_str(), times, 0), 0);

    ASSERT_TRUE(copyFile(Path("T:\\src.wav"), Path("T:\\dst.wav"), true));
    struct stat info;
    ASSERT_EQ(stat(native("dst.wav").c_str(), &info), 0);
    EXPECT_EQ(readText(native("dst.wav")), "audio data");
    // The mask drops the file type bits that st_mode also holds, leaving only the permission and
    // set-id bits to compare.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_mtim.tv_sec, 1234567890);
}

// The third argument of copyFile decides about an existing target: true refuses and leaves "old"
// in place, false replaces it.
TEST_F(FileOpsTest, CopyReplacesOnlyWhenAllowed) {
    writeText(native("src.wav"), "new");
    writeText(native("dst.wav"), "old");
    EXPECT_FALSE(copyFile(Path("T:\\src.wav"), Path("T:\\dst.wav"), true));
    EXPECT_EQ(readText(native("dst.wav")), "old");
    EXPECT_TRUE(copyFile(Path("T:\\src.wav"), Path("T:\\dst.wav"), false));
    EXPECT_EQ(readText(native("dst.wav")), "new");
    // Copying a file onto itself succeeds and keeps its data. A copy that truncated the target
    // before reading would empty the source here.
    EXPECT_TRUE(copyFile(Path("T:\\src.wav"), Path("T:\\src.wav"), false));
    EXPECT_EQ(readText(native("src.wav")), "new");
    EXPECT_EQ(listFolder(root).size(), 2u) << "no temporary copy is left behind";
}

TEST_F(FileOpsTest, FailedCopyLeavesNothingBehind) {
    mkdir(native("folder").c_str(), 0755);
    EXPECT_FALSE(copyFile(Path("T:\\missing.wav"), Path("T:\\dst.wav"), true));
    EXPECT_FALSE(copyFile(Path("T:\\missing.wav"), Path("T:\\dst.wav"), false));
    // A folder can be neither the source of a copy nor its target. In the second case the file
    // must not land inside the folder either, hence the check that it is still empty.
    EXPECT_FALSE(copyFile(Path("T:\\folder"), Path("T:\\dst.wav"), false));
    writeText(native("src.wav"), "x");
    EXPECT_FALSE(copyFile(Path("T:\\src.wav"), Path("T:\\folder"), false));
    EXPECT_FALSE(copyFile(Path("T:\\src.wav"), Path("\\\\srv\\share\\x.wav"), false));
    // The whole listing is compared, not just dst.wav, so a leftover under an unexpected name is
    // caught too.
    std::vector<std::string> names = listFolder(root);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder", "src.wav"}));
    EXPECT_TRUE(listFolder(native("folder")).empty());
}

// A FIFO is no file to copy: the copy fails at once instead of waiting for some writer to come along.
TEST_F(FileOpsTest, CopyFromAFifoFailsWithoutBlocking) {
    ASSERT_EQ(mkfifo(native("pipe.wav").c_str(), 0600), 0);
    // Only this flag is read while the copier runs, so it is atomic. The plain bool copied is read
    // after join, which orders the accesses.
    std::atomic<bool> returned{false};
    bool copied = true;
    std::thread copier([&] {
        copied = copyFile(Path("T:\\pipe.wav"), Path("T:\\dst.wav"), false);
        returned = true;
    });
    // Waits at most 500 times 10 ms, about five seconds, and leaves early once the copy has
    // returned.
    for (int i = 0; i < 500 && !returned.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Taken before the rescue below, so a copy that only returned because it was unblocked still
    // counts as late.
    const bool prompt = returned.load();
    // Opening a FIFO for reading blocks until a writer appears. Opening and closing the write end
    // releases that reader and gives it end of file; with O_NONBLOCK this open fails rather than
    // blocks if no reader is there. Without the rescue, join would wait forever.
    if (!prompt) {
        // Lets the blocked copy go on, so that the test ends.
        int writer = ::open(native("pipe.wav").c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    copier.join();
    EXPECT_TRUE(prompt);
    EXPECT_FALSE(copied);
    EXPECT_FALSE(fileExists(Path("T:\\dst.wav")));
}

// A target kept as a link stays a link, and the file it names gets the copy.
TEST_F(FileOpsTest, CopyOverALinkKeepsTheLink) {
    mkdir(native("real").c_str(), 0755);
    writeText(native("src.wav"), "new");
    writeText(native("real/dst.wav"), "old");
    ASSERT_EQ(symlink(native("real/dst.wav").c_str(), native("dst.wav").c_str()), 0);
    EXPECT_TRUE(copyFile(Path("T:\\src.wav"), Path("T:\\dst.wav"), false));
    struct stat info {};
    // lstat describes the link; stat would follow it and report a regular file even if the link
    // had survived.
    ASSERT_EQ(lstat(native("dst.wav").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readText(native("real/dst.wav")), "new");
    // The real target's folder is checked as well, since a temporary copy might be left beside the
    // file instead of beside the link.
    EXPECT_EQ(listFolder(native("real")), std::vector<std::string>{"dst.wav"});
}

TEST_F(FileOpsTest, MoveNeverReplacesAnExistingTarget) {
    mkdir(native("a").c_str(), 0755);
    mkdir(native("b").c_str(), 0755);
    writeText(native("a/x.wav"), "x");
    writeText(native("b/y.wav"), "y");
    EXPECT_TRUE(moveFile(Path("T:\\a\\x.wav"), Path("T:\\b\\x.wav")));
    EXPECT_FALSE(fileExists(Path("T:\\a\\x.wav")));
    EXPECT_EQ(readText(native("b/x.wav")), "x");

    // A refused move must change neither side: the source stays where it was and the target keeps
    // its own text.
    EXPECT_FALSE(moveFile(Path("T:\\b\\x.wav"), Path("T:\\b\\y.wav")));
    EXPECT_EQ(readText(native("b/x.wav")), "x");
    EXPECT_EQ(readText(native("b/y.wav")), "y");

    EXPECT_FALSE(moveFile(Path("T:\\a\\missing.wav"), Path("T:\\b\\z.wav")));
    // Folder paths move as a whole, so the files inside turn up under the new name.
    EXPECT_TRUE(moveFile(Path("T:\\b\\"), Path("T:\\c\\")));
    EXPECT_EQ(readText(native("c/y.wav")), "y");
}

TEST_F(FileOpsTest, MoveAcrossFileSystemsCopiesAndRemoves) {
    std::string other = makeTempDir("/dev/shm");
    if (other.empty()) GTEST_SKIP() << "no second file system at /dev/shm";
    struct stat a, b;
    ASSERT_EQ(stat(root.c_str(), &a), 0);
    ASSERT_EQ(stat(other.c_str(), &b), 0);
    // A rename can't cross file systems, so only differing device numbers force the
    // copy-and-remove route. On one device the test would prove nothing about it. The extra folder
    // is removed before the skip because the skip returns at once and TearDown knows only root.
    if (a.st_dev == b.st_dev) {
        removeTree(other);
        GTEST_SKIP() << "/dev/shm is on the same file system";
    }
    ASSERT_TRUE(platform::addDrive({'S', other, DriveKind::Fixed}));
    writeText(native("x.wav"), "travelling");
    writeText(other + "/taken.wav", "stays");

    EXPECT_TRUE(moveFile(Path("T:\\x.wav"), Path("S:\\x.wav")));
    EXPECT_FALSE(fileExists(Path("T:\\x.wav")));
    EXPECT_EQ(readText(other + "/x.wav"), "travelling");

    // The ban on replacing a target holds on this route too, and the source may not be removed
    // when nothing was copied.
    writeText(native("y.wav"), "y");
    EXPECT_FALSE(moveFile(Path("T:\\y.wav"), Path("S:\\taken.wav")));
    EXPECT_EQ(readText(other + "/taken.wav"), "stays");
    EXPECT_TRUE(fileExists(Path("T:\\y.wav")));
    removeTree(other);
}

TEST_F(FileOpsTest, FileSizeOnlyOfRegularFiles) {
    writeText(native("x.wav"), "12345");
    writeText(native("empty.wav"), "");
    mkdir(native("sub").c_str(), 0755);
    ASSERT_EQ(symlink(native("x.wav").c_str(), native("link.wav").c_str()), 0);
    // Starts at a value no file here has, so an untouched result can't pass for a real size.
    uint64_t size = 99;
    EXPECT_TRUE(fileSize(Path("T:\\x.wav"), size));
    EXPECT_EQ(size, 5u);
    // The size is that of the file behind the link, 5 bytes, not the length of the path stored in
    // the link.
    EXPECT_TRUE(fileSize(Path("T:\\link.wav"), size));
    EXPECT_EQ(size, 5u);
    EXPECT_TRUE(fileSize(Path("T:\\empty.wav"), size));
    EXPECT_EQ(size, 0u);
    for (const char* other : {"T:\\sub", "T:\\missing.wav", "\\\\srv\\share\\x.wav"}) {
        // Reset each round, so the zero expected after a failure must have been written by that
        // very call.
        size = 99;
        EXPECT_FALSE(fileSize(Path(other), size)) << other;
        EXPECT_EQ(size, 0u) << other;
    }
}

TEST_F(FileOpsTest, DeleteRemovesFilesOnly) {
    writeText(native("x.wav"), "x");
    mkdir(native("sub").c_str(), 0755);
    EXPECT_TRUE(deleteFile(Path("T:\\x.wav")));
    EXPECT_FALSE(fileExists(Path("T:\\x.wav")));
    // The file is already gone, and for deleteFile that is a failure; deleteFileIfPresent treats
    // the same situation as success.
    EXPECT_FALSE(deleteFile(Path("T:\\x.wav")));
    EXPECT_FALSE(deleteFile(Path("T:\\sub")));
    EXPECT_TRUE(folderExists(Path("T:\\sub\\")));
}

TEST_F(FileOpsTest, DeleteIfPresentFailsOnlyWhenSomethingStays) {
    writeText(native("x.wav"), "x");
    mkdir(native("sub").c_str(), 0755);
    EXPECT_TRUE(deleteFileIfPresent(Path("T:\\x.wav")));
    EXPECT_FALSE(fileExists(Path("T:\\x.wav")));
    EXPECT_TRUE(deleteFileIfPresent(Path("T:\\x.wav")));
    // A missing parent folder also means there is nothing to delete, so this succeeds. A folder
    // holding the name stays in place and gives false.
    EXPECT_TRUE(deleteFileIfPresent(Path("T:\\no-folder\\x.wav")));
    EXPECT_FALSE(deleteFileIfPresent(Path("T:\\sub")));
    EXPECT_TRUE(folderExists(Path("T:\\sub\\")));
    EXPECT_FALSE(deleteFileIfPresent(Path("\\\\srv\\share\\x.wav")));
}

// Both operations act on names set up alike: "a.wav" and "b.wav" with their own text, a folder "sub" with
// a file in it, and "dangling.wav", a link to nothing.
class FileNamesTest : public FileOpsTest {
protected:
    void SetUp() override {
        // The base setup has to run first, because native() builds on the root it creates.
        FileOpsTest::SetUp();
        writeText(native("a.wav"), "a");
        writeText(native("b.wav"), "b");
        mkdir(native("sub").c_str(), 0755);
        writeText(native("sub/inside.wav"), "inside");
        // symlink doesn't require its target to exist, and gone.wav is never written, so the name
        // dangling.wav is occupied though no file stands behind it.
        ASSERT_EQ(symlink(native("gone.wav").c_str(), native("dangling.wav").c_str()), 0);
    }
};

TEST_F(FileNamesTest, HardLinkTellsATakenNameFromAFailure) {
    struct Case {
        const char* from;
        const char* to;
        HardLink result;
    };
    // NameTaken means only that something holds the target name, be it a file, a folder or a
    // dangling link. A missing source is Failed even when the target, such as b.wav, is taken as
    // well.
    const Case cases[] = {
        {"T:\\a.wav", "T:\\second.wav", HardLink::Made},
        {"T:\\a.wav", "T:\\b.wav", HardLink::NameTaken},
        {"T:\\a.wav", "T:\\sub", HardLink::NameTaken},
        {"T:\\a.wav", "T:\\dangling.wav", HardLink::NameTaken},
        {"T:\\missing.wav", "T:\\new.wav", HardLink::Failed},
        {"T:\\missing.wav", "T:\\b.wav", HardLink::Failed},
        {"T:\\a.wav", "T:\\no-folder\\a.wav", HardLink::Failed},
        {"T:\\a.wav", "\\\\srv\\share\\a.wav", HardLink::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(hardLink(Path(c.from), Path(c.to)), c.result);
    }
    EXPECT_EQ(readText(native("second.wav")), "a");
    EXPECT_TRUE(sameFile(Path("T:\\a.wav"), Path("T:\\second.wav")));
    EXPECT_EQ(readText(native("b.wav")), "b");
    EXPECT_EQ(readText(native("sub/inside.wav")), "inside");
    // The attempt on dangling.wav must not have followed the link and created the file it points
    // to.
    EXPECT_FALSE(fileExists(Path("T:\\gone.wav")));
    EXPECT_FALSE(fileExists(Path("T:\\new.wav")));
}

// No links between file systems: that is a failure, not a taken name, so a caller may copy instead.
TEST_F(FileNamesTest, HardLinkAcrossFileSystemsFails) {
    std::string other = makeTempDir("/dev/shm");
    if (other.empty()) GTEST_SKIP() << "no second file system at /dev/shm";
    struct stat a, b;
    ASSERT_EQ(stat(root.c_str(), &a), 0);
    ASSERT_EQ(stat(other.c_str(), &b), 0);
    // Kept in a variable so the folder is removed in both cases before the test may skip. The
    // checks in the branch use EXPECT, which doesn't leave the function and so lets that cleanup
    // run.
    const bool apart = a.st_dev != b.st_dev;
    if (apart) {
        EXPECT_TRUE(platform::addDrive({'S', other, DriveKind::Fixed}));
        EXPECT_EQ(hardLink(Path("T:\\a.wav"), Path("S:\\a.wav")), HardLink::Failed);
        EXPECT_TRUE(listFolder(other).empty());
    }
    removeTree(other);
    if (!apart) GTEST_SKIP() << "/dev/shm is on the same file system";
}

TEST_F(FileNamesTest, ReplaceFileRenamesOverWhatStands) {
    struct Case {
        const char* from;
        const char* to;
        bool replaced;
    };
    const Case cases[] = {
        {"T:\\a.wav", "T:\\b.wav", true},        // b.wav now holds "a"
        {"T:\\b.wav", "T:\\c.wav", true},        // a new name
        {"T:\\missing.wav", "T:\\c.wav", false}, // c.wav stays
        {"T:\\c.wav", "T:\\sub", false},         // a folder is no file to replace
        {"T:\\c.wav", "T:\\no-folder\\c.wav", false},
        {"T:\\c.wav", "\\\\srv\\share\\c.wav", false},
    };
    // The order of the cases matters, as each starts from what the one before left: a.wav becomes
    // b.wav, then b.wav becomes c.wav, and the remaining four change nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(replaceFile(Path(c.from), Path(c.to)), c.replaced);
    }
    std::vector<std::string> names = listFolder(root);
    std::sort(names.begin(), names.end());
    // The text "a" has travelled through two renames into c.wav, while the old b.wav was
    // overwritten by the first.
    EXPECT_EQ(names, (std::vector<std::string>{"c.wav", "dangling.wav", "sub"}));
    EXPECT_EQ(readText(native("c.wav")), "a");
    EXPECT_EQ(readText(native("sub/inside.wav")), "inside");
}

TEST_F(FileNamesTest, SameFileFollowsLinks) {
    ASSERT_EQ(link(native("a.wav").c_str(), native("hard.wav").c_str()), 0);
    ASSERT_EQ(symlink(native("a.wav").c_str(), native("soft.wav").c_str()), 0);
    // Both dangling links name the same missing file, yet they don't count as the same, since
    // there is no file to compare.
    ASSERT_EQ(symlink(native("gone.wav").c_str(), native("dangling2.wav").c_str()), 0);
    // Equal content isn't enough: copy.wav also holds "a" but is a file of its own.
    writeText(native("copy.wav"), "a");
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"T:\\a.wav", "T:\\a.wav", true},
        {"T:\\missing.wav", "T:\\missing.wav", true}, // the same text, whether there or not
        {"T:\\a.wav", "T:\\hard.wav", true},
        {"T:\\soft.wav", "T:\\a.wav", true},
        {"T:\\soft.wav", "T:\\hard.wav", true},
        {"T:\\sub\\..\\a.wav", "T:\\a.wav", true},
        {"T:\\a.wav", "T:\\copy.wav", false},
        {"T:\\a.wav", "T:\\b.wav", false},
        {"T:\\a.wav", "T:\\missing.wav", false},
        {"T:\\dangling.wav", "T:\\dangling2.wav", false},
        {"T:\\a.wav", "\\\\srv\\share\\a.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " ~ " + c.b);
        // Asked in both directions, because the answer must not depend on the order of the
        // arguments.
        EXPECT_EQ(sameFile(Path(c.a), Path(c.b)), c.same);
        EXPECT_EQ(sameFile(Path(c.b), Path(c.a)), c.same);
    }
}

TEST_F(FileOpsTest, TempFolderIsPrivate) {
    Path folder;
    ASSERT_TRUE(tempFolder(folder));
    EXPECT_EQ(folder.kind(), PathKind::Folder);
    EXPECT_TRUE(folderExists(folder));
    std::string native = toNative(folder);
    ASSERT_FALSE(native.empty());
    // Drops the separator that ends a folder path, so the comparison with "/tmp" is made on the
    // same form.
    native.pop_back();
    EXPECT_TRUE(platform::isPrivateFolder(native));
    EXPECT_NE(native, "/tmp");

    Path file = folder;
    file.setFileName("Selvane_tmpFile.tmp");
    // Even the Unknown type satisfies createFileIfMissing; only a path with no type at all is
    // refused.
    file.setType(standardFileType(UnknownFileTypeIndex));
    EXPECT_TRUE(createFileIfMissing(file));
    EXPECT_TRUE(deleteFile(file));
}

} // namespace
