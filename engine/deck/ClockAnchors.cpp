#include "engine/deck/ClockAnchors.h"

#include <algorithm>
#include <cmath>

void ClockAnchors::set(uint32_t clock, int32_t frame) {
    anchorClock_ = clock;
    anchorFrame_ = frame;
}

void ClockAnchors::advance(float clockDelta, int32_t frame) {
    double next = std::trunc(static_cast<double>(anchorClock_) + clockDelta);
    uint32_t current = std::isfinite(next) ? static_cast<uint32_t>(static_cast<int64_t>(next)) : anchorClock_;
    uint32_t s = sequence_.load(std::memory_order_relaxed);
    sequence_.store(s + 1, std::memory_order_relaxed);
    // Release on every word: a reader that sees any new word also sees the odd count before it.
    previousClock_.store(anchorClock_, std::memory_order_release);
    previousFrame_.store(anchorFrame_, std::memory_order_release);
    currentClock_.store(current, std::memory_order_release);
    currentFrame_.store(frame, std::memory_order_release);
    sequence_.store(s + 2, std::memory_order_release);
}

ClockAnchors::Pair ClockAnchors::read() const {
    Pair pair{};
    // A writer publishes once per audio block; a handful of retries always finds a quiet moment.
    for (int attempt = 0; attempt < 64; ++attempt) {
        uint32_t before = sequence_.load(std::memory_order_acquire);
        pair = {previousClock_.load(std::memory_order_acquire), currentClock_.load(std::memory_order_acquire),
                previousFrame_.load(std::memory_order_acquire),
                currentFrame_.load(std::memory_order_acquire)};
        if ((before & 1) == 0 && sequence_.load(std::memory_order_relaxed) == before) break;
    }
    return pair;
}

double ClockAnchors::frameAt(uint32_t clock) const {
    Pair p = read();
    // Differences in signed 32 bits stay right across a wrap of the millisecond clock.
    int32_t span = static_cast<int32_t>(p.currentClock - p.previousClock);
    if (span <= 0) return p.currentFrame;
    int32_t offset = std::clamp(static_cast<int32_t>(clock - p.previousClock), 0, span);
    double frames = static_cast<double>(p.currentFrame) - p.previousFrame;
    return p.previousFrame + offset * frames / span;
}
