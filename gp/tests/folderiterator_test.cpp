/*
 * Runs the folder walker over real folders on disk. The fixture makes a new temporary folder for
 * each test, the test fills it, and walk() drains a FolderIterator into a list of paths relative
 * to that folder. Tests compare the list as a set when only its content matters and as a sequence
 * when order or depth does. The last test is a plain text table for parentFolder and needs no
 * disk.
 */
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/FolderIterator.h"
#include "gp/src/Common/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder's path ends in a backslash and a file's does not; the tests tell the two apart by that
// alone.
struct Item {
    std::string path; // relative to the start folder, in the program's form
    // 0 for entries of the start folder itself, so A\AA\3.wav has depth 2.
    int32_t depth;
};

class FolderIteratorTest : public ::testing::Test {
protected:
    // The tests take their filters from standardFileType, so the type table is set up once before
    // the first of them.
    static void SetUpTestSuite() { initFileTypes(); }
    static void TearDownTestSuite() { exitFileTypes(); }

    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and is copied only afterwards.
        char pattern[] = "/tmp/selvane-walk-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native = pattern;
        // The closing slash marks the name as a folder, so start ends in a backslash and walk()
        // can cut it off as a prefix.
        ASSERT_TRUE(fromNative(native + "/", start));
    }
    // remove_all deletes links without following them, so the looping links made by some tests do
    // no harm here.
    void TearDown() override { fs::remove_all(native); }

    // The temporary stream is closed at the end of the statement, so the file is complete on
    // return. Its folder must exist already.
    void touch(const std::string& relative) { std::ofstream(native + "/" + relative) << "x"; }

    std::vector<Item> walk(bool recursive, FileType filter, const Path& from) {
        std::vector<Item> items;
        FolderIterator walker(recursive, filter, from);
        Path out;
        int32_t depth = -1;
        // The size limit turns a walk that never ends into a failed comparison instead of a
        // hanging test.
        while (walker.next(out, &depth) && items.size() < 100000)
            items.push_back(Item{out.fullPath().substr(start.fullPath().size()), depth});
        return items;
    }
    std::vector<Item> walk(bool recursive, FileType filter) { return walk(recursive, filter, start); }

    // Drops the order and merges duplicates; a test that cares about entries listed twice has to
    // check the item count as well.
    static std::set<std::string> names(const std::vector<Item>& items) {
        std::set<std::string> out;
        for (const Item& item : items)
            out.insert(item.path);
        return out;
    }

    std::string native;
    Path start;
};

