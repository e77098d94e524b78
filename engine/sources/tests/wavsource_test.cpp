/*
 * Checks WavSource on files that makeWav builds from a WavSpec and openBytes writes to a temporary
 * folder. The samples are mostly a ramp in which left equals the frame number and right its
 * negative, so a value read back shows which frame it came from. Blocks hold 1024 frames, and the
 * tests follow them through seeking, format conversion and a short last block. Others expect open
 * to refuse bad headers, or to play what a truncated file still holds.
 */
#include "engine/sources/WavSource.h"
#include "support/SourceFileTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 16-bit little-endian samples: left = frame, right = -frame.
std::vector<uint8_t> stereo16(uint32_t frames) {
    return stereoRamp16(frames, false);
}

} // namespace

class WavSourceTest : public SourceFileTest<WavSource> {
protected:
    // Each openBytes call in a test rewrites this one file and reopens the same source. The name
    // without its extension is what source.name() reports.
    WavSourceTest() : SourceFileTest("track.wav") {}
};

TEST_F(WavSourceTest, ReadsBlocksAndReportsFormat) {
    ASSERT_TRUE(openBytes(makeWav({}, stereo16(2000))));
    EXPECT_STREQ(source.name(), "track");
    EXPECT_EQ(source.sampleRate(), 44100);
    EXPECT_EQ(source.bitRate(), 44100 * 16 * 2);
    EXPECT_EQ(source.blockSize(), 1024);
    EXPECT_EQ(source.blockCount(), 2);
    // The length counts whole blocks, so 2000 frames are reported as 2 * 1024.
    EXPECT_EQ(source.lengthFrames(), 2048);
    EXPECT_NEAR(source.msPerBlock(), 1024000.0 / 44100, 1e-3);
    Block b;
    EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 1024u);
    EXPECT_EQ(b.left[5], 5);
    EXPECT_EQ(b.right[5], -5);
    // The return value counts real frames: 2000 - 1024 = 976. The last of them, at index 975, is
    // frame 1999.
    EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 976u);
    EXPECT_EQ(b.left[975], 1999);
    EXPECT_EQ(b.left[976], 0); // the rest of the last block is silence, not the block before
    EXPECT_EQ(source.currentBlock(), 2);
    EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 0u);
    source.close();
    // Closing also resets what the source reports about the file.
    EXPECT_STREQ(source.name(), "");
    EXPECT_EQ(source.bitRate(), -1);
}

TEST_F(WavSourceTest, SeekGivesTheSameSamplesAsReadingOn) {
    ASSERT_TRUE(openBytes(makeWav({}, stereo16(5000))));
    // 5000 frames make four full blocks and one of 904. Whole vectors are compared below, so the
    // silent tail of the last block has to match too.
    Block sequential[5];
    for (Block& b : sequential)
        source.readBlock(b.left.data(), b.right.data());
    // The order mixes forward and backward jumps and includes the short last block. seekBlock
    // returns the frame at which the block starts, such as 3072 for block 3.
    for (int block : {3, 0, 4, 2}) {
        Block b;
        EXPECT_EQ(source.seekBlock(block), block * 1024);
        EXPECT_EQ(source.currentBlock(), block);
        source.readBlock(b.left.data(), b.right.data());
        EXPECT_EQ(b.left, sequential[block].left) << block;
        EXPECT_EQ(b.right, sequential[block].right) << block;
    }
    // Negative targets are clamped to the start.
    EXPECT_EQ(source.seekBlock(-3), 0);
    source.seekBlock(1 << 30); // clamped to the end
    Block b;
    EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 0u);
}

TEST_F(WavSourceTest, ConvertsEverySampleWidth) {
    // 8-bit samples are unsigned around 0x80, so 0xFF becomes (255 - 128) * 256 = 32512. Wider
    // samples keep their top 16 bits: the 24-bit bytes 11 34 12 give 0x1234, and AA FF FF give -1.
    // Mono goes to both channels.
    struct Case {
        uint16_t channels, width;
        std::vector<uint8_t> frame; // one frame in the file's layout
        int16_t left, right;
    } cases[] = {
        {1, 1, {0x00}, -32768, -32768},
        {1, 1, {0x80}, 0, 0},
        {1, 1, {0xFF}, 32512, 32512},
        {2, 1, {0x00, 0xFF}, -32768, 32512},
        {1, 2, {0x34, 0x12}, 0x1234, 0x1234},
        {2, 2, {0xFF, 0x7F, 0x00, 0x80}, 32767, -32768},
        {2, 3, {0x11, 0x34, 0x12, 0xAA, 0xFF, 0xFF}, 0x1234, -1},
        {1, 4, {0x11, 0x22, 0x00, 0x80}, -32768, -32768},
    };
    for (const Case& c : cases) {
        WavSpec spec;
        spec.channels = c.channels;
        // The block align has to agree with channels and width, because open refuses headers where
        // it does not fit.
        spec.blockAlign = uint16_t(c.channels * c.width);
        spec.bits = uint16_t(c.width * 8);
        ASSERT_TRUE(openBytes(makeWav(spec, c.frame))) << c.channels << "x" << c.width;
        Block b;
        EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 1u);
        EXPECT_EQ(b.left[0], c.left) << c.channels << "x" << c.width;
        EXPECT_EQ(b.right[0], c.right) << c.channels << "x" << c.width;
    }
}

