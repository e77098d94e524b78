/*
 * Tests presence checks, the search for moved removable files, the removal of a volume and the
 * filling in of play times. Many rows start with a presence that contradicts the disk, so a check
 * that ran can be told from one that was skipped. Measurer replaces the player that measures
 * files. The last test shares the global drive list between a job thread and a rescanning main
 * thread.
 */
#include "collection/testing/Doubles.h"
#include "collection/testing/DriveSetup.h"
#include "collection/testing/TempTree.h"

#include "collection/CollectionValues.h"
#include "collection/PlayTimeline.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/analysis/TrackAnalysisPlayer.h"
#include "collection/drives/DriveLists.h"
#include "collection/drives/FileCheck.h"
#include "collection/drives/FileCheckServices.h"
#include "gp/src/Common/Path.h"
#include "gp/src/Common/Volume.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

class FileCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.put("fixed/here.wav");
        tree.put("f/music/moved.wav");
        tree.put("e/music/stays.wav");
        // The order here is the order in which a missing file is looked for; moved.wav lies only
        // under F: and stays.wav only under E:.
        drives = {"E:", "F:"};
    }
    void TearDown() override { drives.clear(); }

    // A row for the file with the given media; present as given, whatever the disk says.
    Track& add(const std::string& file, MediaKind media, uint8_t present) {
        Track track;
        track.file = file;
        track.media = media;
        track.present = present;
        list.appendTrack(&track, false, false);
        // The row in the list is handed out, not the local track, which ends with this call. Its
        // mask is zeroed so that a later mark comes from the code under test.
        Track& row = *list.track(list.count() - 1);
        row.changeMask = 0;
        return row;
    }

    TempTree tree;
    DriveSetup setup{tree, {'E', 'F'}};
    FakeCdAccess cd;
    Playlist list;
};

TEST_F(FileCheckTest, OnlyRemovableLeavesFixedDisksAlone) {
    Track& gone = add(tree.path("fixed/gone.wav").fullPath(), FixedDiskMedia, 1);
    Track& here = add(tree.path("fixed/here.wav").fullPath(), FixedDiskMedia, 0);
    checkFiles(list, true);
    EXPECT_EQ(gone.present, 1);
    EXPECT_EQ(here.present, 0);

    checkFiles(list, false);
    EXPECT_EQ(gone.present, 0);
    EXPECT_EQ(here.present, 1);
    EXPECT_EQ(gone.changeMask, Track::allViews);
}

TEST_F(FileCheckTest, AMissingRemovableFileMovesToTheDriveThatHoldsIt) {
    Track& moved = add("E:\\music\\moved.wav", RemovableMedia, 1);
    Track& lost = add("E:\\music\\lost.wav", RemovableMedia, 1);
    Track& stays = add("E:\\music\\stays.wav", RemovableMedia, 0);
    // moved fails on E: and is found on F:. lost fails on both, so its first path is put back.
    // stays is found where it is, without a search, and is marked only because its presence goes
    // from 0 to 1.
    checkFiles(list, true);
    EXPECT_EQ(moved.file, "F:\\music\\moved.wav");
    EXPECT_EQ(moved.present, 1);
    EXPECT_EQ(lost.file, "E:\\music\\lost.wav");
    EXPECT_EQ(lost.present, 0);
    EXPECT_EQ(stays.file, "E:\\music\\stays.wav");
    EXPECT_EQ(stays.present, 1);
    EXPECT_EQ(stays.changeMask, Track::allViews);

    // Without drives to look on, nothing moves.
    drives.clear();
    moved.file = "E:\\music\\moved.wav";
    checkFiles(list, true);
    EXPECT_EQ(moved.file, "E:\\music\\moved.wav");
    EXPECT_EQ(moved.present, 0);
}

TEST_F(FileCheckTest, CdTracksAskTheCdLayer) {
    // The key holds the zero-based track index, so 1 is Track02. CD rows are asked about even with
    // onlyRemovable, and a hit fills in the play time as well.
    cd.lengths[{"D:", 1}] = 200;
    Track& there = add("D:\\Track02.cda", AudioCdMedia, 0);
    Track& notThere = add("D:\\Track03.cda", AudioCdMedia, 1);
    checkFiles(list, true);
    EXPECT_EQ(there.present, 1);
    EXPECT_EQ(there.playtime, 200);
    EXPECT_EQ(notThere.present, 0);
}

