/*
 * Checks how a Track takes on a file: setFile decides the media, presence, title and stored path,
 * while checkCdTrack, checkPresent, getLocation and setLocation are also called directly. Each
 * test starts with a new temporary tree, the drives E: and F: set up over it, and a fake CD layer
 * that records what it was asked. A test puts files in the tree, lists the removable drives if the
 * search needs them, then sets the file and compares the fields.
 */
#include "collection/CollectionValues.h"
#include "collection/Track.h"
#include "collection/testing/Doubles.h"
#include "collection/testing/DriveSetup.h"
#include "collection/testing/TempTree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TrackFileTest : public ::testing::Test {
protected:
    // The drive list lives outside the fixture, so the entries of one test would still be there
    // for the next.
    void TearDown() override { drives.clear(); }

    // The program's text for a native name under the tree.
    std::string text(const std::string& relative) const { return tree.path(relative).fullPath(); }

    // Declared before setup, which is built from it; members are destroyed in reverse order, so
    // the tree also outlives the drives.
    TempTree tree;
    // E: shows the tree's folder "e" and F: its folder "f": a file put at f/music/a.mp3 is found
    // as F:\music\a.mp3.
    DriveSetup setup{tree, {'E', 'F'}};
    FakeCdAccess cd;
};

TEST_F(TrackFileTest, AudioCdTracksAreRecognisedByTheirExactExtension) {
    // The key is the drive and the track index counted from 0, so Track07 is index 6; its length
    // of 245 must arrive as the playtime.
    cd.lengths[{"D:", 6}] = 245;
    Track t;
    // The media passed is the fixed disk, so the CD result below comes from the ".cda" extension
    // alone.
    EXPECT_TRUE(t.setFile(Path("D:\\CD\\Track07.cda"), true, false, nullptr, FixedDiskMedia));
    EXPECT_EQ(t.media, AudioCdMedia);
    EXPECT_EQ(t.albumTrack, 7);
    EXPECT_STREQ(t.title, "Audio CD Track 07");
    EXPECT_EQ(t.present, 1);
    EXPECT_EQ(t.playtime, 245);
    EXPECT_EQ(t.file, "D:\\CD\\Track07.cda");

    // Upper case is an ordinary (missing) file; the CD layer is not asked.
    cd.asked.clear();
    Track upper;
    upper.setFile(Path("D:\\CD\\track.CDA"), true, false, nullptr, FixedDiskMedia);
    EXPECT_EQ(upper.media, FixedDiskMedia);
    EXPECT_EQ(upper.present, 0);
    EXPECT_STREQ(upper.title, "track");
    EXPECT_TRUE(cd.asked.empty());

    // The media argument alone makes a CD track.
    Track byMedia;
    byMedia.setFile(Path("D:\\Track07.wav"), false, false, nullptr, AudioCdMedia);
    EXPECT_EQ(byMedia.media, AudioCdMedia);
    EXPECT_STREQ(byMedia.title, "");
}

TEST_F(TrackFileTest, CdTrackNamesMustCarryTwoDigits) {
    struct Case {
        const char* path;
        bool asked;
        // The number in the name less one; compared only when the CD layer is asked.
        int32_t index;
    };
    // 07 asks for index 6 and 99 for index 98. 00 would give index -1, so it is not asked, and
    // neither are letters, a sign or a single digit.
    const Case cases[] = {
        {"D:\\Track07.cda", true, 6},  {"D:\\TrackAB.cda", false, 0}, {"D:\\Track-1.cda", false, 0},
        {"D:\\Track00.cda", false, 0}, {"D:\\Track7.cda", false, 0},  {"D:\\Track99.cda", true, 98},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the count below belongs to this name alone.
        cd.asked.clear();
        Track t;
        // Starts as present, so that the 0 expected below shows that the call itself cleared it.
        t.present = 1;
        t.file = c.path;
        t.playtime = 301;
        bool found = t.checkCdTrack();
        // No length was given to the fake CD, so even a well-formed name finds no track.
        EXPECT_FALSE(found) << c.path;
        EXPECT_EQ(t.present, 0) << c.path;
        EXPECT_EQ(t.playtime, 301) << "without the disc the stored length stays: " << c.path;
        // An assertion that ends the test, because the first entry is read next.
        ASSERT_EQ(cd.asked.size(), c.asked ? 1u : 0u) << c.path;
        if (c.asked) {
            EXPECT_EQ(cd.asked[0], std::make_pair(std::string("D:"), c.index));
        }
    }
    Track t;
    // The ".cda" extension without two digits leaves both the title and the track number unset.
    t.setFile(Path("D:\\TrackAB.cda"), true, false, nullptr, FixedDiskMedia);
    EXPECT_STREQ(t.title, "");
    EXPECT_EQ(t.albumTrack, 0);
}

TEST_F(TrackFileTest, FolderOverrideIsTriedFirstThenTheOwnLocation) {
    tree.put("own/a.wav");
    tree.put("moved/b.wav");
    // b.wav exists in both folders, so only the order of the search decides which one is taken.
    tree.put("own/b.wav");
    // Stays empty: the search in it must fail before the track's own location is used.
    tree.makeFolder("elsewhere");
    std::string elsewhere = tree.folderPath("elsewhere").fullPath();
    std::string moved = tree.folderPath("moved").fullPath();

    Track onlyOwn;
    onlyOwn.setFile(tree.path("own/a.wav"), true, false, elsewhere.c_str(), FixedDiskMedia);
    EXPECT_EQ(onlyOwn.present, 1);
    EXPECT_EQ(onlyOwn.file, text("own/a.wav"));
    EXPECT_EQ(onlyOwn.media, FixedDiskMedia);
    EXPECT_STREQ(onlyOwn.title, "a");

    Track inOverride;
    inOverride.setFile(tree.path("own/b.wav"), false, false, moved.c_str(), FixedDiskMedia);
    EXPECT_EQ(inOverride.file, text("moved/b.wav"));
}

