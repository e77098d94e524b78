#pragma once
// Reads a position from the bit rings of a timecode decoder: the latest complete frame of channel 1 names a
// coarse window, and the latest bits of channel 0 are searched for in it. Runs on the decoder's real-time
// thread; allocates nothing.

#include "engine/turntable/PositionCode.h"
#include "engine/turntable/TimecodeBitRing.h"
#include "engine/turntable/TimecodeFrameMarker.h"

struct TimecodeLookup {
    // The coarse index of the frame read, -1 when its code holds a marker pattern.
    int32_t coarse = -1;
    // find()'s result, -1 when not found or when coarse is -1.
    int32_t found = -1;
    // The bits of channel 0 searched; found + bits is the code index of the latest bit plus the lead.
    int32_t bits = 0;
};

// False when there is nothing to search: too few channel-0 bits or no complete frame on channel 1.
bool lookUpTimecode(PositionCode& code, const TimecodeBitRing& fine, const TimecodeBitRing& frames,
                    const TimecodeFrameMarker& marker, float rate, TimecodeLookup& result);
