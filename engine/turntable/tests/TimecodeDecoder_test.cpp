#include "support/TimecodeRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kBit = TimecodeRig::kBit;

// Blocks of a run that come after the decoder first reached Tracking.
std::vector<RigBlock> afterLock(const std::vector<RigBlock>& blocks) {
    std::vector<RigBlock> tracked;
    bool locked = false;
    for (const RigBlock& b : blocks) {
        locked = locked || b.state == TimecodeDecoder::Tracking;
        if (locked) tracked.push_back(b);
    }
    return tracked;
}

} // namespace

TEST(TimecodeDecoder, SilenceGivesNoExtremumNoSpeedNoPosition) {
    TimecodeDecoder decoder;
    std::vector<int16_t> block(2 * 128, 0);
    for (int i = 0; i < 8; ++i) { // past the 882 frames without an extremum
        double position = 0.0;
        double speed = 1.0;
        decoder.process(block.data(), 128, &position, &speed);
        EXPECT_EQ(decoder.state(), TimecodeDecoder::WaitingForSignal);
        EXPECT_EQ(speed, 0.0);
        EXPECT_EQ(position, -1.0);
    }
    EXPECT_EQ(decoder.quality(), 0.0f);
}

TEST(TimecodeDecoder, BadBlocksGiveNoSpeedAndNoPosition) {
    TimecodeDecoder decoder;
    int16_t frame[2] = {1000, -1000};
    double position = 5.0;
    double speed = 5.0;
    decoder.process(frame, 0, &position, &speed);
    EXPECT_EQ(speed, 0.0);
    EXPECT_EQ(position, -1.0);
    decoder.process(nullptr, 128, &position, &speed);
    EXPECT_EQ(position, -1.0);
    decoder.process(frame, 1, nullptr, &speed); // must not crash
}

TEST(TimecodeDecoder, FullScaleInputIsClampedNotWrapped) {
    // A full-scale square wave drives the filters past the 16-bit range; the phase fix meets -32768.
    TimecodeDecoder decoder;
    decoder.setVariant(3);
    std::vector<int16_t> block(2 * 128);
    for (int i = 0; i < 64; ++i) {
        for (int f = 0; f < 128; ++f) {
            const bool high = (f / 9) % 2 == 0;
            block[2 * f] = high ? 32767 : -32768;
            block[2 * f + 1] = high ? -32768 : 32767;
        }
        double position = 0.0;
        double speed = 0.0;
        decoder.process(block.data(), 128, &position, &speed);
        EXPECT_TRUE(std::isfinite(speed));
    }
}

TEST(TimecodeDecoder, GoesFromWaitingThroughCalibrationToTracking) {
    TimecodeRig rig = constantRig(1.0);
    std::vector<int32_t> states;
    for (const RigBlock& b : rig.run(1.5)) {
        if (states.empty() || states.back() != b.state) states.push_back(b.state);
    }
    EXPECT_EQ(states, (std::vector<int32_t>{TimecodeDecoder::Calibrating, TimecodeDecoder::Verifying,
                                            TimecodeDecoder::Tracking}));
    EXPECT_FALSE(rig.decoder().isSwapped());
    EXPECT_FALSE(rig.decoder().isPhaseFixed());
    EXPECT_GT(rig.decoder().quality(), 0.9f);
}

TEST(TimecodeDecoder, CalibrationQualityClimbsToOneHalf) {
    TimecodeRig rig = constantRig(1.0);
    float last = 0.0f;
    while (rig.step().state != TimecodeDecoder::Verifying) {
        EXPECT_GE(rig.decoder().quality(), last);
        EXPECT_LE(rig.decoder().quality(), 0.5f);
        last = rig.decoder().quality();
    }
    EXPECT_GT(last, 0.45f);
}