// A location without a file name, or one naming a folder, never makes a present track pointing at a folder,
// wherever it is looked for: in the override folder, at its own place or on the removable drives.
TEST_F(TrackFileTest, AFolderIsNeverATracksFile) {
    tree.makeFolder("music/album");
    // The F: side of the case "E:\album": moving the missing path to the next drive meets a folder
    // there, which must not count as the file.
    tree.makeFolder("f/album");
    drives = {"E:", "F:"};
    const std::string music = tree.folderPath("music").fullPath();
    struct Case {
        std::string location;
        const char* folderOverride;
    };
    const Case cases[] = {
        {"", music.c_str()}, {music, music.c_str()}, {music, nullptr}, {text("music/album"), nullptr},
        {"E:\\", nullptr},   {"E:\\album", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        Track t;
        t.setFile(Path(c.location), true, false, c.folderOverride, FixedDiskMedia);
        EXPECT_EQ(t.present, 0);
        // Checks the stored path again, since a path left pointing at a folder could pass here
        // even if setFile had reported it as missing.
        EXPECT_FALSE(t.checkPresent());
    }
}

TEST_F(TrackFileTest, MissingFilesAreRelocatedAcrossTheRemovableDrives) {
    // Only on F:, while the track below names the same path on E:.
    tree.put("f/music/a.mp3");
    drives = {"E:", "F:"};
    Track t;
    t.setFile(Path("E:\\music\\a.mp3"), false, false, nullptr, FixedDiskMedia);
    EXPECT_EQ(t.present, 1);
    // The fixed disk was passed in; the media follows the drive where the file was found.
    EXPECT_EQ(t.media, RemovableMedia);
    EXPECT_EQ(t.file, "F:\\music\\a.mp3");

    Track missing;
    // Found on neither drive, the track keeps both the path and the media it was given.
    missing.setFile(Path("E:\\music\\gone.mp3"), false, false, nullptr, RemovableMedia);
    EXPECT_EQ(missing.present, 0);
    EXPECT_EQ(missing.media, RemovableMedia);
    EXPECT_EQ(missing.file, "E:\\music\\gone.mp3");
}

TEST_F(TrackFileTest, MediaFollowsTheVolumeOfAPresentFile) {
    tree.put("e/x.wav");
    tree.put("fixed.wav");
    Track removable;
    // Both tracks here are given the wrong media on purpose, so the right value can only come from
    // the volume.
    removable.setFile(Path("E:\\x.wav"), false, false, nullptr, FixedDiskMedia);
    EXPECT_EQ(removable.present, 1);
    EXPECT_EQ(removable.media, RemovableMedia);
    Track fixed;
    fixed.setFile(tree.path("fixed.wav"), false, false, nullptr, RemovableMedia);
    EXPECT_EQ(fixed.present, 1);
    EXPECT_EQ(fixed.media, FixedDiskMedia);
    EXPECT_EQ(fixed.changeMask, Track::allViews);
}

TEST_F(TrackFileTest, TagsAreReadOnlyForPresentFiles) {
    FakeTagAccess tags;
    tree.put("tagged.mp3");
    Track present;
    // The third argument is true only in this test; the artist then arrives for the file that
    // exists and stays empty for the one that does not.
    present.setFile(tree.path("tagged.mp3"), true, true, nullptr, FixedDiskMedia);
    EXPECT_STREQ(present.artist, "Tagged Artist");
    Track absent;
    absent.setFile(tree.path("absent.mp3"), true, true, nullptr, FixedDiskMedia);
    EXPECT_STREQ(absent.artist, "");
}

TEST_F(TrackFileTest, PresenceAndLocation) {
    tree.put("here.wav");
    Track t;
    t.file = text("here.wav");
    // Zero beforehand, so that the check below shows that finding the file marks no view as
    // changed.
    t.changeMask = 0;
    EXPECT_TRUE(t.checkPresent());
    EXPECT_EQ(t.changeMask, 0u);
    t.file = text("nothere.wav");
    EXPECT_FALSE(t.checkPresent());
    t.file = "no folder";
    // Set by hand, so that the 0 below shows that checkPresent also writes the field, not only
    // returns the answer.
    t.present = 1;
    EXPECT_FALSE(t.checkPresent());
    EXPECT_EQ(t.present, 0);

    Path out;
    // Old contents in the output: a successful call must replace them, and a failed one must leave
    // the path empty.
    out.setFolder("D:\\stale\\");
    t.file = "D:\\Music\\a.WAV";
    ASSERT_TRUE(t.getLocation(out));
    EXPECT_EQ(out.fullPath(), "D:\\Music\\a.WAV");
    EXPECT_EQ(out.kind(), PathKind::File);
    // A name without a folder is no location.
    t.file = "readme";
    EXPECT_FALSE(t.getLocation(out));
    EXPECT_TRUE(out.isEmpty());
    Track other;
    other.setLocation(Path("E:\\x\\y.mp3"));
    EXPECT_EQ(other.file, "E:\\x\\y.mp3");
}

} // namespace
