#include "engine/turntable/TimecodeLookup.h"

#include "engine/turntable/CoarsePositionTable.h"

#include <algorithm>

namespace {

constexpr int32_t kFewestSearchBits = 22;
constexpr int32_t kMarkerBits = 4;
constexpr int32_t kCodeBits = 12;

} // namespace

bool lookUpTimecode(PositionCode& code, const TimecodeBitRing& fine, const TimecodeBitRing& frames,
                    const TimecodeFrameMarker& marker, float rate, TimecodeLookup& result) {
    result = TimecodeLookup{};
    if (fine.count <= kFewestSearchBits) return false;
    const int32_t m = marker.offset(rate, frames);
    if (m == TimecodeFrameMarker::kNoFrame) return false;
    const int32_t frame = frames.earliest(rate) + m;
    // Where the frame starts, counted from channel 0's earliest bit. The two rings seldom start at the same
    // bit (channel 1 leads by half a bit, and backwards channel 0 is read first), and the frame may start a
    // few bits before channel 1's earliest bit, so this may be somewhat below 0 or above 15.
    int32_t d = TimecodeBitRing::wrap(frame - fine.earliest(rate));
    if (d >= 24) d -= TimecodeBitRing::kSlots;
    // The search steps the register from the word's end to the frame's next word boundary, and cannot step
    // back: when the frame starts too far before the word, the word's latest bits are left out.
    int32_t w = fine.count;
    int32_t word = fine.read(rate, fine.start, fine.count);
    const int32_t over = w - (d + 32);
    if (over > 0) {
        if (w - over <= kFewestSearchBits) return false;
        w -= over;
        word >>= over;
        result.dropped = rate < 0.0f ? 0 : over;
    }
    result.bits = w;
    // Code bits that came before the ring's earliest bit are tried both ways; a word found for two of them
    // says nothing.
    const int32_t missing = std::max(0, -m - kMarkerBits);
    const int32_t seen =
        frames.read(1.0f, frame, kMarkerBits + kCodeBits) & ((1 << (kCodeBits - missing)) - 1);
    int32_t matches = 0;
    for (int32_t guess = 0; guess < (1 << missing); ++guess) {
        const int32_t c = coarsePositionTable()[(guess << (kCodeBits - missing)) | seen];
        if (c < 0) continue;
        if (result.coarse < 0) result.coarse = c;
        const int32_t p = code.find(word, w, c, d);
        if (p < 0) continue;
        result.coarse = c;
        result.found = p;
        if (++matches > 1) {
            result.found = -1;
            break;
        }
    }
    return true;
}
