/*
 * Checks the play timeline, a row of entries whose start times follow from the lengths before
 * them. The cases build a timeline with the append and insert calls, change it, then compare
 * starts, alternate flags and track ids. Two things run through the cases: the flag, which takes
 * turns between 0 and 1 along the row, and dirty, which a test sets to 0 first so that a later 1
 * can only come from the call under test.
 */
#include "collection/PlayTimeline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Looping to count() keeps the dereference valid, since entry() returns null outside the range.
std::vector<int32_t> starts(const PlayTimeline& t) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < t.count(); ++i)
        out.push_back(t.entry(i)->start);
    return out;
}

std::vector<int32_t> flags(const PlayTimeline& t) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < t.count(); ++i)
        out.push_back(t.entry(i)->alternate);
    return out;
}

using V = std::vector<int32_t>;

TEST(PlayTimeline, AppendLaysEntriesEndToEnd) {
    PlayTimeline t;
    EXPECT_EQ(t.dirty, 1);
    EXPECT_EQ(t.source, 0);
    t.dirty = 0;
    t.append(7, 200000, false);
    t.append(9, -1, false);
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(*t.entry(0), (TimelineEntry{0, 7, 0, 200000, 200000}));
    // The start is where the first entry ends, 0 + 200000. A length of -1 is stored as 0, with
    // 170000 in the last field.
    EXPECT_EQ(*t.entry(1), (TimelineEntry{1, 9, 200000, 0, 170000}));
    EXPECT_EQ(t.dirty, 1);
    EXPECT_EQ(t.entry(2), nullptr);
    EXPECT_EQ(t.entry(-1), nullptr);
}

TEST(PlayTimeline, InsertAndRenumberRestartsEveryEntry) {
    PlayTimeline t;
    t.append(1, 2000, false);
    t.append(2, 3000, false);
    t.entry(0)->alternate = 1;
    ASSERT_TRUE(t.insertAndRenumber(0, 5, 1000));
    // The lengths are now 1000, 2000 and 3000, so the old entries move to 0 + 1000 and 1000 +
    // 2000.
    EXPECT_EQ(starts(t), (V{0, 1000, 3000}));
    EXPECT_EQ(flags(t), (V{0, 1, 0}));
    EXPECT_EQ(t.entry(0)->trackId, 5);
    // In the middle, the first entry's flag leads.
    t.entry(0)->alternate = 1;
    ASSERT_TRUE(t.insertAndRenumber(2, 6, 500));
    EXPECT_EQ(starts(t), (V{0, 1000, 3000, 3500}));
    EXPECT_EQ(flags(t), (V{1, 0, 1, 0}));
    // With four entries, 4 would be the last index accepted, so 5 is refused and the count stays.
    EXPECT_FALSE(t.insertAndRenumber(5, 8, 1));
    EXPECT_FALSE(t.insertAndRenumber(-1, 8, 1));
    EXPECT_EQ(t.count(), 4);
}

TEST(PlayTimeline, InsertAtRefusesIndexesOutsideTheEntries) {
    PlayTimeline t;
    t.append(1, 1000, false);
    t.dirty = 0;
    EXPECT_FALSE(t.insertAt(2, 0, 3, 0, 100));
    EXPECT_FALSE(t.insertAt(-1, 0, 3, 0, 100));
    EXPECT_EQ(t.count(), 1);
    // A refused insert must not mark the timeline as changed.
    EXPECT_EQ(t.dirty, 0);
    // An index equal to the count is valid and puts the entry at the end.
    EXPECT_TRUE(t.insertAt(1, 0, 3, 0, 100));
}

TEST(PlayTimeline, InsertByStartOrdersUnsigned) {
    PlayTimeline t;
    ASSERT_TRUE(t.insertByStart(0, 1, 1000, 500));
    ASSERT_TRUE(t.insertByStart(0, 2, 0, 500));
    ASSERT_TRUE(t.insertByStart(0, 3, 1000, 200)); // same start, shorter known length goes first
    ASSERT_TRUE(t.insertByStart(0, 4, -5, 100));   // a negative start is a huge unsigned one
    ASSERT_TRUE(t.insertByStart(0, 5, 1000, -1));  // no length: unsigned -1 sorts after every known length
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < t.count(); ++i)
        ids.push_back(t.entry(i)->trackId);
    // Read as unsigned, -5 is 4294967291, so track 4 lands behind the starts of 0 and 1000.
    EXPECT_EQ(ids, (V{2, 3, 1, 5, 4}));
}

