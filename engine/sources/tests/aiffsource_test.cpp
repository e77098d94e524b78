/*
 * Builds AIFF and AIFC files as byte vectors, opens them through the fixture's source and checks
 * the reported format, the samples and the refusals. Expected samples carry a gain of 32000 /
 * 32768, so 16-bit full scale comes back as 31999 and -32000. The stereo ramp makes a sample tell
 * its frame and channel, which exposes a read that starts at the wrong place.
 */
#include "engine/sources/AiffSource.h"
#include "engine/sources/ExtendedFloat.h"
#include "support/SourceFileTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 16-bit big-endian stereo samples: left = frame, right = -frame.
std::vector<uint8_t> stereo16(uint32_t frames) {
    return stereoRamp16(frames, true);
}

} // namespace

class AiffSourceTest : public SourceFileTest<AiffSource> {
protected:
    AiffSourceTest() : SourceFileTest("song.aif") {}
};

// Fractions are cut off, not rounded (22050.5 gives 22050, 0.75 gives 0). 4294967295 is the
// largest value that fits, and 1e12 stops there instead of wrapping.
TEST(ExtendedFloat, ConvertsRatesAndSaturates) {
    struct Case {
        double value;
        uint32_t expected;
    } cases[] = {{44100.0, 44100},
                 {22050.5, 22050},
                 {8000.0, 8000},
                 {1.0, 1},
                 {0.75, 0},
                 {0.0, 0},
                 {4294967295.0, 4294967295u},
                 {1e12, UINT32_MAX}};
    for (const Case& c : cases) {
        uint8_t bytes[10];
        encodeExtended(c.value, bytes);
        EXPECT_EQ(extendedToUInt32(bytes), c.expected) << c.value;
    }
    uint8_t negative[10];
    encodeExtended(44100.0, negative);
    // The top bit of the first byte is the sign; a negative rate must give 0, not its magnitude.
    negative[0] |= 0x80;
    EXPECT_EQ(extendedToUInt32(negative), 0u);
}

TEST_F(AiffSourceTest, ReadsBlocksAndReportsFormat) {
    ASSERT_TRUE(openBytes(makeAiff({}, stereo16(2000))));
    EXPECT_STREQ(source.name(), "AIFF");
    EXPECT_EQ(source.sampleRate(), 44100);
    EXPECT_EQ(source.bitRate(), 44100 * 2 * 16);
    EXPECT_EQ(source.lengthFrames(), 2000);
    EXPECT_EQ(source.blockCount(), 2);
    Block b;
    EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 1024u);
    EXPECT_EQ(b.left[1000], 1000 * 32000 / 32768);
    // 2000 frames are one full block of 1024 and 976 more, so index 976 is the first silent sample
    // of the second block.
    EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 976u);
    EXPECT_EQ(b.left[976], 0);
    EXPECT_EQ(source.currentBlock(), 2);
    EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 0u);

    // Seeking must work after the end was reached. The comparison also needs the read that
    // returned 0 to have left b alone, as b still has to hold block 1.
    source.seekBlock(1);
    Block again;
    source.readBlock(again.left.data(), again.right.data());
    EXPECT_EQ(again.left, b.left);
    EXPECT_EQ(again.right, b.right);
}

