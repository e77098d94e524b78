#pragma once
// The latest bits of one timecode channel, kept in record order whichever way the record turns: reading
// forwards the ring grows upwards from its start slot, backwards downwards. Holds at most 31 bits. Lives
// inside a TimecodeDecoder, used on its real-time thread only.

#include <cstdint>

struct TimecodeBitRing {
    static constexpr int32_t kSlots = 32;

    int32_t slots[kSlots] = {};
    int32_t start = 0;
    int32_t count = 0;

    static int32_t wrap(int32_t slot) { return ((slot % kSlots) + kSlots) % kSlots; }

    // Empties the ring; the next bit goes into the given slot.
    void restartAt(int32_t slot) {
        start = wrap(slot);
        count = 0;
    }
    void push(float rate, int32_t bit);
    // n bits from slot `from` upwards (backwards: ending at `from`), the first slot read as the top bit.
    int32_t read(float rate, int32_t from, int32_t n) const;
    // The slot of the earliest bit in record order.
    int32_t earliest(float rate) const { return rate < 0.0f ? wrap(start - count + 1) : start; }
    // The slot of the bit pushed last (the ring must not be empty).
    int32_t latest(float rate) const {
        return rate < 0.0f ? wrap(start - count + 1) : wrap(start + count - 1);
    }
    // Inverts the n bits pushed last.
    void invertLatest(float rate, int32_t n);
};
