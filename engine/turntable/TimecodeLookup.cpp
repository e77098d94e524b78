#include "engine/turntable/TimecodeLookup.h"

#include "engine/turntable/CoarsePositionTable.h"

namespace {

constexpr int32_t kFewestSearchBits = 22;

} // namespace

bool lookUpTimecode(PositionCode& code, const TimecodeBitRing& fine, const TimecodeBitRing& frames,
                    const TimecodeFrameMarker& marker, float rate, TimecodeLookup& result) {
    result = TimecodeLookup{};
    if (fine.count <= kFewestSearchBits) return false;
    const int32_t m = marker.offset(rate, frames);
    if (m < 0) return false;
    const int32_t e = frames.earliest(rate);
    result.coarse = coarsePositionTable()[frames.read(1.0f, e + m, 16) & 0xFFF];
    // The marker offset of the frame read: a marker 16 bits in belongs to the frame that starts at 0.
    int32_t d = TimecodeBitRing::wrap(marker.slot - e);
    if (d >= 16) d -= 16;
    result.bits = fine.count;
    if (result.coarse >= 0)
        result.found = code.find(fine.read(rate, fine.start, fine.count), fine.count, result.coarse, d);
    return true;
}
