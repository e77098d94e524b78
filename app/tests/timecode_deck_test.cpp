// Deck A steered by a timecode record through the simulated Platterbox: a record from the tests' own signal
// generator (speeds, backwards play, lifts as digital silence, needle drops, noise) streams through the real
// device into the application's deck block, and what the deck rendered is held against where the needle
// was. Figures are printed so that a run shows how close the deck follows.

#include "support/VinylDeckRig.h"

#include "engine/turntable/TimecodeDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double vinylRate = 44100.0;
constexpr double vinylLeadIn = VinylDeckTake::kLeadIn;
// The deck sounds while an output sample exceeds 16 of 32767 (-66 dBFS).
constexpr float audible = 16.0f / 32767.0f;

size_t atSecond(double seconds) {
    return static_cast<size_t>(seconds * vinylRate);
}

// The mean decoded speed over [from, to) against the speed the needle really had on the listener's time
// line (the device's ring drops a frame now and then, which the decoder sees as speed).
double decodedBias(const VinylDeckTake& take, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t k = from; k < to; ++k)
        sum += take.decoded[k];
    const double mean = sum / static_cast<double>(to - from);
    const double truth = (take.wanted(to - 1) - take.wanted(from)) / static_cast<double>(to - 1 - from);
    return mean / truth - 1.0;
}

class VinylDeck : public ::testing::Test {
protected:
    VinylDeckRig rig;
    VinylDeckTake take;
};

TEST_F(VinylDeck, PlaysAtTheRecordsSpeedForwards) {
    for (double speed : {0.5, 1.0, 1.5}) {
        SCOPED_TRACE(speed);
        VinylDeckRig own;
        ASSERT_TRUE(own.ready());
        VinylRecordSignal record({}, vinylLeadIn + 20.0 * vinylRate, {VinylStretch::hold(4.0, speed)}, 4.5);
        VinylDeckTake t;
        ASSERT_TRUE(own.play(record, 4.0, t));
        const double ratio = playedOverTravelled(t, atSecond(2.0), atSecond(3.9));
        const double place = worstPlace(t, atSecond(2.0), atSecond(3.9));
        std::printf("forward %.2f: speed error %+.4f %%, worst place %.2f ms\n", speed, 100.0 * (ratio - 1.0),
                    1000.0 * place / vinylRate);
        EXPECT_NEAR(ratio, 1.0, 0.001);
        EXPECT_LT(place, 0.005 * vinylRate);
    }
}

TEST_F(VinylDeck, PlaysBackwardsAtTheRecordsSpeedAndTurnsWithoutAJump) {
    ASSERT_TRUE(rig.ready());
    // Forwards first: backwards the record gives no places.
    VinylRecordSignal record({}, vinylLeadIn + 30.0 * vinylRate,
                             {VinylStretch::hold(1.5, 1.0), VinylStretch::ramp(0.1, 1.0, -1.0),
                              VinylStretch::hold(4.0, -1.0), VinylStretch::ramp(0.1, -1.0, 1.0),
                              VinylStretch::hold(1.5, 1.0)},
                             7.5);
    ASSERT_TRUE(rig.play(record, 7.2, take));
    const double ratio = playedOverTravelled(take, atSecond(2.0), atSecond(5.5));
    const double drift = worstPlace(take, atSecond(2.0), atSecond(5.6));
    const double after = worstPlace(take, atSecond(5.8), atSecond(7.1));
    const double step = largestStep(take, atSecond(5.5), atSecond(6.5));
    std::printf(
        "backwards: speed error %+.4f %%, worst place %.2f ms; after the turn %.2f ms, largest step %.1f "
        "frames\n",
        100.0 * (ratio - 1.0), 1000.0 * drift / vinylRate, 1000.0 * after / vinylRate, step);
    EXPECT_NEAR(ratio, 1.0, 0.001);
    EXPECT_LT(drift, 0.005 * vinylRate);
    EXPECT_LT(after, 0.005 * vinylRate);
    EXPECT_LT(step, 8.0);
}

