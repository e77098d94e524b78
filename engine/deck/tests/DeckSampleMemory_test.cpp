/*
 * Checks the deck's sample ring by filling it from a generated source and reading it back. Each
 * source sample pair encodes its own frame number, so a fetched pair tells exactly which frame it
 * came from. Data takes one path: planLoad picks a run of blocks, writeBlock stores them,
 * commitLoad ends the pass, and fetch then reads from the current position and moves it. A plan
 * that won't be filled is ended with cancelLoad. Fetch direction and read-ahead both depend on the
 * position and the reverse flag, so the tests set these first.
 */
#include "engine/deck/DeckSampleMemory.h"

#include "engine/testing/MemorySource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kBlock = 1024;

class SampleMemoryTest : public ::testing::Test {
protected:
    // The track length of 1000 blocks matches the source below, so a plan that stays inside the
    // track also stays inside the source. The share 0.2 sets the read-ahead limit.
    void SetUp() override { memory->setFormat(44100, kBlock, 1000, 0.2f); }

    // One read-ahead pass from source blocks, as the deck's stream does it; the planned count.
    int32_t readAhead(int32_t maxBlocks) {
        int32_t first = 0;
        int32_t count = 0;
        memory->planLoad(&first, &count, 8, maxBlocks);
        if (count > 0) {
            // One seek is enough because the planned blocks are consecutive and each readBlock
            // moves the source on by one. An empty plan skips all of this, commit included.
            source.seekBlock(first);
            for (int32_t b = first; b < first + count; ++b) {
                source.readBlock(left.data(), right.data());
                memory->writeBlock(b, left.data(), right.data());
            }
            memory->commitLoad();
        }
        return count;
    }

    // Fetches count frames and returns the frame index of each, or -1 for silence.
    std::vector<int64_t> fetchFrames(uint32_t count) {
        std::vector<float> l(count), r(count);
        memory->fetch(count, l.data(), r.data());
        std::vector<int64_t> frames;
        for (uint32_t i = 0; i < count; ++i)
            frames.push_back(l[i] == 0.0f && r[i] == 0.0f ? -1 : int64_t(frameOfSamples(l[i], r[i])));
        return frames;
    }

    std::unique_ptr<DeckSampleMemory> memory = std::make_unique<DeckSampleMemory>();
    MemorySource source{memorySpec(1000 * kBlock)};
    std::vector<int16_t> left = std::vector<int16_t>(kBlock), right = std::vector<int16_t>(kBlock);
};

TEST_F(SampleMemoryTest, FetchWithNothingHeldGivesSilenceAndMovesOnToTheEnd) {
    // Filled with 1.0 so that the zeros counted below must have been written by fetch.
    std::vector<float> l(4096, 1.0f), r(4096, 1.0f);
    EXPECT_FALSE(memory->fetch(4096, l.data(), r.data()));
    EXPECT_EQ(memory->position(), 4096u);
    EXPECT_EQ(std::count(l.begin(), l.end(), 0.0f), 4096);

    // Only 100 frames remain, so a fetch of 4096 stops at the track's end and returns true.
    // Another fetch there still writes silence and leaves the position alone.
    memory->setPosition(1000 * kBlock - 100);
    EXPECT_TRUE(memory->fetch(4096, l.data(), r.data()));
    EXPECT_EQ(memory->position(), 1000 * kBlock);
    l.assign(4096, 1.0f);
    EXPECT_TRUE(memory->fetch(16, l.data(), r.data()));
    EXPECT_EQ(l[0], 0.0f);
    EXPECT_EQ(memory->position(), 1000 * kBlock);
}

TEST_F(SampleMemoryTest, PlanningFollowsTheAheadLimitAndTheMinimum) {
    // 2048 blocks of capacity, 409 of them ahead at 0.2; the empty window [0, 0) holds block 0.
    int32_t first = 0;
    int32_t count = 0;
    memory->planLoad(&first, &count, 8, 17);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 17);
    // Drops the plan without writing anything, so the filling below starts again from block 0.
    memory->cancelLoad();

    // Fill up to the limit: then nothing more until the position moves.
    int32_t total = 0;
    // 409 is four full requests of 100 and 9 over, and 9 still clears the minimum of eight.
    while (int32_t n = readAhead(100))
        total += n;
    EXPECT_EQ(total, 409);
    EXPECT_EQ(memory->endBlock(), 409);
    // Five blocks of room are below the minimum of eight.
    memory->setPosition(5 * kBlock);
    // At block 5 the limit is 5 + 409 = 414 and the window ends at 409, which leaves five blocks.
    // A refused plan reports count 0 and first -1. At block 8 there is room for exactly eight.
    memory->planLoad(&first, &count, 8, 100);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(first, -1);
    memory->setPosition(8 * kBlock);
    EXPECT_EQ(readAhead(100), 8);
}

TEST_F(SampleMemoryTest, HeldFramesComeBackForwardsAndBackwards) {
    readAhead(40); // blocks 0 .. 39
    // Frame 10238 is two before the start of block 10, so the four frames run across a block
    // boundary.
    memory->setPosition(10 * kBlock - 2);
    std::vector<int64_t> frames = fetchFrames(4);
    EXPECT_EQ(frames, (std::vector<int64_t>{10238, 10239, 10240, 10241}));

    memory->setReverse(true);
    // Reading backwards starts with the frame at the position itself: 10241, 10240, 10239, which
    // leaves the position at 10238.
    memory->setPosition(10 * kBlock + 1);
    frames = fetchFrames(3);
    EXPECT_EQ(frames, (std::vector<int64_t>{10241, 10240, 10239}));
    EXPECT_EQ(memory->position(), 10 * kBlock - 2);

    // The frame at the window's end is not held, backwards either.
    memory->setPosition(40 * kBlock);
    // Still in reverse: frame 40960 belongs to block 40, just outside the window, and 40959 is the
    // last one held.
    frames = fetchFrames(2);
    EXPECT_EQ(frames, (std::vector<int64_t>{-1, 40 * kBlock - 1}));
}

