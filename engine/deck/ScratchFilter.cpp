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

void ScratchFilter::setActive(bool on) {
    if (on && !active_.load(relaxed)) {
        followVelocity_.store(output_.load(relaxed) * followGain, relaxed);
        target_.store(0.0f, relaxed);
        position_.store(0.0f, relaxed);
        velocity_.store(0.0f, relaxed);
        follow_.store(0.0f, relaxed);
    }
    active_.store(on, relaxed);
}

void ScratchFilter::setTarget(int32_t delta) {
    float target = target_.load(relaxed) + float(delta) * 0.5f;
    target_.store(target, relaxed);
    float velocity = (target - position_.load(relaxed)) * approach;
    velocity_.store(std::clamp(velocity, -velocityLimit, velocityLimit), relaxed);
}

// A step that would pass the target lands on it and stops.
void ScratchFilter::stepPosition() {
    float velocity = velocity_.load(relaxed);
    float target = target_.load(relaxed);
    float p = position_.load(relaxed) + velocity;
    if (velocity * (p - target) > 0.0f) {
        position_.store(target, relaxed);
        velocity_.store(0.0f, relaxed);
    } else {
        position_.store(p, relaxed);
    }
}

float ScratchFilter::followPosition() {
    float follow = follow_.load(relaxed);
    float velocity = followVelocity_.load(relaxed);
    velocity =
        flushed(velocity + followA * (followA * (position_.load(relaxed) - follow) + followB * velocity));
    follow = flushed(follow + velocity);
    followVelocity_.store(velocity, relaxed);
    follow_.store(follow, relaxed);
    return velocity * outputScale;
}

float ScratchFilter::update(float speed) {
    stepPosition();
    float out;
    if (active_.load(relaxed))
        out = followPosition();
    else if (resync_.exchange(false, relaxed))
        out = speed;
    else {
        float last = output_.load(relaxed);
        out = std::clamp(speed, last - slewLimit, last + slewLimit);
    }
    output_.store(out, relaxed);
    return out;
}
