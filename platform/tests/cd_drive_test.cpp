/*
 * Runs CdDrive against simulated drives backed by an image file, without hardware. The fixture
 * writes a disc of two audio tracks, 40 and 30 sectors, whose content tells the sector number, and
 * installs its own device system. Tests adjust options or hooks, open a drive and read a range
 * into RecordingSink; the chunks recorded there and the commands logged by the hooks then show
 * what was delivered and by which road. Options must be set before openDrive, which registers the
 * drive with them.
 */
#include "platform/cdrom/CdDrive.h"
#include "platform/cdrom/CdImage.h"
#include "platform/cdrom/SimCdDrive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Every 16-bit word of a sector holds its sector number, so a sector read from the wrong place shows.
void lbaPattern(uint32_t lba, uint8_t* sector) {
    // Only the low 16 bits are written, low byte first: sector 300 gives 0x2C, 0x01. That is
    // enough to tell the 70 sectors of these discs apart.
    for (uint32_t i = 0; i < cdRawSectorSize; i += 2) {
        sector[i] = uint8_t(lba);
        sector[i + 1] = uint8_t(lba >> 8);
    }
}

bool holdsPattern(const uint8_t* data, uint32_t lba) {
    uint8_t expected[cdRawSectorSize];
    lbaPattern(lba, expected);
    return std::memcmp(data, expected, cdRawSectorSize) == 0;
}

struct Chunk {
    int32_t first;
    int32_t end;
    uint32_t bytes;
    bool patternOk;
};

// Judges the data during the call and keeps only the verdict, not the pointer. A chunk with no
// bytes counts as good, since the checking loop does not run.
class RecordingSink : public CdChunkSink {
public:
    void onChunk(int32_t first, int32_t end, const uint8_t* data, uint32_t bytes) override {
        bool ok = true;
        for (uint32_t i = 0; i < bytes / cdRawSectorSize; ++i)
            ok = ok && holdsPattern(data + i * cdRawSectorSize, uint32_t(first) + i);
        chunks.push_back({first, end, bytes, ok});
        if (abortOnFirst != nullptr) abortOnFirst->requestAbort();
    }
    std::vector<Chunk> chunks;
    CdDrive* abortOnFirst = nullptr;
};

class CdDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/selvane-cd-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        image = folder + "/disc.img";
        ASSERT_TRUE(writeCdImage(image, std::vector<CdImageTrack>{{40}, {30}}, lbaPattern));
        options.hooks = &hooks;
        setCdDeviceSystem(&system);
    }
    void TearDown() override {
        // The system is a member of the fixture, so it is taken out here before it is destroyed.
        setCdDeviceSystem(nullptr);
        std::filesystem::remove_all(folder);
    }

    // Opens drive E: with the options, reads its table and sets 16 sectors a read.
    void openDrive() {
        system.addDrive('E', image, options);
        // The lower-case letter must find the drive added as 'E'.
        ASSERT_EQ(drive.init('e'), cdOk);
        ASSERT_EQ(drive.readToc(), cdOk);
        ASSERT_TRUE(drive.setSectorsPerRead(16));
    }

    std::vector<uint8_t> opcodes() const {
        std::vector<uint8_t> out;
        for (const ScsiCommand& command : hooks.commands())
            out.push_back(command.bytes[0]);
        return out;
    }

    std::string folder, image;
    SimCdHooks hooks;
    SimCdOptions options;
    ImageCdSystem system;
    CdDrive drive;
};

TEST_F(CdDriveTest, DeviceControlsReadTheTableAndRangesInChunks) {
    openDrive();
    EXPECT_EQ(drive.method(), CdAccessMethod::DeviceControls);
    EXPECT_EQ(drive.letter(), 'E');
    ASSERT_EQ(drive.table().count, 2);
    EXPECT_EQ(unpackMsf(drive.table().length[0]), 40);

    RecordingSink sink;
    // Twenty sectors at 16 a read: 5 to 20, then 21 to 24, then the empty mark at 25.
    drive.setReadRange(5, 25);
    EXPECT_EQ(drive.readRange(sink), cdOk);
    ASSERT_EQ(sink.chunks.size(), 3u);
    EXPECT_EQ(sink.chunks[0].first, 5);
    EXPECT_EQ(sink.chunks[0].bytes, 16 * cdRawSectorSize);
    EXPECT_EQ(sink.chunks[1].first, 21);
    EXPECT_EQ(sink.chunks[1].bytes, 4 * cdRawSectorSize);
    EXPECT_TRUE(sink.chunks[0].patternOk && sink.chunks[1].patternOk);
    // The end mark.
    EXPECT_EQ(sink.chunks[2].first, 25);
    EXPECT_EQ(sink.chunks[2].end, 25);
    // The device-control road sends no SCSI commands through the hooks.
    EXPECT_TRUE(opcodes().empty());
}

