#include "engine/turntable/TimecodeBitRing.h"
#include "engine/turntable/TimecodeFrameMarker.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TimecodeBitRing, KeepsTheLatestThirtyOneBitsInRecordOrder) {
    // Bit k of the record is k % 3 == 0; read forwards bits arrive as 0, 1, 2 ..., backwards as 39, 38 ...
    for (const float rate : {1.0f, -1.0f}) {
        TimecodeBitRing ring;
        ring.start = 7;
        for (int i = 0; i < 40; ++i) {
            const int k = rate > 0 ? i : 39 - i;
            ring.push(rate, k % 3 == 0 ? 1 : 0);
        }
        ASSERT_EQ(ring.count, 31);
        const int32_t earliest = ring.earliest(rate);
        const int firstKept = rate > 0 ? 9 : 0;
        for (int k = 0; k < 31; ++k)
            EXPECT_EQ(ring.slots[TimecodeBitRing::wrap(earliest + k)], (firstKept + k) % 3 == 0 ? 1 : 0);
        // The whole ring as one word, the earliest bit on top.
        int32_t expected = 0;
        for (int k = 0; k < 31; ++k)
            expected = (expected << 1) | ((firstKept + k) % 3 == 0 ? 1 : 0);
        EXPECT_EQ(ring.read(rate, ring.start, ring.count), expected) << "rate " << rate;
    }
}

namespace {

// Feeds bits in arrival order; returns the offsets of the latest marker after each bit (-1: none yet).
std::vector<int32_t> markerSlots(float rate, const std::vector<int>& bits, TimecodeBitRing& ring) {
    TimecodeFrameMarker marker;
    marker.reset(rate);
    marker.slot = -1;
    std::vector<int32_t> slots;
    for (int b : bits) {
        ring.push(rate, b);
        marker.onBit(rate, b, ring);
        slots.push_back(marker.slot);
    }
    return slots;
}

} // namespace

TEST(TimecodeFrameMarker, FindsOneOneOneZeroForwards) {
    TimecodeBitRing ring;
    const auto slots = markerSlots(1.0f, {0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 0}, ring);
    EXPECT_EQ(slots[3], -1);
    EXPECT_EQ(slots[4], 1);   // the marker starts at its first 1
    EXPECT_EQ(slots[7], 1);   // "110" is no marker
    EXPECT_EQ(slots[13], 10); // more 1 bits: the last three count
}

TEST(TimecodeFrameMarker, FindsOneOneOneZeroBackwards) {
    TimecodeBitRing ring;
    ring.start = 20;
    // Arrival order backwards: the record's "...1110" comes as 0, 1, 1, 1.
    const auto slots = markerSlots(-1.0f, {1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1}, ring);
    EXPECT_EQ(slots[3], -1);
    EXPECT_EQ(slots[4], 16); // the third 1, the marker's first bit in record order
    EXPECT_EQ(slots[8], 16);
    EXPECT_EQ(slots[11], 9);
    EXPECT_EQ(slots[12], 9);
}

TEST(TimecodeFrameMarker, OffsetNamesTheLatestWholeFrame) {
    TimecodeBitRing ring;
    TimecodeFrameMarker marker;
    for (int i = 0; i < 16; ++i)
        ring.push(1.0f, 0);
    marker.slot = ring.start; // a marker on the earliest bit: offset 0 is valid
    EXPECT_EQ(marker.offset(1.0f, ring), 0);
    for (int i = 0; i < 15; ++i)
        ring.push(1.0f, 0);
    marker.slot = TimecodeBitRing::wrap(ring.start + 20); // its frame is not whole: the one before it is
    EXPECT_EQ(marker.offset(1.0f, ring), 4);
    marker.slot = TimecodeBitRing::wrap(ring.start + 10);
    EXPECT_EQ(marker.offset(1.0f, ring), 10);
    // The frame before a marker 10 bits in started 6 bits before the ring: its marker and its first two code
    // bits are missing, which the lookup tries out; 9 bits before the ring is too far.
    ring.count = 20;
    marker.slot = TimecodeBitRing::wrap(ring.start + 10);
    EXPECT_EQ(marker.offset(1.0f, ring), -6);
    marker.slot = TimecodeBitRing::wrap(ring.start + 7);
    EXPECT_EQ(marker.offset(1.0f, ring), TimecodeFrameMarker::kNoFrame);
    // Backwards only whole frames count.
    EXPECT_EQ(marker.offset(-1.0f, ring), TimecodeFrameMarker::kNoFrame);
    marker.slot = -1; // no marker since the last reset
    EXPECT_EQ(marker.offset(1.0f, ring), TimecodeFrameMarker::kNoFrame);
}