TEST_F(VinylDeck, TheDeckFallsSilentWhenTheNeedleLeaves) {
    ASSERT_TRUE(rig.ready());
    // Lifted twice, each time put back where the platter has carried its place.
    VinylRecordSignal record({}, vinylLeadIn + 20.0 * vinylRate,
                             {VinylStretch::hold(2.0, 1.0), VinylStretch::lift(0.4, -1.0),
                              VinylStretch::hold(1.0, 1.0), VinylStretch::lift(0.4, -1.0),
                              VinylStretch::hold(0.6, 1.0)},
                             4.6);
    ASSERT_TRUE(rig.play(record, 4.4, take));
    size_t from = atSecond(1.0);
    for (int lift = 0; lift < 2; ++lift) {
        SCOPED_TRACE(lift);
        const size_t left = take.firstWhere(from, false);
        const size_t back = take.firstWhere(left, true);
        ASSERT_LT(back, take.frames());
        size_t lastMoving = left;
        size_t lastSound = left;
        double fastest = 0.0;
        // The chunk the needle lands in moves from its start.
        for (size_t k = left; k + 128 < back; ++k) {
            if (take.moving[k] != 0.0) lastMoving = k;
            if (take.level[k] > audible) lastSound = k;
            if (k >= left + atSecond(0.02)) fastest = std::max(fastest, std::fabs(take.decoded[k]));
        }
        const double stopped = 1000.0 * static_cast<double>(lastMoving - left) / vinylRate;
        const double reaction = 1000.0 * static_cast<double>(lastSound - left) / vinylRate;
        std::printf(
            "lift %d: the deck moved %.1f ms and sounded %.1f ms into the lift; speed 20 ms on %.4f\n", lift,
            stopped, reaction, fastest);
        EXPECT_LE(reaction, 20.0);
        EXPECT_EQ(fastest, 0.0);
        // Nothing it sounded in the lift lay further past the needle's place when it left than the silence a
        // few lost packets make, which the deck bridges, and a chunk and a half.
        size_t ahead = 0;
        for (size_t k = left; k < back; ++k)
            if (playedCleanly(take, k) &&
                take.played[k] > take.wanted(left) + TimecodeDecoder::kNeedleOffFrames + 192.0)
                ++ahead;
        EXPECT_EQ(ahead, 0u);
        from = back;
    }
}

// A USB packet that arrives spoiled reaches the deck as 44 frames of digital silence. Runs of one, two, three
// and five of them, with the needle on the record all along: every chunk goes on at the record's speed and
// place, and none falls silent.
TEST_F(VinylDeck, SpoiledPacketsKeepTheRecordsSpeedAndPlace) {
    const int32_t runs[] = {1, 2, 3, 5};
    for (double speed : {1.0, 1.5}) {
        SCOPED_TRACE(speed);
        VinylDeckRig own;
        ASSERT_TRUE(own.ready());
        for (int32_t r = 0; r < 4; ++r)
            own.spoilPackets(2.0 + 0.5 * r, runs[r]);
        VinylRecordSignal record({}, vinylLeadIn + 20.0 * vinylRate, {VinylStretch::hold(4.5, speed)}, 5.0);
        VinylDeckTake t;
        ASSERT_TRUE(own.play(record, 4.2, t));
        const size_t from = atSecond(1.8);
        const size_t to = atSecond(4.1);
        // The silent runs the spoiled packets left in the input (the device's ring may drop a frame of one).
        std::vector<size_t> gaps;
        for (size_t k = from; k < to; ++k) {
            if (!t.silent[k]) continue;
            size_t end = k;
            while (end < to && t.silent[end])
                ++end;
            gaps.push_back(end - k);
            k = end;
        }
        ASSERT_EQ(gaps.size(), 4u);
        for (size_t g = 0; g < gaps.size(); ++g)
            EXPECT_NEAR(static_cast<double>(gaps[g]), 44.0 * runs[g], 2.0) << "gap " << g;
        double worstSpeed = 0.0;
        int32_t silentChunks = 0;
        for (size_t c = from / 128; c < to / 128; ++c) {
            const size_t k = 128 * c;
            const double wanted = record.speedAt(t.source[k]);
            worstSpeed = std::max(worstSpeed, std::fabs(t.moving[k] - wanted) / wanted);
            bool sounded = false;
            for (size_t i = k; i < k + 128; ++i)
                sounded = sounded || t.level[i] > audible;
            if (!sounded || t.moving[k] == 0.0) ++silentChunks;
        }
        const double place = worstPlace(t, from, to);
        std::printf(
            "spoiled packets at %.1f: worst chunk speed error %.2f %%, worst place %.2f ms, %d silent "
            "chunks\n",
            speed, 100.0 * worstSpeed, 1000.0 * place / vinylRate, silentChunks);
        EXPECT_LT(worstSpeed, 0.05);
        EXPECT_LT(place, 0.001 * vinylRate);
        EXPECT_EQ(silentChunks, 0);
    }
}