// Each case holds a single frame, so one read must return 1. Wider samples count by their top 16
// bits: 24-bit C0 00 00 is -16384, which the gain makes -16000. The sowt cases store the low byte
// first, and 8-bit samples are signed, so 0x80 is the negative extreme.
TEST_F(AiffSourceTest, ConvertsWidthsAndByteOrders) {
    struct Case {
        const char* what;
        AiffSpec spec;
        std::vector<uint8_t> frame;
        int16_t left, right;
    } cases[] = {
        {"16-bit top", {}, {0x7F, 0xFF, 0x80, 0x00}, 31999, -32000},
        {"8-bit mono", {false, "NONE", 1, 8}, {0x7F}, 31750, 31750},
        {"8-bit negative", {false, "NONE", 1, 8}, {0x80}, -32000, -32000},
        {"24-bit", {false, "NONE", 2, 24}, {0x40, 0x00, 0x00, 0xC0, 0x00, 0x00}, 16000, -16000},
        {"AIFC NONE", {true, "NONE", 1, 16}, {0x40, 0x00}, 16000, 16000},
        {"AIFC sowt", {true, "sowt", 1, 16}, {0x00, 0x40}, 16000, 16000},
        {"sowt 24-bit", {true, "sowt", 1, 24}, {0x00, 0x00, 0xC0}, -16000, -16000},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(openBytes(makeAiff(c.spec, c.frame))) << c.what;
        Block b;
        EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 1u) << c.what;
        EXPECT_EQ(b.left[0], c.left) << c.what;
        EXPECT_EQ(b.right[0], c.right) << c.what;
    }
}

TEST_F(AiffSourceTest, FindsChunksInAnyOrderAndHonoursTheSoundOffset) {
    AiffSpec spec;
    spec.soundBeforeCommon = true;
    spec.soundOffset = 6;
    ASSERT_TRUE(openBytes(makeAiff(spec, stereo16(10))));
    Block b;
    EXPECT_EQ(source.readBlock(b.left.data(), b.right.data()), 10u);
    EXPECT_EQ(b.left[0], 0);
    // -288000 / 32768 truncates to -8. Six bytes are one and a half stereo frames, so reading from
    // the wrong start would shift the ramp and swap the channels.
    EXPECT_EQ(b.right[9], -9 * 32000 / 32768);
}

// The sound data is the same 64 frames in every table case, so the header alone has to cause the
// refusal. Rates 2000 and 10^9 lie on either side of the playable range, 4000 to 192000.
TEST_F(AiffSourceTest, RefusesHostileHeaders) {
    struct Case {
        const char* what;
        AiffSpec spec;
    } cases[] = {
        {"float AIFC", {true, "fl32", 2, 16}},
        {"a-law AIFC", {true, "alaw", 2, 16}},
        {"three channels", {false, "NONE", 3, 16}},
        {"12 bits", {false, "NONE", 2, 12}},
        {"32 bits", {false, "NONE", 2, 32}},
        {"rate 0",
         [] {
             AiffSpec s;
             s.zeroRate = true;
             return s;
         }()},
        {"rate 10^9",
         [] {
             AiffSpec s;
             s.rate = 1e9;
             return s;
         }()},
        {"rate 2000",
         [] {
             AiffSpec s;
             s.rate = 2000;
             return s;
         }()},
        {"no frames",
         [] {
             AiffSpec s;
             s.framesOverride = 0;
             return s;
         }()},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(openBytes(makeAiff(c.spec, stereo16(64)))) << c.what;

    std::vector<uint8_t> negativeForm = makeAiff({}, stereo16(8));
    // Byte 4 is the high byte of the big-endian FORM size; 0x80 makes that size negative when
    // taken as signed.
    negativeForm[4] = 0x80;
    EXPECT_FALSE(openBytes(negativeForm));
    std::vector<uint8_t> notAiff = makeAiff({}, stereo16(8));
    // Byte 8 begins the form type, which now reads WIFF.
    notAiff[8] = 'W';
    EXPECT_FALSE(openBytes(notAiff));
}

TEST_F(AiffSourceTest, FramesBeyondTheFileAreNotPlayed) {
    AiffSpec spec;
    spec.framesOverride = 100000; // the header promises more than the file holds
    std::vector<uint8_t> bytes = makeAiff(spec, stereo16(1500));
    ASSERT_TRUE(openBytes(bytes));
    EXPECT_EQ(source.lengthFrames(), 1500);
    // A stereo 16-bit frame takes 4 bytes, so this removes 500 of the 1500 frames. It relies on
    // the sound data being the last thing makeAiff writes.
    bytes.resize(bytes.size() - 500 * 4); // and a file cut short
    ASSERT_TRUE(openBytes(bytes));
    EXPECT_EQ(source.lengthFrames(), 1000);
}