TEST_F(SampleMemoryTest, FramesBeforeTheWindowAreSilentAfterAJumpBack) {
    // With a request of 40, a quarter is 10 blocks, so the window starts at 500 - 10 = 490 and
    // ends before 530.
    memory->setPosition(500 * kBlock);
    readAhead(40); // the window restarts a quarter request behind: blocks 490 .. 529
    EXPECT_EQ(memory->firstBlock(), 490);
    EXPECT_EQ(memory->endBlock(), 530);
    // A ring slot of frame 100 holds nothing of frame 100: silence, not another frame's audio.
    memory->setPosition(100);
    std::vector<int64_t> frames = fetchFrames(8);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), -1), 8);
}

TEST_F(SampleMemoryTest, ReversePlanNearTheEndStaysInsideTheTrack) {
    memory->setReverse(true);
    memory->setPosition(999 * kBlock + 10);
    int32_t first = 0;
    int32_t count = 0;
    // Even in reverse the run is given by its lowest block: 17 blocks ending at 1000 are 983 to
    // 999, which include the one being played.
    memory->planLoad(&first, &count, 8, 17);
    EXPECT_EQ(first + count, 1000);
    EXPECT_EQ(count, 17);
    memory->cancelLoad();
    EXPECT_GT(readAhead(17), 0);
    std::vector<int64_t> frames = fetchFrames(3);
    EXPECT_EQ(frames, (std::vector<int64_t>{999 * kBlock + 10, 999 * kBlock + 9, 999 * kBlock + 8}));
}

TEST_F(SampleMemoryTest, SquareWaveOverviewAndPeakGain) {
    std::vector<int16_t> square(kBlock);
    // Sixteen samples at the top, then sixteen at the bottom, so every block holds both extremes.
    for (uint32_t i = 0; i < kBlock; ++i)
        square[i] = (i / 16) % 2 ? int16_t(-32768) : int16_t(32767);
    int32_t first = 0;
    int32_t count = 0;
    memory->planLoad(&first, &count, 8, 8);
    for (int32_t b = 0; b < count; ++b)
        memory->writeBlock(b, square.data(), square.data());
    memory->commitLoad();
    std::vector<uint8_t> out(2 * 8, 0x55);
    // An overview column is two signed bytes, the highest level and then the lowest: 32767 gives
    // 127 and -32768 gives -128. The extra 0.001 ms puts the position just past the start of block
    // 1, clear of rounding.
    memory->readOverview(0, 1024 * 1000.0 / 44100 + 0.001, out.data(), 4);
    EXPECT_EQ(int8_t(out[0]), 127);
    EXPECT_EQ(int8_t(out[1]), -128);
    EXPECT_FLOAT_EQ(memory->peakGain(), 1.0f);

    // Columns outside the window stay as they were.
    std::fill(out.begin(), out.end(), 0x55);
    // Block 8 is the first one not held, so all eight columns, 16 bytes, must keep the filler
    // 0x55.
    memory->readOverview(0, 1000.0 * 8 * kBlock / 44100 + 1.0, out.data(), 8);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0x55), 16);
}

TEST_F(SampleMemoryTest, PeakGainFollowsTheLoudestSample) {
    std::vector<int16_t> half(kBlock, 0);
    // The gain is 32768 divided by the largest magnitude: 32768 / 16384 = 2. The peak counts as
    // soon as a block is written, without a plan or commit.
    half[7] = 16384;
    half[8] = -1000;
    memory->writeBlock(0, half.data(), half.data());
    EXPECT_FLOAT_EQ(memory->peakGain(), 2.0f);
    // A new format forgets the peak. With no block written the gain is 32768, as for a peak of 1.
    memory->setFormat(44100, kBlock, 1000, 0.2f);
    EXPECT_FLOAT_EQ(memory->peakGain(), 32768.0f);
}

TEST_F(SampleMemoryTest, OverviewOfAHalfRateTrackStepsByHalfColumns) {
    memory->setFormat(22050, kBlock, 1000, 0.2f);
    std::vector<int16_t> level(kBlock);
    for (int32_t b = 0; b < 8; ++b) {
        // Each block is flat and louder than the one before. The loudest, 7 * 2560 = 17920, stays
        // positive, so the bytes below can be compared unsigned.
        std::fill(level.begin(), level.end(), int16_t(b * 2560));
        memory->writeBlock(b, level.data(), level.data());
    }
    int32_t first = 0;
    int32_t count = 0;
    // The blocks are already written; this plan and commit of the same eight only bring them into
    // the window.
    memory->planLoad(&first, &count, 8, 8);
    memory->commitLoad();
    std::vector<uint8_t> out(2 * 8, 0);
    memory->readOverview(0, 0.0, out.data(), 8);
    // Columns 0, 0, 1, 1, 2, 2, ...: two output columns for each column of the track.
    for (int j = 0; j < 8; j += 2)
        EXPECT_EQ(out[2 * j], out[2 * j + 2]) << j;
    EXPECT_LT(out[2 * 2], out[2 * 4]);
}

} // namespace
