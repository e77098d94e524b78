#pragma once
// The phase vocoder's per-frame decisions, made on channel 0's magnitudes and measured frequencies and
// reused by the other channel: which bins are spectral peaks, which peak every bin follows, and whether a
// peak keeps advancing at the stretch ratio or has its phase reset because its energy jumped (a transient).
// Plain functions on caller-owned arrays; they allocate nothing.

#include <memory>

// One frame's decisions, B entries each.
struct VocoderFrameDecision {
    int peakCount = 0;
    std::unique_ptr<int[]> peaks;        // bin numbers, ascending
    std::unique_ptr<int[]> binPeak;      // index into peaks for every bin
    std::unique_ptr<float[]> multiplier; // per peak: 1.0 resets the phase, else the ratio

    bool allocate(int bins);
    void clear(int bins);
};

// Scratch arrays of the peak picking, B entries each.
struct VocoderPeakWork {
    std::unique_ptr<int[]> reassigned;
    std::unique_ptr<int[]> candidates;

    bool allocate(int bins);
};

// Magnitudes below bin 64 are judged against the loudest of them rather than against their neighbours.
constexpr int kVocoderLowBins = 64;

// The bin each bin's measured frequency (phase advance per analysis hop) points at, within 0..B-1.
void reassignBins(const float* frequency, int bins, int fftSize, int analysisHop, int* reassigned);

// Picks the frame's peaks (ascending bins) from the magnitudes (B + 1 values) and the reassigned bins;
// answers their number. candidates is scratch of B entries.
int pickPeaks(const float* magnitude, const int* reassigned, int bins, int* candidates, int* peaks);

// binPeak[j] = the index of the peak nearest to bin j's reassigned bin (ties to the lower peak).
void mapBinsToPeaks(const int* reassigned, int bins, const int* peaks, int peakCount, int* binPeak);

// The transient test: multiplier 1.0 where the energy of a peak's bins changed by more than the energy
// of the reference frame, else ratio. Peaks at or below 0.005 of the loudest keep ratio.
void peakMultipliers(const float* magnitude, const float* reference, int bins, const int* peaks,
                     int peakCount, const int* binPeak, float ratio, float* multiplier);