TEST_F(FileCheckTest, ARemovedVolumeTakesItsTracksAlong) {
    cd.lengths[{"D:", 0}] = 90;
    Track& onE = add("E:\\music\\stays.wav", RemovableMedia, 1);
    Track& onF = add("F:\\music\\moved.wav", RemovableMedia, 0);
    Track& disc = add("D:\\Track01.cda", AudioCdMedia, 0);
    // Same path as onE, but volumeRemoved picks rows by media and skips this one. The file of onE
    // still exists: it counts as missing because of its root, with no look at the disk.
    Track& fixed = add("E:\\music\\stays.wav", FixedDiskMedia, 1);
    Volume e;
    ASSERT_TRUE(findVolume("E:", e));
    volumeRemoved(list, e);
    EXPECT_EQ(onE.present, 0);
    EXPECT_EQ(onE.changeMask, Track::allViews);
    EXPECT_EQ(onF.present, 1);
    EXPECT_EQ(disc.present, 1);
    EXPECT_EQ(fixed.present, 1);
    EXPECT_EQ(fixed.changeMask, 0u);
}

// Serves as the factory while it lives and hands out players that refer back to it, so a test can
// script lengths by file name and count the players closed.
class Measurer : public AnalysisPlayerFactory {
public:
    class Player : public AnalysisPlayer {
    public:
        explicit Player(Measurer& owner) : owner_(owner) {}
        bool open() override { return true; }
        void close() override { ++owner_.closed; }
        bool measureSeconds(const std::string& file, float& seconds) override {
            auto found = owner_.seconds.find(file);
            if (found == owner_.seconds.end()) return false;
            seconds = found->second;
            return true;
        }
        bool analyse(const std::string&, AnalyseListener*, TrackAnalysisResult&) override { return false; }

    private:
        Measurer& owner_;
    };

    Measurer() { setAnalysisPlayerFactory(this); }
    ~Measurer() { setAnalysisPlayerFactory(nullptr); }
    std::unique_ptr<AnalysisPlayer> makePlayer() override { return std::make_unique<Player>(*this); }

    std::map<std::string, float> seconds;
    int closed = 0;
};

TEST_F(FileCheckTest, PlaytimesAreMeasuredWhereMissingAndLaidOutOnTheTimeline) {
    FileCheckServices services;
    EXPECT_FALSE(services.fillMissingPlaytimes(list));

    Measurer measurer;
    measurer.seconds["C:\\b.wav"] = 61.9f;
    // This is above the limit of 2147483 seconds (the 32-bit maximum over 1000) and becomes 0, as
    // does the file without a scripted length; 61.9 is cut to 61.
    measurer.seconds["C:\\huge.wav"] = 1e12f;
    add("C:\\a.wav", FixedDiskMedia, 1).playtime = 200;
    add("C:\\b.wav", FixedDiskMedia, 1).playtime = 0;
    add("C:\\unreadable.wav", FixedDiskMedia, 1).playtime = -1;
    add("C:\\huge.wav", FixedDiskMedia, 1).playtime = -1;
    PlayTimeline timeline;
    list.timeline = &timeline;
    timeline.dirty = 0;
    ASSERT_TRUE(services.fillMissingPlaytimes(list));
    // timeline is local and the list belongs to the fixture, so the pointer has to go before
    // timeline does.
    list.timeline = nullptr;

    EXPECT_EQ(list.track(1)->playtime, 61);
    EXPECT_EQ(list.track(2)->playtime, 0);
    EXPECT_EQ(list.track(3)->playtime, 0);
    ASSERT_EQ(timeline.count(), 4);
    EXPECT_EQ(timeline.source, PlayTimeline::sourcePlaylist);
    EXPECT_EQ(timeline.dirty, 1);
    EXPECT_EQ(timeline.entry(0)->trackId, list.entryId(0));
    EXPECT_EQ(timeline.entry(0)->knownLength, 200000);
    EXPECT_EQ(timeline.entry(1)->knownLength, 61000);
    EXPECT_EQ(timeline.entry(1)->start, 200000);
    // a.wav has a play time and is not measured; the other three each get a player, closed even
    // when measuring fails.
    EXPECT_EQ(measurer.closed, 3);
    EXPECT_EQ(services.genreName(7), "Hip-Hop");
}

// A file-check job relocates removable tracks across the drive list while the GUI thread rescans the
// drives: the job must always read a whole list, never one being rebuilt.
TEST_F(FileCheckTest, ChecksRunWhileTheDrivesAreRescanned) {
    Track& moved = add("E:\\music\\moved.wav", RemovableMedia, 1);
    std::atomic<bool> done{false};
    std::thread job([&] {
        // This loop writes list and moved, so the main thread must leave both alone until join.
        // The path goes back to E: on each round so that the search over the drives runs again.
        while (!done.load()) {
            moved.file = "E:\\music\\moved.wav";
            checkFiles(list, false);
            Track found;
            found.setFile(Path("E:\\music\\moved.wav"), false, false, nullptr, RemovableMedia);
        }
    });
    for (int i = 0; i < 300; ++i)
        scanDrives();
    done = true;
    job.join();
    EXPECT_EQ(*drives.snapshot(), (std::vector<std::string>{"E:", "F:"}));
    moved.file = "E:\\music\\moved.wav";
    checkFiles(list, false);
    EXPECT_EQ(moved.file, "F:\\music\\moved.wav");
}

} // namespace
