/*
 * Passes each tap's interval through a fixed range and then, once two are stored, a comparison
 * with the current mean. Only intervals that get through both reach store and update, which
 * recomputes the BPM from the stored ones.
 */
#include "engine/deck/TapTempo.h"

#include <cmath>
#include <cstring>
#include <utility>

TapTempo::TapTempo(MsClock clock) : clock_(std::move(clock)) {
    reset();
}

void TapTempo::reset() {
    count_ = -1;
    stored_ = 0;
    sum_ = 0;
    bpm_ = 0.0f;
    deviation_ = -1.0f;
}

int32_t TapTempo::tap() {
    uint32_t now = clock_();
    if (count_ < 0) {
        count_ = 0;
        lastTapMs_ = now;
        return 1;
    }
    // Unsigned subtraction stays right when the clock wraps: from 4294967200 to 204 is 300 ms.
    uint32_t d = now - lastTapMs_;
    if (d < shortestMs || d > longestMs) return reject();
    lastTapMs_ = now;
    if (stored_ > 1) {
        // At 120 BPM e is 500: 375 to 750 ms is accepted, above 1000 rejected, the rest ignored.
        uint32_t e = static_cast<uint32_t>(60000.0f / bpm_);
        if (d > 2 * e) return reject();
        if (d > static_cast<uint32_t>(1.5f * e) || d < static_cast<uint32_t>(0.75f * e)) return 0;
    }
    ++count_;
    store(d);
    update();
    return 1;
}

int32_t TapTempo::reject() {
    ++count_;
    return -1;
}

void TapTempo::store(uint32_t interval) {
    // When full, the oldest interval leaves the array but stays in sum_, which averageBpm needs.
    if (stored_ == maxIntervals) {
        std::memmove(intervals_, intervals_ + 1, (maxIntervals - 1) * sizeof intervals_[0]);
        --stored_;
    }
    intervals_[stored_++] = interval;
    sum_ += interval;
}

void TapTempo::update() {
    double total = 0.0;
    for (int32_t i = 0; i < stored_; ++i)
        total += intervals_[i];
    double mean = total / stored_;
    bpm_ = static_cast<float>(60000.0 / mean);
    if (stored_ <= 2) return;
    double squares = 0.0;
    for (int32_t i = 0; i < stored_; ++i)
        squares += (intervals_[i] - mean) * (intervals_[i] - mean);
    double n = count_;
    deviation_ = static_cast<float>(50.0 * std::sqrt(squares / (n * (n - 1.0))) / mean);
}

float TapTempo::averageBpm() const {
    if (count_ <= 0 || sum_ == 0) return 0.0f;
    return static_cast<float>(60000.0 * count_ / sum_);
}
