/*
 * Checks the entry id counter that all lists of the program draw from while two threads use it at
 * once. One test fills a list on each thread and compares the ids, the other raises the counter
 * while ids are drawn.
 */
#include "collection/EntryIds.h"
#include "collection/Playlist.h"
#include "collection/Track.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

// A job thread fills a list while the GUI thread fills another: every row still gets an id of its own.
TEST(EntryIdThreads, ListsFilledOnTwoThreadsGetDistinctIds) {
    constexpr int rows = 5000;
    Playlist gui;
    Playlist job;
    auto fill = [](Playlist& list) {
        // Each thread copies from a record of its own, so the lists have no record in common.
        Track t;
        t.file = "C:\\a.mp3";
        for (int i = 0; i < rows; ++i)
            list.appendTrack(&t, false, false);
    };
    std::thread worker(fill, std::ref(job));
    fill(gui);
    worker.join();
    std::set<int32_t> ids;
    for (const Playlist* list : {&gui, &job})
        for (int32_t i = 0; i < list->count(); ++i)
            ids.insert(list->entryId(i));
    // The set drops repeats: 10000 rows with one id given twice would leave 9999.
    EXPECT_EQ(ids.size(), 2u * rows);
    EXPECT_EQ(ids.count(0), 0u);
    EXPECT_GE(lastEntryId(), *ids.rbegin());
}

TEST(EntryIdThreads, RaisingWhileHandingOutNeverGoesBack) {
    std::thread raiser([] {
        for (int32_t id = 1; id <= 200000; id += 7)
            raiseEntryIdCounter(id);
    });
    int32_t previous = 0;
    bool increasing = true;
    for (int i = 0; i < 20000; ++i) {
        int32_t id = nextEntryId();
        increasing = increasing && id > previous;
        previous = id;
    }
    raiser.join();
    EXPECT_TRUE(increasing);
    // The raiser goes 1, 8, 15 and so on; its last value is 1 + 7 * 28571 = 199998.
    EXPECT_GE(lastEntryId(), 199998);
}

} // namespace
