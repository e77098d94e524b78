/*
 * Checks Mp3Source against encoded fixture files and against files damaged on purpose. Native file
 * names pass through programPath before they reach open, while readBytes and writeBytes take them
 * as they are. readAll produces a sequential decode that serves as the reference for the seek and
 * Info frame tests, with Block's equality comparing both channels. The damage tests write into a
 * temporary folder and can rewrite a file while a source has it open.
 */
#include "engine/sources/Mp3Source.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string fixture(const char* name) {
    return std::string(SOURCES_FIXTURE_DIR) + "/" + name;
}

// The 1152 samples fit the largest block among the fixtures. An MPEG-2 block fills 576 of them, so
// blocks compare reliably because both sides start from the same fill.
struct Block {
    std::vector<int16_t> left = std::vector<int16_t>(1152, 7);
    std::vector<int16_t> right = std::vector<int16_t>(1152, 7);
    bool operator==(const Block& other) const = default;
};

// Every block of the file read from its start.
std::vector<Block> readAll(Mp3Source& source) {
    // The count comes from the source, so it must be open already. Afterwards the source stands
    // past its last block, which the seek test relies on for its read that returns 0.
    std::vector<Block> blocks(size_t(source.blockCount()));
    source.seekBlock(0);
    for (Block& b : blocks)
        EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), uint32_t(source.blockSize()));
    return blocks;
}

} // namespace

TEST(Mp3Source, ReportsTheFormatOfEachFixture) {
    struct Case {
        const char* file;
        int32_t rate, blockSize, blockCount, bitRate;
        bool variable;
    } cases[] = {
        {"cbr64-stereo.mp3", 44100, 1152, 117, 64000, false},
        {"cbr64-stereo-noinfo.mp3", 44100, 1152, 116, 64000, false},
        {"cbr32-mono.mp3", 44100, 1152, 116, 32000, false},
        {"mpeg2-cbr24-stereo.mp3", 22050, 576, 117, 24000, false},
        {"vbr-stereo-id3.mp3", 44100, 1152, 117, -1, true},
    };
    for (const Case& c : cases) {
        Mp3Source source;
        ASSERT_TRUE(source.open(programPath(fixture(c.file)).c_str())) << c.file;
        // The name does not follow the file name here, unlike WavSource, which reports "track" for
        // track.wav.
        EXPECT_STREQ(source.name(), "Unknown");
        EXPECT_EQ(source.sampleRate(), c.rate) << c.file;
        EXPECT_EQ(source.blockSize(), c.blockSize) << c.file;
        EXPECT_EQ(source.blockCount(), c.blockCount) << c.file;
        // The length is made of whole blocks: 1152 * 117 = 134784 frames for the first fixture.
        EXPECT_EQ(source.lengthFrames(), c.blockSize * c.blockCount) << c.file;
        // One duration suits all the fixtures, because 1152 / 44100 and 576 / 22050 are both
        // 26.1224 ms.
        EXPECT_NEAR(source.msPerBlock(), 26.1224, 1e-3) << c.file;
        EXPECT_EQ(source.isVariableBitRate(), c.variable) << c.file;
        // A bit rate of -1 in the table means that no exact value is expected, just a plausible
        // range.
        if (c.bitRate > 0)
            EXPECT_EQ(source.bitRate(), c.bitRate) << c.file;
        else // the Xing header's average, in bits per second
            EXPECT_TRUE(source.bitRate() > 24000 && source.bitRate() < 96000) << source.bitRate();
        EXPECT_EQ(source.currentBlock(), 0);
    }
}

TEST(Mp3Source, SeekingGivesTheSamplesOfReadingFromTheStart) {
    for (const char* file :
         {"cbr64-stereo.mp3", "vbr-stereo-id3.mp3", "cbr32-mono.mp3", "mpeg2-cbr24-stereo.mp3"}) {
        Mp3Source source;
        ASSERT_TRUE(source.open(programPath(fixture(file)).c_str())) << file;
        std::vector<Block> sequential = readAll(source);
        Block end;
        EXPECT_EQ(source.readBlock(end.left.data(), end.right.data()), 0u) << file;
        // Every block, backwards, so that each seek comes from somewhere else.
        for (int32_t block = source.blockCount() - 1; block >= 0; --block) {
            // Reading block n leaves the source at n + 1, so the next seek goes back two blocks.
            // Layer III frames can borrow bits from earlier frames and overlap with the one
            // before, so the samples match only if a seek rebuilds that state.
            source.seekBlock(block);
            EXPECT_EQ(source.currentBlock(), block);
            Block b;
            ASSERT_EQ(source.readBlock(b.left.data(), b.right.data()), uint32_t(source.blockSize()));
            EXPECT_TRUE(b == sequential[size_t(block)]) << file << " block " << block;
            EXPECT_EQ(source.currentBlock(), block + 1);
        }
    }
}

