/*
 * Checks how an AudioBlock owns, copies, mixes and scales its samples, on blocks small enough to
 * work out by hand. A block gets storage from init or borrows it through wrap; copies and mixes
 * then follow a BlockRange of source index, destination index and count. A mix also depends on the
 * weights of both blocks.
 */
#include "engine/sources/AudioBlock.h"

#include <gtest/gtest.h>

namespace {

// Writes through data without checking frames, so the block needs storage for at least as many
// values as are passed.
void fill(AudioBlock& block, std::initializer_list<float> values) {
    uint32_t i = 0;
    for (float v : values)
        block.data[i++] = v;
}

} // namespace

TEST(AudioBlock, ResizeKeepsLeadingSamplesAndZeroFreesStorage) {
    AudioBlock block;
    ASSERT_TRUE(block.init(4, 48000));
    fill(block, {1, 2, 3, 4});
    ASSERT_TRUE(block.resize(6));
    EXPECT_EQ(block.frames, 6u);
    EXPECT_EQ(block.data[3], 4.0f);
    EXPECT_EQ(block.data[5], 0.0f);
    ASSERT_TRUE(block.resize(2));
    EXPECT_EQ(block.data[1], 2.0f);
    ASSERT_TRUE(block.resize(0));
    EXPECT_EQ(block.data, nullptr);
    EXPECT_EQ(block.sampleRate, 48000u);
}

TEST(AudioBlock, WrappedBufferIsNeverFreed) {
    float foreign[4] = {1, 2, 3, 4};
    {
        AudioBlock block;
        // Starting from 0 shows that wrap sets the weight itself.
        block.weight = 0;
        block.wrap(foreign, 4, 44100);
        EXPECT_TRUE(block.external);
        EXPECT_EQ(block.weight, AudioBlock::unityWeight);
        block.applyGain(0.5f);
    } // the destructor must detach, not delete
    EXPECT_EQ(foreign[3], 2.0f);
}

TEST(AudioBlock, CopyWithinItselfBehavesAsThroughATemporary) {
    AudioBlock block;
    block.init(6, 44100);
    fill(block, {0, 1, 2, 3, 4, 5});
    // Source 0 and destination 2 overlap over 4 frames: a plain ascending copy would reread its
    // own output and leave 0, 1, 0, 1, 0, 1.
    BlockRange forward{0, 2, 4};
    EXPECT_EQ(block.copyFrom(forward, block), 4u);
    EXPECT_EQ(forward.sourceIndex, 4u);
    EXPECT_EQ(forward.destinationIndex, 6u);
    float expected[] = {0, 1, 0, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(block.data[i], expected[i]) << i;

    BlockRange back{3, 0, 3};
    block.copyFrom(back, block);
    EXPECT_EQ(block.data[0], 1.0f);
    EXPECT_EQ(block.data[2], 3.0f);
}

TEST(AudioBlock, CopyIsClippedToBothBlocks) {
    AudioBlock source, target;
    source.init(4, 44100);
    target.init(4, 44100);
    // The source has 2 frames left from index 2 and the target 3 from index 1, so 2 of the 10 are
    // copied.
    BlockRange range{2, 1, 10};
    EXPECT_EQ(target.copyFrom(range, source), 2u);
    BlockRange none{0, 0, 0};
    EXPECT_EQ(target.copyFrom(none, source), 0u);
}

TEST(AudioBlock, MixFromIsAWeightedAverage) {
    AudioBlock own, other;
    own.init(2, 44100);
    other.init(2, 44100);
    fill(own, {0.25f, 1.0f});
    fill(other, {0.75f, 0.0f});

    other.weight = 0; // a silent source changes nothing
    BlockRange r1{0, 0, 2};
    own.mixFrom(r1, other);
    EXPECT_EQ(own.data[0], 0.25f);

    other.weight = 0x8000; // equal weights: the plain average
    BlockRange r2{0, 0, 2};
    own.mixFrom(r2, other);
    EXPECT_FLOAT_EQ(own.data[0], 0.5f);
    EXPECT_FLOAT_EQ(own.data[1], 0.5f);

    // Set again so the ratio is 1 to 2 whatever the earlier mixes left: (0 * 1 + 0.9 * 2) / 3 =
    // 0.6.
    own.weight = 0x8000;
    other.weight = 0x10000; // twice the weight: two thirds of the source
    fill(own, {0.0f, 0.0f});
    fill(other, {0.9f, -0.9f});
    BlockRange r3{0, 0, 2};
    own.mixFrom(r3, other);
    EXPECT_NEAR(own.data[0], 0.6f, 1e-6);
    EXPECT_NEAR(own.data[1], -0.6f, 1e-6);
}

TEST(AudioBlock, MixIntoASilentBlockCopiesExactly) {
    AudioBlock own, other;
    own.init(1, 44100);
    other.init(1, 44100);
    own.weight = 0;
    fill(own, {0.5f});
    fill(other, {0.123456789f});
    BlockRange range{0, 0, 1};
    own.mixFrom(range, other);
    // Compared exactly: the old 0.5 has weight 0, and the average may not round the source either.
    EXPECT_EQ(own.data[0], 0.123456789f);
}

TEST(AudioBlock, ApplyGainScalesOrClamps) {
    // Gain 2 takes 0.75 to 1.5, which is cut to 1, while gain 1 lets 1.5 through unclamped.
    struct Case {
        float gain, in, out;
    } cases[] = {{2.0f, 0.75f, 1.0f},   {2.0f, -0.75f, -1.0f}, {2.0f, 0.25f, 0.5f},
                 {0.5f, 0.75f, 0.375f}, {1.0f, 1.5f, 1.5f},    {0.0f, 0.75f, 0.0f}};
    for (const Case& c : cases) {
        AudioBlock block;
        block.init(1, 44100);
        block.data[0] = c.in;
        block.applyGain(c.gain);
        EXPECT_EQ(block.data[0], c.out) << "gain " << c.gain << " on " << c.in;
    }
}
