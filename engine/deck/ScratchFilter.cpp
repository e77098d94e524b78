/*
 * Turns posted control moves into one speed per period. update takes the controls' word, steps the
 * position towards the target, then picks its answer: the follower in scratch mode, the incoming
 * speed after a resync, otherwise a limited approach to that speed. output_ carries the last
 * answer across modes, so leaving scratch mode slews on from the scratch speed.
 */
#include "engine/deck/ScratchFilter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;
constexpr float approach = 0.048374906f;
constexpr float followA = 0.18236370f;
constexpr float followB = -1.34f;
constexpr float outputScale = 0.51679689f; // 1 / followGain

// Denormal tails of the follower would cost the render thread for nothing.
float flushed(float value) {
    return std::fabs(value) < 1e-12f ? 0.0f : value;
}

} // namespace

// Switching on drops the moves made before, as the position starts again at 0.
void ScratchFilter::setActive(bool on) {
    uint64_t word = controls_.load(relaxed);
    uint64_t next;
    do {
        if (on == activeOf(word)) return;
        // The raised count shows the render an off and on that both fell between two updates, when
        // the active bit alone would look unchanged. Switching off keeps pending moves.
        next = on ? ((activationsOf(word) + 1) << activationShift) | activeBit : word & ~activeBit;
    } while (!controls_.compare_exchange_weak(word, next, relaxed));
}

void ScratchFilter::setTarget(int32_t delta) {
    uint64_t word = controls_.load(relaxed);
    uint64_t next;
    do {
        // Unsigned addition wraps within 32 bits and never carries into the flags: +3 and -5 give
        // 0xFFFFFFFE, read back as -2, which moves the target by -1.0.
        const uint32_t moves = static_cast<uint32_t>(word & movesMask) + static_cast<uint32_t>(delta);
        next = (word & ~movesMask) | movedBit | moves;
    } while (!controls_.compare_exchange_weak(word, next, relaxed));
}

// Takes the controls' word whole, leaving it with no moves pending.
void ScratchFilter::takeControls() {
    uint64_t word = controls_.load(relaxed);
    while (!controls_.compare_exchange_weak(word, word & ~(movesMask | movedBit), relaxed)) {
    }
    if (activationsOf(word) != activationsSeen_) {
        activationsSeen_ = activationsOf(word);
        // followPosition scales by 1 / followGain, so the velocity starts multiplied by it: speed
        // 1.0 becomes 1.9349961.
        followVelocity_ = output_.load(relaxed) * followGain;
        target_ = 0.0f;
        velocity_ = 0.0f;
        position_.store(0.0f, relaxed);
        follow_.store(0.0f, relaxed);
    }
    active_ = activeOf(word);
    if ((word & movedBit) == 0) return;
    target_ += float(static_cast<int32_t>(static_cast<uint32_t>(word & movesMask))) * 0.5f;
    // The step stays constant until the next move: 20 units away gives about 0.967 a period and
    // arrival in 21 periods. The clamp takes hold beyond about 280 units.
    velocity_ = std::clamp((target_ - position_.load(relaxed)) * approach, -velocityLimit, velocityLimit);
}

// A step that would pass the target lands on it and stops.
void ScratchFilter::stepPosition() {
    float p = position_.load(relaxed) + velocity_;
    if (velocity_ * (p - target_) > 0.0f) {
        position_.store(target_, relaxed);
        velocity_ = 0.0f;
    } else {
        position_.store(p, relaxed);
    }
}

float ScratchFilter::followPosition() {
    float follow = follow_.load(relaxed);
    float velocity = followVelocity_;
    velocity =
        flushed(velocity + followA * (followA * (position_.load(relaxed) - follow) + followB * velocity));
    follow = flushed(follow + velocity);
    followVelocity_ = velocity;
    follow_.store(follow, relaxed);
    return velocity * outputScale;
}

float ScratchFilter::update(float speed) {
    takeControls();
    stepPosition();
    float out;
    // A resync requested in scratch mode stays pending until scratch mode is off, because only
    // then is the exchange reached.
    if (active_)
        out = followPosition();
    else if (resync_.exchange(false, relaxed))
        out = speed;
    else {
        // From standstill to speed 1.0 this takes 63 periods.
        float last = output_.load(relaxed);
        out = std::clamp(speed, last - slewLimit, last + slewLimit);
    }
    output_.store(out, relaxed);
    return out;
}
