/*
 * Runs File and FileStream on real files in a temporary folder and looks at the outcome with plain
 * system calls, not through the classes under test. Write mode leaves the old file in place until
 * a close without faults, so most failure tests check that the old contents survived and that no
 * extra name stayed in the folder. Reading needs no file type, while creating a file does. Tests
 * that lower the process's file-size limit put it back after the limited writes.
 */
#include "gp/src/Common/File.h"
#include "gp/src/Common/FileStream.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/Path.h"

#include <gtest/gtest.h>

#include <new>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A private folder per test with helpers to make typed and untyped Paths in it and to look at files natively.
class FileTest : public ::testing::Test {
protected:
    // The standard types must exist before typed() asks for one, so they are set up once ahead of
    // all the tests here.
    static void SetUpTestSuite() { initFileTypes(); }
    static void TearDownTestSuite() { exitFileTypes(); }

    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/selvane-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string native(const std::string& name) const { return folder + "/" + name; }
    Path untyped(const std::string& name) const {
        Path path;
        // An ASSERT would not compile here, as it returns without a value from a function that
        // must return a Path.
        EXPECT_TRUE(fromNative(native(name), path));
        return path;
    }
    // A path made from its native form has no file type. This adds one, without which a new file
    // is refused.
    Path typed(const std::string& name) const {
        Path path = untyped(name);
        path.setType(standardFileType(WavFileTypeIndex));
        return path;
    }
    void put(const std::string& name, const std::string& content) const {
        std::ofstream(native(name), std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string, so a comparison with expected
    // contents also catches a missing file.
    std::string get(const std::string& name) const {
        std::ifstream in(native(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Names in the folder other than the given one: leftovers of a replacement.
    int othersThan(const std::string& name) const {
        int count = 0;
        DIR* dir = opendir(folder.c_str());
        while (dirent* entry = readdir(dir)) {
            std::string found = entry->d_name;
            // The comparison adds 0 or 1. The entries for the folder itself and its parent are
            // left out along with the named file.
            count += found != "." && found != ".." && found != name;
        }
        closedir(dir);
        return count;
    }

    std::string folder;
};

TEST_F(FileTest, WrittenValuesReadBack) {
    {
        FileStream out;
        out.setByteOrder(BinaryStream::bigEndian);
        ASSERT_TRUE(out.open(typed("a.wav"), FileMode::Write));
        out.writeInt32(0x01020304);
        out.writeString("hello");
        // Four bytes of integer, four of string length and five characters make 13.
        EXPECT_EQ(out.file().tell(), 13);
        EXPECT_TRUE(out.close());
    }
    // The length is given because the literal contains zero bytes, at which the string would
    // otherwise end.
    EXPECT_EQ(get("a.wav"), std::string("\x01\x02\x03\x04\0\0\0\x05hello", 13));

    FileStream in;
    in.setByteOrder(BinaryStream::bigEndian);
    ASSERT_TRUE(in.open(untyped("a.wav"), FileMode::Read));
    EXPECT_EQ(in.file().path().fullPath(), untyped("a.wav").fullPath());
    EXPECT_EQ(in.readInt32(), 0x01020304);
    EXPECT_EQ(in.readString(), "hello");
    EXPECT_EQ(in.file().state(), ByteStreamState::Ok); // the end is only seen by a read beyond it
    EXPECT_EQ(in.readUInt8(), 0);
    EXPECT_EQ(in.file().state(), ByteStreamState::Failed);
    // A seek relative to the current position does not get a failed file going again, whereas the
    // one from the end below does: it lands on offset 8, where "hello" starts, and clears the
    // failure.
    EXPECT_FALSE(in.file().seek(0, SeekFromCurrent));
    EXPECT_TRUE(in.file().seek(-5, SeekFromEnd));
    EXPECT_EQ(in.file().state(), ByteStreamState::Ok);
    char last[5];
    EXPECT_EQ(in.read(last, 6), 5u);
    EXPECT_EQ(in.file().state(), ByteStreamState::Failed);
}

TEST_F(FileTest, ClosedFileDoesNothing) {
    File file;
    char byte = 0;
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.tell(), -1);
    EXPECT_EQ(file.read(&byte, 1), 0u);
    EXPECT_EQ(file.write(&byte, 1), 0u);
    EXPECT_FALSE(file.seek(0, SeekFromBegin));
    EXPECT_FALSE(file.flush());
    EXPECT_FALSE(file.close());
    // None of the calls above turns Closed into Failed.
    EXPECT_EQ(file.state(), ByteStreamState::Closed);
}

TEST_F(FileTest, RefusedOpenLeavesTheOpenFileAsItWas) {
    put("keep.wav", "data");
    Path folderPath;
    // The trailing slash makes this the path of the folder itself, for the case that tries to
    // write to a folder.
    ASSERT_TRUE(fromNative(folder + "/", folderPath));
    folderPath.setType(standardFileType(DirectoryFileTypeIndex));
    struct Refusal {
        const char* what;
        Path path;
        FileMode mode;
    };
    const Refusal refusals[] = {
        {"untyped write", untyped("new.wav"), FileMode::Write},
        {"folder write", folderPath, FileMode::Write},
        {"no mode", typed("new.wav"), FileMode::None},
        {"unknown mode", typed("new.wav"), static_cast<FileMode>(4)},
    };
    File file;
    ASSERT_TRUE(file.open(untyped("keep.wav"), FileMode::Read));
    char byte = 0;
    // Moves the position to 1, so that a refused open that rewound or reopened the file would be
    // noticed.
    ASSERT_EQ(file.read(&byte, 1), 1u);
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(file.open(r.path, r.mode));
        EXPECT_EQ(file.state(), ByteStreamState::Ok);
        EXPECT_EQ(file.mode(), FileMode::Read);
        EXPECT_EQ(file.tell(), 1);
    }
    // The refused opens must not have created the file either.
    EXPECT_EQ(access(native("new.wav").c_str(), F_OK), -1);

    File closed;
    EXPECT_FALSE(closed.open(untyped("new.wav"), FileMode::Write));
    // A refused open leaves the state alone, unlike an open that is tried and does not succeed,
    // which ends in Failed.
    EXPECT_EQ(closed.state(), ByteStreamState::Closed);
}

TEST_F(FileTest, UnopenableFilesFailWithoutBlocking) {
    // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
    // here, so an ordinary open would hang the test.
    ASSERT_EQ(mkfifo(native("pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(native("sub").c_str(), 0700), 0);
    for (const char* name : {"missing.wav", "pipe", "sub"}) {
        SCOPED_TRACE(name);
        File file;
        EXPECT_FALSE(file.open(untyped(name), FileMode::Read));
        EXPECT_EQ(file.state(), ByteStreamState::Failed);
        EXPECT_FALSE(file.seek(0, SeekFromBegin)); // nothing to revive
        EXPECT_EQ(file.state(), ByteStreamState::Failed);
        EXPECT_EQ(file.tell(), -1);
    }
    for (const char* name : {"pipe", "sub"}) {
        SCOPED_TRACE(name);
        File file;
        // These paths carry a type, so the refusal can only come from what the names stand for.
        EXPECT_FALSE(file.open(typed(name), FileMode::Write));
        EXPECT_FALSE(file.open(typed(name), FileMode::Update));
    }
}

TEST_F(FileTest, UpdateCreatesAMissingFileAndMixesReadsAndWrites) {
    File file;
    ASSERT_TRUE(file.open(typed("u.wav"), FileMode::Update));
    EXPECT_EQ(access(native("u.wav").c_str(), F_OK), 0);
    ASSERT_EQ(file.write("abcdef", 6), 6u);
    // From offset 1 the read takes "bc" and leaves the position at 3. "XY" then replaces "de", and
    // the "f" at the end stays.
    ASSERT_TRUE(file.seek(1, SeekFromBegin));
    char two[2];
    ASSERT_EQ(file.read(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "bc");
    EXPECT_EQ(file.write("XY", 2), 2u); // straight after a read: lands at offset 3
    EXPECT_TRUE(file.close());
    EXPECT_EQ(get("u.wav"), "abcXYf");

    File untypedFile;
    EXPECT_FALSE(untypedFile.open(untyped("v.wav"), FileMode::Update));
    // Unlike an untyped Write, which leaves a closed file Closed, this ends in Failed.
    EXPECT_EQ(untypedFile.state(), ByteStreamState::Failed);
}

// Update creates only a missing file, which needs a type; a file that exists opens whatever its name.
TEST_F(FileTest, UpdateOpensAnExistingFileWithoutAType) {
    put("notes", "kept");
    File file;
    ASSERT_TRUE(file.open(untyped("notes"), FileMode::Update));
    // The write starts at offset 0 and the rest stays: Update does not empty an existing file.
    EXPECT_EQ(file.write("K", 1), 1u);
    EXPECT_TRUE(file.close());
    EXPECT_EQ(get("notes"), "Kept");
}

TEST_F(FileTest, WriteReplacesTheOldFileOnlyWhenClosed) {
    put("c.wav", "old contents");
    // Unusual permissions, so that a replacement made with default ones would be noticed below.
    ASSERT_EQ(chmod(native("c.wav").c_str(), 0640), 0);
    File file;
    ASSERT_TRUE(file.open(typed("c.wav"), FileMode::Write));
    ASSERT_EQ(file.write("new", 3), 3u);
    // Even a successful flush must not make the new contents visible under the file's name; only
    // close() does that.
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(get("c.wav"), "old contents");
    EXPECT_TRUE(file.close());
    EXPECT_EQ(get("c.wav"), "new");
    struct stat info {};
    ASSERT_EQ(stat(native("c.wav").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(othersThan("c.wav"), 0);
}

TEST_F(FileTest, ExceptionDuringWriteKeepsTheOldFile) {
    put("e.wav", "old contents");
    try {
        File file;
        ASSERT_TRUE(file.open(typed("e.wav"), FileMode::Write));
        file.write("new", 3);
        // No write has failed at this point, and at an ordinary scope end the destructor would
        // keep the new contents. While an exception unwinds it must drop them, since the writer
        // did not get to finish.
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(get("e.wav"), "old contents");
}

TEST_F(FileTest, FailedWriteKeepsTheOldFile) {
    put("c.wav", "old contents");
    {
        FileStream stream;
        ASSERT_TRUE(stream.open(typed("c.wav"), FileMode::Write));
        stream.writeString("half");
        // An offset before the start is refused, which is the only fault provoked in this block;
        // no write has met a system limit.
        EXPECT_FALSE(stream.file().seek(-100, SeekFromBegin));
        stream.writeString("lost");
    } // the destructor closes and must not keep the incomplete file
    EXPECT_EQ(get("c.wav"), "old contents");

    // A write the file system refuses (the file-size limit) is not forgotten by a later successful seek.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write return with an error.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, because a process without special rights could not raise a
    // lowered hard limit again.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    File file;
    ASSERT_TRUE(file.open(typed("c.wav"), FileMode::Write));
    std::string block(64 * 1024, 'b');
    // The return value is 0 although the first 4096 bytes would fit below the limit.
    EXPECT_EQ(file.write(block.data(), block.size()), 0u);
    EXPECT_EQ(file.state(), ByteStreamState::Failed);
    EXPECT_TRUE(file.seek(0, SeekFromBegin));
    EXPECT_FALSE(file.close());
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(get("c.wav"), "old contents");
    EXPECT_EQ(othersThan("c.wav"), 0);
}

// A write that fails says why, whichever step failed: the new file's creation, a write, or the flush of the
// last bytes when the file is installed (as a full disk often shows itself only then).
TEST_F(FileTest, AFailedWriteKeepsItsCause) {
    put("d.wav", "old contents");
    std::filesystem::create_directory(native("taken.wav"));
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct Case {
        const char* what;
        const char* name;
        size_t bytes;
        rlim_t limit; // the file-size limit while the file is written
        bool writeFails;
        int error;
    };
    // The 64 KiB write fails at once. The 2000 bytes against a limit of 1000 are accepted into a
    // buffer, so their EFBIG only comes up at the close. In the last two rows the target itself is
    // the obstacle: its folder is missing, or a folder has its name.
    const Case cases[] = {
        {"written whole", "d.wav", 100, 4096, false, 0},
        {"a write beyond the limit", "d.wav", 64 * 1024, 4096, true, EFBIG},
        {"buffered bytes beyond the limit, flushed at the close", "d.wav", 2000, 1000, false, EFBIG},
        {"no such folder", "missing/d.wav", 10, 4096, false, ENOENT},
        {"a folder where the file would go", "taken.wav", 10, 4096, false, EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct rlimit small = saved;
        small.rlim_cur = c.limit;
        File file;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // Where the open already fails, the writing is skipped and only the recorded error and the
        // old contents are checked.
        if (file.open(typed(c.name), FileMode::Write)) {
            const std::string block(c.bytes, 'b');
            EXPECT_EQ(file.write(block.data(), block.size()), c.writeFails ? 0u : c.bytes);
            EXPECT_EQ(file.close(), c.error == 0);
        }
        // The limit applies to the whole process, so it is lifted before the test writes anything
        // of its own.
        setrlimit(RLIMIT_FSIZE, &saved);
        // Asked after the close on purpose: the cause has to outlast it.
        EXPECT_EQ(file.error(), c.error) << std::strerror(file.error());
        EXPECT_EQ(get("d.wav"), c.error == 0 ? std::string(c.bytes, 'b') : "old contents");
        // The successful case has replaced the file, so each case starts again from the same old
        // contents.
        put("d.wav", "old contents");
    }
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(othersThan("d.wav"), 1); // the folder "taken.wav"
    // A writer that fails the stream itself (a cancel) leaves no system error.
    File file;
    ASSERT_TRUE(file.open(typed("d.wav"), FileMode::Write));
    file.fail();
    EXPECT_FALSE(file.close());
    EXPECT_EQ(file.error(), 0);
    EXPECT_EQ(get("d.wav"), "old contents");
}

TEST_F(FileTest, ScopeEndKeepsACompleteWrite) {
    put("c.wav", "old contents");
    {
        FileStream stream;
        ASSERT_TRUE(stream.open(typed("c.wav"), FileMode::Write));
        // No close() follows. The destructor installs the file because nothing went wrong, and it
        // holds the length byte 3 and then the text.
        stream.writePascalString("new");
    }
    EXPECT_EQ(get("c.wav"), "\x03new");
    EXPECT_EQ(othersThan("c.wav"), 0);
}

TEST_F(FileTest, WriteThroughALinkKeepsTheLink) {
    put("real.wav", "old");
    ASSERT_EQ(symlink(native("real.wav").c_str(), native("link.wav").c_str()), 0);
    File file;
    ASSERT_TRUE(file.open(typed("link.wav"), FileMode::Write));
    file.write("new", 3);
    EXPECT_TRUE(file.close());
    struct stat info {};
    // lstat describes the link itself, where stat would follow it. Had the new file been moved
    // onto the link's name, the link would now be an ordinary file and real.wav would still hold
    // "old".
    ASSERT_EQ(lstat(native("link.wav").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(get("real.wav"), "new");
}

TEST_F(FileTest, PositionsBeyond4GiB) {
    put("big.wav", "x");
    File file;
    ASSERT_TRUE(file.open(untyped("big.wav"), FileMode::Read));
    // 5 GiB + 7 is 5368709127; cut to 32 bits it would come back as 1073741831. The shift starts
    // from a 64-bit 5 because an int would overflow.
    const int64_t far = (int64_t{5} << 30) + 7;
    // The file holds a single byte. A seek beyond its end is allowed, so large offsets can be
    // tested without a large file.
    ASSERT_TRUE(file.seek(far, SeekFromBegin));
    EXPECT_EQ(file.tell(), far);
}

} // namespace
