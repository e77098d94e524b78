// The collection's audio-CD list built through the CD layer from a disc image in the drive table.
#include "collection/drives/CdLists.h"
#include "collection/CollectionValues.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "engine/sources/CdLayerAccess.h"
#include "engine/sources/CdReader.h"
#include "platform/cdrom/CdImage.h"
#include "platform/paths/DriveTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(CdListOnDrive, TheDiscInTheImageDriveBecomesAList) {
    char pattern[] = "/tmp/selvane-cdlist-XXXXXX";
    // mkdtemp writes the real name over the X's, so the pattern has to be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string image = std::string(pattern) + "/cd.img";
    // A second of CD audio is 75 sectors, so each of these tracks lasts the 3 seconds expected as
    // playtime below.
    std::vector<platform::CdImageTrack> tracks(12, platform::CdImageTrack{75 * 3});
    // The data track lies on the disc but must not reach the list, which is why 12 entries are
    // expected from 13 tracks.
    tracks.push_back({600, true});
    ASSERT_TRUE(platform::writeCdImage(image, tracks, nullptr));
    ASSERT_TRUE(platform::setDriveTable(
        {{'C', "/", platform::DriveKind::Fixed}, {'E', image, platform::DriveKind::Cdrom}}));

    CdLayerAccess access;
    setCdAccess(&access);
    ASSERT_TRUE(startCdReader());
    setCdDriveLetter(0, "E:");
    setCollectionDefaults(2024, 1, 1, 2);
    cdDrives = {"E:"};

    Playlist list;
    ASSERT_TRUE(loadAudioCd(list, 0));
    ASSERT_EQ(list.count(), 12);
    EXPECT_EQ(list.track(11)->file, "E:\\Track12.cda");
    EXPECT_EQ(list.track(11)->playtime, 3);
    EXPECT_EQ(list.track(11)->present, 1);
    EXPECT_EQ(list.track(0)->media, AudioCdMedia);

    stopCdReader();
    // The access object is a local, so the global pointer to it is cleared before it goes out of
    // scope.
    setCdAccess(nullptr);
    cdDrives.clear();
    platform::resetDriveTable();
    std::filesystem::remove_all(pattern);
}

} // namespace
