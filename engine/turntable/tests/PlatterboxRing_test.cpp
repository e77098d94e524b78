/*
 * Checks the ring that carries audio from input packets to output packets, without a device.
 * Frames follow one path: storePacket resamples them into the ring, adaptStep sets the step from
 * the fill level, process converts the frames in place with or without a listener, and buildOutput
 * removes processed frames as packets. The tests with a full cycle keep that order. Counter-valued
 * packets let them recognise lost, repeated or stale frames by value, while the level tests look
 * only at the write position and the step.
 */
#include "engine/turntable/PlatterboxRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A packet of frames whose left sample counts up from first and whose right is its negation.
std::vector<uint8_t> countingPacket(int32_t first, int32_t frames) {
    // Four bytes a frame: left then right, each a 16-bit sample with its low byte first.
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * 4);
    for (int32_t f = 0; f < frames; ++f) {
        const auto l = static_cast<uint16_t>(static_cast<int16_t>(first + f));
        // For -32768 the negation is 32768, which the cast wraps back to -32768, so there the
        // right sample equals the left.
        const auto r = static_cast<uint16_t>(static_cast<int16_t>(-(first + f)));
        bytes[4 * f] = static_cast<uint8_t>(l);
        bytes[4 * f + 1] = static_cast<uint8_t>(l >> 8);
        bytes[4 * f + 2] = static_cast<uint8_t>(r);
        bytes[4 * f + 3] = static_cast<uint8_t>(r >> 8);
    }
    return bytes;
}

// The index counts samples, not frames: frame f has its left sample at 2f and its right at 2f + 1.
int16_t sampleAt(const std::vector<uint8_t>& out, size_t index) {
    return static_cast<int16_t>(static_cast<uint16_t>(out[2 * index] | (out[2 * index + 1] << 8)));
}

// Overwrites both channels with one value and records the size of each call, so a test can tell
// both what was handed over and what came back.
class ConstantListener : public PlatterboxListener {
public:
    explicit ConstantListener(float value) : value_(value) {}
    void processBlock(float* left, float* right, uint32_t frames, int32_t) override {
        sizes.push_back(frames);
        for (uint32_t i = 0; i < frames; ++i)
            left[i] = right[i] = value_;
    }
    std::vector<uint32_t> sizes;

private:
    float value_;
};

// Without a listener every 16-bit value goes out as trunc(x * 32767 / 32768).
TEST(PlatterboxRing, UnprocessedFramesAreOnlyRescaled) {
    // The counter is wider than 16 bits so that the loop can pass 32767 and end. As an example,
    // 30000 scales to 29999.08 and goes out as 29999.
    for (int32_t x = -32768; x < 32768; ++x)
        ASSERT_EQ(PlatterboxRing::toSample(static_cast<float>(x) / 32768.0f),
                  static_cast<int16_t>(std::trunc(x * 32767.0 / 32768.0)))
            << x;
    auto ring = std::make_unique<PlatterboxRing>();
    // Each round feeds 60 packets of 56 frames, 3360 counter values, and the next carries on from
    // there. The last round starts at 31072 and runs past 32767, where the packet's casts wrap.
    for (int32_t first = -32768; first < 32768 - 56; first += 56 * 60) {
        ring->reset();
        for (int32_t p = 0; p < 60; ++p) {
            const auto packet = countingPacket(first + 56 * p, 56);
            ring->storePacket(packet.data(), 224);
        }
        // process overwrites the samples where they lie, so the input has to be copied out first
        // to have something to compare with.
        std::vector<int16_t> before;
        std::vector<int16_t> beforeRight;
        for (int32_t i = 0; i < PlatterboxRing::kFrames; ++i) {
            before.push_back(ring->left(i));
            beforeRight.push_back(ring->right(i));
        }
        const uint32_t m = ring->process(nullptr, 0);
        ASSERT_GT(m, 0u);
        for (uint32_t i = 0; i < m; ++i) {
            const int32_t x = before[i];
            ASSERT_EQ(ring->left(static_cast<int32_t>(i)),
                      static_cast<int16_t>(std::trunc(x * 32767.0 / 32768.0)));
            // The expectation comes from the stored right sample rather than from -x, which would
            // be wrong for -32768.
            ASSERT_EQ(ring->right(static_cast<int32_t>(i)),
                      PlatterboxRing::toSample(beforeRight[i] / 32768.0f));
        }
    }
}

