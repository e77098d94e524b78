/*
 * Tests the scan that sorts volumes into the two drive lists, and the playlist made from an audio
 * CD. DriveListTest sets up a fake set of drives and runs scanDrives over it; AudioCdListTest
 * skips the scan and assigns cdDrives directly. ScriptedCd takes the place of the CD layer and
 * records which drives were opened or released. The drive lists and the installed CD access are
 * global, so they are reset after use.
 */
#include "collection/testing/TempTree.h"

#include "collection/CollectionValues.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/drives/CdAccess.h"
#include "collection/drives/CdLists.h"
#include "collection/drives/DriveLists.h"
#include "gp/src/Common/Volume.h"
#include "platform/paths/DriveTable.h"
#include "platform/volumes/DriveProvider.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using platform::DriveKind;
using platform::SystemDriveType;

// Installs itself for as long as it lives, so cdAccess reaches it without further setup and falls
// back to the built-in access afterwards. Tracks and lengths are the same whichever drive is
// named; an index missing from lengths has no length.
class ScriptedCd : public CdAccess {
public:
    ScriptedCd() { setCdAccess(this); }
    ~ScriptedCd() override { setCdAccess(nullptr); }

    int32_t openDrive(const char* driveText, bool) override {
        opened.push_back(driveText);
        return tracks;
    }
    void releaseDrive(const char* driveText) override { released.push_back(driveText); }
    bool trackLength(const char*, int32_t index, int32_t* seconds) override {
        auto found = lengths.find(index);
        if (found == lengths.end()) return false;
        *seconds = found->second;
        return true;
    }

    int32_t tracks = 0;
    std::map<int32_t, int32_t> lengths;
    std::vector<std::string> opened, released;
};

// H: fixed, D: a CD drive with a disc, F: a CD drive without one, E: removable with a medium, G: removable
// without, A: a floppy drive.
class DriveListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The image and folders made here act as media. none.img and g are never created, which
        // leaves F: and G: empty.
        tree.put("cd.img");
        for (const char* folder : {"h", "e", "a"})
            tree.makeFolder(folder);
        std::vector<platform::DriveEntry> table = {
            {'A', tree.native("a"), DriveKind::Removable},    {'C', "/", DriveKind::Fixed},
            {'D', tree.native("cd.img"), DriveKind::Cdrom},   {'E', tree.native("e"), DriveKind::Removable},
            {'F', tree.native("none.img"), DriveKind::Cdrom}, {'G', tree.native("g"), DriveKind::Removable},
            {'H', tree.native("h"), DriveKind::Fixed}};
        ASSERT_TRUE(platform::setDriveTable(table));
        for (const platform::DriveEntry& entry : table) {
            SystemDriveType type = entry.kind == DriveKind::Cdrom       ? SystemDriveType::CdRom
                                   : entry.kind == DriveKind::Removable ? SystemDriveType::Removable
                                                                        : SystemDriveType::Fixed;
            provider.drives.push_back({entry.letter, type, entry.root});
        }
        platform::setDriveProvider(&provider);
        ASSERT_TRUE(initVolumes());
        setCollectionDefaults(2024, 5, 1, 2);
    }
    void TearDown() override {
        // The provider is a member of the fixture, so its pointer must not stay installed after
        // the test; the volumes go first.
        exitVolumes();
        platform::setDriveProvider(nullptr);
        platform::resetDriveTable();
        cdDrives.clear();
        drives.clear();
    }

    class Provider : public platform::DriveProvider {
    public:
        std::vector<platform::SystemDrive> drives;
        std::vector<platform::SystemDrive> listDrives() override { return drives; }
    };

    TempTree tree;
    Provider provider;
};

