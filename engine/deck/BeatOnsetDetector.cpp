#include "engine/deck/BeatOnsetDetector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float denormalGuard = 1e-12f;
constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

// The candidate periods of one band: its intervals, and the means (or, for the bass band, the double
// lengths) of runs of two, three and four neighbouring intervals.
uint32_t* addCandidates(const int32_t* intervals, bool bass, uint32_t* out) {
    constexpr int32_t n = BeatOnsetDetector::historyLength;
    auto at = [&](int32_t i) { return uint64_t(uint32_t(intervals[i])); };
    for (int32_t i = 0; i < n; ++i)
        *out++ = uint32_t(at(i));
    for (int32_t i = 0; i + 1 < n; ++i)
        *out++ = uint32_t((at(i) + at(i + 1)) >> 1);
    for (int32_t i = 0; i + 2 < n; ++i)
        *out++ = uint32_t((at(i) + at(i + 1) + at(i + 2)) / 3);
    for (int32_t i = 0; i + 3 < n; ++i)
        *out++ = uint32_t((at(i) + at(i + 1) + at(i + 2) + at(i + 3)) >> (bass ? 1 : 2));
    return out;
}

// Candidates not larger than sorted[i] and less than 0.6 % below it: how many, and their distances summed.
void cluster(const uint32_t* sorted, int32_t i, int32_t& count, double& sum) {
    const uint32_t c = sorted[i];
    const float reach = 0.006f * static_cast<float>(c);
    count = 0;
    sum = 0.0;
    for (int32_t j = i + 1; j < BeatOnsetDetector::candidateCount && sorted[j] == c && 0.0f < reach; ++j)
        ++count;
    for (int32_t j = i - 1; j >= 0; --j) {
        uint32_t difference = c - sorted[j];
        if (!(static_cast<float>(difference) < reach)) break;
        ++count;
        sum += difference;
    }
}

} // namespace

BeatOnsetDetector::BeatOnsetDetector() {
    reset();
    setRate(44100);
}

void BeatOnsetDetector::setRate(int32_t rate) {
    if (rate <= 0) rate = 44100;
    rate_.store(rate, std::memory_order_relaxed);
    const float r = static_cast<float>(rate);
    settings_[0] = {twoPi * 140.0f / r,
                    0.5f,
                    1.0f - 30.0f / r,
                    1.0f - 0.9f / r,
                    24000.0f,
                    static_cast<float>(60 * rate / 800),
                    0.0f};
    settings_[0].maxHold = 3.0f * settings_[0].minGap;
    settings_[1] = {twoPi * 7000.0f / 44100.0f,           0.4f, 1.0f - 40.0f / r, 1.0f - 2.4f / r, 12000.0f,
                    static_cast<float>(60 * rate / 6400), 0.0f};
    settings_[1].maxHold = 6.0f * settings_[1].minGap;
    smoothing_ = twoPi * 300.0f / r;
    onsets_[0].empty();
    onsets_[1].empty();
    reset();
}

void BeatOnsetDetector::reset() {
    std::fill(&intervals_[0][0], &intervals_[0][0] + 2 * historyLength, 0);
    highCarry_ = 0;
    state_[0] = {};
    state_[1] = {};
    detectedBpm_.store(0.0f, std::memory_order_relaxed);
    detectedQuality_.store(0.0f, std::memory_order_relaxed);
    referenceScore_.store(0.0f, std::memory_order_relaxed);
    referenceOnset_.store(0, std::memory_order_relaxed);
    lastNextIndex_.store(-1, std::memory_order_relaxed);
}

// One frame of one band; true when an onset starts here.
bool BeatOnsetDetector::detect(const BandSettings& s, BandState& st, float x) const {
    const float f = s.frequency;
    const float q = s.damping;
    float h1 = x - (st.b1 * q + st.l1);
    st.b1 += h1 * f;
    st.l1 += st.b1 * f + denormalGuard;
    float h2 = st.l1 - (st.b2 * q + st.l2);
    st.b2 += h2 * f;
    st.l2 += st.b2 * f + denormalGuard;
    float level = std::fabs(h2);
    float decayed = st.envelope * s.release;
    st.envelope = level > decayed ? level : decayed;
    st.smoothed += (st.envelope - st.smoothed) * smoothing_ + denormalGuard;
    bool started = false;
    if (!st.inOnset) {
        st.threshold = std::max(st.threshold * s.thresholdDecay, s.floor);
        if (st.smoothed > 0.7f * st.threshold) {
            started = true;
            st.hold = 0.0f;
            st.inOnset = true;
        }
    } else {
        st.threshold = std::max(st.threshold, st.envelope);
        if (st.hold > s.minGap && (st.smoothed < 0.125f * st.threshold || st.hold > s.maxHold))
            st.inOnset = false;
    }
    st.hold += 1.0f;
    return started;
}

void BeatOnsetDetector::process(uint32_t framePos, const int16_t* left, const int16_t* right,
                                uint32_t frames) {
    for (uint32_t i = 0; i < frames; ++i) {
        float x = static_cast<float>(int32_t{left[i]} + int32_t{right[i]});
        for (int32_t band = 0; band < 2; ++band)
            if (detect(settings_[band], state_[band], x)) onset(band, framePos + i);
    }
}