TEST(PlatterboxRing, ListenerOutputIsLimitedAndNanIsSilence) {
    struct Case {
        float in;
        int16_t out;
    };
    // Scaling is by 32767 with truncation towards zero: 0.5 gives 16383.5 and so 16383. The limits
    // are not symmetric: -1.0 scales to -32767, while -3.0 is clamped to -32768.
    const Case cases[] = {{1.0f, 32767},   {2.5f, 32767},     {-1.0f, -32767},
                          {-3.0f, -32768}, {0.5f, 16383},     {-0.5f, -16383},
                          {NAN, 0},        {INFINITY, 32767}, {-INFINITY, -32768}};
    for (const Case& c : cases)
        EXPECT_EQ(PlatterboxRing::toSample(c.in), c.out) << c.in;
}

TEST(PlatterboxRing, ListenerGetsWholeBlocksOnly) {
    auto ring = std::make_unique<PlatterboxRing>();
    ConstantListener listener(0.25f);
    const auto packet = countingPacket(0, 44);
    // Two packets bring 88 frames, less than one block of 128, so process must return 0 and leave
    // the listener alone.
    ring->storePacket(packet.data(), 176);
    ring->storePacket(packet.data(), 176);
    EXPECT_LT(ring->writePosition(), 128.0f);
    EXPECT_EQ(ring->process(&listener, 1), 0u);
    EXPECT_TRUE(listener.sizes.empty());
    for (int i = 0; i < 10; ++i)
        ring->storePacket(packet.data(), 176);
    // Twelve packets have now brought 528 frames. At a step of 1 that is four blocks, 512 frames,
    // handed over in a single call, with 16 left waiting for the next one.
    const uint32_t m = ring->process(&listener, 1);
    ASSERT_EQ(listener.sizes.size(), 1u);
    EXPECT_EQ(m, listener.sizes[0]);
    EXPECT_EQ(m % 128, 0u);
    EXPECT_LT(ring->writePosition() - static_cast<float>(m), 128.0f);
    EXPECT_EQ(ring->left(0), PlatterboxRing::toSample(0.25f));
}

// The length a device reports is cut to the packet's room, and a full ring pins its write position at 4095.
TEST(PlatterboxRing, OverlongPacketsAndOverflowAreContained) {
    auto ring = std::make_unique<PlatterboxRing>();
    std::vector<uint8_t> big(8192, 0x11);
    ring->adaptStep(0); // empty ring: the fastest step
    EXPECT_FLOAT_EQ(ring->step(), PlatterboxRing::kMaxStep);
    // The claimed 8192 bytes would be 2048 frames; at most 56 may be taken, each advancing the
    // write position by one step.
    ring->storePacket(big.data(), static_cast<int32_t>(big.size()));
    EXPECT_LE(ring->writePosition(), 56.0f * PlatterboxRing::kMaxStep + 0.01f);
    int32_t full = 0;
    // 200 packets of 56 frames are 11200, far more than the ring holds, so storePacket must start
    // returning false.
    for (int i = 0; i < 200; ++i)
        if (!ring->storePacket(big.data(), 224)) ++full;
    EXPECT_GT(full, 0);
    EXPECT_FLOAT_EQ(ring->writePosition(), 4095.0f);
}

// Target over level is 28 in the first half and about 0.2 in the second, far outside the range on
// either side, so the step must sit exactly on its limits.
TEST(PlatterboxRing, StepIsLimited) {
    auto ring = std::make_unique<PlatterboxRing>();
    const auto packet = countingPacket(0, 56);
    ring->storePacket(packet.data(), 224);
    ring->adaptStep(32); // target 1568 over a level of 56
    EXPECT_FLOAT_EQ(ring->step(), PlatterboxRing::kMaxStep);
    for (int i = 0; i < 60; ++i)
        ring->storePacket(packet.data(), 224);
    ring->adaptStep(12); // target 668 over a level of about 3400
    EXPECT_FLOAT_EQ(ring->step(), PlatterboxRing::kMinStep);
}

// Every output packet carries 44 frames, after any number of packets, and the accumulator stays small.
TEST(PlatterboxRing, OutputPacketsAlwaysCarry44Frames) {
    auto ring = std::make_unique<PlatterboxRing>();
    std::vector<uint8_t> out(32 * 176);
    const auto packet = countingPacket(100, 45);
    // Each turn stores 32 * 45 = 1440 frames but sends at most 32 * 44 = 1408, so the step has to
    // absorb the surplus for the whole run.
    for (int64_t turn = 0; turn < 5000; ++turn) {
        for (int p = 0; p < 32; ++p)
            ring->storePacket(packet.data(), 180);
        ring->adaptStep(32);
        ring->process(nullptr, 0);
        const uint32_t processedBefore = ring->processed();
        const float levelBefore = ring->writePosition();
        ring->buildOutput(out.data(), 32);
        const uint32_t sent = processedBefore - ring->processed();
        // A turn with fewer than 1408 processed frames sends what there is; buildOutput never
        // takes frames that process has not converted.
        ASSERT_EQ(sent, std::min<uint32_t>(processedBefore, 32 * 44));
        // Sending lowers the write position by the same count as processed, which keeps the two
        // measures in step.
        ASSERT_FLOAT_EQ(levelBefore - ring->writePosition(), static_cast<float>(sent));
        ASSERT_GE(ring->outputAccumulator(), 0);
        ASSERT_LT(ring->outputAccumulator(), 1000);
    }
    // The zero frames after the processed ones: a ring that ran dry sends silence.
    auto dry = std::make_unique<PlatterboxRing>();
    dry->buildOutput(out.data(), 32);
    for (size_t i = 0; i < out.size() / 2; ++i)
        ASSERT_EQ(sampleAt(out, i), 0);
}

