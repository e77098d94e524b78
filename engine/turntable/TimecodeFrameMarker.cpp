#include "engine/turntable/TimecodeFrameMarker.h"

void TimecodeFrameMarker::onBit(float rate, int32_t b, const TimecodeBitRing& ring) {
    if (rate > 0.0f && state >= 10)
        state = 0;
    else if (rate < 0.0f && state < 10)
        state = 10;

    if (state < 10) {
        // Forwards the marker is complete at its 0: three 1 bits were seen before it.
        if (b != 0) {
            state = state < 3 ? state + 1 : 3;
        } else {
            if (state == 3) slot = TimecodeBitRing::wrap(ring.start + ring.count - 4);
            state = 0;
        }
        return;
    }
    // Backwards the 0 arrives first; the marker is complete at the third 1, which is its first bit.
    if (b == 0) {
        state = 11;
    } else if (state == 13) {
        slot = TimecodeBitRing::wrap(ring.start - ring.count + 1);
        state = 10;
    } else if (state != 10) {
        ++state;
    }
}

void TimecodeFrameMarker::rescan(float rate, const TimecodeBitRing& ring) {
    reset(rate);
    // The ring's bits again in the order they arrived, into a ring that starts where this one did.
    const int32_t step = rate < 0.0f ? -1 : 1;
    TimecodeBitRing replay;
    replay.restartAt(ring.start); // the oldest bit kept, in either direction
    for (int32_t k = 0; k < ring.count; ++k) {
        const int32_t b = ring.slots[TimecodeBitRing::wrap(ring.start + step * k)] & 1;
        replay.push(rate, b);
        onBit(rate, b, replay);
    }
}

int32_t TimecodeFrameMarker::offset(float rate, const TimecodeBitRing& ring) const {
    if (slot < 0) return kNoFrame;
    const int32_t o = TimecodeBitRing::wrap(slot - ring.earliest(rate));
    if (o + 16 <= ring.count) return o;
    if (rate < 0.0f) return kNoFrame;
    // The latest marker's frame is still arriving; the one before it may be whole, or have lost no more than
    // the first few bits of its code, which the lookup can try out.
    return o >= 16 - kFramesLead && o <= ring.count ? o - 16 : kNoFrame;
}
