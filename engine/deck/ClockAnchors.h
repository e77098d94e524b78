#pragma once
// Two (clock, frame) anchors of a deck, set by its real-time thread once per block, between which the GUI
// interpolates the play position at any clock value. The writer never waits: the pair is published under a
// sequence count and a reader retries while a write is under way.
// Threads: set and advance on the deck's real-time thread only; frameAt on any thread.

#include <atomic>
#include <cstdint>

class ClockAnchors {
public:
    // Remembers the clock and play frame at the start of a block.
    void set(uint32_t clock, int32_t frame);
    // The remembered anchor becomes the previous one; the current one is trunc(clock + delta) at frame.
    void advance(float clockDelta, int32_t frame);
    // The frame at clock, interpolated between the two anchors, clock limited to their span; the current
    // frame when the span is empty.
    double frameAt(uint32_t clock) const;

private:
    struct Pair {
        uint32_t previousClock, currentClock;
        int32_t previousFrame, currentFrame;
    };
    Pair read() const;

    uint32_t anchorClock_ = 0;
    int32_t anchorFrame_ = 0;
    std::atomic<uint32_t> sequence_{0};
    std::atomic<uint32_t> previousClock_{0};
    std::atomic<uint32_t> currentClock_{0};
    std::atomic<int32_t> previousFrame_{0};
    std::atomic<int32_t> currentFrame_{0};
};
