#pragma once
// Signals the dsp tests, benchmarks and tools are fed with. All deterministic.

#include <cstdint>
#include <vector>

struct StereoSignal {
    std::vector<float> left;
    std::vector<float> right;
    int64_t frames() const { return static_cast<int64_t>(left.size()); }
};

std::vector<float> sineWave(int frames, double period, float amplitude, double phase = 0.0);
// value = frame index x step: every output sample tells which input frame it came from.
std::vector<float> ramp(int frames, float step);
// Quiet noise, then a loud burst from attackAt on.
std::vector<float> attack(int frames, int attackAt, uint32_t seed);
// Something like dance music at 44.1 kHz: kick on the beats at 120 BPM, hi-hat on the off-beats, a bass
// line and a pad chord, a little different on each side.
StereoSignal musicLike(int frames, uint32_t seed = 1);
