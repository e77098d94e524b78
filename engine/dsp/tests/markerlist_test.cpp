/*
 * Pins down how the marker list stores, searches and trims entries held in ascending position
 * order. Storage comes from growth on append, from one explicit allocation or from adopting an
 * array, and after an allocation or adoption the size is fixed. Searches and readers answer -1
 * when there is no result, while changes report a status code. The tests look at the storage
 * pointer as well as the count, because a refused call must leave both as they were.
 */
#include "engine/dsp/MarkerList.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

// Lists are released through destroyDspObject, so a plain unique_ptr with its default delete would
// not do.
struct ListDeleter {
    void operator()(MarkerList* list) const { destroyDspObject(list); }
};
using ListPtr = std::unique_ptr<MarkerList, ListDeleter>;

// Allocates before appending, so the list has a fixed capacity from the start. Positions must be
// strictly ascending and no more than the capacity, or the append expectation fails.
ListPtr makeList(std::initializer_list<int> positions, int capacity = 16) {
    MarkerList* list = nullptr;
    EXPECT_EQ(createMarkerList(&list), DSP_OK);
    EXPECT_EQ(list->allocate(capacity), DSP_OK);
    for (int p : positions)
        EXPECT_EQ(list->append(p, 0, 0.5f), DSP_OK);
    return ListPtr(list);
}

TEST(MarkerList, FreshListIsEmptyWithoutStorage) {
    MarkerList* list = nullptr;
    ASSERT_EQ(createMarkerList(&list), DSP_OK);
    ASSERT_NE(list, nullptr);
    // Starts as a non-null dummy so that the check below shows storage() writing null for a list
    // without storage.
    Marker* entries = reinterpret_cast<Marker*>(1);
    EXPECT_EQ(list->storage(&entries), 0);
    EXPECT_EQ(entries, nullptr);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->lastPosition(), -1);
    EXPECT_EQ(list->dropLast(), DSP_OK);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(destroyDspObject(list), DSP_OK);
    EXPECT_EQ(destroyDspObject(nullptr), DSP_OK);
}

struct NearestCase {
    int from;
    int target;
    int expected;
};

TEST(MarkerList, FindNearestStopsWhereTheDistanceStopsShrinking) {
    ListPtr list = makeList({0, 100, 200, 300});
    // The search walks forward and answers only once a later marker is no nearer. For target 190
    // the distances are 190, 90, 10, 110, so index 2 wins. From index 3 the distance to 300 is
    // already 0, but no later marker confirms it, hence -1. A negative start behaves like index 0.
    const NearestCase cases[] = {
        {0, 190, 2},  {0, 150, 1},   // a tie keeps the earlier marker
        {0, 0, 0},    {1, 0, 1},     // never searches backwards
        {0, 290, -1}, {0, 5000, -1}, // still shrinking at the end: the nearest may come later
        {2, 0, 2},    {3, 300, -1},  // from the last index
        {-4, 90, 1},
    };
    for (const NearestCase& c : cases)
        EXPECT_EQ(list->findNearest(c.from, c.target), c.expected)
            << "from " << c.from << " target " << c.target;
}

TEST(MarkerList, AdvanceFindsTheFirstMarkerBeyondTheSpan) {
    ListPtr list = makeList({0, 1024, 2048});
    int index = 0;
    EXPECT_EQ(list->advance(&index, 1000), 1024);
    EXPECT_EQ(index, 1);
    index = 0;
    // The comparison is strict: the marker at 1024 lies exactly at the span, not beyond it, so the
    // next one is taken.
    EXPECT_EQ(list->advance(&index, 1024), 2048);
    EXPECT_EQ(index, 2);
    index = 0;
    EXPECT_EQ(list->advance(&index, 5000), -1);
    // A failed search leaves the caller's index alone, so the same search can be repeated once
    // more markers are listed.
    EXPECT_EQ(index, 0);
    index = 3;
    EXPECT_EQ(list->advance(&index, 0), -1);
    EXPECT_EQ(index, 3);
}

TEST(MarkerList, ReadersAnswerMinusOneOutsideTheList) {
    ListPtr list = makeList({0, 500, 1100});
    EXPECT_EQ(list->interval(0), 500);
    // An interval runs from a marker to its successor, here 1100 - 500 = 600; the last marker has
    // no successor and gives -1.
    EXPECT_EQ(list->interval(1), 600);
    EXPECT_EQ(list->interval(2), -1);
    EXPECT_EQ(list->interval(-1), -1);
    EXPECT_FLOAT_EQ(list->strength(2), 0.5f);
    EXPECT_EQ(list->strength(-1), -1.0f);
    EXPECT_EQ(list->strength(3), -1.0f);
    EXPECT_EQ(list->position(1), 500);
    EXPECT_EQ(list->position(3), -1);
    EXPECT_EQ(list->lastPosition(), 1100);
}

