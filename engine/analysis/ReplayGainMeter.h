#pragma once
// The perceived loudness of one track by the ReplayGain analysis. The analysis library keeps its state in
// globals, so a meter holds a process-wide lock from construction to destruction: one track is measured at
// a time, and a second meter waits for the first to go. Any thread; not real-time.

#include <cstddef>
#include <mutex>

class ReplayGainMeter {
public:
    // Sets the analysis up for 44100 Hz, after taking the lock.
    ReplayGainMeter();
    ReplayGainMeter(const ReplayGainMeter&) = delete;
    ReplayGainMeter& operator=(const ReplayGainMeter&) = delete;

    // Samples in the 16-bit scale.
    void add(const double* left, const double* right, size_t frames);
    // The title gain in dB, the change that brings the track to the reference loudness (negative for a
    // loud track); false when there was too little audio to measure.
    bool titleGain(double& gainDb);

private:
    std::unique_lock<std::mutex> lock_;
    bool ready_ = false;
};