void BeatOnsetDetector::onset(int32_t band, uint32_t frame) {
    if (frame > uint32_t(INT32_MAX)) return;
    int32_t previous = -1;
    onsets_[band].insert(static_cast<int32_t>(frame), previous);
    int32_t interval = previous < 0 ? 0 : static_cast<int32_t>(frame) - previous;
    if (band == 1) {
        // High-band onsets closer than 150 ms count as one.
        interval += highCarry_;
        if (interval < 60 * rate() / 400) {
            highCarry_ = interval;
            return;
        }
        highCarry_ = 0;
    }
    std::copy(intervals_[band] + 1, intervals_[band] + historyLength, intervals_[band]);
    intervals_[band][historyLength - 1] = interval;
    estimate();
}

void BeatOnsetDetector::estimate() {
    uint32_t candidates[candidateCount];
    addCandidates(intervals_[1], false, addCandidates(intervals_[0], true, candidates));
    std::sort(candidates, candidates + candidateCount);
    int32_t best = candidateCount / 2;
    int32_t bestCount = 0;
    double bestSum = 0.0;
    for (int32_t i = 0; i < candidateCount; ++i) {
        int32_t count = 0;
        double sum = 0.0;
        cluster(candidates, i, count, sum);
        if (count > bestCount || (count == bestCount && sum < bestSum)) {
            best = i;
            bestCount = count;
            bestSum = sum;
        }
    }
    const int64_t r = rate();
    int64_t period = candidates[best];
    // The best candidate is the top of its cluster, above the cluster's centre by the mean distance of the
    // others; a fixed factor matches that only for one amount of timing spread (a steady beat read up to
    // 0.3 % off), so the tempo comes from the centre itself.
    double centre = static_cast<double>(period) - bestSum / (bestCount + 1);
    if (period < 60 * r / 200) {
        period *= 2;
        centre *= 2.0;
    }
    if (period < 60 * r / 200 || period > 60 * r / 4) return;
    float bpm = static_cast<float>(60.0 * r / centre);
    // Perfectly regular intervals give a sum of 0 and hence no quality: kept as the stored values expect.
    double quality = 0.0;
    if (bestCount > 0) quality = bestCount / (0.6 * candidateCount) * bestSum / (bestSum + 10.0 * bestCount);
    quality = std::min(quality, 0.99);
    if (quality > 0.05 && quality >= detectedQuality()) {
        detectedBpm_.store(bpm, std::memory_order_relaxed);
        detectedQuality_.store(static_cast<float>(quality), std::memory_order_relaxed);
    }
}

int32_t BeatOnsetDetector::nextOnset(int32_t band, uint32_t* frame) const {
    int32_t index = (band == 0 || band == 1) ? onsets_[band].firstAfter(*frame) : -1;
    *frame = index < 0 ? 0 : static_cast<uint32_t>(onsets_[band].at(index));
    return index;
}

// How well the earlier bass onsets line up with onset index on a grid of the period.
float BeatOnsetDetector::scoreOnset(int32_t index, int64_t period) const {
    const OnsetList& list = onsets_[0];
    const int64_t reference = list.at(index);
    const double p = static_cast<double>(period);
    float score = 0.0f;
    for (int32_t j = index - 1; j >= 0 && j >= index - phaseNeighbours; --j) {
        int64_t t = reference - list.at(j);
        bool reduced = t > period;
        if (reduced) t = (t - 1) % period + 1;
        if (t > 0.99 * p && t < 1.01 * p) {
            double off = (p - t) / p;
            score += static_cast<float>(1.0 - 100.0 * off * off);
        } else if (reduced) {
            score *= 0.99f;
        }
    }
    return score;
}

double BeatOnsetDetector::beatPhase(uint32_t frame, float bpm) {
    const int64_t r = rate();
    int64_t period = 60 * r / 120;
    if (detectedQuality() > 0.01f && bpm > 4.0f) {
        double wanted = 60.0 * r / bpm;
        if (wanted >= 1.0 && wanted < 1e9) period = static_cast<int64_t>(wanted);
    }
    uint32_t next = frame;
    int32_t index = nextOnset(0, &next);
    if (index >= 0 && index != lastNextIndex_.load(std::memory_order_relaxed)) {
        lastNextIndex_.store(index, std::memory_order_relaxed);
        float decayed = referenceScore_.load(std::memory_order_relaxed) * 0.96f;
        float score = scoreOnset(index, period);
        if (decayed > score) {
            referenceScore_.store(decayed, std::memory_order_relaxed);
        } else {
            referenceScore_.store(score, std::memory_order_relaxed);
            referenceOnset_.store(static_cast<int32_t>(next), std::memory_order_relaxed);
        }
    }
    int64_t t = (int64_t{frame} - referenceOnset_.load(std::memory_order_relaxed)) % period;
    const double half = period / 2.0;
    if (t > half) t -= period;
    if (t <= -half) t += period;
    return static_cast<double>(t) / static_cast<double>(period);
}