TEST_F(CdDriveTest, WithoutDeviceControlsAnMmcDriveReadsWithReadCdAndKeepsItsBlockSetting) {
    options.controls = false;
    openDrive();
    EXPECT_EQ(drive.method(), CdAccessMethod::PassThrough);
    EXPECT_TRUE(drive.mmc());
    EXPECT_EQ(drive.readKind(), 3);
    RecordingSink sink;
    drive.setReadRange(60, 70);
    EXPECT_EQ(drive.readRange(sink), cdOk);
    ASSERT_EQ(sink.chunks.size(), 2u);
    EXPECT_TRUE(sink.chunks[0].patternOk);
    drive.unload();
    std::vector<uint8_t> sent = opcodes();
    // No MODE SELECT is sent, and the last command is still a READ CD after unload, so unloading
    // had nothing to restore.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x15), 0);
    EXPECT_EQ(sent.back(), 0xBE);
}

TEST_F(CdDriveTest, AToshibaWithoutMmcReadsLongBlocksAndGetsItsBlockSettingBackAtUnload) {
    options.controls = false;
    options.mmc = false;
    options.vendor = "TOSHIBA";
    openDrive();
    EXPECT_EQ(drive.readKind(), 0);
    EXPECT_EQ(drive.sectorSize(), 2368);
    EXPECT_EQ(hooks.blockLength.load(), 2368u);
    RecordingSink sink;
    drive.setReadRange(0, 20);
    EXPECT_EQ(drive.readRange(sink), cdOk);
    ASSERT_EQ(sink.chunks.size(), 3u);
    // The sink steps by cdRawSectorSize, so the pattern holds only if the extra bytes of each
    // 2368-byte block were removed before delivery.
    EXPECT_TRUE(sink.chunks[0].patternOk && sink.chunks[1].patternOk);
    drive.unload();

    std::vector<ScsiCommand> sent = hooks.commands();
    ASSERT_FALSE(sent.empty());
    // Our setting first (after the drive's was read), the drive's own last.
    auto firstSelect = std::find_if(sent.begin(), sent.end(), [](auto& c) { return c.bytes[0] == 0x15; });
    ASSERT_NE(firstSelect, sent.end());
    EXPECT_NE(std::find_if(sent.begin(), firstSelect, [](auto& c) { return c.bytes[0] == 0x1A; }),
              firstSelect);
    EXPECT_EQ(sent.back().bytes[0], 0x15);
    EXPECT_EQ(hooks.blockLength.load(), 2048u);
}

struct KindCase {
    const char* vendor;
    uint8_t readOpcode;
};

TEST_F(CdDriveTest, VendorsWithoutMmcReadWithTheirCommand) {
    for (const KindCase& c : {KindCase{"NEC", 0x28}, KindCase{"RICOH", 0xD8}, KindCase{"ACME", 0xD8}}) {
        // Fresh hooks for each vendor keep the command lists apart; they are declared before the
        // drive so that they outlive it.
        SimCdHooks local;
        SimCdOptions o;
        o.controls = false;
        o.mmc = false;
        o.vendor = c.vendor;
        o.hooks = &local;
        system.addDrive('F', image, o);
        CdDrive other;
        ASSERT_EQ(other.init('F'), cdOk) << c.vendor;
        ASSERT_EQ(other.readToc(), cdOk);
        ASSERT_TRUE(other.setSectorsPerRead(16));
        RecordingSink sink;
        other.setReadRange(3, 9);
        EXPECT_EQ(other.readRange(sink), cdOk) << c.vendor;
        ASSERT_FALSE(sink.chunks.empty());
        EXPECT_TRUE(sink.chunks[0].patternOk) << c.vendor;
        EXPECT_EQ(local.commands().back().bytes[0], c.readOpcode) << c.vendor;
    }
}