TEST(Mp3Source, MonoIsDuplicatedAndTheEndGivesNothing) {
    Mp3Source source;
    ASSERT_TRUE(source.open(programPath(fixture("cbr32-mono.mp3")).c_str()));
    std::vector<Block> blocks = readAll(source);
    EXPECT_EQ(blocks[50].left, blocks[50].right);
    // Without this check, two silent channels would pass as duplicated mono.
    EXPECT_NE(blocks[50].left, std::vector<int16_t>(1152, 0));
    // A target far past the end is clamped to blockCount, one past the last block, where a read
    // gives nothing.
    source.seekBlock(1 << 30);
    EXPECT_EQ(source.currentBlock(), source.blockCount());
    Block b;
    EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 0u);
}

// The Info frame is a block of its own: the music starts exactly one block later than in the same stream
// without it, so cue points and stripes keep their places whichever way a file was encoded.
TEST(Mp3Source, TheInfoFrameIsKeptAsABlock) {
    Mp3Source withInfo, without;
    ASSERT_TRUE(withInfo.open(programPath(fixture("cbr64-stereo.mp3")).c_str()));
    ASSERT_TRUE(without.open(programPath(fixture("cbr64-stereo-noinfo.mp3")).c_str()));
    // Fatal on failure, because the loop below indexes a[i + 1] for each block of b and needs the
    // extra one.
    ASSERT_EQ(withInfo.blockCount(), without.blockCount() + 1);
    std::vector<Block> a = readAll(withInfo);
    std::vector<Block> b = readAll(without);
    // The Info frame carries no music, so its block plays as silence.
    EXPECT_EQ(a[0].left, std::vector<int16_t>(1152, 0));
    for (size_t i = 0; i < b.size(); ++i)
        ASSERT_TRUE(a[i + 1] == b[i]) << "block " << i;
}

class Mp3DamageTest : public ::testing::Test {
protected:
    // Each call overwrites the same file, so a source opened on an earlier result finds the new
    // bytes under its path.
    std::string damaged(const std::vector<uint8_t>& bytes) {
        std::string native = folder.file("damaged.mp3");
        writeBytes(native, bytes);
        return programPath(native);
    }
    TempFolder folder;
};

TEST_F(Mp3DamageTest, RefusesFilesWithoutAudio) {
    Mp3Source source;
    // The letter 'a' is 0x61, so the text holds no 0xFF byte with which a frame header could
    // start.
    std::vector<uint8_t> text(5000, 'a');
    EXPECT_FALSE(source.open(damaged(text).c_str()));
    // A failed open leaves the source empty: its block size is 0 and reads deliver nothing.
    EXPECT_EQ(source.blockSize(), 0);
    Block b;
    EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 0u);
    EXPECT_FALSE(source.open(damaged({}).c_str()));
    EXPECT_FALSE(source.open(nullptr));
    // Layer II is not decoded by the program.
    std::vector<uint8_t> layer2;
    for (int i = 0; i < 20; ++i) {
        std::vector<uint8_t> frame(417, 0);
        // The layer bits in 0xFD are 10, meaning Layer II; Layer III would have 01. The sync bits
        // are valid, so the refusal has to come from the layer.
        frame[0] = 0xFF, frame[1] = 0xFD, frame[2] = 0x90, frame[3] = 0x00;
        layer2.insert(layer2.end(), frame.begin(), frame.end());
    }
    EXPECT_FALSE(source.open(damaged(layer2).c_str()));
}

TEST_F(Mp3DamageTest, SurvivesCorruptAndMissingData) {
    std::vector<uint8_t> bytes = readBytes(fixture("cbr64-stereo.mp3"));
    // Guards the writes below, which reach up to byte 8999.
    ASSERT_GT(bytes.size(), 20000u);
    for (size_t i = 8000; i < 9000; ++i) // garbage over several frames, headers included
        bytes[i] = uint8_t(i * 37);
    Mp3Source source;
    ASSERT_TRUE(source.open(damaged(bytes).c_str()));
    Block b;
    int32_t delivered = 0;
    // The loop stops at the first read of 0, so a source that gave up at the damage would miss the
    // lower bound below.
    while (source.readBlock(b.left.data(), b.right.data()) > 0)
        ++delivered;
    // At 64 kbit/s and 44100 Hz a frame takes about 209 bytes, so 1000 bad bytes touch five or six
    // frames. The margin of 8 leaves room for resynchronising.
    EXPECT_GE(delivered, source.blockCount() - 8);
    EXPECT_LE(delivered, source.blockCount());

    // A file cut short after open ends its reads early instead of replaying old samples.
    std::vector<uint8_t> whole = readBytes(fixture("cbr64-stereo.mp3"));
    std::string path = damaged(whole);
    Mp3Source cut;
    ASSERT_TRUE(cut.open(path.c_str()));
    whole.resize(whole.size() / 2);
    // This is the file that cut has open, now half as long. Block 100 of 117 lies beyond the cut.
    writeBytes(folder.file("damaged.mp3"), whole);
    cut.seekBlock(100);
    EXPECT_EQ(cut.readBlock(b.left.data(), b.right.data()), 0u);
    // The buffer has to be silent even though the read returned 0, so that a caller ignoring the
    // count plays no stale samples.
    EXPECT_EQ(b.left, std::vector<int16_t>(1152, 0));
}
