#pragma once
// Reads a position from the bit rings of a timecode decoder: the latest complete frame of channel 1 names a
// coarse window, and the latest bits of channel 0 are searched for in it. Runs on the decoder's real-time
// thread; allocates nothing.
//
// The two rings hold their bits in slots that follow the record: a bit of channel 0 and the bit of channel 1
// with the same extremum number share a slot number, whichever way the record turns and however many bits
// each ring holds. The frame's place relative to channel 0's bits comes from those slots.

#include "engine/turntable/PositionCode.h"
#include "engine/turntable/TimecodeBitRing.h"
#include "engine/turntable/TimecodeFrameMarker.h"

struct TimecodeLookup {
    // The coarse index of the frame read, -1 when its code holds a marker pattern.
    int32_t coarse = -1;
    // find()'s result, -1 when not found or when coarse is -1.
    int32_t found = -1;
    // The bits of channel 0 searched; found + bits is the code index of the last of them plus the lead.
    int32_t bits = 0;
    // Bits read last that were left out of the search (forwards only).
    int32_t dropped = 0;

    // The place of the latest bit read (the code index plus PositionCode::kLatestBitLead), read forwards or
    // backwards; meaningful when found is not -1.
    int32_t place(float rate) const { return rate < 0.0f ? found + 1 : found + bits + dropped; }
};

// False when there is nothing to search: too few channel-0 bits or no complete frame on channel 1.
bool lookUpTimecode(PositionCode& code, const TimecodeBitRing& fine, const TimecodeBitRing& frames,
                    const TimecodeFrameMarker& marker, float rate, TimecodeLookup& result);