TEST(MarkerList, AllocateOnceKeepsWhatWasListed) {
    MarkerList* raw = nullptr;
    ASSERT_EQ(createMarkerList(&raw), DSP_OK);
    ListPtr list(raw);
    EXPECT_EQ(list->append(0, 0, 0.0f), DSP_OK); // grows: the list had no storage yet
    ASSERT_EQ(list->allocate(1024), DSP_OK);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->position(0), 0);
    Marker* before = nullptr;
    list->storage(&before);
    // Growth by append did not use up the one allowed allocation, but the allocate(1024) above
    // did. A second call is refused even for a smaller size, and the entries stay at the same
    // address.
    EXPECT_EQ(list->allocate(8), DSP_ALREADY_ALLOCATED);
    Marker* after = nullptr;
    EXPECT_EQ(list->storage(&after), 1024); // the capacity, not the count
    EXPECT_EQ(after, before);
    EXPECT_EQ(list->adopt(before, 1024), DSP_ALREADY_ALLOCATED);
}

TEST(MarkerList, AdoptChecksTheSizeAgainstACapacity) {
    const Marker source[4] = {{0, 0, 0.0f}, {10, 0, 0.1f}, {20, 0, 0.2f}, {30, 0, 0.3f}};
    MarkerList* raw = nullptr;
    ASSERT_EQ(createMarkerList(&raw), DSP_OK);
    ListPtr grown(raw);
    grown->append(5, 0, 0.0f); // capacity now set by growth
    EXPECT_EQ(grown->adopt(source, grown->capacity() + 1), DSP_PARAM_OUT_OF_RANGE);

    // The first list already belongs to grown, so raw can be reused for the next one.
    ASSERT_EQ(createMarkerList(&raw), DSP_OK);
    ListPtr empty(raw);
    EXPECT_EQ(empty->adopt(source, 4), DSP_OK);
    Marker* entries = nullptr;
    EXPECT_EQ(empty->storage(&entries), 4);
    EXPECT_EQ(entries[3].position, 30);
    // Adopting supplies storage, not listed markers: the four entries can be read through
    // storage(), yet the count stays 0.
    EXPECT_EQ(empty->count(), 0);
    EXPECT_EQ(empty->adopt(source, 4), DSP_ALREADY_ALLOCATED);
}

TEST(MarkerList, AnAllocatedListNeverGrowsAndStaysUsableWhenFull) {
    ListPtr list = makeList({0, 10, 20}, 3);
    Marker* entries = nullptr;
    list->storage(&entries);
    EXPECT_EQ(list->append(30, 0, 0.0f), DSP_NO_MEMORY);
    Marker* still = nullptr;
    EXPECT_EQ(list->storage(&still), 3);
    EXPECT_EQ(still, entries);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->lastPosition(), 20);
    // Trimming is how a full list gets room again: 20 moves to index 0, and the new marker 30
    // lands at index 1.
    list->keepLast(1);
    EXPECT_EQ(list->append(30, 0, 0.0f), DSP_OK);
    EXPECT_EQ(list->position(1), 30);
}

TEST(MarkerList, AppendKeepsThePositionsAscending) {
    ListPtr list = makeList({0, 100});
    // An equal position is refused as well as a smaller one, so no interval between listed markers
    // can be zero.
    EXPECT_EQ(list->append(100, 0, 0.0f), DSP_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(list->append(50, 0, 0.0f), DSP_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(list->count(), 2);
}

TEST(MarkerList, KeepLastMovesTheTailToTheFrontAndClampsItsCount) {
    ListPtr list = makeList({0, 10, 20, 30, 40});
    EXPECT_EQ(list->keepLast(2), DSP_OK);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->position(0), 30);
    EXPECT_EQ(list->position(1), 40);
    EXPECT_EQ(list->keepLast(7), DSP_OK);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->keepLast(-3), DSP_OK);
    EXPECT_EQ(list->count(), 0);
}

TEST(MarkerList, ClearZeroesTheWholeStorage) {
    ListPtr list = makeList({0, 10, 20}, 4);
    EXPECT_EQ(list->clear(), DSP_OK);
    EXPECT_EQ(list->count(), 0);
    Marker* entries = nullptr;
    ASSERT_EQ(list->storage(&entries), 4);
    // Looks past the count into the raw storage, where 10 and 20 would still show if clear() only
    // reset the count.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(entries[i].position, 0);
}

} // namespace
