// The decoder against a record handled as a DJ handles it: needle lifts and skips landing anywhere, turns,
// a start while the record plays backwards, hot and quiet inputs, noise. Whatever happens, no position may
// be more than two bits from the needle, and after a landing the first position comes within 25 ms.

#include "support/TimecodeRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kBit = TimecodeRig::kBit;
constexpr double kFrameRate = 44100.0;
constexpr double kWrongBits = 2.0;
constexpr double kFirstPlaceMs = 25.0;
constexpr double kRevolution = 79380.0; // frames of the record in one turn at 33 1/3 rpm

struct Played {
    std::vector<RigBlock> blocks;
    int64_t wrong = 0;
    double worstBits = 0.0;
    std::string firstWrong;
    int64_t trackingBlock = -1;
    bool wiringChanged = false;
    // Per landing: milliseconds from the needle landing to the end of the block that delivered the first
    // position after it (-1: none).
    std::vector<double> firstPlaceMs;
};

// The frames at which each lift or skip of the list ends.
std::vector<int64_t> landingsOf(const std::vector<TimecodeMove>& moves) {
    std::vector<int64_t> landings;
    int64_t frame = 0;
    for (const TimecodeMove& move : moves) {
        frame += TimecodeMotion({move}).totalFrames();
        if (move.kind == TimecodeMove::Lift) landings.push_back(frame);
    }
    return landings;
}

Played play(const TimecodeGenerator::Settings& settings, double start, const std::vector<TimecodeMove>& moves,
            double seconds) {
    TimecodeRig rig(settings, start, moves);
    Played p;
    const auto blocks = static_cast<int64_t>(seconds * kFrameRate) / TimecodeRig::kBlock;
    for (int64_t b = 0; b < blocks; ++b) {
        const RigBlock block = rig.step();
        p.blocks.push_back(block);
        if (p.trackingBlock < 0 && block.state == TimecodeDecoder::Tracking) p.trackingBlock = b;
        p.wiringChanged = p.wiringChanged || rig.decoder().isSwapped() || rig.decoder().isPhaseFixed();
        if (block.position < 0.0) continue;
        const double off = std::fabs(block.position - block.truth) / kBit;
        if (off > kWrongBits) {
            if (p.wrong++ == 0)
                p.firstWrong = "at " +
                               std::to_string(static_cast<double>(b * TimecodeRig::kBlock) / kFrameRate) +
                               " s, " + std::to_string(off) + " bits";
            p.worstBits = std::max(p.worstBits, off);
        }
    }
    for (const int64_t landing : landingsOf(moves)) {
        double first = -1.0;
        for (size_t b = static_cast<size_t>(landing / TimecodeRig::kBlock); b < p.blocks.size(); ++b) {
            const auto end = static_cast<int64_t>(b + 1) * TimecodeRig::kBlock;
            if (b * TimecodeRig::kBlock >= static_cast<size_t>(landing) && p.blocks[b].position >= 0.0) {
                first = static_cast<double>(end - landing) * 1000.0 / kFrameRate;
                break;
            }
        }
        p.firstPlaceMs.push_back(first);
    }
    return p;
}

void expectNoWrongPosition(const Played& p, const std::string& name) {
    EXPECT_EQ(p.wrong, 0) << name << ": first wrong " << p.firstWrong << ", worst " << p.worstBits << " bits";
}

void expectQuickLandings(const Played& p, const std::string& name) {
    for (size_t i = 0; i < p.firstPlaceMs.size(); ++i) {
        EXPECT_GE(p.firstPlaceMs[i], 0.0) << name << ": no position after landing " << i;
        EXPECT_LE(p.firstPlaceMs[i], kFirstPlaceMs) << name << ": landing " << i;
    }
}

std::string speedName(double speed) {
    return std::to_string(static_cast<int>(std::lround(speed * 100.0))) + "%";
}

} // namespace

// Lifts of 2, 20 and 50 ms landing before and after the place they left (by amounts that are no whole
// number of bits), at each speed, after the decoder has locked on.
TEST(TimecodeDecoderMoves, LiftsLandingBeforeAndAfterTheirPlace) {
    for (const double speed : {0.5, 0.8, 1.0, 1.5}) {
        for (const double ms : {2.0, 20.0, 50.0}) {
            const std::string name = speedName(speed) + ", " + std::to_string(static_cast<int>(ms)) + " ms";
            const std::vector<TimecodeMove> moves{
                TimecodeMove::hold(1.6, speed),  TimecodeMove::skip(ms / 1000.0, -101234.6, speed),
                TimecodeMove::hold(0.25, speed), TimecodeMove::skip(ms / 1000.0, 780123.3, speed),
                TimecodeMove::hold(0.25, speed), TimecodeMove::skip(ms / 1000.0, -3.3, speed),
                TimecodeMove::hold(0.25, speed)};
            const Played p = play(TimecodeGenerator::Settings{}, 3.1e6 + 977.0 * ms, moves, 2.5);
            ASSERT_GE(p.trackingBlock, 0) << name;
            expectNoWrongPosition(p, name);
            expectQuickLandings(p, name);
            EXPECT_FALSE(p.wiringChanged) << name;
        }
    }
}

