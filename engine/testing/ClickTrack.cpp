/*
 * Builds test audio in two steps: beatFrames turns a tempo into onset frames, and clickTrack
 * renders a decaying burst at each of them.
 */
#include "ClickTrack.h"

#include <cmath>
#include <numbers>
#include <random>

std::vector<uint32_t> beatFrames(double bpm, uint32_t beats, uint32_t firstFrame, int32_t jitterFrames,
                                 uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> jitter(-jitterFrames, jitterFrames);
    std::vector<uint32_t> frames;
    for (uint32_t b = 0; b < beats; ++b) {
        // Computed from the beat's index instead of the previous onset, so rounding does not add
        // up; at 120 bpm the beats lie 22050 frames apart.
        double exact = firstFrame + b * 60.0 * 44100.0 / bpm;
        frames.push_back(static_cast<uint32_t>(std::lround(exact) + (jitterFrames ? jitter(random) : 0)));
    }
    return frames;
}

std::vector<int16_t> clickTrack(const std::vector<uint32_t>& onsets, uint32_t frames, double amplitude) {
    std::vector<int16_t> out(frames, 0);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    constexpr uint32_t burst = 4410;
    for (uint32_t onset : onsets) {
        std::mt19937 random(99); // the same burst every time
        for (uint32_t i = 0; i < burst && onset + i < frames; ++i) {
            double decay = std::exp(-double(i) / 600.0);
            double tone = std::sin(2.0 * std::numbers::pi * 120.0 * i / 44100.0);
            double value = amplitude * decay * (0.8 * tone + 0.2 * noise(random));
            // Assigns instead of adding: an onset less than 4410 frames after another overwrites
            // the rest of the earlier burst.
            out[onset + i] = static_cast<int16_t>(std::lround(value));
        }
    }
    return out;
}
