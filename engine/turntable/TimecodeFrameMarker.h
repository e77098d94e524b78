#pragma once
// Finds the frame markers ("1110" in record order) in the bits of a timecode record's channel 1, reading
// forwards or backwards, and says where the latest complete frame starts in the channel's ring. Lives inside
// a TimecodeDecoder, used on its real-time thread only.

#include "engine/turntable/TimecodeBitRing.h"

struct TimecodeFrameMarker {
    // 0-3 while reading forwards (1 bits seen), 10-13 while reading backwards.
    int32_t state = 0;
    // The ring slot of the latest marker's first bit.
    int32_t slot = 0;

    void reset(float rate) { state = rate >= 0.0f ? 0 : 10; }
    // Runs after bit b was pushed into ring.
    void onBit(float rate, int32_t b, const TimecodeBitRing& ring);
    // Where the latest complete 16-bit frame starts, counted from the ring's earliest bit, or -1.
    int32_t offset(float rate, const TimecodeBitRing& ring) const;
};