TEST_F(DriveListTest, ScanSortsVolumesIntoCdDrivesAndDrivesWithMedia) {
    scanDrives();
    EXPECT_EQ(*cdDrives.snapshot(), (std::vector<std::string>{"D:", "F:"}));
    // D: is in both lists because it is a CD drive with a disc. F: and G: lack a medium, C: and H:
    // are fixed, and A: is left out as a floppy root even though its folder exists.
    EXPECT_EQ(*drives.snapshot(), (std::vector<std::string>{"D:", "E:"}));
    EXPECT_EQ(cdDriveCount(), 2);

    EXPECT_STREQ(cdDriveName(1), "F:");
    EXPECT_EQ(cdDriveName(2), nullptr);
    EXPECT_EQ(cdDriveName(-1), nullptr);
    EXPECT_EQ(findCdDrive("F:"), 1);
    // The match is byte for byte, so neither another case nor a missing colon finds the drive.
    EXPECT_EQ(findCdDrive("f:"), -1);
    EXPECT_EQ(findCdDrive("F"), -1);

    ScriptedCd cd;
    EXPECT_TRUE(releaseCdDrive(0));
    EXPECT_FALSE(releaseCdDrive(2));
    EXPECT_FALSE(releaseCdDrive(-1));
    EXPECT_EQ(cd.released, (std::vector<std::string>{"D:"}));

    // A rescan starts afresh.
    scanDrives();
    // Appending to the old list would give 4.
    EXPECT_EQ(cdDrives.size(), 2u);
}

class AudioCdListTest : public ::testing::Test {
protected:
    void SetUp() override {
        setCollectionDefaults(2024, 5, 1, 2);
        cdDrives = {"D:", "F:"};
    }
    void TearDown() override { cdDrives.clear(); }

    ScriptedCd cd;
    Playlist list;
};

TEST_F(AudioCdListTest, OneRowPerTrackWithALength) {
    cd.tracks = 12;
    for (int32_t k = 0; k < 12; ++k)
        cd.lengths[k] = 100 + k;
    cd.lengths.erase(4); // a data track: no length in the table
    list.setName("old");
    ASSERT_TRUE(loadAudioCd(list, 0));
    EXPECT_EQ(cd.opened, (std::vector<std::string>{"D:"}));
    ASSERT_EQ(list.count(), 11);
    EXPECT_EQ(list.name(), "");
    for (int32_t row = 0; row < list.count(); ++row) {
        const Track& track = *list.track(row);
        // Index 4 is track 5 and has no row, so rows 0 to 3 are tracks 1 to 4 and row 4 is track
        // 6. Its length was stored under index 5, hence 100 + 6 - 1 = 105.
        int32_t number = row < 4 ? row + 1 : row + 2;
        char file[32], title[32];
        std::snprintf(file, sizeof file, "D:\\Track%02d.cda", number);
        std::snprintf(title, sizeof title, "Audio CD Track %02d", number);
        EXPECT_EQ(track.file, file);
        EXPECT_STREQ(track.title, title);
        EXPECT_EQ(track.albumTrack, number);
        EXPECT_EQ(track.playtime, 100 + number - 1);
        EXPECT_EQ(track.media, AudioCdMedia);
        EXPECT_EQ(track.present, 1);
    }
}

TEST_F(AudioCdListTest, AnUnreadableDiscGivesAnEmptyListAndABadDriveNoneAtAll) {
    cd.tracks = 1;
    cd.lengths[0] = 60;
    ASSERT_TRUE(loadAudioCd(list, 1));
    ASSERT_EQ(list.count(), 1);

    cd.tracks = 0;
    ASSERT_TRUE(loadAudioCd(list, 1));
    EXPECT_EQ(list.count(), 0);

    cd.tracks = 1;
    // cdDrives still holds two roots here; the lowered drive count alone rules out index 1.
    setCollectionDefaults(2024, 5, 1, 1);
    EXPECT_FALSE(loadAudioCd(list, 1));
    EXPECT_FALSE(loadAudioCd(list, -1));
    EXPECT_EQ(list.count(), 0);

    // Whatever the layer below claims, a disc has at most 99 tracks.
    setCollectionDefaults(2024, 5, 1, 2);
    // Lengths exist for 200 tracks, so the limit of 99 ends the list and not a missing length.
    cd.tracks = 100000;
    for (int32_t k = 0; k < 200; ++k)
        cd.lengths[k] = 1;
    ASSERT_TRUE(loadAudioCd(list, 0));
    EXPECT_EQ(list.count(), 99);
}

} // namespace