TEST(PlayTimeline, RemoveAtClosesTheGapAndFollowsCurrent) {
    PlayTimeline t;
    t.append(1, 1000, false);
    t.append(2, 2000, false);
    t.append(3, 4000, false);
    EXPECT_EQ(starts(t), (V{0, 1000, 3000}));
    t.current = 2;
    ASSERT_TRUE(t.removeAt(1, true));
    // Without the 2000 long entry, the third one starts where the first ends, at 1000.
    EXPECT_EQ(starts(t), (V{0, 1000}));
    EXPECT_EQ(t.current, 1);
    // The current entry keeps its flag; the ones before it alternate away from it.
    EXPECT_EQ(flags(t), (V{1, 0}));

    PlayTimeline keep;
    keep.append(1, 1000, false);
    keep.append(2, 2000, false);
    keep.append(3, 4000, false);
    keep.current = 2;
    ASSERT_TRUE(keep.removeAt(0, false));
    // With false as second argument the gap stays open and current is not moved, so it still reads
    // 2 with two entries left.
    EXPECT_EQ(starts(keep), (V{1000, 3000}));
    EXPECT_EQ(keep.current, 2);

    EXPECT_FALSE(keep.removeAt(2, true));
    EXPECT_FALSE(keep.removeAt(-1, true));
}

// The removed index 2 lies after current 0, so current stays and flags are set anew from it
// towards the end.
TEST(PlayTimeline, RemoveAtBeforeCurrentRealternatesForward) {
    PlayTimeline t;
    for (int32_t id = 1; id <= 4; ++id)
        t.append(id, 1000, false);
    t.current = 0;
    ASSERT_TRUE(t.removeAt(2, true));
    EXPECT_EQ(t.current, 0);
    EXPECT_EQ(starts(t), (V{0, 1000, 2000}));
    EXPECT_EQ(flags(t), (V{0, 1, 0}));
}

TEST(PlayTimeline, RemoveTrackRemovesEveryEntryOfIt) {
    PlayTimeline t;
    for (int32_t id : {4, 5, 4, 6, 4})
        t.append(id, 1000, false);
    EXPECT_TRUE(t.removeTrack(4, true));
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t.entry(0)->trackId, 5);
    EXPECT_EQ(t.entry(1)->trackId, 6);
    EXPECT_EQ(starts(t), (V{0, 1000}));
    t.dirty = 0;
    // True does not mean that something was removed: an absent track also gives true, and only
    // dirty and the count show that nothing happened.
    EXPECT_TRUE(t.removeTrack(99, true));
    EXPECT_EQ(t.count(), 2);
    EXPECT_EQ(t.dirty, 0);
}

TEST(PlayTimeline, ClearAndResize) {
    PlayTimeline t;
    t.append(1, 1000, true);
    t.append(2, 1000, true);
    t.current = 1;
    t.resize(5);
    EXPECT_EQ(t.count(), 5);
    EXPECT_EQ(*t.entry(4), TimelineEntry{});
    t.resize(1);
    EXPECT_EQ(t.count(), 1);
    EXPECT_EQ(t.entry(0)->trackId, 1);
    // A negative size is ignored, not treated as 0.
    t.resize(-3);
    EXPECT_EQ(t.count(), 1);
    t.dirty = 0;
    t.clear();
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(t.current, 0);
    EXPECT_EQ(t.dirty, 1);
}

TEST(PlayTimeline, LongLayoutsWrapInsteadOfOverflowing) {
    PlayTimeline t;
    t.append(1, 0x7FFFFFF0, false);
    t.append(2, 0x7FFFFFF0, false);
    t.append(3, 100, false);
    // Twice 0x7FFFFFF0 is 0xFFFFFFE0, or -32 as int32_t. Signed overflow is undefined in C++, so
    // the sum has to be made in unsigned arithmetic.
    EXPECT_EQ(t.entry(2)->start, static_cast<int32_t>(0xFFFFFFE0u));
}

} // namespace
