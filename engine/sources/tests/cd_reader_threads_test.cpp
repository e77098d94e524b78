// The CD reader thread with CD track sources on the simulated drive: open, seek, read and close while the
// reader fills the rings.
#include "engine/sources/CdReader.h"
#include "engine/sources/CdTrackSource.h"
#include "gp/src/Common/Timing.h"
#include "platform/cdrom/CdImage.h"
#include "platform/cdrom/SimCdDrive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform;

constexpr int32_t track1Sectors = 4500; // one minute
constexpr int32_t track2Sectors = 120;
constexpr int32_t track2First = track1Sectors;

// Each frame holds its absolute sector number on the left and the frame index on the right.
void lbaPattern(uint32_t lba, uint8_t* sector) {
    // 588 frames of 4 bytes fill a 2352-byte sector. Samples are little-endian, so sector 4500
    // (0x1194) is stored as 0x94, 0x11 on the left; the disc's 4670 sectors fit in 16 bits.
    for (uint32_t frame = 0; frame < 588; ++frame) {
        uint8_t* at = sector + frame * 4;
        at[0] = uint8_t(lba);
        at[1] = uint8_t(lba >> 8);
        at[2] = uint8_t(frame);
        at[3] = uint8_t(frame >> 8);
    }
}

// The disc image is written once for the suite, while the simulated drive and the reader thread
// are set up anew for each test. Tests steer the drive through hooks while the reader runs.
class CdReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/selvane-cdreader-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        image = folder + "/disc.img";
        ASSERT_TRUE(writeCdImage(
            image, std::vector<CdImageTrack>{{track1Sectors}, {track2Sectors}, {50, true}}, lbaPattern));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

    void SetUp() override {
        options.hooks = &hooks;
        system.addDrive('D', image, options);
        setCdDeviceSystem(&system);
        ASSERT_TRUE(startCdReader());
        setCdDriveLetter(0, "d");
        // The count of 3 includes the data track.
        ASSERT_EQ(cdOpenDrive("D:", false), 3);
    }
    void TearDown() override {
        // The reader thread is stopped first, because it reads through the system and hooks, which
        // are members destroyed after this method.
        stopCdReader();
        setCdDeviceSystem(nullptr);
    }

    // Waits for the reader to finish the source's request; a hang fails instead of blocking the suite.
    static void waitIdle(const CdTrackSource& source) {
        // 5000 waits of a millisecond allow at least 5 seconds.
        for (int i = 0; i < 5000 && source.readPending(); ++i)
            sleepMilliseconds(1);
        ASSERT_FALSE(source.readPending());
    }

    // Reads blocks from..to, seeking back and waiting whenever a sector is not in the ring yet; checks that
    // every block delivered is the right sector of the disc.
    static void readThrough(CdTrackSource& source, int32_t from, int32_t to, int32_t trackFirst) {
        std::vector<int16_t> left(588), right(588);
        source.seekBlock(from);
        for (int32_t s = from; s < to;) {
            // A result of 0 means the sector is not in the ring yet. Seeking to s again keeps the
            // position there and renews the request if it is needed; s advances only after a
            // delivered block.
            if (source.readBlock(left.data(), right.data()) == 0) {
                source.seekBlock(s);
                std::this_thread::yield();
                continue;
            }
            // Samples are signed, so both sides are compared as 16-bit unsigned. Checking the
            // first and last frame shows that the whole block came from one sector.
            ASSERT_EQ(uint16_t(left[0]), uint16_t(trackFirst + s)) << s;
            ASSERT_EQ(uint16_t(left[587]), uint16_t(trackFirst + s)) << s;
            ASSERT_EQ(right[587], 587);
            ++s;
        }
    }

    static std::string folder, image;
    SimCdHooks hooks;
    SimCdOptions options;
    ImageCdSystem system;
};

std::string CdReaderTest::folder;
std::string CdReaderTest::image;