// Skips of one revolution back and forth, a lift landing on a place far away, a skip with no break in the
// signal at all, and quick lifts in a row.
TEST(TimecodeDecoderMoves, SkipsAndDrops) {
    struct Case {
        const char* name;
        double start;
        std::vector<TimecodeMove> moves;
        bool quick; // the first position after each landing within 25 ms
    } const cases[] = {
        {"2 ms skips of a revolution at 80%",
         2.4e6,
         {TimecodeMove::hold(1.2, 0.8), TimecodeMove::skip(0.002, kRevolution, 0.8),
          TimecodeMove::hold(0.3, 0.8), TimecodeMove::skip(0.002, -kRevolution, 0.8),
          TimecodeMove::hold(0.3, 0.8), TimecodeMove::skip(0.002, -kRevolution, 0.8),
          TimecodeMove::hold(0.3, 0.8)},
         true},
        {"lift from 2 s landing on bit 50000 at 50%",
         3.0e6,
         {TimecodeMove::hold(2.0, 0.5), TimecodeMove::lift(0.02, 50000 * kBit, 0.5),
          TimecodeMove::hold(0.5, 0.5)},
         true},
        {"a jump with no break",
         8.0e6,
         {TimecodeMove::hold(1.0, 1.0), TimecodeMove::skip(0.0, 2.0e6, 1.0), TimecodeMove::hold(0.5, 1.0)},
         false},
        {"lifts in a row",
         1.5e7,
         {TimecodeMove::hold(1.0, 1.0), TimecodeMove::skip(0.005, 5.0e5, 1.0), TimecodeMove::hold(0.004, 1.0),
          TimecodeMove::skip(0.005, -2.0e5, 1.0), TimecodeMove::hold(0.004, 1.0),
          TimecodeMove::skip(0.005, 9.0e5, 1.0), TimecodeMove::hold(0.5, 1.0)},
         false},
    };
    for (const Case& c : cases) {
        const Played p = play(TimecodeGenerator::Settings{}, c.start, c.moves,
                              static_cast<double>(TimecodeMotion(c.moves).totalFrames()) / kFrameRate);
        ASSERT_GE(p.trackingBlock, 0) << c.name;
        expectNoWrongPosition(p, c.name);
        if (c.quick) expectQuickLandings(p, c.name);
        // Whatever the way there, the needle's place is found again.
        EXPECT_GE(p.firstPlaceMs.back(), 0.0) << c.name;
    }
}

// Turns: sudden ones (forwards, 0.2 s back at 150 %, forwards again), quick ramps through a stop, slow
// ones, and scratching back and forth. Once the record runs steadily forwards again, so do the positions.
TEST(TimecodeDecoderMoves, TurnsGiveNoWrongPosition) {
    auto repeated = [](std::vector<TimecodeMove> once, int times) {
        std::vector<TimecodeMove> moves{TimecodeMove::hold(1.0, 1.0)};
        for (int i = 0; i < times; ++i)
            moves.insert(moves.end(), once.begin(), once.end());
        return moves;
    };
    struct Case {
        const char* name;
        std::vector<TimecodeMove> moves;
    } const cases[] = {
        {"sudden", repeated({TimecodeMove::hold(0.2, -1.5), TimecodeMove::hold(0.3137, 1.0)}, 4)},
        {"sudden, slow back", repeated({TimecodeMove::hold(0.1731, -0.5), TimecodeMove::hold(0.3, 0.8)}, 4)},
        {"quick ramps", repeated({TimecodeMove::ramp(0.02, 1.0, -1.0), TimecodeMove::hold(0.15, -1.0),
                                  TimecodeMove::ramp(0.02, -1.0, 1.0), TimecodeMove::hold(0.3, 1.0)},
                                 4)},
        {"slow ramps", repeated({TimecodeMove::ramp(0.5, 1.0, -0.5), TimecodeMove::ramp(0.5, -0.5, 1.0),
                                 TimecodeMove::hold(0.3, 1.0)},
                                2)},
        {"scratching",
         repeated({TimecodeMove::scratch(0.75, 0.1, 1.2, 2.7), TimecodeMove::hold(0.3, 1.0)}, 3)},
    };
    for (const Case& c : cases) {
        const double seconds = static_cast<double>(TimecodeMotion(c.moves).totalFrames()) / kFrameRate;
        const Played p = play(TimecodeGenerator::Settings{}, 6.0e6, c.moves, seconds);
        ASSERT_GE(p.trackingBlock, 0) << c.name;
        expectNoWrongPosition(p, c.name);
        EXPECT_FALSE(p.wiringChanged) << c.name;
        // The last 0.2 s run forwards steadily: positions in nearly every block.
        const auto tail = static_cast<size_t>(0.2 * kFrameRate) / TimecodeRig::kBlock;
        const auto delivered =
            std::count_if(p.blocks.end() - static_cast<std::ptrdiff_t>(tail), p.blocks.end(),
                          [](const RigBlock& b) { return b.position >= 0.0; });
        EXPECT_GE(delivered, static_cast<std::ptrdiff_t>(tail) - 1) << c.name;
    }
}

