// Tracks at other rates than the record's 44.1 kHz on deck A, steered by a timecode record through the
// simulated Platterbox into the application's deck block. The record tells its place in frames of
// 44.1 kHz and the deck counts in frames of the track's own rate: a second of record must play a second of
// track, at the track's own pitch and without the deck jumping to put its place right, at nominal speed,
// after the needle drops elsewhere and played backwards, as closely as a 44.1 kHz track follows.

#include "support/VinylDeckRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double ratesRecordRate = VinylDeckTake::kRate;
constexpr double ratesLeadIn = VinylDeckTake::kLeadIn;
constexpr int32_t otherRates[] = {44100, 48000, 32000, 22050, 96000};

size_t ratesFrame(double seconds) {
    return static_cast<size_t>(seconds * ratesRecordRate);
}

// What the deck played over listener frames [from, to), in seconds of track: how far its speed was off the
// record's (a fraction), its farthest distance from the needle's place, and its largest step from one
// frame to the next.
struct Following {
    double speedError = 0.0;
    double worstPlace = 0.0;
    double largestStep = 0.0;
};

Following following(const VinylDeckTake& take, size_t from, size_t to) {
    return {playedOverTravelled(take, from, to) - 1.0, worstPlace(take, from, to) / take.trackRate,
            largestStep(take, from, to) / take.trackRate};
}

// The first listener frame from `from` on where the deck played cleanly within `within` seconds of the
// needle's place.
size_t foundPlace(const VinylDeckTake& take, size_t from, double within) {
    for (size_t k = from; k < take.frames(); ++k)
        if (playedCleanly(take, k) && std::fabs(take.played[k] - take.wanted(k)) < within * take.trackRate)
            return k;
    return take.frames();
}

TEST(VinylDeckRates, ATrackAtAnyRatePlaysAtTheRecordsSpeedAndPlace) {
    for (int32_t rate : otherRates) {
        SCOPED_TRACE(rate);
        VinylDeckRig rig(120.0, true, false, rate);
        ASSERT_TRUE(rig.ready());
        VinylRecordSignal record({}, ratesLeadIn + 20.0 * ratesRecordRate, {VinylStretch::hold(4.0, 1.0)},
                                 4.5);
        VinylDeckTake take;
        ASSERT_TRUE(rig.play(record, 4.0, take));
        const size_t found = foundPlace(take, 0, 0.002);
        EXPECT_LT(found, ratesFrame(1.5)) << "the deck never played the needle's place";
        if (found >= ratesFrame(1.5)) continue;
        const Following steady = following(take, ratesFrame(2.0), ratesFrame(3.9));
        const Following all = following(take, found, ratesFrame(3.9));
        std::printf("%d Hz at nominal speed: place found after %.0f ms; speed error %+.4f %%, worst place "
                    "%.2f ms, largest step %.3f ms\n",
                    rate, 1000.0 * double(found) / ratesRecordRate, 100.0 * steady.speedError,
                    1000.0 * steady.worstPlace, 1000.0 * all.largestStep);
        EXPECT_LT(std::fabs(steady.speedError), 0.002);
        EXPECT_LT(steady.worstPlace, 0.005);
        EXPECT_LT(all.worstPlace, 0.005);
        EXPECT_LT(all.largestStep, 8.0 / ratesRecordRate);
    }
}

// The needle is lifted after two seconds and put down 50 s further on, or 2 s from the track's start; the
// deck sounds the new place within 25 ms of the landing and follows it on.
TEST(VinylDeckRates, AfterANeedleDropATrackAtAnyRatePlaysTheNewPlace) {
    for (int32_t rate : {44100, 48000, 32000}) {
        for (double landAt : {70.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, landing at " << landAt << " s");
            VinylDeckRig rig(120.0, false, false, rate);
            ASSERT_TRUE(rig.ready());
            VinylRecordSignal record({}, ratesLeadIn + 20.0 * ratesRecordRate,
                                     {VinylStretch::hold(2.0, 1.0),
                                      VinylStretch::lift(0.3, ratesLeadIn + landAt * ratesRecordRate, 1.0),
                                      VinylStretch::hold(2.0, 1.0)},
                                     4.6);
            VinylDeckTake take;
            ASSERT_TRUE(rig.play(record, 4.3, take));
            const size_t landed = take.landing(ratesFrame(1.0));
            ASSERT_LT(landed, take.frames());
            const size_t found = foundPlace(take, landed, 0.002);
            EXPECT_LT(found, take.frames()) << "the deck never played the needle's new place";
            if (found >= take.frames()) continue;
            const Following after = following(take, found, take.frames() - 1);
            const Following steady = following(take, landed + ratesFrame(0.5), take.frames() - 1);
            const double delay = 1000.0 * double(found - landed) / ratesRecordRate;
            std::printf(
                "%d Hz, dropped to %.0f s: the new place heard %.1f ms after landing; then speed error "
                "%+.4f %%, worst place %.2f ms, largest step %.3f ms\n",
                rate, landAt, delay, 100.0 * steady.speedError, 1000.0 * after.worstPlace,
                1000.0 * after.largestStep);
            EXPECT_LE(delay, 25.0);
            EXPECT_LT(std::fabs(steady.speedError), 0.002);
            EXPECT_LT(after.worstPlace, 0.005);
            EXPECT_LT(after.largestStep, 8.0 / ratesRecordRate);
        }
    }
}

// The record pulled back for four seconds and let go again, as a long scratch: backwards the record gives
// no places, and the deck goes on from its speed alone, then turns without a jump.
TEST(VinylDeckRates, ATrackAtAnyRatePlaysBackwardsAndTurnsWithTheRecord) {
    for (int32_t rate : {48000, 32000}) {
        SCOPED_TRACE(rate);
        VinylDeckRig rig(120.0, true, false, rate);
        ASSERT_TRUE(rig.ready());
        VinylRecordSignal record({}, ratesLeadIn + 30.0 * ratesRecordRate,
                                 {VinylStretch::hold(1.5, 1.0), VinylStretch::ramp(0.1, 1.0, -1.0),
                                  VinylStretch::hold(4.0, -1.0), VinylStretch::ramp(0.1, -1.0, 1.0),
                                  VinylStretch::hold(1.5, 1.0)},
                                 7.5);
        VinylDeckTake take;
        ASSERT_TRUE(rig.play(record, 7.2, take));
        const Following backwards = following(take, ratesFrame(2.0), ratesFrame(5.5));
        const Following turned = following(take, ratesFrame(5.8), ratesFrame(7.1));
        const double step = largestStep(take, ratesFrame(5.5), ratesFrame(6.5)) / take.trackRate;
        std::printf("%d Hz backwards: speed error %+.4f %%, worst place %.2f ms; after the turn %.2f ms, "
                    "largest step %.3f ms\n",
                    rate, 100.0 * backwards.speedError, 1000.0 * backwards.worstPlace,
                    1000.0 * turned.worstPlace, 1000.0 * step);
        EXPECT_LT(std::fabs(backwards.speedError), 0.002);
        EXPECT_LT(backwards.worstPlace, 0.005);
        EXPECT_LT(turned.worstPlace, 0.005);
        EXPECT_LT(step, 8.0 / ratesRecordRate);
    }
}

} // namespace
