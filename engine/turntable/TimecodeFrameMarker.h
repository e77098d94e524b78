#pragma once
// Finds the frame markers ("1110" in record order) in the bits of a timecode record's channel 1, reading
// forwards or backwards, and says where the latest complete frame starts in the channel's ring. Lives inside
// a TimecodeDecoder, used on its real-time thread only.

#include "engine/turntable/TimecodeBitRing.h"

struct TimecodeFrameMarker {
    // 0-3 while reading forwards (1 bits seen), 10-13 while reading backwards.
    int32_t state = 0;
    // The ring slot of the latest marker's first bit, -1 while none was seen since the reset.
    int32_t slot = -1;

    // Starts over when the ring does: a marker found before belongs to bits that are gone.
    void reset(float rate) {
        state = rate >= 0.0f ? 0 : 10;
        slot = -1;
    }
    // Runs after bit b was pushed into ring.
    void onBit(float rate, int32_t b, const TimecodeBitRing& ring);
    // Finds the latest marker again in the bits the ring holds (after some of them were corrected).
    void rescan(float rate, const TimecodeBitRing& ring);
    // Where the latest frame in the ring starts, counted from the ring's earliest bit, or kNoFrame. Reading
    // forwards the frame may start up to kFramesLead bits before the earliest bit: its first four bits are
    // the marker, known without reading them, and the lookup tries out the first code bits that are missing.
    int32_t offset(float rate, const TimecodeBitRing& ring) const;

    static constexpr int32_t kNoFrame = -100;
    static constexpr int32_t kFramesLead = 8;
};
