// The collection's files in a folder of their own: the ten rotating backups, the replace that never leaves
// the folder without a complete collection (also when the saving process is killed at any moment), and a
// failed step that stops before anything is lost.

#include "app/CollectionFiles.h"

#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/qxl/Qxl.h"
#include "collection/testing/TempTree.h"
#include "collection/testing/xml_test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new XmlEnvironment);

std::string backup(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "collection.qxl.bak.%03i", i);
    return name;
}

class CollectionFilesTest : public ::testing::Test {
protected:
    Path folder() const { return tree.folderPath("c"); }
    void SetUp() override { tree.makeFolder("c"); }
    // A save whose new file holds text.
    CollectionInstall save(const std::string& text, bool keepBackups) {
        tree.put("c/collectionNew.qxl", text);
        return installNewCollection(folder(), keepBackups);
    }

    TempTree tree;
};

TEST_F(CollectionFilesTest, SavesShiftTheTenBackupsNewestFirst) {
    // The first save of a new collection makes no backup.
    EXPECT_EQ(save("v1", true), CollectionInstall::Installed);
    EXPECT_EQ(tree.read("c/collection.qxl"), "v1");
    EXPECT_FALSE(tree.exists("c/collectionNew.qxl"));
    for (int i = 0; i < collectionBackupCount; ++i)
        EXPECT_FALSE(tree.exists("c/" + backup(i))) << i;

    for (int v = 2; v <= 12; ++v)
        ASSERT_EQ(save("v" + std::to_string(v), true), CollectionInstall::Installed);
    EXPECT_EQ(tree.read("c/collection.qxl"), "v12");
    for (int i = 0; i < collectionBackupCount; ++i)
        EXPECT_EQ(tree.read("c/" + backup(i)), "v" + std::to_string(11 - i)) << i;
    EXPECT_FALSE(tree.exists("c/" + backup(10)));

    // The automatic save replaces the collection and leaves the backups as they were.
    EXPECT_EQ(save("auto", false), CollectionInstall::Installed);
    EXPECT_EQ(tree.read("c/collection.qxl"), "auto");
    EXPECT_EQ(tree.read("c/" + backup(0)), "v11");
    EXPECT_EQ(tree.read("c/" + backup(9)), "v2");

    // A gap in the chain moves up with it.
    ASSERT_EQ(::unlink(tree.native("c/" + backup(3)).c_str()), 0);
    EXPECT_EQ(save("v13", true), CollectionInstall::Installed);
    EXPECT_EQ(tree.read("c/" + backup(0)), "auto");
    EXPECT_EQ(tree.read("c/" + backup(1)), "v11");
    EXPECT_FALSE(tree.exists("c/" + backup(4)));
    EXPECT_EQ(tree.read("c/" + backup(5)), "v7");
}

TEST_F(CollectionFilesTest, ABackupThatCannotBeShiftedStopsTheSaveWithNothingLost) {
    for (int v = 1; v <= 3; ++v)
        ASSERT_EQ(save("v" + std::to_string(v), true), CollectionInstall::Installed);
    // The oldest backup's name is taken by a folder that cannot be removed.
    tree.put("c/" + backup(9) + "/inside", "x");
    EXPECT_EQ(save("v4", true), CollectionInstall::BackupFailed);
    EXPECT_EQ(tree.read("c/collection.qxl"), "v3");
    EXPECT_EQ(tree.read("c/collectionNew.qxl"), "v4");
    EXPECT_EQ(tree.read("c/" + backup(0)), "v2");
    EXPECT_EQ(tree.read("c/" + backup(1)), "v1");

    // Without backups the same save goes through; discarding a new file that is gone is harmless.
    EXPECT_EQ(installNewCollection(folder(), false), CollectionInstall::Installed);
    EXPECT_EQ(tree.read("c/collection.qxl"), "v4");
    EXPECT_EQ(installNewCollection(folder(), true), CollectionInstall::NoNewFile);
    discardNewCollection(folder());
    tree.put("c/collectionNew.qxl", "half");
    discardNewCollection(folder());
    EXPECT_FALSE(tree.exists("c/collectionNew.qxl"));
    EXPECT_EQ(tree.read("c/collection.qxl"), "v4");
}

// A list of n tracks; its QXL file grows with n.
void fill(Playlist& list, int n) {
    list.clear(true);
    for (int i = 0; i < n; ++i) {
        Track t;
        t.file = "D:\\Music\\Folder " + std::to_string(i % 17) + "\\track " + std::to_string(i) + ".mp3";
        t.comment = std::string(200, 'c');
        list.addTrack(&t, false, false, false, false, false);
    }
}

// The save the program makes at exit, over and over: the new file written in full, then installed with the
// backups shifted. Runs in a child until it is killed.
[[noreturn]] void saveForever(const Path& folder) {
    Playlist list;
    for (int round = 0;; ++round) {
        fill(list, 100 + (round % 5) * 100);
        if (!list.writeQxl(newCollectionFilePath(folder), nullptr, nullptr)) _exit(3);
        if (installNewCollection(folder, true) != CollectionInstall::Installed) _exit(4);
    }
}

// Whatever moment the saving process dies at, the folder holds a collection that reads completely, with one
// of the lengths that were saved; so does every backup.
TEST_F(CollectionFilesTest, ASaveKilledAtAnyMomentLeavesACompleteCollection) {
    const std::set<int> lengths = {100, 200, 300, 400, 500};
    {
        Playlist first;
        fill(first, 100);
        ASSERT_TRUE(first.writeQxl(collectionFilePath(folder()), nullptr, nullptr));
    }
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> delayUs(0, 60000);
    for (int kill = 0; kill < 25; ++kill) {
        SCOPED_TRACE(kill);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) saveForever(folder());
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself with " << WEXITSTATUS(status);

        Playlist read;
        ASSERT_TRUE(readQxl(read, collectionFilePath(folder()), false, nullptr, nullptr, false, nullptr,
                            false, false));
        EXPECT_TRUE(lengths.count(read.count())) << read.count();
        for (int i = 0; i < collectionBackupCount; ++i) {
            Path file = collectionBackupPath(folder(), i);
            if (!tree.exists("c/" + backup(i))) continue;
            Playlist old;
            ASSERT_TRUE(readQxl(old, file, false, nullptr, nullptr, false, nullptr, false, false)) << i;
            EXPECT_TRUE(lengths.count(old.count())) << i << ": " << old.count();
        }
    }
}

} // namespace