TEST_F(CdReaderTest, TrackLengthsComeFromTheTableOfContents) {
    int32_t seconds = 0;
    // Track indexes start at 0 here, while the names in paths start at Track01; 4500 sectors / 75
    // = 60 seconds.
    ASSERT_TRUE(cdTrackLength("d:", 0, &seconds));
    EXPECT_EQ(seconds, 60);
    ASSERT_TRUE(cdTrackLength("D:", 1, &seconds));
    EXPECT_EQ(seconds, 2); // 120 sectors: 1.6 s rounds up
    EXPECT_FALSE(cdTrackLength("D:", 3, &seconds));
    EXPECT_FALSE(cdTrackLength("D:", -1, &seconds));
    EXPECT_FALSE(cdTrackLength("E:", 0, &seconds));
    EXPECT_EQ(cdOpenDrive("E:", false), 0);
    // The minute sits in the low byte, then the second, then the frame: 1:02 and 3 frames give 62
    // * 75 + 3 = 4653.
    EXPECT_EQ(msfToFrames(1 + 256 * 2 + 65536 * 3), (60 + 2) * 75 + 3);

    // Releasing the drive drops its track table, so lengths are unknown until it is opened again.
    cdReleaseDrive("D:");
    EXPECT_FALSE(cdTrackLength("D:", 0, &seconds));
    EXPECT_EQ(cdOpenDrive("D:", true), 3);
}

TEST_F(CdReaderTest, OpensATrackAndPlaysItThroughTheRingAcrossWraps) {
    auto source = std::make_unique<CdTrackSource>();
    ASSERT_TRUE(source->open("d:\\Track01.cda"));
    EXPECT_STREQ(source->name(), "CD Track 1");
    EXPECT_EQ(source->blockCount(), track1Sectors);
    EXPECT_EQ(source->lengthFrames(), track1Sectors * 588);
    EXPECT_EQ(source->validWindow().start, 0);
    // No wait is needed here: open returns only when the first request is already valid.
    EXPECT_EQ(source->validWindow().count, CdTrackSource::firstRequest);
    // Two and a half rings' worth, then the end of the track.
    readThrough(*source, 0, 1900, 0);
    readThrough(*source, track1Sectors - 300, track1Sectors, 0);
    // The 7 shows that a read past the end writes silence into the buffers as well as returning 0.
    std::vector<int16_t> left(588), right(588, 7);
    EXPECT_EQ(source->readBlock(left.data(), right.data()), 0u);
    EXPECT_EQ(right[0], 0);

    // Opened without a close in between: the source moves to the new track, whose sector 0 is
    // sector 4500 of the disc.
    ASSERT_TRUE(source->open("D:\\Track02.cda"));
    EXPECT_EQ(source->blockCount(), track2Sectors);
    readThrough(*source, 0, track2Sectors, track2First);
    source->close();
    EXPECT_STREQ(source->name(), "");
}

TEST_F(CdReaderTest, SeeksExtendNearWindowsAndResetFarOnes) {
    CdTrackSource source;
    ASSERT_TRUE(source.open("D:\\Track01.cda"));
    // Inside a window that starts at the track's start: more ahead, never behind.
    source.seekBlock(10);
    EXPECT_EQ(source.pendingWindow().start, 0);
    EXPECT_EQ(source.pendingWindow().count, 256 + 128);
    waitIdle(source);

    // 100 sectors past the window's end.
    int32_t end = source.validWindow().count;
    // The window ends at 384, so this seeks to 484. The 256 sectors added carry it to 640,
    // covering the gap and what follows the position.
    source.seekBlock(end + 100);
    EXPECT_EQ(source.pendingWindow().count, end + 256);
    waitIdle(source);
    EXPECT_EQ(source.validWindow().count, end + 256);

    // Far away: a fresh window 128 sectors before the position.
    source.seekBlock(3000);
    // The start moves at once to 2872, before the read is done; the 256 sectors then reach up to
    // 3127.
    EXPECT_EQ(source.validWindow().start, 3000 - 128);
    waitIdle(source);
    EXPECT_EQ(source.validWindow().start, 3000 - 128);
    EXPECT_EQ(source.validWindow().count, 256);
    readThrough(source, 3000, 3050, 0);

    // Just before the window: a read backwards.
    waitIdle(source);
    // Read again because playing up to 3050 may have moved the window.
    int32_t start = source.validWindow().start;
    source.seekBlock(start - 50);
    EXPECT_EQ(source.pendingWindow().start, start - 256);
    waitIdle(source);
    readThrough(source, start - 50, start + 10, 0);
}