TEST_F(WavSourceTest, WalksOverOtherChunksPaddedOrNot) {
    for (bool padded : {true, false}) {
        WavSpec spec;
        // Without a pad byte the 7-byte LIST body puts the next chunk at an odd offset. The reader
        // has to find "fact" and then "data" in both layouts.
        spec.extraChunks = {{"LIST", std::vector<uint8_t>(7, 'x')}, {"fact", {1, 2, 3, 4}}};
        spec.padOddChunks = padded;
        spec.fmtSize = 18; // a WAVEFORMATEX with its cbSize
        ASSERT_TRUE(openBytes(makeWav(spec, stereo16(10)))) << padded;
        EXPECT_EQ(source.blockCount(), 1);
        Block b;
        EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 10u);
        EXPECT_EQ(b.left[9], 9);
    }
}

TEST_F(WavSourceTest, RefusesHostileHeaders) {
    struct Case {
        const char* what;
        // Each case starts from a valid default spec and spoils one property, so a refusal can be
        // traced to it.
        WavSpec spec;
    } cases[] = {
        {"float format",
         [] {
             WavSpec s;
             s.formatTag = 3;
             return s;
         }()},
        {"six channels",
         [] {
             WavSpec s;
             s.channels = 6;
             // Six channels of 2 bytes make 12, which keeps the align consistent and leaves the
             // channel count as the reason to refuse.
             s.blockAlign = 12;
             return s;
         }()},
        {"no channels",
         [] {
             WavSpec s;
             s.channels = 0;
             return s;
         }()},
        {"block align 0",
         [] {
             WavSpec s;
             s.blockAlign = 0;
             return s;
         }()},
        {"block align odd",
         [] {
             WavSpec s;
             // Three bytes cannot be divided evenly between two channels.
             s.blockAlign = 3;
             return s;
         }()},
        {"block align 10",
         [] {
             WavSpec s;
             // Ten bytes over two channels would mean 5 per sample, while the widths converted
             // above go up to 4.
             s.blockAlign = 10;
             return s;
         }()},
        {"rate 0",
         [] {
             WavSpec s;
             s.rate = 0;
             return s;
         }()},
        {"rate 10^9",
         [] {
             WavSpec s;
             s.rate = 1000000000;
             return s;
         }()},
        {"short fmt",
         [] {
             WavSpec s;
             // Cuts off the bits field, the last two bytes of the format.
             s.fmtSize = 14;
             return s;
         }()},
        {"data first",
         [] {
             WavSpec s;
             s.dataBeforeFormat = true;
             return s;
         }()},
    };
    for (const Case& c : cases) {
        // The samples are good in each case, so the refusal depends on the header alone.
        EXPECT_FALSE(openBytes(makeWav(c.spec, stereo16(100)))) << c.what;
        Block b;
        EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 0u) << c.what;
    }
}

TEST_F(WavSourceTest, RefusesBrokenFiles) {
    std::vector<uint8_t> good = makeWav({}, stereo16(100));
    std::vector<uint8_t> notRiff = good;
    notRiff[0] = 'X';
    // Twenty bytes hold the 12-byte RIFF header and the format chunk's id and size, but nothing of
    // its body.
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 20);
    WavSpec hugeChunk;
    hugeChunk.extraChunks = {{"junk", {}}};
    std::vector<uint8_t> huge = makeWav(hugeChunk, stereo16(100));
    // The junk chunk starts at 36, after 12 bytes of RIFF header and 24 of format chunk. Its
    // little-endian size becomes 0xFF0000FF, which leads far past the end of the file, so the data
    // chunk is not reached.
    huge[36 + 4] = 0xFF; // the junk chunk claims nearly 4 GB
    huge[36 + 7] = 0xFF;
    for (const auto& bytes : {notRiff, headerOnly, huge, std::vector<uint8_t>{}})
        EXPECT_FALSE(openBytes(bytes));
    EXPECT_FALSE(source.open("C:\\no\\such\\file.wav"));
    EXPECT_FALSE(source.open(nullptr));
}

TEST_F(WavSourceTest, PlaysWhatATruncatedFileHolds) {
    WavSpec spec;
    spec.dataSizeOverride = 0xFFFFFFFF; // a recording that never finished its header
    ASSERT_TRUE(openBytes(makeWav(spec, stereo16(1500))));
    // The count follows from the 1500 frames present, not from the claimed size: one full block
    // and one of 476.
    EXPECT_EQ(source.blockCount(), 2);
    Block b;
    source.seekBlock(1);
    EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 476u);
    EXPECT_EQ(b.left[475], 1499);

    // Data that is cut short after open is read as silence, never as the previous block again.
    std::string native = folder.file("shrinking.wav");
    writeBytes(native, makeWav({}, stereo16(3000)));
    WavSource shrinking;
    ASSERT_TRUE(shrinking.open(programPath(native).c_str()));
    std::vector<uint8_t> bytes = readBytes(native);
    // The header takes 12 + 24 + 8 = 44 bytes, and 1100 of the 3000 frames stay behind it.
    bytes.resize(44 + 1100 * 4);
    writeBytes(native, bytes);
    shrinking.readBlock(b.left.data(), b.right.data());
    // The count still follows the length found at open, so the read reports a full block although
    // 1100 - 1024 = 76 frames are left on disk.
    EXPECT_EQ(shrinking.readBlock(b.left.data(), b.right.data()), 1024u);
    EXPECT_EQ(b.left[75], 1099);
    EXPECT_EQ(b.left[76], 0);
    // The read before filled this place with 1000, so a zero proves that the tail was cleared.
    EXPECT_EQ(b.left[1000], 0);
}
