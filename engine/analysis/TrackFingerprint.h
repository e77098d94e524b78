#pragma once
// The running parts of a track analysis that turn rendered frames into the stored values: the stripe (a
// decaying maximum and minimum per 1024 frames) and the AudioId's 508 loudness nibbles (the mean level
// around 508 evenly spaced points, weighted by a triangle over the two groups beside each point).
// One analysis thread; no allocation after construction.

#include "collection/AudioId.h"
#include "collection/analysis/StripeData.h"

#include <cstdint>

class TrackFingerprint {
public:
    static constexpr int64_t nibbleCount = 508;
    static constexpr int64_t stripeFrames = 1024;

    // frames44: the track's length in frames at 44100 Hz. The stripe is grown to its nominal size plus
    // spare bytes for the render's rounding; id (may be null) gets the length in seconds first.
    TrackFingerprint(int64_t frames44, float lengthSeconds, StripeData& stripe, AudioId* id);

    // One rendered frame as its mono value in the 16-bit scale.
    void addFrame(int32_t mono);
    // Bytes of the stripe written so far.
    uint32_t stripeBytes() const { return stripeIndex_; }

    static uint32_t nominalStripeBytes(int64_t frames44) { return uint32_t((frames44 >> 10) * 2 + 2048); }

private:
    void closeGroup();
    void writeStripePair();

    StripeData& stripe_;
    AudioId* id_;
    int64_t groupLength_;
    int64_t frame_ = 0;
    int32_t runMax_ = 0;
    int32_t runMin_ = 0;
    int64_t accRise_ = 0;
    int64_t accFall_ = 0;
    int64_t prevRise_ = 0;
    int32_t idIndex_ = 2;
    uint32_t stripeIndex_ = 0;
};