TEST_F(CdReaderTest, AFourthSourceFindsNoSlotAndBadEntriesDoNotOpen) {
    std::vector<std::unique_ptr<CdTrackSource>> sources;
    for (int i = 0; i < 3; ++i) {
        sources.push_back(std::make_unique<CdTrackSource>());
        ASSERT_TRUE(sources.back()->open(i == 2 ? "D:\\Track02.cda" : "D:\\Track01.cda"));
    }
    CdTrackSource fourth;
    EXPECT_FALSE(fourth.open("D:\\Track01.cda"));
    // Closing gives the slot back, so the fourth source can open at once.
    sources[1]->close();
    EXPECT_TRUE(fourth.open("D:\\Track01.cda"));

    CdTrackSource other;
    for (const char* bad : {"D:\\Track00.cda", "D:\\Track03.cda", "D:\\Track04.cda", "E:\\Track01.cda",
                            "D:\\Track1.cda", "D:\\Song01.cda", ""})
        EXPECT_FALSE(other.open(bad)) << bad;
}

TEST_F(CdReaderTest, AFailingReadIsNeverPlayedAndIsAskedForAgain) {
    CdTrackSource source;
    ASSERT_TRUE(source.open("D:\\Track01.cda"));
    waitIdle(source);
    hooks.failLba = 300;
    hooks.failuresLeft = -1;
    source.seekBlock(300);
    waitIdle(source);
    // The failed read adds nothing to the valid window, so sector 300 stays out of it.
    EXPECT_EQ(source.validWindow().count, 256);
    std::vector<int16_t> left(588, 5), right(588, 5);
    source.seekBlock(300);
    EXPECT_EQ(source.readBlock(left.data(), right.data()), 0u);
    EXPECT_EQ(left[0], 0);

    hooks.failLba = -1;
    // Lets the request made by the last seek end, whichever way it goes; readThrough then asks
    // again for what is missing.
    waitIdle(source);
    readThrough(source, 290, 320, 0);
}

TEST_F(CdReaderTest, ClosingDuringAReadStopsItAtTheNextChunk) {
    auto source = std::make_unique<CdTrackSource>();
    ASSERT_TRUE(source->open("D:\\Track01.cda"));
    hooks.readDelayMs = 20;
    int32_t before = hooks.audioReads.load();
    source->seekBlock(2000); // a far seek: 256 sectors, 16 chunks
    // Waits until a read has been counted, so that close falls in the middle of the request and
    // not before it.
    while (hooks.audioReads.load() == before)
        std::this_thread::yield();
    source->close();
    int32_t afterClose = hooks.audioReads.load();
    // The source is destroyed while the reader still runs, so the reader must not touch it after
    // close.
    source.reset();
    sleepMilliseconds(100);
    // One chunk may already be under way at close. At 20 ms a chunk, the 100 ms pause would show
    // several more if the request went on.
    EXPECT_LE(hooks.audioReads.load(), afterClose + 1);
    EXPECT_LT(hooks.audioReads.load(), before + 16);
}

// Three decks take all three slots. Decks 0 and 2 read 600 sectors from 0 and 2000, then jump to
// 4000, so near and far requests of different sources mix in one reader.
TEST_F(CdReaderTest, DecksOnSeveralThreadsShareTheReader) {
    std::vector<std::thread> decks;
    for (int deck = 0; deck < 3; ++deck) {
        decks.emplace_back([deck] {
            CdTrackSource source;
            ASSERT_TRUE(source.open(deck == 1 ? "D:\\Track02.cda" : "D:\\Track01.cda"));
            if (deck == 1) {
                readThrough(source, 0, track2Sectors, track2First);
            } else {
                readThrough(source, deck * 1000, deck * 1000 + 600, 0);
                readThrough(source, 4000, 4100, 0);
            }
            source.close();
        });
    }
    for (std::thread& deck : decks)
        deck.join();
}

TEST_F(CdReaderTest, ReleasingTheDriveSilencesItsSources) {
    CdTrackSource source;
    ASSERT_TRUE(source.open("D:\\Track01.cda"));
    // Slows the reads so that the request is likely still running when the drive is released.
    hooks.readDelayMs = 5;
    source.seekBlock(1500);
    cdReleaseDrive("D:");
    std::vector<int16_t> left(588), right(588);
    source.seekBlock(0);
    EXPECT_EQ(source.readBlock(left.data(), right.data()), 0u);
    // A request left pending on a released drive would keep its source waiting without end.
    EXPECT_FALSE(source.readPending());
    CdTrackSource later;
    EXPECT_FALSE(later.open("D:\\Track01.cda"));

    // Once the drive is open again, the source reads as before.
    hooks.readDelayMs = 0;
    ASSERT_EQ(cdOpenDrive("D:", false), 3);
    readThrough(source, 0, 20, 0);
}

} // namespace