TEST_F(CdDriveTest, InitFallsBackAndReportsWhyNoRoadWorks) {
    // An empty system gives cdNoDrives. Once a drive exists, cdNoAspi is the answer both for E:,
    // whose two roads fail, and for G:, which is not there.
    EXPECT_EQ(drive.init('E'), cdNoDrives);

    options.controls = false;
    options.refused = {0x12}; // INQUIRY fails: pass-through is no use either
    system.addDrive('E', image, options);
    EXPECT_EQ(drive.init('E'), cdNoAspi);
    EXPECT_EQ(drive.method(), CdAccessMethod::Aspi);
    EXPECT_EQ(drive.init('G'), cdNoAspi);

    RecordingSink sink;
    drive.setReadRange(0, 4);
    EXPECT_NE(drive.readRange(sink), cdOk);
    EXPECT_TRUE(sink.chunks.empty());
}

TEST_F(CdDriveTest, AChunkThatKeepsFailingEndsTheRangeWithAnError) {
    // Sector 20 lies in the second chunk, 16 to 31, so the first chunk reads well and the second
    // uses up its attempts.
    hooks.failLba = 20;
    openDrive();
    RecordingSink sink;
    drive.setReadRange(0, 40);
    EXPECT_NE(drive.readRange(sink), cdOk);
    // The good first chunk only; the failed one and the end mark never reach the sink.
    ASSERT_EQ(sink.chunks.size(), 1u);
    EXPECT_EQ(sink.chunks[0].first, 0);
    EXPECT_EQ(hooks.audioReads.load(), 1 + CdDrive::attemptsPerChunk);

    // Two failures are within the three attempts.
    hooks.failuresLeft = 2;
    sink.chunks.clear();
    EXPECT_EQ(drive.readRange(sink), cdOk);
    // Chunks of 16, 16 and 8 sectors and the end mark; the range starts again at 0 without another
    // setReadRange.
    EXPECT_EQ(sink.chunks.size(), 4u);
    EXPECT_TRUE(sink.chunks[1].patternOk);
}

TEST_F(CdDriveTest, TheAbortFlagStopsTheLoop) {
    openDrive();
    RecordingSink sink;
    drive.setReadRange(0, 64);
    drive.requestAbort();
    // An abort is no error: the result is cdOk, but the sink gets no end mark, and that is what
    // tells a stopped range from a finished one.
    EXPECT_EQ(drive.readRange(sink), cdOk);
    EXPECT_TRUE(sink.chunks.empty());

    drive.clearAbort();
    sink.abortOnFirst = &drive;
    EXPECT_EQ(drive.readRange(sink), cdOk);
    EXPECT_EQ(sink.chunks.size(), 1u);
}

TEST_F(CdDriveTest, ABrokenTableOfContentsOrImageLeavesNoTracks) {
    std::vector<uint8_t> toc = makeTocAnswer({{40}, {30}});
    // Claims 120 as the last track, far more than the three descriptors present.
    toc[3] = 120;
    ASSERT_TRUE(writeCdImage(image, toc, 70, lbaPattern));
    system.addDrive('E', image, options);
    ASSERT_EQ(drive.init('E'), cdOk);
    EXPECT_EQ(drive.readToc(), cdTocUnreadable);
    EXPECT_EQ(drive.table().count, 0);

    std::string junk = folder + "/junk.img";
    std::FILE* file = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // fputs stops at the first zero byte, so the file holds nine bytes: the eight letters and the
    // 0x01.
    std::fputs("SCXCDIMG\x01\0\0\0", file);
    std::fclose(file);
    CdImage opened;
    EXPECT_FALSE(opened.open(junk));
    EXPECT_FALSE(opened.open(folder + "/missing.img"));
}

TEST_F(CdDriveTest, ReadsPastTheDiscFail) {
    openDrive();
    RecordingSink sink;
    // The disc ends after sector 69, so the first chunk, 60 to 75, runs over the end and even its
    // readable sectors are not delivered.
    drive.setReadRange(60, 80);
    EXPECT_NE(drive.readRange(sink), cdOk);
    EXPECT_TRUE(sink.chunks.empty());
}

} // namespace
