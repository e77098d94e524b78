/*
 * Checks the window arithmetic of SectorRing and the parsing of CD track paths, with no drive or
 * thread. A ring keeps a valid window that can be read and a pending one that covers the read in
 * progress. Extending it returns the first sector to read, store fills in the data, and commit
 * makes the pending window valid while rollback gives it up. The rings here have 8 one-byte units,
 * so each sector can hold its own number.
 */
#include "engine/sources/CdTrackSource.h"
#include "engine/sources/SectorRing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Window = SectorRing::Window;

void expectWindow(Window w, int32_t start, int32_t count) {
    EXPECT_EQ(w.start, start);
    EXPECT_EQ(w.count, count);
}

// Makes ring 8 one-byte units whose valid window is [start, start + count) with unit s holding s.
void fill(SectorRing& ring, int32_t start, int32_t count) {
    // Goes through the same steps as a real read. With count 0 nothing is stored, and the commit
    // leaves an empty window at start.
    ring.init(1, 8);
    ring.reset(start);
    int32_t first = ring.extendFront(count);
    std::vector<uint8_t> data;
    for (int32_t s = first; s < first + count; ++s)
        data.push_back(uint8_t(s));
    ring.store(first, data.data(), count);
    ring.commit();
}

// One extension by n sectors, to the front or back, with the windows expected while its read is
// still open.
struct ExtendCase {
    const char* what;
    int32_t start, count; // valid window before
    bool front;
    int32_t n;
    int32_t firstToRead;
    Window valid, pending;
};

TEST(SectorRing, ExtendsPrepareTheWindowsOfARead) {
    const ExtendCase cases[] = {
        {"front with room", 10, 3, true, 4, 13, {10, 3}, {10, 7}},
        {"front past capacity drops the oldest", 10, 6, true, 4, 16, {12, 4}, {12, 8}},
        {"back with room", 10, 3, false, 4, 6, {10, 3}, {6, 7}},
        {"back past capacity drops the newest", 10, 6, false, 4, 6, {10, 4}, {6, 8}},
        {"front of an empty window", 5, 0, true, 8, 5, {5, 0}, {5, 8}},
    };
    for (const ExtendCase& c : cases) {
        SCOPED_TRACE(c.what);
        SectorRing ring;
        fill(ring, c.start, c.count);
        // For 10 to 15 plus 4 in front, 10 sectors exceed the 8 units, so 10 and 11 go: valid is
        // 12 to 15, pending 12 to 19, and reading starts at 16. Dropped sectors leave the valid
        // window at once, since the read will overwrite their units.
        int32_t first = c.front ? ring.extendFront(c.n) : ring.extendBack(c.n);
        EXPECT_EQ(first, c.firstToRead);
        expectWindow(ring.valid(), c.valid.start, c.valid.count);
        expectWindow(ring.pending(), c.pending.start, c.pending.count);
        EXPECT_TRUE(ring.busy());
    }
}

TEST(SectorRing, StoreCommitAndRollback) {
    SectorRing ring;
    fill(ring, 10, 6);
    int32_t first = ring.extendFront(4); // valid 12..15, pending 12..19
    const uint8_t data[] = {16, 17, 18, 19, 99};
    // A store reaches only what the read adds: 12 is valid already, 20 lies beyond the pending window.
    ring.store(12, data, 1);
    // Five sectors are offered but only 16 to 19 are pending; the 99 for sector 20 would otherwise
    // land on sector 12.
    ring.store(first, data, 5);
    ring.commit();
    EXPECT_FALSE(ring.busy());
    uint8_t out = 0;
    for (int32_t s = 12; s < 20; ++s) {
        ASSERT_TRUE(ring.copyOut(s, &out)) << s;
        EXPECT_EQ(out, s);
    }
    // Sector 20 would live in unit 4, which holds sector 12.
    EXPECT_FALSE(ring.copyOut(20, &out));
    // A failed copyOut clears the output, which still held 19 from the loop.
    EXPECT_EQ(out, 0);

    // Two more sectors push out 12 and 13. The rollback drops the new ones but cannot bring those
    // back, so 14 to 19 remain.
    ring.extendFront(2);
    ring.rollback();
    EXPECT_FALSE(ring.busy());
    expectWindow(ring.valid(), 14, 6);
    EXPECT_EQ(ring.validSector(13), nullptr);
}

TEST(SectorRing, DistancesAroundTheWindow) {
    SectorRing ring;
    fill(ring, 10, 5); // 10..14
    EXPECT_EQ(ring.distance(12), 0);
    // Negative before the window, counted from its start: 7 - 10 = -3. Past it the count runs from
    // the end, 18 - 15 = 3.
    EXPECT_EQ(ring.distance(7), -3);
    EXPECT_EQ(ring.distance(15), 0); // the end itself: right after the window, nothing between
    EXPECT_EQ(ring.distance(18), 3);
    EXPECT_EQ(ring.behind(12), 2);
    EXPECT_EQ(ring.behind(5), 0);
    // The sector itself counts as ahead: 12, 13 and 14.
    EXPECT_EQ(ring.ahead(12), 3);
    EXPECT_EQ(ring.ahead(20), 0);
    // Nothing lies behind a window that starts at the track's start.
    SectorRing atStart;
    fill(atStart, 0, 5);
    // A large answer instead of 3 keeps a seek from asking for sectors before the track.
    EXPECT_EQ(atStart.behind(3), SectorRing::farBehind);
}

// Letter case does not matter, but length, separators and digits do. Track00 gives 0, so a result
// other than -1 tells only that the name has the right form, not that the disc has such a track.
TEST(CdTrackNumber, OnlyTheExactEntryFormGivesANumber) {
    struct Case {
        const char* path;
        int32_t number;
    };
    const Case cases[] = {
        {"D:\\Track01.cda", 1},
        {"d:\\track12.CDA", 12},
        {"E:\\Track99.cda", 99},
        {"E:\\Track00.cda", 0},
        {"D:\\Track1.cda", -1},
        {"D:\\TrackAB.cda", -1},
        {"D:\\Track01.cdaX", -1},
        {"D:/Track01.cda", -1},
        {"D:\\Music1.cda", -1},
        {"1:\\Track01.cda", -1},
        {"D:\\Track01.wav", -1},
        {"", -1},
        {"D:", -1},
        {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cdTrackNumberOf(c.path), c.number) << (c.path ? c.path : "null");
}

} // namespace
