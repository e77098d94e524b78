#pragma once
// Finds the beat of a deck's track while it streams: the mono sum is split into a bass band (~140 Hz) and a
// high band (~7 kHz), onsets are found in each with an envelope follower and an adaptive threshold, and the
// beat period is estimated by clustering the recent inter-onset intervals into a detected BPM and quality.
// The bass band's onsets also give the next beat and the beat phase.
// Threads: setRate, reset and process run on the deck's loader, timer or analysis thread (one at a time,
// under the deck's locks); nextOnset, beatPhase and the detected values may be asked from any thread without
// a lock. The onset lists never free storage in use, and the phase state is kept in atomic words.

#include "engine/deck/OnsetList.h"

#include <atomic>
#include <cstdint>

class BeatOnsetDetector {
public:
    static constexpr int32_t historyLength = 24;
    static constexpr int32_t candidateCount = 180;
    static constexpr int32_t phaseNeighbours = 48;

    BeatOnsetDetector();
    BeatOnsetDetector(const BeatOnsetDetector&) = delete;
    BeatOnsetDetector& operator=(const BeatOnsetDetector&) = delete;

    // The coefficients for rate R, both onset lists emptied, then reset.
    void setRate(int32_t rate);
    // Histories, detector states and results cleared; the onset lists are kept.
    void reset();
    // Runs both bands over frames frames whose first is track frame framePos.
    void process(uint32_t framePos, const int16_t* left, const int16_t* right, uint32_t frames);

    // Index of band's first onset later than *frame, that onset in *frame; -1 and 0 when there is none.
    int32_t nextOnset(int32_t band, uint32_t* frame) const;
    // Phase of frame against the bass band's beat grid at bpm (120 while no BPM is known), -0.5 .. 0.5.
    double beatPhase(uint32_t frame, float bpm);

    float detectedBpm() const { return detectedBpm_.load(std::memory_order_relaxed); }
    float detectedQuality() const { return detectedQuality_.load(std::memory_order_relaxed); }
    int32_t rate() const { return rate_.load(std::memory_order_relaxed); }
    const OnsetList& onsets(int32_t band) const { return onsets_[band & 1]; }

private:
    struct BandSettings {
        float frequency;
        float damping;
        float release;
        float thresholdDecay;
        float floor;
        float minGap;
        float maxHold; // hold after which an onset ends regardless of the level
    };
    struct BandState {
        bool inOnset;
        float b1, l1, b2, l2;
        float envelope, smoothed, threshold, hold;
    };

    bool detect(const BandSettings& settings, BandState& state, float x) const;
    void onset(int32_t band, uint32_t frame);
    void estimate();
    float scoreOnset(int32_t index, int64_t period) const;

    std::atomic<int32_t> rate_{44100};
    int32_t intervals_[2][historyLength] = {};
    int32_t highCarry_ = 0;
    std::atomic<float> detectedBpm_{0.0f};
    std::atomic<float> detectedQuality_{0.0f};
    BandSettings settings_[2] = {};
    float smoothing_ = 0.0f;
    BandState state_[2] = {};
    OnsetList onsets_[2];
    std::atomic<float> referenceScore_{0.0f};
    std::atomic<int32_t> referenceOnset_{0};
    std::atomic<int32_t> lastNextIndex_{-1};
};
