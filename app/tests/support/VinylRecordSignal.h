#pragma once
// A timecode record on a simulated turntable, written for the deck tests apart from the decoder and from the
// engine's own generator: the record's bits come from this file's own shift register and coarse-code table,
// the carrier from its own synthesis, and the needle's true place is kept for every frame made, so that a
// test can hold what the deck played against where the needle really was.
//
// The record: channel 0's extremum n lies n bits into the record (18.375 frames a bit at nominal speed) and
// carries fine-code bit n - 33; channel 1's extremum n lies half a bit earlier and carries bit n - 33 of the
// 16-bit frames ("1110" and a 12-bit coarse code naming the window its code words lie in). A 1 bit peaks at
// the record's level, a 0 bit at half of it; the pickup's output follows the speed. A lift is digital
// silence. fill() runs on the simulated bus's streaming thread and allocates nothing.

#include "platform/usb/SimUsbSignal.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

struct VinylStretch {
    double seconds = 0.0;
    double fromSpeed = 1.0;
    double toSpeed = 1.0;
    // The needle is off the record for the stretch and lands at landAt (frames of the record) after it;
    // a negative landAt puts it back where the platter has carried the place it left.
    bool lifted = false;
    double landAt = -1.0;

    static VinylStretch hold(double seconds, double speed) { return {seconds, speed, speed, false, -1.0}; }
    static VinylStretch ramp(double seconds, double from, double to) {
        return {seconds, from, to, false, -1.0};
    }
    static VinylStretch lift(double seconds, double landAt, double speed = 1.0) {
        return {seconds, speed, speed, true, landAt};
    }
};

class VinylRecordSignal : public platform::SimUsbSignal {
public:
    static constexpr double kFramesPerBit = 18.375;

    struct Options {
        // Peak of a 1 bit at nominal speed, and white noise on both channels (RMS), in dB below full scale;
        // noise at or below -150 dB is none. Noise stops while the needle is lifted (digital silence).
        double peakDbfs = -20.0;
        double noiseDbfs = -200.0;
        uint32_t seed = 7;
    };

    // The needle starts at startFrame (frames of the record) and follows the script; after it the last speed
    // holds. Room is kept for maxSeconds of frames; beyond it fill() makes silence and keeps no truth.
    VinylRecordSignal(const Options& options, double startFrame, std::vector<VinylStretch> script,
                      double maxSeconds);

    void fill(int16_t* frames, int32_t count) override;

    // Frames made so far (read it once the streaming thread has stopped, or for progress).
    int64_t framesMade() const { return made_.load(std::memory_order_acquire); }
    // Frames made whose truth is kept.
    int64_t framesKept() const {
        return std::min<int64_t>(framesMade(), static_cast<int64_t>(place_.size()));
    }
    // The needle's place (frames of the record) at frame i, and whether it was off the record then.
    double placeAt(int64_t i) const { return place_[static_cast<size_t>(i)]; }
    bool liftedAt(int64_t i) const { return lifted_[static_cast<size_t>(i)] != 0; }
    double speedAt(int64_t i) const { return speed_[static_cast<size_t>(i)]; }
    const int16_t* frame(int64_t i) const { return &samples_[2 * static_cast<size_t>(i)]; }

    // The record's bit on channel c at its extremum n.
    int32_t bit(int32_t c, int64_t n) const;
    // The pickup's output relative to nominal speed.
    static double pickupGain(double speed);

private:
    double carrier(int32_t c, double at) const;

    Options options_;
    std::vector<VinylStretch> script_;
    size_t stretch_ = 0;
    int64_t inStretch_ = 0;
    double bits_ = 0.0;
    double speedNow_ = 1.0;
    bool wasLifted_ = false;
    double peak_ = 0.0;
    double noise_ = 0.0;
    std::mt19937 random_;
    std::normal_distribution<double> gauss_{0.0, 1.0};
    std::vector<uint8_t> fineBits_;
    std::vector<int16_t> coarseOfFrame_;
    std::vector<double> place_;
    std::vector<double> speed_;
    std::vector<uint8_t> lifted_;
    std::vector<int16_t> samples_;
    std::atomic<int64_t> made_{0};
};
