/*
 * Checks how a BlockStream places blocks in lanes and mixes the lanes down to one output or to a
 * panned pair. A test first reserves blocks with store, which returns the lane, then fills them
 * through block(lane, index), and last mixes them into an Output. The position given to a mix is
 * the block just after the last one wanted, so an output of 3 blocks at position 3 receives blocks
 * 0 to 2.
 */
#include "engine/sources/BlockStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

void fillBlock(AudioBlock& block, float value, uint32_t weight, int8_t pan = 0) {
    for (uint32_t i = 0; i < block.frames; ++i)
        block.data[i] = value;
    block.weight = weight;
    block.pan = pan;
}

// A mix target over its own vector. The samples start at 99, a value no test mixes, so untouched
// samples can be told from written silence.
struct Output {
    std::vector<float> samples;
    AudioBlock block;
    explicit Output(uint32_t blocks) : samples(blocks * 128, 99.0f) {
        block.wrap(samples.data(), uint32_t(samples.size()), 44100);
    }
    // The block only borrows the vector's memory, so it lets go before the vector is destroyed.
    ~Output() { block.detach(); }
};

} // namespace

class BlockStreamTest : public ::testing::Test {
protected:
    std::unique_ptr<BlockStream> stream = std::make_unique<BlockStream>();
};

TEST_F(BlockStreamTest, StoreTakesFreeLanesAndPadsGaps) {
    EXPECT_EQ(stream->store(0, 1), 0);
    EXPECT_EQ(stream->store(0, 1), 1); // lane 0 already holds block 0
    EXPECT_EQ(stream->store(1, 1), 0);
    EXPECT_EQ(stream->laneCount(), 2);
    fillBlock(stream->block(1, 0), 0.5f, 0x8000);
    EXPECT_EQ(stream->store(3, 1), 0); // blocks 2 of lane 0 becomes a silent gap
    EXPECT_EQ(stream->block(0, 2).weight, 0u);
    EXPECT_EQ(stream->block(0, 3).sampleRate, 44100u);
}

TEST_F(BlockStreamTest, RefusesBlocksNoLaneCanTake) {
    for (int lane = 0; lane < BlockStream::lanesPerSection; ++lane)
        EXPECT_EQ(stream->store(0, 1), lane);
    EXPECT_EQ(stream->store(0, 1), BlockStream::noLane);
    // Blocks 127 and 128 are asked for, but a lane ends at block 127; the 128 blocks stored below
    // fill one exactly.
    EXPECT_EQ(stream->store(127, 2), BlockStream::noLane); // beyond the lane
    stream->reset();
    EXPECT_EQ(stream->laneCount(), 0);
    EXPECT_EQ(stream->store(0, 128), 0);
}

TEST_F(BlockStreamTest, MixIntoAveragesLanesByWeight) {
    uint16_t a = stream->store(0, 2);
    uint16_t b = stream->store(0, 1);
    fillBlock(stream->block(a, 0), 0.2f, 0x8000);
    fillBlock(stream->block(a, 1), 0.4f, 0x8000);
    fillBlock(stream->block(b, 0), 0.6f, 0x8000);
    Output out(3);
    // Position 0 has no blocks before it, so the output keeps its 99, yet the result is still 2,
    // as in the next call.
    EXPECT_EQ(stream->mixInto(0, out.block, 1), 2u);
    EXPECT_EQ(out.samples[0], 99.0f);
    EXPECT_EQ(stream->mixInto(3, out.block, 0xFF), 2u);
    // Block 0 averages 0.2 and 0.6 at equal weights; block 1 has lane a alone, whose 0.4 comes
    // through unchanged.
    EXPECT_FLOAT_EQ(out.samples[0], 0.4f);
    EXPECT_FLOAT_EQ(out.samples[128], 0.4f);
    // No lane filled block 2: silence, not the block before it again.
    EXPECT_EQ(out.samples[2 * 128 + 5], 0.0f);
}

TEST_F(BlockStreamTest, MaskSelectsSections) {
    uint16_t lane = stream->store(0, 1);
    fillBlock(stream->block(lane, 0), 0.3f, 0x8000);
    Output out(1);
    EXPECT_EQ(stream->mixInto(1, out.block, 2), 0u); // section 0 has mask 1 only
    // With no section selected the output is still cleared, not left at 99.
    EXPECT_EQ(out.samples[0], 0.0f);
}

TEST_F(BlockStreamTest, PairSplitsByPan) {
    // Pan weights of a unity block: -128 gives (32768, 128), 0 gives (16384, 16512), 127 gives (128, 32768).
    struct Case {
        // The table fits (128 - pan) * 128 for A and (129 + pan) * 128 for B, so the two weights
        // add up to 32896 at each pan.
        int8_t pan;
        float weightA, weightB;
    } cases[] = {{-128, 32768, 128}, {0, 16384, 16512}, {127, 128, 32768}};
    for (const Case& c : cases) {
        stream->reset();
        uint16_t loud = stream->store(0, 1);
        uint16_t quiet = stream->store(0, 1);
        fillBlock(stream->block(loud, 0), 1.0f, 0x8000, c.pan);
        fillBlock(stream->block(quiet, 0), 0.0f, 0x8000, 0);
        Output a(1), b(1);
        stream->mixIntoPair(1, a.block, b.block, 1);
        // The silent centred partner enters with 16384 and 16512, so each output is w / (w + partner).
        EXPECT_NEAR(a.samples[0], c.weightA / (c.weightA + 16384), 1e-6) << int(c.pan);
        EXPECT_NEAR(b.samples[0], c.weightB / (c.weightB + 16512), 1e-6) << int(c.pan);
        // The pan weights must not stay in the stored block, or the next mix would scale it a
        // second time.
        EXPECT_EQ(stream->block(loud, 0).weight, 0x8000u);
    }
}

// Full pan still leaves a trace of the other side: a gets (8192 - 64) / 32896, about 0.247 instead
// of 0.25, and b about -0.497 instead of -0.5.
TEST_F(BlockStreamTest, PairWithOneBlockPerSideKeepsChannelsApart) {
    uint16_t left = stream->store(0, 1);
    uint16_t right = stream->store(0, 1);
    fillBlock(stream->block(left, 0), 0.25f, 0x8000, -128);
    fillBlock(stream->block(right, 0), -0.5f, 0x8000, 127);
    Output a(1), b(1);
    stream->mixIntoPair(1, a.block, b.block, 0xFF);
    // Each side takes its own block at weight 32768 and the other at 128.
    EXPECT_NEAR(a.samples[0], (0.25f * 32768 - 0.5f * 128) / 32896, 1e-6);
    EXPECT_NEAR(b.samples[0], (0.25f * 128 - 0.5f * 32768) / 32896, 1e-6);
}