// Speed within 1 % and position within one bit at every block once tracking, across the counter's rebase
// (65536 frames) several times.
TEST(TimecodeDecoder, TracksSpeedAndPositionAtSeveralSpeeds) {
    for (const double speed : {0.5, 1.0, 1.5}) {
        TimecodeRig rig = constantRig(speed, 1.0e7);
        const auto tracked = afterLock(rig.run(6.0));
        ASSERT_GT(tracked.size(), 500u) << "speed " << speed;
        int positions = 0;
        for (const RigBlock& b : tracked) {
            EXPECT_NEAR(b.speed, speed, 0.01 * speed);
            if (b.position >= 0.0) {
                ++positions;
                EXPECT_LT(std::fabs(b.position - b.truth), kBit) << "speed " << speed;
            }
        }
        EXPECT_GT(positions, static_cast<int>(tracked.size()) * 9 / 10) << "speed " << speed;
        EXPECT_EQ(rig.decoder().errorsTotal(), 0) << "speed " << speed;
    }
}

TEST(TimecodeDecoder, BackwardsGivesNegativeSpeedButNoPosition) {
    TimecodeRig rig(
        TimecodeGenerator::Settings{}, 3.0e7,
        {TimecodeMove::hold(1.5, 1.0), TimecodeMove::ramp(0.2, 1.0, -1.0), TimecodeMove::hold(2.0, -1.0)});
    rig.run(1.8);
    ASSERT_EQ(rig.decoder().state(), TimecodeDecoder::Tracking);
    rig.run(0.1);
    for (const RigBlock& b : rig.run(1.5)) {
        EXPECT_NEAR(b.speed, -1.0, 0.01);
        EXPECT_EQ(b.position, -1.0);
        EXPECT_EQ(b.state, TimecodeDecoder::Tracking);
    }
    EXPECT_EQ(rig.decoder().quality(), 0.0f);
}

TEST(TimecodeDecoder, FindsEachWiringOfTheChannels) {
    for (int variant = 0; variant < 4; ++variant) {
        TimecodeGenerator::Settings settings;
        settings.phaseInverted = (variant & 1) != 0;
        settings.swapped = (variant & 2) != 0;
        TimecodeRig rig = constantRig(1.0, 4.0e7, settings);
        ASSERT_GT(rig.runUntil(TimecodeDecoder::Tracking, 4.0), 0) << "variant " << variant;
        EXPECT_EQ(rig.decoder().isPhaseFixed(), settings.phaseInverted);
        EXPECT_EQ(rig.decoder().isSwapped(), settings.swapped);
        const auto tracked = rig.run(0.5);
        for (const RigBlock& b : tracked) {
            EXPECT_NEAR(b.speed, 1.0, 0.01);
            if (b.position >= 0.0) {
                EXPECT_LT(std::fabs(b.position - b.truth), kBit);
            }
        }
    }
}

TEST(TimecodeDecoder, NoiseAtThirtyDecibelsBelowTheSignalIsRead) {
    TimecodeGenerator::Settings settings;
    settings.noise = 40.0; // RMS; the default signal is about 1400 RMS
    TimecodeRig rig = constantRig(1.0, 1.5e7, settings);
    ASSERT_GT(rig.runUntil(TimecodeDecoder::Tracking, 3.0), 0);
    int positions = 0;
    for (const RigBlock& b : rig.run(2.0)) {
        EXPECT_NEAR(b.speed, 1.0, 0.01);
        if (b.position >= 0.0) {
            ++positions;
            EXPECT_LT(std::fabs(b.position - b.truth), kBit);
        }
    }
    EXPECT_GT(positions, 600);
}