// A decoder that first hears the record playing backwards keeps the wiring it has and reports backwards
// motion all along (after its first block); once the record runs forwards the positions come at once.
TEST(TimecodeDecoderMoves, ColdStartPlayingBackwards) {
    struct Case {
        const char* name;
        std::vector<TimecodeMove> moves;
        double backwardsUntil; // seconds
        double forwardsFrom;
    } const cases[] = {
        {"sudden turn", {TimecodeMove::hold(2.0, -1.0), TimecodeMove::hold(1.0, 1.0)}, 2.0, 2.0},
        {"slow, then a ramp",
         {TimecodeMove::hold(2.5, -0.6), TimecodeMove::ramp(0.1, -0.6, 1.0), TimecodeMove::hold(1.0, 1.0)},
         2.5,
         2.6},
    };
    for (const Case& c : cases) {
        const double seconds = static_cast<double>(TimecodeMotion(c.moves).totalFrames()) / kFrameRate;
        const Played p = play(TimecodeGenerator::Settings{}, 2.2e7, c.moves, seconds);
        expectNoWrongPosition(p, c.name);
        EXPECT_FALSE(p.wiringChanged) << c.name;
        ASSERT_GE(p.trackingBlock, 0) << c.name;
        const auto turn = static_cast<size_t>(c.backwardsUntil * kFrameRate) / TimecodeRig::kBlock;
        EXPECT_LT(static_cast<size_t>(p.trackingBlock), turn) << c.name << ": verified while backwards";
        // The very first block has no period yet to take the direction from.
        for (size_t b = 0; b + 1 < turn; ++b) {
            if (b > 0) {
                ASSERT_LE(p.blocks[b].speed, 0.0) << c.name << ": block " << b;
            }
            ASSERT_LT(p.blocks[b].position, 0.0) << c.name << ": block " << b;
        }
        // Forwards again: from the end of the turn, a position within 25 ms (in the block that ends by then)
        // and then in every block.
        const auto forwards =
            static_cast<size_t>((c.forwardsFrom + 0.025) * kFrameRate) / TimecodeRig::kBlock - 1;
        for (size_t b = forwards; b < p.blocks.size(); ++b) {
            EXPECT_GT(p.blocks[b].speed, 0.9) << c.name << ": block " << b;
            EXPECT_GE(p.blocks[b].position, 0.0) << c.name << ": block " << b;
        }
    }
}

// The ends of the working range: peaks from -1 to -42 dBFS as played, and white noise 25 and 20 dB below
// the peaks, at 50 %, 100 % and 150 %. Each locks on, never delivers a wrong position, and delivers one in
// nearly every block; on a clean signal the block's speed is within 0.1 % in 99 % of the blocks.
TEST(TimecodeDecoderMoves, LevelAndNoiseRange) {
    struct Case {
        double peakDbfs;
        double noiseBelowPeak; // dB, 0 for none
        double lockSeconds;
    } const cases[] = {{-1.0, 0.0, 1.5}, {-42.0, 0.0, 1.5}, {-20.0, 25.0, 1.5}, {-12.0, 20.0, 2.5}};
    for (const double speed : {0.5, 1.0, 1.5}) {
        for (const Case& c : cases) {
            const std::string name = speedName(speed) + ", " + std::to_string(c.peakDbfs) + " dBFS, noise " +
                                     std::to_string(c.noiseBelowPeak) + " dB below";
            const double peak = TimecodeGenerator::levelOfDbfs(c.peakDbfs);
            TimecodeGenerator::Settings settings;
            settings.level = peak / TimecodeGenerator::pickupGain(speed);
            settings.noise =
                c.noiseBelowPeak > 0.0 ? TimecodeGenerator::noiseBelow(peak, c.noiseBelowPeak) : 0.0;
            settings.seed = 7;
            const Played p = play(settings, 1.7e7, {TimecodeMove::hold(1e6, speed)}, c.lockSeconds + 2.0);
            ASSERT_GE(p.trackingBlock, 0) << name;
            EXPECT_LE(static_cast<double>(p.trackingBlock * TimecodeRig::kBlock) / kFrameRate, c.lockSeconds)
                << name;
            expectNoWrongPosition(p, name);
            std::vector<double> errors;
            int64_t delivered = 0;
            for (size_t b = static_cast<size_t>(p.trackingBlock); b < p.blocks.size(); ++b) {
                errors.push_back(std::fabs(p.blocks[b].speed - speed) / speed);
                delivered += p.blocks[b].position >= 0.0 ? 1 : 0;
            }
            EXPECT_GE(static_cast<double>(delivered), 0.95 * static_cast<double>(errors.size())) << name;
            if (c.noiseBelowPeak > 0.0) continue;
            std::sort(errors.begin(), errors.end());
            EXPECT_LE(errors[errors.size() * 99 / 100], 0.001) << name;
        }
    }
}
