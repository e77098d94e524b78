#pragma once
// The layout of the timecode record our generator plays, fixed so that the decoder reads it exactly: which
// bit each extremum of each channel carries.
//
// Extremum n of channel 0 lies at n bits into the record (n * 18.375 frames at nominal speed) and carries
// code bit n - 33, so that the position the decoder reports for it (the code index of its latest bit plus
// PositionCode::kLatestBitLead) is the needle's own place on the record. Channel 1 leads by half a bit:
// its extremum n lies at n - 0.5 bits and carries bit n - 33 of the frames, 16 bits each, "1110" and the
// 12-bit coarse code of the window the frame's words lie in. Outside the code both channels carry 0 bits.
// Read-only after construction; safe from any thread.

#include "engine/turntable/PositionCode.h"

#include <cstdint>

class TimecodeRecord {
public:
    static constexpr int64_t kFirstCodeExtremum = PositionCode::kLatestBitLead;

    explicit TimecodeRecord(const PositionCode& code) : code_(code) {}

    // The bit of extremum n of a channel (0 fine code, 1 frames).
    int32_t bit(int32_t channel, int64_t n) const;
    // The coarse index that frame f (code bits 16f to 16f + 15) carries.
    static int32_t coarseIndexOfFrame(int64_t f);
    // How many extrema of the record carry code.
    static int64_t codeExtrema() { return PositionCode::kBits; }

private:
    const PositionCode& code_;
};
