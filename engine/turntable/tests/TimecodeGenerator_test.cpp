#include "engine/turntable/CoarsePositionTable.h"
#include "engine/turntable/TimecodeGenerator.h"
#include "engine/turntable/TimecodeWeight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Peak {
    int64_t frame;
    int value;
};

// The local extrema of one channel of interleaved frames.
std::vector<Peak> peaksOf(const std::vector<int16_t>& frames, int channel) {
    std::vector<Peak> peaks;
    for (size_t f = 1; f + 1 < frames.size() / 2; ++f) {
        const int a = frames[2 * (f - 1) + channel], b = frames[2 * f + channel],
                  c = frames[2 * (f + 1) + channel];
        if ((b > a && b >= c) || (b < a && b <= c)) peaks.push_back({static_cast<int64_t>(f), b});
    }
    return peaks;
}

std::vector<int16_t> play(TimecodeGenerator& generator, int frames) {
    std::vector<int16_t> out(2 * static_cast<size_t>(frames));
    generator.generate(out.data(), frames);
    return out;
}

} // namespace

// At nominal speed extremum n of channel 0 peaks at n * 18.375 frames with the height of its bit, maxima on
// even n; channel 1 peaks half a bit earlier.
TEST(TimecodeGenerator, PeaksCarryTheRecordsBits) {
    TimecodeGenerator::Settings settings;
    settings.level = 10000.0;
    const double start = 1000.0 * 18.375;
    TimecodeGenerator generator(settings, start);
    const auto frames = play(generator, 18375);
    for (int channel = 0; channel < 2; ++channel) {
        const auto peaks = peaksOf(frames, channel);
        ASSERT_GT(peaks.size(), 900u);
        for (const Peak& p : peaks) {
            const double at = (start + static_cast<double>(p.frame)) / 18.375 + (channel == 1 ? 0.5 : 0.0);
            const auto n = static_cast<int64_t>(std::llround(at));
            const double height = generator.record().bit(channel, n) ? 10000.0 : 5000.0;
            const double sign = n % 2 == 0 ? 1.0 : -1.0;
            // Frames sample the peak up to half a frame away from its top.
            EXPECT_NEAR(p.value, sign * height, 0.01 * height + 1.0)
                << "channel " << channel << " extremum " << n;
        }
    }
}

TEST(TimecodeGenerator, ChannelOneCarriesFramesOfMarkerAndCoarseCode) {
    const PositionCode code(PositionCode::kTaps, PositionCode::kSeed, PositionCode::kBits);
    const TimecodeRecord record(code);
    for (const int64_t frame : {0LL, 1LL, 1000LL, 100001LL}) {
        const int64_t first = TimecodeRecord::kFirstCodeExtremum + 16 * frame;
        int32_t bits = 0;
        for (int k = 0; k < 16; ++k)
            bits = (bits << 1) | record.bit(1, first + k);
        EXPECT_EQ(bits >> 12, 0xE);
        EXPECT_EQ(coarsePositionTable()[bits & 0xFFF], TimecodeRecord::coarseIndexOfFrame(frame));
    }
    EXPECT_EQ(record.bit(0, TimecodeRecord::kFirstCodeExtremum - 1), 0);
    EXPECT_EQ(record.bit(1, TimecodeRecord::kFirstCodeExtremum + PositionCode::kBits), 0);
}

TEST(TimecodeGenerator, AmplitudeFollowsThePickupCurve) {
    for (const double speed : {0.5, 1.0, 2.0}) {
        TimecodeGenerator::Settings settings;
        settings.level = 10000.0;
        settings.lowRatio = 1.0; // every extremum at full height
        TimecodeGenerator generator(settings, 1.0e6, {TimecodeMove::hold(10.0, speed)});
        const auto frames = play(generator, 8820);
        int top = 0;
        for (const Peak& p : peaksOf(frames, 0))
            top = std::max(top, std::abs(p.value));
        const double expected = 10000.0 * timecodeWeight(1.0) / timecodeWeight(speed);
        EXPECT_NEAR(top, expected, 0.01 * expected) << "speed " << speed;
    }
}