// A needle lifted for 50 ms and dropped elsewhere: positions from the new place within 25 ms, never a
// wrong one in between.
TEST(TimecodeDecoder, RecoversAfterANeedleDrop) {
    for (const double target : {4.0e5, 2.5e7, 5.1e7}) {
        TimecodeRig rig(TimecodeGenerator::Settings{}, 1.0e6,
                        {TimecodeMove::hold(1.5, 1.0), TimecodeMove::lift(0.05, target, 1.0)});
        rig.run(1.5);
        ASSERT_EQ(rig.decoder().state(), TimecodeDecoder::Tracking);
        rig.run(0.05);
        int64_t frames = 0;
        bool found = false;
        while (!found && frames < 44100) {
            const RigBlock b = rig.step();
            frames += TimecodeRig::kBlock;
            if (b.position >= 0.0) {
                ASSERT_LT(std::fabs(b.position - b.truth), kBit) << "target " << target;
                found = true;
            }
        }
        EXPECT_LE(frames, 44100 * 25 / 1000) << "target " << target;
    }
}

// The needle leaves the record (digital silence from then on) at nominal speed and at half of it. Its first
// frames of silence could be a few spoiled USB packets, across which the speed is carried; once the silence
// has outlasted those, every block says stopped.
TEST(TimecodeDecoder, ANeedleLeavingStopsTheSpeedOnceTheSilenceOutlastsLostPackets) {
    for (const double speed : {1.0, 0.5}) {
        SCOPED_TRACE(speed);
        TimecodeRig rig(TimecodeGenerator::Settings{}, 1.0e6,
                        {TimecodeMove::hold(1.5, speed), TimecodeMove::lift(0.2, 2.0e6, speed)});
        rig.run(1.5 - 64.0 / 44100.0); // the lift begins within the next block
        ASSERT_EQ(rig.decoder().state(), TimecodeDecoder::Tracking);
        const int64_t first = rig.generator().framesGenerated() - std::llround(1.5 * 44100.0);
        const std::vector<RigBlock> blocks = rig.run(0.15);
        for (size_t b = 0; b < blocks.size(); ++b) {
            // Frames of silence before the block's first frame (negative: the needle is still on).
            const int64_t silent = first + TimecodeRig::kBlock * static_cast<int64_t>(b);
            if (silent + TimecodeRig::kBlock <= TimecodeDecoder::kNeedleOffFrames)
                EXPECT_NEAR(blocks[b].speed, speed, 0.01 * speed) << "block " << b;
            else if (silent < TimecodeDecoder::kNeedleOffFrames)
                EXPECT_LE(blocks[b].speed, speed * 1.01) << "block " << b;
            else
                EXPECT_EQ(blocks[b].speed, 0.0) << "block " << b;
        }
    }
}

// Spoiled USB packets: runs of one to five packets (44 frames each) of digital silence while the record
// turns on. Every block keeps the record's speed, and the places read after a run are the record's.
TEST(TimecodeDecoder, BridgesTheSilenceOfSpoiledPackets) {
    for (const double speed : {1.0, 1.5, 0.5}) {
        SCOPED_TRACE(speed);
        std::vector<TimecodeMove> moves{TimecodeMove::hold(1.5, speed)};
        for (const int packets : {1, 2, 3, 5, 4}) {
            const double frames = 44.0 * packets;
            moves.push_back(TimecodeMove::skip(frames / 44100.0, speed * frames, speed));
            moves.push_back(TimecodeMove::hold(0.1, speed));
        }
        TimecodeRig rig(TimecodeGenerator::Settings{}, 3.0e6, moves);
        rig.run(1.5);
        ASSERT_EQ(rig.decoder().state(), TimecodeDecoder::Tracking);
        int positions = 0;
        for (const RigBlock& b : rig.run(0.55)) {
            EXPECT_NEAR(b.speed, speed, 0.01 * speed);
            if (b.position < 0.0) continue;
            ++positions;
            EXPECT_LT(std::fabs(b.position - b.truth), kBit);
        }
        EXPECT_GT(positions, 50);
    }
}

