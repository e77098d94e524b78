#pragma once
// Smooths every speed change of a deck. Out of scratch mode it limits how fast the speed may change per
// period (a resync takes the next speed at once, for play and pause); in scratch mode it follows the scratch
// position that the controls move, through a second-order follower, and answers the speed that gets there.
// One unit of scratch position is 128 / 1.9349961 frames of audio.
// Threads: update runs once per period on the deck's render thread and alone owns the position, the target
// and the follower. The controls (setActive, setTarget, requestResync) come from the control and GUI threads
// without a lock and only publish: the moves add up in one word together with the scratch state, which the
// render takes whole at the start of a period, so no move and no switch into scratch mode is ever lost.

#include <atomic>
#include <cstdint>

class ScratchFilter {
public:
    static constexpr float velocityLimit = 13.544973f;
    static constexpr float followGain = 1.9349961f;
    static constexpr float slewLimit = 0.015963718f;

    // Switching on carries the current speed over into the follower and starts the position at 0 (in the
    // next update).
    void setActive(bool on);
    // Moves the target by delta / 2 units; the next update sets the step towards it.
    void setTarget(int32_t delta);
    void requestResync() { resync_.store(true, std::memory_order_relaxed); }
    // The speed for this period, from the incoming speed or, when active, from the scratch position.
    float update(float speed);

    bool isActive() const { return activeOf(controls_.load(std::memory_order_relaxed)); }
    float output() const { return output_.load(std::memory_order_relaxed); }
    float position() const { return position_.load(std::memory_order_relaxed); }
    float follow() const { return follow_.load(std::memory_order_relaxed); }

private:
    // The controls' word: the moves not yet taken (low 32 bits, a sum of deltas), whether scratch mode is on
    // (bit 32), whether any move came since the render last looked (bit 33; a move of 0 counts) and how often
    // scratch mode was switched on (the bits above).
    static constexpr uint64_t movesMask = 0xFFFFFFFFu;
    static constexpr uint64_t activeBit = uint64_t{1} << 32;
    static constexpr uint64_t movedBit = uint64_t{1} << 33;
    static constexpr int activationShift = 34;
    static bool activeOf(uint64_t word) { return (word & activeBit) != 0; }
    static uint64_t activationsOf(uint64_t word) { return word >> activationShift; }

    void takeControls();
    void stepPosition();
    float followPosition();

    std::atomic<uint64_t> controls_{0};
    std::atomic<bool> resync_{false};
    // The render's own state; the last three are atomics only so that other threads may look at them.
    uint64_t activationsSeen_ = 0;
    bool active_ = false;
    float target_ = 0.0f;
    float velocity_ = 0.0f;
    float followVelocity_ = 0.0f;
    std::atomic<float> position_{0.0f};
    std::atomic<float> follow_{0.0f};
    std::atomic<float> output_{0.0f};
};
