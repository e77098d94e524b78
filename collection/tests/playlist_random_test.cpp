/*
 * Drives four linked lists through thousands of random operations and compares their bookkeeping
 * with a count made afresh after each step. The fresh count maps each record to the rows that
 * point to it; use counts, the number of records on the heap and the timeline's length must all
 * agree with it. The lists live in an inner block, so that their destructors have run before the
 * last check of the heap.
 */
#include "collection/PlayTimeline.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/testing/TrackAllocations.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Adds, removes, moves, copies and clears at random across lists that share records, and checks after
// every step that each record's useCount is the number of rows that point to it. Records freed too early
// or twice fail under the sanitizers; leaks show in the record count at the end.
TEST(PlaylistUseCounts, RandomOperationsKeepCountsExact) {
    const int64_t recordsAtStart = liveTrackRecords();
    {
        Playlist lists[4];
        PlayTimeline timeline;
        lists[0].keepsBrowseSets = 1;
        lists[1].parent = &lists[0];
        lists[2].parent = &lists[0];
        lists[2].marksMembers = 1;
        lists[3].timeline = &timeline;
        // The fixed seed repeats the same numbers in each run, so a failing step can be reached
        // again.
        std::mt19937 random(20240517);
        auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };

        for (int step = 0; step < 4000; ++step) {
            Playlist& list = lists[pick(4)];
            Playlist& other = lists[pick(4)];
            int32_t rows = list.count();
            switch (pick(9)) {
            case 0:
            case 1: {
                Track t;
                // Forty numbers with two spellings of the extension give 80 names, few enough for
                // duplicates and files held by the parent to turn up often.
                t.file = "C:\\music\\" + std::to_string(pick(40)) + (pick(2) ? ".mp3" : ".MP3");
                list.addTrack(&t, false, pick(2), pick(2), false, pick(2));
                break;
            }
            case 2:
                if (other.count() > 0)
                    list.addTrack(other.track(pick(other.count())), pick(2), pick(2), pick(2), false,
                                  pick(2));
                break;
            case 3:
                if (rows > 0) list.removeEntry(pick(rows), pick(2), pick(2));
                break;
            case 4:
                if (rows > 0) list.moveEntry(pick(rows), pick(rows));
                break;
            case 5:
                if (rows > 0) list.setLocked(pick(rows), pick(4) == 0);
                if (rows > 0) list.setSelected(pick(rows), pick(2));
                break;
            case 6:
                if (&list != &other || pick(2)) list.importSelected(other, Track(), pick(2), pick(2));
                break;
            case 7:
                list.copyMatching(other, nullptr, nullptr, nullptr, nullptr, pick(2), pick(3) == 0, pick(2));
                break;
            default:
                // One draw in ten clears the list and three in ten drop its unlocked rows; the
                // other six change nothing.
                if (pick(10) == 0)
                    list.clear(pick(2));
                else if (pick(3) == 0)
                    list.removeUnlocked();
                break;
            }

            std::map<const Track*, int32_t> rowsOf;
            int32_t totalRows = 0;
            for (const Playlist& l : lists) {
                totalRows += l.count();
                for (int32_t i = 0; i < l.count(); ++i)
                    ++rowsOf[l.track(i)];
            }
            int32_t totalUses = 0;
            for (const auto& [track, n] : rowsOf) {
                ASSERT_EQ(track->useCount, n) << "step " << step;
                totalUses += track->useCount;
            }
            ASSERT_EQ(totalUses, totalRows);
            // A record that lost its last row without being freed is missing from the map, so only
            // this comparison shows it. The records made on the stack above do not count.
            ASSERT_EQ(liveTrackRecords() - recordsAtStart, static_cast<int64_t>(rowsOf.size()));
            ASSERT_EQ(timeline.count(), lists[3].count());
        }
        // The timeline is declared after the lists and so is destroyed before them; the list has
        // to let go of it first.
        lists[3].timeline = nullptr;
    }
    EXPECT_EQ(liveTrackRecords(), recordsAtStart);
}

} // namespace
