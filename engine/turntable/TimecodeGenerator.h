#pragma once
// Plays our timecode record (TimecodeRecord) on a simulated turntable: 16-bit stereo frames at 44100 Hz
// for a start position and a motion, with the pickup's gain following the speed, and with the faults of a
// real set-up on request (swapped or inverted channels, level, noise, needle lifts and skips, turns). Used by
// the tests, the simulated Platterbox and tc-generate. Built off the real-time path (it builds a
// position-code table); generate() allocates nothing. One thread at a time.

#include "engine/turntable/PositionCode.h"
#include "engine/turntable/TimecodeMotion.h"
#include "engine/turntable/TimecodeRecord.h"

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

class TimecodeGenerator {
public:
    struct Settings {
        // Peak of a 1-bit extremum at nominal speed; 0-bit extrema peak at level * lowRatio.
        double level = 2500.0;
        double lowRatio = 0.5;
        // RMS of white noise added to both channels, in 16-bit units (also while the needle is lifted).
        double noise = 0.0;
        // Channel 0 of the record inverted, then the two channels exchanged.
        bool phaseInverted = false;
        bool swapped = false;
        uint32_t seed = 1;
    };

    // startPosition is in frames of the record, as the decoder reports positions.
    TimecodeGenerator(const Settings& settings, double startPosition, std::vector<TimecodeMove> moves = {});

    // Writes count interleaved stereo frames.
    void generate(int16_t* frames, int32_t count);

    // The needle's place (frames of the record) at the next frame to be generated.
    double position() const { return bits_ * kFramesPerBit; }
    // The speed of the latest frame generated.
    double speed() const { return speed_; }
    bool lifted() const { return lifted_; }
    int64_t framesGenerated() const { return generated_; }
    const TimecodeRecord& record() const { return record_; }

    // The pickup's gain at a speed, 1.0 at nominal.
    static double pickupGain(double speed);
    // A level (16-bit units) for a peak in dB below full scale, and white noise (RMS, 16-bit units) the given
    // decibels below a peak.
    static double levelOfDbfs(double dbfs);
    static double noiseBelow(double peak, double decibels);

private:
    static constexpr double kFramesPerBit = 18.375;

    double channelValue(int32_t channel, double at) const;
    double noiseSample();

    Settings settings_;
    PositionCode code_;
    TimecodeRecord record_;
    TimecodeMotion motion_;
    double bits_;
    // Where the needle left the record at the latest lift (bits).
    double liftedFrom_ = 0.0;
    double speed_ = 0.0;
    double gain_ = 0.0;
    double gainSpeed_ = std::numeric_limits<double>::quiet_NaN(); // no speed seen yet
    bool lifted_ = false;
    int64_t generated_ = 0;
    std::mt19937 random_;
    std::normal_distribution<double> gauss_{0.0, 1.0};
};