TEST_F(FolderIteratorTest, FiltersChooseFilesFoldersOrBoth) {
    touch("a.wav");
    touch("notes.txt");
    fs::create_directory(native + "/S");
    touch("S/b.wav");
    struct Case {
        FileType filter;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {standardFileType(WavFileTypeIndex), {"a.wav", "S\\b.wav"}},
        {standardFileType(UnknownFileTypeIndex), {"a.wav", "notes.txt", "S\\", "S\\b.wav"}},
        {standardFileType(DirectoryFileTypeIndex), {"S\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.singularName());
        EXPECT_EQ(names(walk(true, c.filter)), c.expected);
    }
    // Without recursion S\b.wav is left out, even though it matches the filter.
    EXPECT_EQ(names(walk(false, standardFileType(WavFileTypeIndex))), std::set<std::string>{"a.wav"});

    Path typed;
    FolderIterator walker(false, standardFileType(WavFileTypeIndex), start);
    ASSERT_TRUE(walker.next(typed));
    EXPECT_EQ(typed.type(), standardFileType(WavFileTypeIndex));
    EXPECT_EQ(typed.kind(), PathKind::File);
}

// Whatever order the file system lists entries in, a folder's entries follow it directly.
TEST_F(FolderIteratorTest, WalkIsDepthFirstPreOrder) {
    // create_directory makes one level at a time, so A has to come before A/AA.
    for (const char* folder : {"A", "A/AA", "B"})
        fs::create_directory(native + "/" + folder);
    for (const char* file : {"1.wav", "A/2.wav", "A/AA/3.wav", "A/4.wav", "B/5.wav"})
        touch(file);
    std::vector<Item> items = walk(true, standardFileType(UnknownFileTypeIndex));
    ASSERT_EQ(items.size(), 8u);
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& path = items[i].path;
        int32_t expectedDepth = static_cast<int32_t>(std::count(path.begin(), path.end(), '\\'));
        if (path.back() == '\\') --expectedDepth;
        EXPECT_EQ(items[i].depth, expectedDepth) << path;
        if (path.back() != '\\') continue;
        // Everything below this folder comes in one run right after it.
        size_t j = i + 1;
        // The prefix includes the closing backslash, so a sibling whose name merely starts with
        // the same letters would not count as inside.
        while (j < items.size() && items[j].path.starts_with(path))
            ++j;
        for (size_t k = j; k < items.size(); ++k)
            EXPECT_FALSE(items[k].path.starts_with(path)) << path;
    }
}

// Each folder lists its entries by name, capitals or not, and a sub-folder's entries keep that order too.
TEST_F(FolderIteratorTest, EntriesComeSortedByNameIgnoringCase) {
    for (const char* folder : {"beta", "Alpha"})
        fs::create_directory(native + "/" + folder);
    for (const char* file : {"b.wav", "C.wav", "a.wav", "Alpha/z.wav", "Alpha/Y.wav", "Alpha/x.wav", "_x.wav", "10.wav",
                             "9.wav"})
        touch(file);
    std::vector<std::string> order;
    for (const Item& item : walk(true, standardFileType(UnknownFileTypeIndex)))
        order.push_back(item.path);
    // Names compare character by character, so 10.wav precedes 9.wav. The underscore sorts after
    // the letters, which fits comparing in capitals; in small letters it would come before a.
    const std::vector<std::string> expected = {"10.wav",       "9.wav",        "a.wav", "Alpha\\", "Alpha\\x.wav",
                                               "Alpha\\Y.wav", "Alpha\\z.wav", "b.wav", "beta\\",  "C.wav",
                                               "_x.wav"};
    EXPECT_EQ(order, expected);
}

TEST_F(FolderIteratorTest, EmptyMissingAndUnreadableFoldersEndAtOnce) {
    Path out;
    FolderIterator empty(true, standardFileType(UnknownFileTypeIndex), start);
    EXPECT_FALSE(empty.next(out));
    EXPECT_FALSE(empty.next(out)); // and stays over
    // A start folder that cannot be opened is no error at construction; it shows as a walk with no
    // entries.
    FolderIterator missing(true, standardFileType(UnknownFileTypeIndex), Path(start.fullPath() + "gone\\"));
    EXPECT_FALSE(missing.next(out));
    FolderIterator nowhere(true, standardFileType(UnknownFileTypeIndex), Path("\\\\server\\share\\music\\"));
    EXPECT_FALSE(nowhere.next(out));
}

TEST_F(FolderIteratorTest, LinksThatLoopEndTheDescentAtOnce) {
    fs::create_directory(native + "/M");
    touch("M/t.wav");
    // Two links back to the parent: followed blindly they give 2^100 paths.
    fs::create_directory_symlink("..", native + "/M/up1");
    fs::create_directory_symlink("..", native + "/M/up2");
    // The two links above lead to the start folder and this one to M, so both a folder further up
    // and the current one are met again.
    fs::create_directory_symlink(native + "/M", native + "/M/self");
    std::vector<Item> items = walk(true, standardFileType(UnknownFileTypeIndex));
    std::set<std::string> expected{"M\\", "M\\t.wav", "M\\up1\\", "M\\up2\\", "M\\self\\"};
    EXPECT_EQ(names(items), expected);
    // The set hides repeats, so the count is what shows that each entry came once.
    EXPECT_EQ(items.size(), expected.size());
}

TEST_F(FolderIteratorTest, LinkedFolderOutsideTheTreeIsWalkedOnce) {
    fs::create_directory(native + "/real");
    touch("real/x.wav");
    fs::create_directory_symlink(native + "/real", native + "/alias");
    std::vector<Item> items = walk(true, standardFileType(WavFileTypeIndex));
    // The two folders are siblings, so checking only the folders on the way down would give two
    // items. The walk has to remember folders it has already left.
    ASSERT_EQ(items.size(), 1u); // through the link or the folder, whichever comes first
}

TEST_F(FolderIteratorTest, UnrepresentableAndSpecialEntriesAreSkipped) {
    touch("ok.wav");
    // A backslash is an ordinary character in a Linux name but the separator in the program's
    // form, so this name cannot be expressed.
    touch("back\\slash.wav");
    ASSERT_EQ(mkfifo((native + "/pipe.wav").c_str(), 0600), 0); // opening it would block a reader
    fs::create_symlink(native + "/nowhere.wav", native + "/broken.wav");
    touch("star*?.wav"); // wildcard characters are ordinary in Linux names
    EXPECT_EQ(names(walk(true, standardFileType(UnknownFileTypeIndex))),
              (std::set<std::string>{"ok.wav", "star*?.wav"}));
}

TEST_F(FolderIteratorTest, WalkListsButDoesNotEnterBelowTheDeepestLevel) {
    std::string deep = native;
    // Three folders more than the walk may enter, so that the limit ends it and not the bottom of
    // the tree.
    for (int level = 0; level < FolderIterator::maxLevels + 3; ++level) {
        deep += "/d";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    std::vector<Item> items = walk(true, standardFileType(DirectoryFileTypeIndex));
    // The start folder uses up one level. The last folder entered still lists its child, which
    // gives depths 0 to maxLevels - 1.
    ASSERT_EQ(items.size(), static_cast<size_t>(FolderIterator::maxLevels));
    EXPECT_EQ(items.back().depth, FolderIterator::maxLevels - 1);
}

TEST(ParentFolder, GoesUpOneLevel) {
    // The closing backslash makes no difference to the parent. A bare drive and an empty text
    // return themselves, so going up repeatedly comes to rest.
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\Music\\House\\", "D:\\Music\\"},
        {"D:\\Music\\House", "D:\\Music\\"},
        {"D:\\", "D:"},
        {"D:", "D:"},
        {"", ""},
    };
    for (const auto& [folder, parent] : cases)
        EXPECT_EQ(parentFolder(folder), parent) << folder;
}

} // namespace