// After the needle lands the deck sounds only the place where it is (silence until that is known), and
// finds it within 25 ms.
TEST_F(VinylDeck, AfterANeedleDropTheDeckPlaysOnlyTheNewPlace) {
    struct Drop {
        double landAt; // seconds of the record
        double speed;  // of the record after the landing, first for a second, then forwards
    };
    const Drop drops[] = {{70.0, 1.0}, {18.0, 1.0}, {52.0, 1.0}, {75.0, -1.0}, {10.0, 0.5}};
    double worstDelay = 0.0;
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.landAt);
        VinylDeckRig own(120.0, false);
        ASSERT_TRUE(own.ready());
        VinylRecordSignal record({}, vinylLeadIn + 30.0 * vinylRate,
                                 {VinylStretch::hold(2.0, 1.0),
                                  VinylStretch::lift(0.3, vinylLeadIn + drop.landAt * vinylRate, drop.speed),
                                  VinylStretch::hold(1.0, drop.speed),
                                  VinylStretch::ramp(0.1, drop.speed, 1.0), VinylStretch::hold(1.0, 1.0)},
                                 4.6);
        VinylDeckTake t;
        ASSERT_TRUE(own.play(record, 4.3, t));
        const size_t landed = t.landing(atSecond(1.0));
        ASSERT_LT(landed, t.frames());
        double wrong = 0.0;
        size_t found = t.frames();
        for (size_t k = landed; k < t.frames(); ++k) {
            if (!playedCleanly(t, k)) continue;
            const double off = std::fabs(t.played[k] - t.wanted(k));
            wrong = std::max(wrong, off);
            if (found == t.frames() && off < 0.002 * vinylRate) found = k;
        }
        const double delay = 1000.0 * static_cast<double>(found - landed) / vinylRate;
        std::printf(
            "drop to %.1f s at speed %.1f: heard at the right place %.1f ms after landing, farthest off "
            "%.1f ms\n",
            drop.landAt, drop.speed, delay, 1000.0 * wrong / vinylRate);
        EXPECT_LT(wrong, 0.005 * vinylRate);
        ASSERT_LT(found, t.frames());
        if (drop.speed > 0.0) worstDelay = std::max(worstDelay, delay);
    }
    EXPECT_LE(worstDelay, 25.0);
}

TEST_F(VinylDeck, NoiseDoesNotBiasTheSpeed) {
    for (double noise : {-200.0, -40.0, -35.0}) {
        SCOPED_TRACE(noise);
        VinylDeckRig own;
        ASSERT_TRUE(own.ready());
        VinylRecordSignal::Options options;
        options.peakDbfs = -18.0;
        options.noiseDbfs = noise;
        VinylRecordSignal record(options, vinylLeadIn + 20.0 * vinylRate, {VinylStretch::hold(8.0, 1.0)},
                                 8.5);
        VinylDeckTake t;
        ASSERT_TRUE(own.play(record, 8.0, t));
        const double bias = decodedBias(t, atSecond(2.5), atSecond(7.9));
        const double ratio = playedOverTravelled(t, atSecond(2.5), atSecond(7.9));
        std::printf("noise %.0f dBFS (record peak %.0f dBFS): decoded speed bias %+.4f %%, deck speed error "
                    "%+.4f %%\n",
                    noise, options.peakDbfs, 100.0 * bias, 100.0 * (ratio - 1.0));
        // Within 0.05 % at -40 dBFS of noise; at -35 dBFS the noise has three times the power.
        EXPECT_LT(std::fabs(bias), noise > -38.0 ? 0.001 : 0.0005);
        EXPECT_NEAR(ratio, 1.0, 0.001);
    }
}

// The decoder alone on the record, block by block: the mean speed it reads under white noise, against the
// record's. Without noise the speed is exact; noise jitters the half-cycles, and the speed must not lean
// to one side for it.
TEST(VinylDecoder, NoiseDoesNotBiasTheSpeed) {
    struct Case {
        double peak;
        double noise;
        double limit;
    };
    const Case cases[] = {
        {-20.0, -200.0, 0.0001}, {-20.0, -40.0, 0.0005}, {-14.0, -35.0, 0.0005}, {-8.0, -35.0, 0.0005}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noise);
        TimecodeDecoder decoder;
        VinylRecordSignal::Options options;
        options.peakDbfs = c.peak;
        options.noiseDbfs = c.noise;
        VinylRecordSignal record(options, vinylLeadIn + 20.0 * vinylRate, {VinylStretch::hold(8.0, 1.0)},
                                 8.1);
        int16_t block[256];
        double sum = 0.0;
        int n = 0;
        for (int b = 0; b < int(8.0 * vinylRate / 128); ++b) {
            record.fill(block, 128);
            double position = -1.0;
            double speed = 0.0;
            decoder.process(block, 128, &position, &speed);
            if (b * 128 > 3.0 * vinylRate) {
                sum += speed;
                ++n;
            }
        }
        const double bias = sum / n - 1.0;
        std::printf("decoder, record peak %.0f dBFS, noise %.0f dBFS: speed bias %+.4f %%\n", c.peak, c.noise,
                    100.0 * bias);
        EXPECT_EQ(decoder.state(), TimecodeDecoder::Tracking);
        EXPECT_LT(std::fabs(bias), c.limit);
    }
}

} // namespace
