#pragma once
// Smooths every speed change of a deck. Out of scratch mode it limits how fast the speed may change per
// period (a resync takes the next speed at once, for play and pause); in scratch mode it follows the scratch
// position that the controls move, through a second-order follower, and answers the speed that gets there.
// One unit of scratch position is 128 / 1.9349961 frames of audio.
// Threads: update runs once per period on the deck's render thread; the controls (setActive, setTarget,
// requestResync) come from the control and GUI threads without a lock. Every field is a relaxed atomic, so
// a control written during an update takes effect in that period or the next.

#include <atomic>
#include <cstdint>

class ScratchFilter {
public:
    static constexpr float velocityLimit = 13.544973f;
    static constexpr float followGain = 1.9349961f;
    static constexpr float slewLimit = 0.015963718f;

    // Switching on carries the current speed over into the follower and starts the position at 0.
    void setActive(bool on);
    // Moves the target by delta / 2 units and sets the step towards it.
    void setTarget(int32_t delta);
    void requestResync() { resync_.store(true, std::memory_order_relaxed); }
    // The speed for this period, from the incoming speed or, when active, from the scratch position.
    float update(float speed);

    bool isActive() const { return active_.load(std::memory_order_relaxed); }
    float output() const { return output_.load(std::memory_order_relaxed); }
    float position() const { return position_.load(std::memory_order_relaxed); }
    float follow() const { return follow_.load(std::memory_order_relaxed); }

private:
    void stepPosition();
    float followPosition();

    std::atomic<bool> active_{false};
    std::atomic<bool> resync_{false};
    std::atomic<float> position_{0.0f};
    std::atomic<float> target_{0.0f};
    std::atomic<float> velocity_{0.0f};
    std::atomic<float> follow_{0.0f};
    std::atomic<float> followVelocity_{0.0f};
    std::atomic<float> output_{0.0f};
};