// Output frames leave in ring order, and a step above 1 repeats a frame rather than leaving an old one.
TEST(PlatterboxRing, FramesLeaveInOrderWithoutStaleFrames) {
    auto ring = std::make_unique<PlatterboxRing>();
    std::vector<uint8_t> out(12 * 176);
    int32_t counter = 1;
    int32_t previous = 0;
    for (int turn = 0; turn < 400; ++turn) {
        for (int p = 0; p < 12; ++p) {
            // Nine packets of 44 frames and one of 45 average 44.1 a packet, the rate of a 44.1
            // kHz input at one packet a millisecond.
            const int32_t frames = (turn * 12 + p) % 10 == 9 ? 45 : 44;
            const auto packet = countingPacket(counter, frames);
            // A packet that begins just below 30000 runs on to 30043 at most, still within 16
            // bits; the wrap shows only in the next packet.
            counter = (counter + frames) % 30000;
            ring->storePacket(packet.data(), frames * 4);
        }
        ring->adaptStep(12);
        ring->process(nullptr, 0);
        // Output waits for 540 processed frames, more than the 528 that twelve packets take, so no
        // silence gets in among the counter values.
        if (ring->processed() < 45 * 12) continue;
        ring->buildOutput(out.data(), 12);
        for (size_t f = 0; f < out.size() / 4; ++f) {
            const int32_t left = sampleAt(out, 2 * f);
            ASSERT_EQ(sampleAt(out, 2 * f + 1), -left);
            // The counter's wrap drops the value by nearly 30000 and is let through here. A
            // smaller step back, under 100, is a stale frame and fails; going forward, resampling
            // may skip a little, hence the margin of 3.
            if (previous != 0 && left > previous - 100) {
                ASSERT_GE(left, previous) << "turn " << turn;
                ASSERT_LE(left, previous + 3) << "turn " << turn;
            }
            previous = left;
        }
    }
}

// Fed 44.1 frames a millisecond and drained 44, the level settles near 45 n + 128 with a step of about
// 0.9977.
TEST(PlatterboxRing, LevelSettlesNearItsTarget) {
    for (int32_t n : {12, 20, 32}) {
        auto ring = std::make_unique<PlatterboxRing>();
        std::vector<uint8_t> out(static_cast<size_t>(n) * 176);
        const auto packet = countingPacket(0, 45);
        int64_t accumulator = 0;
        double levelSum = 0.0;
        double stepSum = 0.0;
        int samples = 0;
        for (int turn = 0; turn < 2000; ++turn) {
            for (int p = 0; p < n; ++p) {
                // The remainder carries over: nine packets get 44 frames each and leave 900, then
                // the tenth reaches 45000 and gets 45.
                accumulator += 44100;
                const auto frames = static_cast<int32_t>(accumulator / 1000);
                accumulator -= frames * 1000;
                ring->storePacket(packet.data(), frames * 4);
            }
            ring->adaptStep(n);
            // The first 1000 turns are left for settling. The level is read before buildOutput
            // drains the ring, so it is the full level that adaptStep has just worked from.
            if (turn >= 1000) {
                levelSum += ring->writePosition();
                stepSum += ring->step();
                ++samples;
                ASSERT_NEAR(ring->writePosition(), 45.0 * n + 128.0, 16.0) << "n " << n << " turn " << turn;
            }
            ring->process(nullptr, 0);
            if (ring->processed() >= static_cast<uint32_t>(45 * n)) ring->buildOutput(out.data(), n);
        }
        EXPECT_NEAR(levelSum / samples, 45.0 * n + 128.0, 6.0) << n;
        // In balance the frames stored equal the frames sent: 44.1 in times the step is 44 out,
        // whatever n is.
        EXPECT_NEAR(stepSum / samples, 44.0 / 44.1, 0.0005) << n;
    }
}

} // namespace