TEST(TimecodeDecoder, StoppedStillGivesSpeedButNoPosition) {
    TimecodeRig rig = constantRig(1.0);
    ASSERT_GT(rig.runUntil(TimecodeDecoder::Tracking, 2.0), 0);
    rig.decoder().stop();
    for (const RigBlock& b : rig.run(0.2)) {
        EXPECT_EQ(b.state, TimecodeDecoder::Stopped);
        EXPECT_NEAR(b.speed, 1.0, 0.01);
        EXPECT_EQ(b.position, -1.0);
    }
    rig.decoder().restart();
    EXPECT_EQ(rig.decoder().state(), TimecodeDecoder::WaitingForSignal);
    EXPECT_GT(rig.runUntil(TimecodeDecoder::Tracking, 2.0), 0);
}

// When the record stops, the place read last is not handed on block after block as if the needle still
// stood on it: once the next extremum is overdue, positions stop until the record moves again.
TEST(TimecodeDecoder, StoppedRecordGivesNoStalePosition) {
    TimecodeRig rig(
        TimecodeGenerator::Settings{}, 2.0e6,
        {TimecodeMove::hold(1.5, 1.0), TimecodeMove::hold(1.0, 0.0), TimecodeMove::hold(1.0, 1.0)});
    rig.run(1.5);
    ASSERT_EQ(rig.decoder().state(), TimecodeDecoder::Tracking);
    const auto still = rig.run(1.0);
    for (size_t b = 0; b < still.size(); ++b) {
        if (b >= 8 && b + 1 < still.size()) {
            EXPECT_EQ(still[b].speed, 0.0);
        }
        if (still[b].position >= 0.0) {
            EXPECT_LT(b, 2u);
            EXPECT_LT(std::fabs(still[b].position - still[b].truth), kBit);
        }
    }
    // Moving again, from where it stopped: positions within 25 ms.
    const auto moving = rig.run(0.5);
    EXPECT_TRUE(
        std::any_of(moving.begin(), moving.begin() + 8, [](const RigBlock& b) { return b.position >= 0.0; }));
    for (const RigBlock& b : moving) {
        if (b.position >= 0.0) {
            EXPECT_LT(std::fabs(b.position - b.truth), kBit);
        }
    }
}

TEST(TimecodeDecoder, WritesBackTheFilteredSignalWithMarksAtExtrema) {
    TimecodeRig rig = constantRig(1.0);
    rig.run(0.5);
    rig.step();
    const auto& out = rig.lastOutput();
    int marks[2] = {0, 0};
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == 16000)
            ++marks[i % 2];
        else
            EXPECT_LT(std::abs(out[i]), 4000);
    }
    // 128 frames hold about seven extrema of each channel.
    EXPECT_GE(marks[0], 6);
    EXPECT_GE(marks[1], 6);
}

TEST(TimecodeDecoder, StatisticsCountReadsAndClear) {
    TimecodeRig rig = constantRig(1.0);
    ASSERT_GT(rig.runUntil(TimecodeDecoder::Tracking, 2.0), 0);
    rig.run(4.0);
    TimecodeDecoder& decoder = rig.decoder();
    // About 2400 reads a second, decaying by 0.2 a second: the rate settles near 2400 / ln 5.
    EXPECT_GT(decoder.readsTotal(), 9000);
    EXPECT_NEAR(decoder.readRate(), 2400.0 / std::log(5.0), 50.0);
    decoder.clearStatistics();
    EXPECT_EQ(decoder.readsTotal(), 0);
    EXPECT_EQ(decoder.readRate(), 0.0f);
    EXPECT_EQ(decoder.errorsTotal(), 0);
}

// A signal that calibrates wrongly must not settle in a wiring that never read a position.
TEST(TimecodeDecoder, NeverTracksWithoutAReadPosition) {
    TimecodeGenerator::Settings loud;
    loud.level = 12000.0;
    TimecodeRig rig = constantRig(1.5, 1.0e6, loud);
    for (const RigBlock& b : rig.run(6.0)) {
        if (b.state == TimecodeDecoder::Tracking) {
            ASSERT_GT(rig.decoder().readsTotal(), 0);
        }
    }
}
