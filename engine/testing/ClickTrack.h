#pragma once
// Click tracks for the beat tests: the same short burst of a bass tone and noise at each onset frame,
// 44.1 kHz mono 16-bit.

#include <cstdint>
#include <vector>

// Onset frames from a tempo: beats of 60 × rate / bpm frames, each moved by a random offset within
// ±jitterFrames (a fixed seed, so every run hears the same track).
std::vector<uint32_t> beatFrames(double bpm, uint32_t beats, uint32_t firstFrame, int32_t jitterFrames,
                                 uint32_t seed = 1);
// amplitude is the burst's peak; quiet bursts let each detector fall back to its floor between beats.
std::vector<int16_t> clickTrack(const std::vector<uint32_t>& onsets, uint32_t frames,
                                double amplitude = 26000.0);
