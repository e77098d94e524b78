/*
 * Computes test signals sample by sample from formulas and a seeded noise generator, so equal
 * seeds give equal noise. Each function sizes its vectors first and then fills them by index.
 * Frame counts are cast to size_t and must not be negative.
 */
#include "TestSignals.h"

#include <cmath>
#include <numbers>

namespace {

// A small linear congruential generator: the same noise on every platform.
struct Noise {
    uint32_t state;
    // Keeps the upper 24 bits, which a float holds exactly, and scales them to the range from -1
    // to just below 1. A state that steps to 1013904223 gives 3960563 / 8388608 - 1, about -0.53.
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

constexpr double kRate = 44100.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

} // namespace

std::vector<float> sineWave(int frames, double period, float amplitude, double phase) {
    std::vector<float> x(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        x[static_cast<size_t>(i)] = amplitude * static_cast<float>(std::sin(kTwoPi * i / period + phase));
    return x;
}

std::vector<float> ramp(int frames, float step) {
    std::vector<float> x(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        x[static_cast<size_t>(i)] = static_cast<float>(i) * step;
    return x;
}

std::vector<float> attack(int frames, int attackAt, uint32_t seed) {
    Noise noise{seed};
    std::vector<float> x(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        x[static_cast<size_t>(i)] = noise.next() * (i < attackAt ? 0.001f : 0.8f);
    return x;
}

StereoSignal musicLike(int frames, uint32_t seed) {
    Noise noise{seed};
    StereoSignal s;
    s.left.resize(static_cast<size_t>(frames));
    s.right.resize(static_cast<size_t>(frames));
    const double beat = kRate / 2.0; // 120 BPM
    const double bassNotes[4] = {55.0, 55.0, 65.41, 49.0};
    for (int i = 0; i < frames; ++i) {
        const double t = i / kRate;
        const double inBeat = std::fmod(i, beat) / kRate;
        const double inOffBeat = std::fmod(i + beat / 2.0, beat) / kRate;
        // The phase is the integral of a pitch that falls from 90 Hz at the beat towards 50 Hz,
        // which keeps the sweep free of phase jumps within a beat.
        const double kick =
            std::sin(kTwoPi * (50.0 * inBeat + 40.0 * (1.0 - std::exp(-inBeat * 30.0)) / 30.0)) *
            std::exp(-inBeat * 12.0);
        const double hat = noise.next() * std::exp(-inOffBeat * 60.0) * 0.25;
        // A bar is 88200 frames and the bass repeats after four bars: frame 264600 falls in bar 3,
        // which plays 49 Hz.
        const int bar = static_cast<int>(i / (beat * 4.0)) % 4;
        const double bass = 0.3 * std::sin(kTwoPi * bassNotes[bar] * t);
        const double pad = 0.08 * (std::sin(kTwoPi * 220.0 * t) + std::sin(kTwoPi * 277.18 * t) +
                                   std::sin(kTwoPi * 329.63 * t + 0.3 * std::sin(kTwoPi * 5.0 * t)));
        const double mid = 0.5 * kick + bass + pad;
        s.left[static_cast<size_t>(i)] = static_cast<float>(0.7 * (mid + hat));
        // The hat enters this side inverted and at half level, which is what makes the two
        // channels differ.
        s.right[static_cast<size_t>(i)] = static_cast<float>(0.7 * (mid - 0.5 * hat));
    }
    return s;
}
