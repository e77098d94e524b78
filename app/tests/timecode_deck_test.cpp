// Deck A steered by a timecode record through the simulated Platterbox: a record from the tests' own signal
// generator (speeds, backwards play, lifts as digital silence, needle drops, noise) streams through the real
// device into the application's deck block, and what the deck rendered is held against where the needle
// was. Figures are printed so that a run shows how close the deck follows.

#include "support/VinylDeckRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double vinylRate = 44100.0;
constexpr double vinylLeadIn = VinylDeckTake::kLeadIn;

size_t atSecond(double seconds) {
    return static_cast<size_t>(seconds * vinylRate);
}

// The deck's speed over listener frames [from, to) against the record's: the ratio of the track frames
// played to the record frames the needle travelled, from the first and last frames where the deck sounded.
double playedOverTravelled(const VinylDeckTake& take, size_t from, size_t to) {
    size_t a = from;
    while (a < to && std::isnan(take.played[a]))
        ++a;
    size_t b = to - 1;
    while (b > a && std::isnan(take.played[b]))
        --b;
    if (b <= a) return 0.0;
    return (take.played[b] - take.played[a]) / (take.wanted(b) - take.wanted(a));
}

// Whether the deck sounded at listener frame k with the ramp read cleanly: where its low bits wrap, a frame
// between two ramp frames reads as nonsense, which shows as a step to both neighbours.
bool playedCleanly(const VinylDeckTake& take, size_t k) {
    if (k == 0 || k + 1 >= take.frames()) return false;
    const double a = take.played[k - 1];
    const double b = take.played[k];
    const double c = take.played[k + 1];
    if (std::isnan(b)) return false;
    return !(std::isnan(a) || std::fabs(b - a) > 4.0) || !(std::isnan(c) || std::fabs(c - b) > 4.0);
}

// The largest distance (frames) between the place played and the needle's place over [from, to), frames
// where the deck was silent left out.
double worstPlace(const VinylDeckTake& take, size_t from, size_t to) {
    double worst = 0.0;
    for (size_t k = from; k < to && k < take.frames(); ++k)
        if (playedCleanly(take, k)) worst = std::max(worst, std::fabs(take.played[k] - take.wanted(k)));
    return worst;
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

}  // namespace