TEST(TimecodeGenerator, MovesThroughRampsLiftsAndDrops) {
    TimecodeGenerator generator(TimecodeGenerator::Settings{}, 1000.0,
                                {TimecodeMove::ramp(1.0, 0.0, 2.0), TimecodeMove::lift(0.5, 5.0e6, 1.0),
                                 TimecodeMove::scratch(1.0, 0.0, 1.0, 2.0)});
    play(generator, 44100);
    // A ramp from 0 to 2 covers one second at the mean speed 1.
    EXPECT_NEAR(generator.position(), 1000.0 + 44100.0, 2.0);
    const auto lifted = play(generator, 22050);
    for (int16_t s : lifted)
        EXPECT_EQ(s, 0);
    play(generator, 1);
    EXPECT_NEAR(generator.position(), 5.0e6, 1e-6); // the scratch starts at rest
    // Whole strokes back and forth end where they began.
    play(generator, 44099);
    EXPECT_NEAR(generator.position(), 5.0e6, 1.0);
    // After the list the last speed is held.
    play(generator, 100);
    EXPECT_NEAR(generator.speed(), 0.0, 1e-9);
}

TEST(TimecodeGenerator, SwapsAndInvertsOnRequest) {
    TimecodeGenerator::Settings plain;
    TimecodeGenerator::Settings wired = plain;
    wired.phaseInverted = true;
    wired.swapped = true;
    TimecodeGenerator a(plain, 3.0e5);
    TimecodeGenerator b(wired, 3.0e5);
    const auto x = play(a, 1000);
    const auto y = play(b, 1000);
    for (size_t f = 0; f < 1000; ++f) {
        EXPECT_EQ(y[2 * f], x[2 * f + 1]);
        EXPECT_EQ(y[2 * f + 1], -x[2 * f]);
    }
}

// A skip lands its offset away from where the needle left the record, whatever the platter did meanwhile;
// one of no time jumps between two frames without a silent one; lifts in a row each count from their own
// start.
TEST(TimecodeGenerator, SkipsLandRelativeToWhereTheNeedleLeft) {
    struct Case {
        double seconds;
        double offset;
    } const cases[] = {{0.002, 79380.0}, {0.02, -79380.0}, {0.05, 1234.5}, {0.0, -500000.25}};
    for (const Case& c : cases) {
        const double start = 2.0e6;
        TimecodeGenerator generator(TimecodeGenerator::Settings{}, start,
                                    {TimecodeMove::hold(0.5, 0.8),
                                     TimecodeMove::skip(c.seconds, c.offset, 0.8),
                                     TimecodeMove::skip(0.01, 100.0, 0.8)});
        play(generator, 22050);
        const double left = generator.position();
        EXPECT_NEAR(left, start + 0.8 * 22050.0, 1e-6);
        const int lifted = static_cast<int>(std::llround(c.seconds * 44100.0));
        const auto gap = play(generator, lifted + 1);
        EXPECT_TRUE(std::all_of(gap.begin(), gap.begin() + 2 * lifted, [](int16_t v) { return v == 0; }));
        // The frame after the lift is played from the landing place (and the next skip starts with it).
        const double landed = left + c.offset;
        EXPECT_NEAR(generator.position(), landed + 0.8, 1e-6) << "seconds " << c.seconds;
        play(generator, 441);
        EXPECT_NEAR(generator.position(), landed + 100.0 + 0.8, 1e-6) << "seconds " << c.seconds;
    }
}

TEST(TimecodeGenerator, LevelsInDecibels) {
    EXPECT_NEAR(TimecodeGenerator::levelOfDbfs(0.0), 32768.0, 1e-9);
    EXPECT_NEAR(TimecodeGenerator::levelOfDbfs(-20.0), 3276.8, 1e-9);
    EXPECT_NEAR(TimecodeGenerator::noiseBelow(3276.8, 20.0), 327.68, 1e-9);
}
