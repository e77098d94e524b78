/*
 * Runs Playlist::addFolder and addFile over a small temporary tree of three audio files and one
 * text file. The fixture writes the tree before each test, and the tests then read back the sorted
 * titles, the files reported to a progress object and the use count of a shared record.
 */
#include "collection/FileProgress.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/testing/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class CountingProgress : public FileProgress {
public:
    // The walk is asked to stop at the file with this number. With -1 the comparison in onFile is
    // false at every file, because a count of files is not negative, so the walk runs to its end.
    explicit CountingProgress(int stopAfter) : stopAfter_(stopAfter) {}
    bool onFile(const Path& location) override {
        seen.push_back(location.fullPath());
        return static_cast<int>(seen.size()) == stopAfter_;
    }
    std::vector<std::string> seen;

private:
    int stopAfter_;
};

class AddFolderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initFileTypes(); }
    static void TearDownTestSuite() { exitFileTypes(); }
    void SetUp() override {
        tree.put("top/a.wav");
        tree.put("top/notes.txt");
        tree.put("top/sub/b.AIF");
        tree.put("top/sub/deeper/c.aiff");
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.count(); ++i)
            out.push_back(list.track(i)->title);
        // Sorted so that the tests do not depend on the order in which the walk meets files and
        // folders.
        std::sort(out.begin(), out.end());
        return out;
    }

    TempTree tree;
    Playlist list;
};

TEST_F(AddFolderTest, AddsTheAudioFilesOfTheWalk) {
    FileTypeGroup audio = standardFileTypeGroup(AudioFilesGroupIndex);
    // A new list starts out marked as changed, so the mark is reset to show that addFolder sets
    // it.
    list.changed = 0;
    ASSERT_TRUE(list.addFolder(tree.folderPath("top"), false, audio, nullptr, false, false));
    EXPECT_EQ(names(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(list.track(0)->present, 1);
    EXPECT_EQ(list.changed, 1);
    list.clear(true);
    ASSERT_TRUE(list.addFolder(tree.folderPath("top"), true, audio, nullptr, false, false));
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(AddFolderTest, ProgressSeesEveryFileAndCanStop) {
    FileTypeGroup audio = standardFileTypeGroup(AudioFilesGroupIndex);
    CountingProgress all(-1);
    ASSERT_TRUE(list.addFolder(tree.folderPath("top"), true, audio, &all, false, false));
    EXPECT_EQ(all.seen.size(), 4u); // the text file is reported although it is not added

    list.clear(true);
    CountingProgress stop(1);
    EXPECT_FALSE(list.addFolder(tree.folderPath("top"), true, audio, &stop, false, false));
    EXPECT_EQ(stop.seen.size(), 1u);
    // Stopping at the first file may leave that file in the list or not; both are accepted.
    EXPECT_LE(list.count(), 1);
}

TEST_F(AddFolderTest, AddFileSharesTheParentsRecord) {
    Playlist collection;
    collection.addFile(tree.path("top/a.wav"), false, nullptr, FixedDiskMedia, true);
    ASSERT_EQ(collection.count(), 1);
    EXPECT_NE(collection.track(0)->importDate.year, -1);
    list.parent = &collection;
    int32_t row = list.addFile(tree.path("top/a.wav"), false, nullptr, FixedDiskMedia, false);
    EXPECT_EQ(list.track(row), collection.track(0));
    EXPECT_EQ(collection.track(0)->useCount, 2);
    // The local collection is destroyed before the fixture's list, so the list gives up the shared
    // row while its parent still exists.
    list.clear(true);
}

} // namespace
