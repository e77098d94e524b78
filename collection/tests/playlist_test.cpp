/*
 * Tests Playlist through its public members: adding, replacing, removing and moving rows, the
 * marks for changed rows, selection, and copying between lists. Each test works on the fixture's
 * three lists, of which one serves as the parent or source where a test needs it. Rows either
 * share a counted heap record or own a copy, so most checks look at record pointers and use counts
 * as well as at contents. After each test the lists are emptied and the number of heap records
 * must be back where it started.
 */
#include "collection/CollectionValues.h"
#include "collection/EntryIds.h"
#include "collection/PlayTimeline.h"
#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/testing/TrackAllocations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A list under test, with records made on the heap and counted, so that a record freed too early, too
// late or twice shows.
class PlaylistTest : public ::testing::Test {
protected:
    void SetUp() override { recordsAtStart = liveTrackRecords(); }
    void TearDown() override {
        // The lists are members and outlive TearDown, so they are emptied by hand before the
        // records are counted.
        a.clear(true);
        b.clear(true);
        collection.clear(true);
        EXPECT_EQ(liveTrackRecords(), recordsAtStart) << "records leaked or freed twice";
    }

    // Returned by value and kept on the stack by the tests, so it does not enter the heap count;
    // lists add it without share and make their own copy.
    static Track record(const std::string& file, const char* artist = "") {
        Track t;
        t.file = file;
        setFieldText(t.artist, artist);
        return t;
    }
    // A fresh heap record handed to a list with share: the list takes it over.
    static Track* shared(const std::string& file) {
        Track* t = new Track();
        t->file = file;
        return t;
    }
    static std::vector<int32_t> ids(const Playlist& list) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list.count(); ++i)
            out.push_back(list.entryId(i));
        return out;
    }
    static std::vector<std::string> files(const Playlist& list) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.count(); ++i)
            out.push_back(list.track(i)->file);
        return out;
    }

    int64_t recordsAtStart = 0;
    Playlist collection;
    Playlist a;
    Playlist b;
};

TEST_F(PlaylistTest, NewListDefaultsAndIdSequence) {
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.name(), "");
    EXPECT_EQ(a.viewBit, 1u);
    EXPECT_EQ(a.changed, 1);
    EXPECT_EQ(a.showRow, -1);
    EXPECT_EQ(a.sortColumn, 0);
    EXPECT_EQ(a.track(0), nullptr);
    // The counter belongs to the whole program and other tests move it, so ids are checked
    // relative to its present value.
    int32_t last = lastEntryId();
    Track t = record("C:\\a.mp3");
    a.appendTrack(&t, false, false);
    b.appendTrack(&t, false, false);
    a.appendTrack(&t, false, false);
    EXPECT_EQ(a.entryId(0), last + 1);
    EXPECT_EQ(b.entryId(0), last + 2);
    EXPECT_EQ(a.entryId(1), last + 3);
    EXPECT_EQ(a.findEntryById(last + 3), 1);
    // This id went to the row in the other list, and a search looks at its own rows alone.
    EXPECT_EQ(a.findEntryById(last + 2), -1);
    EXPECT_EQ(a.findEntryById(0), -1);
    a.setName(nullptr);
    EXPECT_EQ(a.name(), "");
}

TEST_F(PlaylistTest, IdsContinueAboveTheLargestLoadedOne) {
    Track t = record("C:\\a.mp3");
    a.appendTrack(&t, false, false);
    // If the counter stands at 10, the loaded id is 1010, and the next row in any list must get
    // 1011. Without raising the counter, new ids would run into the loaded one later.
    int32_t loaded = lastEntryId() + 1000;
    a.setEntryId(0, loaded); // as a list reader keeps the id stored in its file
    EXPECT_EQ(a.findEntryById(loaded), 0);
    b.appendTrack(&t, false, false);
    EXPECT_EQ(b.entryId(0), loaded + 1);
    raiseEntryIdCounter(5); // never lowers it
    EXPECT_GT(nextEntryId(), loaded + 1);
}

TEST_F(PlaylistTest, SharedRecordsLiveWhileARowHoldsThem) {
    Track* t = shared("C:\\a.mp3");
    a.appendTrack(t, true, false);
    b.appendTrack(t, true, false);
    EXPECT_EQ(t->useCount, 2);
    EXPECT_EQ(a.track(0), t);
    a.clear(false);
    EXPECT_EQ(t->useCount, 1);
    EXPECT_EQ(liveTrackRecords(), recordsAtStart + 1);
    b.clear(false);
    // The record is freed with its last row, so its use count can no longer be read here and the
    // heap count stands in for it.
    EXPECT_EQ(liveTrackRecords(), recordsAtStart);

    // Without share each list holds a copy of its own.
    Track local = record("C:\\b.mp3");
    a.appendTrack(&local, false, false);
    EXPECT_NE(a.track(0), &local);
    EXPECT_EQ(a.track(0)->useCount, 1);
    // The caller's record is in no list, so its own count stays at zero.
    EXPECT_EQ(local.useCount, 0);
}

// A duplicate is a row of the same file: the same name, letters in their case (only the drive letter in
// either case); a.mp3 beside A.mp3 is another file.
TEST_F(PlaylistTest, DuplicatesAreRowsOfTheSameFile) {
    Track first = record("C:\\Music\\A.mp3", "first");
    Track again = record("c:\\Music\\A.mp3", "again");
    a.appendTrack(&first, false, false);
    int32_t oldId = a.entryId(0);
    // The third argument asks for a search for the same file. With the last argument false the row
    // found is kept as it is and its number is returned.
    EXPECT_EQ(a.addTrack(&again, false, true, false, false, false), 0);
    EXPECT_EQ(a.count(), 1);
    EXPECT_STREQ(a.track(0)->artist, "first");

    EXPECT_EQ(a.addTrack(&again, false, true, false, false, true), 0);
    ASSERT_EQ(a.count(), 1);
    EXPECT_STREQ(a.track(0)->artist, "again");
    // With the last argument true the row is replaced: it keeps its place but counts as a new
    // entry with a new id.
    EXPECT_NE(a.entryId(0), oldId);

    // A locked row survives: the new one comes beside it.
    a.setLocked(0, true);
    EXPECT_EQ(a.addTrack(&first, false, true, false, false, true), 1);
    EXPECT_EQ(a.count(), 2);
    EXPECT_STREQ(a.track(0)->artist, "again");

    for (const char* other : {"C:\\Music\\a.mp3", "C:\\music\\A.mp3", "C:\\Music\\A.MP3"}) {
        Track t = record(other, "other");
        const int32_t before = a.count();
        EXPECT_EQ(a.addTrack(&t, false, true, false, false, false), before) << other;
    }
    // Two rows before the loop and three names that match neither a row nor each other make five.
    EXPECT_EQ(a.count(), 5);
}

// Releasing the old row before taking hold of the new record would bring its count from 1 to 0 and
// free the very record that is being added.
TEST_F(PlaylistTest, ReplacingADuplicateWithItsOwnRecordKeepsItAlive) {
    Track* t = shared("C:\\a.mp3");
    a.appendTrack(t, true, false);
    // The row to replace is the record's only user.
    ASSERT_EQ(a.addTrack(t, true, true, false, false, true), 0);
    EXPECT_EQ(a.track(0), t);
    EXPECT_EQ(t->useCount, 1);
    // Here the source of the copy is the record of the row being replaced, so it has to be copied
    // before that row lets it go.
    ASSERT_EQ(a.addTrack(a.track(0), false, true, false, false, true), 0);
    EXPECT_EQ(a.track(0)->file, "C:\\a.mp3");
    EXPECT_EQ(a.count(), 1);
}

TEST_F(PlaylistTest, ParentLookupSharesTheParentsRecord) {
    Track t = record("C:\\Music\\a.mp3", "collection");
    collection.appendTrack(&t, false, false);
    a.parent = &collection;
    // The probe differs from the parent's file in the drive letter's case and in the artist; the
    // row must point to the parent's record, not to a copy of the probe.
    Track probe = record("c:\\Music\\a.mp3", "probe");
    int32_t row = a.addTrack(&probe, false, false, true, false, false);
    EXPECT_EQ(a.track(row), collection.track(0));
    EXPECT_EQ(collection.track(0)->useCount, 2);
    // A file the parent does not hold is copied, A.mp3 beside the parent's a.mp3 too.
    for (const char* file : {"C:\\b.mp3", "C:\\Music\\A.mp3"}) {
        Track other = record(file);
        row = a.addTrack(&other, false, false, true, false, false);
        EXPECT_EQ(a.track(row)->useCount, 1) << file;
        EXPECT_EQ(a.track(row)->file, file);
    }
}

TEST_F(PlaylistTest, RemoveEntryReleasesTheRemovedRecord) {
    for (const char* f : {"C:\\0.mp3", "C:\\1.mp3", "C:\\2.mp3", "C:\\3.mp3"}) {
        Track t = record(f);
        a.appendTrack(&t, false, false);
    }
    std::vector<int32_t> before = ids(a);
    ASSERT_TRUE(a.removeEntry(1, false, false));
    EXPECT_EQ(files(a), (std::vector<std::string>{"C:\\0.mp3", "C:\\2.mp3", "C:\\3.mp3"}));
    EXPECT_EQ(ids(a), (std::vector<int32_t>{before[0], before[2], before[3]}));
    // Rows behind the gap move up and must be drawn again; the row before it stays where it was
    // and is not marked.
    EXPECT_FALSE(a.isRowChanged(0));
    EXPECT_TRUE(a.isRowChanged(1));
    EXPECT_TRUE(a.isRowChanged(2));
    EXPECT_EQ(liveTrackRecords(), recordsAtStart + 3);

    a.setLocked(0, true);
    EXPECT_FALSE(a.removeEntry(0, false, false));
    EXPECT_EQ(a.count(), 3);
    // The second argument overrides the lock.
    EXPECT_TRUE(a.removeEntry(0, true, false));
    // Two rows are left, so 2 is the first number past the end.
    EXPECT_FALSE(a.removeEntry(2, true, false));
    EXPECT_FALSE(a.removeEntry(-1, true, false));
    EXPECT_EQ(a.count(), 2);
}

TEST_F(PlaylistTest, RemoveFromParentOnlyWhereTheParentHoldsTheFile) {
    Track inBoth = record("C:\\both.mp3");
    collection.appendTrack(&inBoth, false, false);
    a.parent = &collection;
    a.addTrack(&inBoth, false, false, true, false, false);
    Track onlyHere = record("C:\\here.mp3");
    a.appendTrack(&onlyHere, false, false);

    // The parent does not hold this file. The row still goes and the call succeeds, while the
    // parent keeps its one row.
    EXPECT_TRUE(a.removeEntry(1, false, true));
    EXPECT_EQ(collection.count(), 1);
    EXPECT_TRUE(a.removeEntry(0, false, true));
    EXPECT_EQ(collection.count(), 0);
    EXPECT_EQ(a.count(), 0);

    // A loop of parents ends instead of recursing.
    a.parent = &b;
    b.parent = &a;
    a.appendTrack(&inBoth, false, false);
    b.appendTrack(&inBoth, false, false);
    // The removal passes from a to its parent b, whose parent is a again; both rows go and the
    // call returns.
    EXPECT_TRUE(a.removeEntry(0, false, true));
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(b.count(), 0);
    a.parent = b.parent = nullptr;
}

TEST_F(PlaylistTest, MarkedMembersAndUnlockedRemoval) {
    a.marksMembers = 1;
    Track t = record("C:\\a.mp3");
    t.flags = 4;
    Track* s = shared("C:\\s.mp3");
    s->flags = 6;
    a.appendTrack(s, true, false);
    a.appendTrack(&t, false, false);
    // Joining the list sets the lowest bit in the shared record and keeps the others: 6 becomes 7.
    EXPECT_EQ(s->flags, 7);
    EXPECT_EQ(a.track(1)->flags, 1); // a copy starts with no flags of its own
    a.clearTrackFlags(false);
    // The other bits are cleared, but the membership bit stays while the list still holds the
    // record: 7 becomes 1.
    EXPECT_EQ(s->flags, 1);
    a.setLocked(1, true);
    // The shared record loses its only row here and is freed, so its pointer is not used below.
    a.removeUnlocked();
    ASSERT_EQ(a.count(), 1);
    EXPECT_EQ(a.track(0)->file, "C:\\a.mp3");
}

TEST_F(PlaylistTest, InsertMoveAndReorder) {
    for (const char* f : {"C:\\0", "C:\\1", "C:\\2"}) {
        Track t = record(f);
        a.appendTrack(&t, false, false);
    }
    Track t = record("C:\\new");
    // With three rows the valid places are 0 to 3, where 3 appends at the end.
    EXPECT_FALSE(a.insertTrack(4, &t, false));
    EXPECT_FALSE(a.insertTrack(-1, &t, false));
    EXPECT_EQ(a.count(), 3);
    EXPECT_TRUE(a.insertTrack(3, &t, false));
    EXPECT_EQ(a.track(3)->file, "C:\\new");
    EXPECT_TRUE(a.insertTrack(1, &t, false));
    EXPECT_EQ(files(a), (std::vector<std::string>{"C:\\0", "C:\\new", "C:\\1", "C:\\2", "C:\\new"}));

    // Adding rows leaves marks in the records; they are wiped so that the marks seen below come
    // from the move.
    for (int32_t i = 0; i < a.count(); ++i)
        a.track(i)->changeMask = 0;
    EXPECT_TRUE(a.moveEntry(0, 2));
    // The second argument is the row's place after the move: the rows between close up by one, and
    // row 3 beyond them is untouched.
    EXPECT_EQ(files(a), (std::vector<std::string>{"C:\\new", "C:\\1", "C:\\0", "C:\\2", "C:\\new"}));
    EXPECT_EQ(a.track(3)->changeMask, 0u);
    // Moved rows are drawn again in every view; their texts did not change, so no search folds them again.
    EXPECT_EQ(a.track(1)->changeMask, Track::everyView);
    EXPECT_TRUE(a.moveEntry(3, 0));
    EXPECT_EQ(files(a), (std::vector<std::string>{"C:\\2", "C:\\new", "C:\\1", "C:\\0", "C:\\new"}));
    EXPECT_FALSE(a.moveEntry(0, 5));
    EXPECT_FALSE(a.moveEntry(-1, 0));

    std::vector<int32_t> order = ids(a);
    std::vector<int32_t> reversed(order.rbegin(), order.rend());
    // The new order is given as the ids of all rows, each exactly once.
    ASSERT_TRUE(a.reorder(reversed));
    EXPECT_EQ(ids(a), reversed);
    for (int32_t i = 0; i < a.count(); ++i)
        EXPECT_TRUE(a.isRowChanged(i));
    std::vector<int32_t> twice = reversed;
    // The length is right, but one row is named twice and another is left out.
    twice[1] = twice[0];
    EXPECT_FALSE(a.reorder(twice));
    EXPECT_FALSE(a.reorder({reversed[0]}));
    std::vector<int32_t> foreign = reversed;
    // No row has the id 0. A refused order must leave the rows as they were, which the last check
    // confirms.
    foreign[2] = 0;
    EXPECT_FALSE(a.reorder(foreign));
    EXPECT_EQ(ids(a), reversed);
}

TEST_F(PlaylistTest, ChangedRowsAreCollectedOncePerTrack) {
    Track* t = shared("C:\\twice.mp3");
    // Rows 2 and 5 point to one record, the other five to records of their own.
    for (int32_t i = 0; i < 7; ++i) {
        if (i == 2 || i == 5) {
            a.appendTrack(t, true, false);
        } else {
            Track other = record("C:\\" + std::to_string(i));
            a.appendTrack(&other, false, false);
        }
    }
    // Takes up the marks that adding the rows left, so that the next pass sees nothing but the
    // play counted below.
    a.collectChangedRows();
    for (int32_t i = 0; i < a.count(); ++i)
        a.clearRowChanged(i);
    t->countPlay();
    EXPECT_TRUE(a.collectChangedRows());
    // Collecting clears this view's bit in the record at row 2, so by row 5 the record no longer
    // looks changed and that row gets no mark.
    for (int32_t i = 0; i < a.count(); ++i)
        EXPECT_EQ(a.isRowChanged(i), i == 2) << i;
    EXPECT_FALSE(a.isTrackChanged(*t));
    a.clearRowChanged(2);
    a.collectChangedRows();
    for (int32_t i = 0; i < a.count(); ++i)
        EXPECT_FALSE(a.isRowChanged(i)) << i;

    // Other views keep their own bits.
    EXPECT_EQ(t->changeMask, Track::allViews & ~1u);
    // The list used bit 1 until now. As the view with bit 4 it still finds the record changed, and
    // clearing that bit as well leaves all but 1 + 4 = 5.
    a.viewBit = 4;
    EXPECT_TRUE(a.isTrackChanged(*t));
    a.clearTrackChanged(*t);
    EXPECT_EQ(t->changeMask, Track::allViews & ~5u);
}

TEST_F(PlaylistTest, SelectionMarksOnlyRowsThatChange) {
    PlayTimeline timeline;
    a.timeline = &timeline;
    for (const char* f : {"C:\\0", "C:\\1", "C:\\2"}) {
        Track t = record(f);
        a.appendTrack(&t, false, false);
    }
    a.setSelected(1, true);
    a.clearRowChanged(1);
    timeline.dirty = 0;
    // Selecting a selected row is no change: neither the row nor the timeline is marked, which
    // saves needless redrawing.
    a.setSelected(1, true);
    EXPECT_FALSE(a.isRowChanged(1));
    EXPECT_EQ(timeline.dirty, 0);
    a.setSelected(7, true);
    EXPECT_EQ(a.firstSelected(), 1);
    EXPECT_EQ(a.nextSelected(1), -1);
    EXPECT_FALSE(a.isSelected(-1));
    a.selectAll();
    // Rows 0 and 2 were not selected yet, so this call does change something; the second one below
    // does not.
    EXPECT_EQ(timeline.dirty, 1);
    EXPECT_EQ(a.nextSelected(0), 1);
    timeline.dirty = 0;
    a.selectAll();
    EXPECT_EQ(timeline.dirty, 0);
    a.deselectAll();
    EXPECT_EQ(a.firstSelected(), -1);
    // This is the largest int32_t, so adding one to find the row to start from would overflow; the
    // answer must still be -1.
    EXPECT_EQ(a.nextSelected(2147483647), -1);
    // The timeline is local to the test and is gone when TearDown clears the list, so the list
    // must let go of it here.
    a.timeline = nullptr;
}

TEST_F(PlaylistTest, TimelineFollowsAddedAndRemovedRows) {
    PlayTimeline timeline;
    a.timeline = &timeline;
    for (const char* f : {"C:\\0", "C:\\1", "C:\\2"}) {
        Track t = record(f);
        a.appendTrack(&t, false, false);
    }
    ASSERT_EQ(timeline.count(), 3);
    EXPECT_EQ(timeline.entry(2)->trackId, a.entryId(2));
    // Records without a length take up the default one, so the third entry starts after two of
    // them.
    EXPECT_EQ(timeline.entry(2)->start, 2 * PlayTimeline::defaultLengthMs);
    int32_t removed = a.entryId(1);
    a.removeEntry(1, false, false);
    ASSERT_EQ(timeline.count(), 2);
    EXPECT_NE(timeline.entry(1)->trackId, removed);
    // The entry that was third is now second and starts one default length in, not two: the starts
    // are worked out again after a removal.
    EXPECT_EQ(timeline.entry(1)->start, PlayTimeline::defaultLengthMs);
    a.clear(false);
    EXPECT_EQ(timeline.count(), 0);
    a.timeline = nullptr;
}

TEST_F(PlaylistTest, ImportStampsAndBrowseSets) {
    setCollectionDefaults(2024, 2, 29, 2);
    a.keepsBrowseSets = 1;
    Track t = record("C:\\a.mp3", "Zed");
    setFieldText(t.genre, "House");
    Track dated = record("C:\\b.mp3", "Abe");
    dated.importDate = {2001, 1, 2};
    a.appendTrack(&t, false, true);
    a.appendTrack(&dated, false, true);
    // Added with the last argument true, a record without an import date takes the default date,
    // while one that has a date keeps it.
    EXPECT_EQ(a.track(0)->importDate, (TrackDate{2024, 2, 29}));
    EXPECT_EQ(a.track(1)->importDate, (TrackDate{2001, 1, 2}));
    EXPECT_EQ(a.artists, (std::set<std::string>{"Abe", "Zed"}));
    EXPECT_EQ(a.genres, (std::set<std::string>{"House"}));
    // Neither record has an album, and an empty text is not entered in a set.
    EXPECT_TRUE(a.albums.empty());

    b.appendTrack(&t, false, false);
    // This list does not keep the sets as rows are added; they are filled when rebuilt on request.
    EXPECT_TRUE(b.artists.empty());
    b.rebuildBrowseSets();
    EXPECT_EQ(b.artists, (std::set<std::string>{"Zed"}));
    // The defaults belong to no list and outlast the test, so they are set again for the tests
    // that follow.
    setCollectionDefaults(2003, 1, 1, 16);
}

TEST_F(PlaylistTest, CopyMatchingFiltersByExactText) {
    collection.setName("Collection");
    struct Row {
        const char* file;
        const char* artist;
        const char* genre;
    };
    for (const Row& r :
         {Row{"C:\\1", "Abe", "House"}, Row{"C:\\2", "abe", "House"}, Row{"C:\\3", "Abe", "Techno"}}) {
        Track t = record(r.file, r.artist);
        setFieldText(t.genre, r.genre);
        collection.appendTrack(&t, false, false);
    }
    // A null filter lets every row through; the artist must match in its exact case, so the row
    // with \"abe\" stays out.
    ASSERT_TRUE(a.copyMatching(collection, nullptr, "Abe", nullptr, nullptr, true, true, false));
    EXPECT_EQ(files(a), (std::vector<std::string>{"C:\\1", "C:\\3"}));
    EXPECT_EQ(a.name(), "Collection");
    EXPECT_EQ(a.track(0), collection.track(0));
    // The rows from the first call are replaced, not added to, and without share the new row holds
    // a copy.
    ASSERT_TRUE(a.copyMatching(collection, nullptr, "Abe", "House", nullptr, false, true, false));
    EXPECT_EQ(files(a), (std::vector<std::string>{"C:\\1"}));
    EXPECT_NE(a.track(0), collection.track(0));
    // Copying a list into itself takes the rows there were.
    ASSERT_TRUE(collection.copyMatching(collection, nullptr, nullptr, nullptr, nullptr, true, false, false));
    // Three rows plus their three copies; a loop that looked at the growing count would not end.
    EXPECT_EQ(collection.count(), 6);
}

TEST_F(PlaylistTest, ImportSelectedAppliesTheTemplate) {
    for (const char* f : {"C:\\1", "C:\\2", "C:\\3"}) {
        Track t = record(f, "Old");
        t.rating = "r";
        collection.appendTrack(&t, false, false);
    }
    collection.setSelected(0, true);
    collection.setSelected(2, true);
    Track defaults;
    setFieldText(defaults.artist, "New");
    defaults.hasRanking = 1;
    defaults.ranking = 4;
    defaults.releaseDate = {1999, 3, 4};
    // The selected rows share the collection's records and the template is written into those, so
    // the collection shows the new artist as well; its unselected row 1 keeps the old one.
    ASSERT_TRUE(a.importSelected(collection, defaults, false, false));
    ASSERT_EQ(a.count(), 2);
    EXPECT_EQ(a.track(0), collection.track(0));
    EXPECT_STREQ(collection.track(2)->artist, "New");
    EXPECT_STREQ(collection.track(1)->artist, "Old");
    // The template has no rating, and an empty field leaves the record's value alone.
    EXPECT_EQ(a.track(1)->rating, "r");
    EXPECT_EQ(a.track(1)->ranking, 4);
    EXPECT_EQ(a.track(1)->releaseDate, (TrackDate{1999, 3, 4}));
    EXPECT_TRUE(a.isSelected(0) && a.isSelected(1));

    // Into itself it would find its own re-added rows for ever.
    EXPECT_FALSE(collection.importSelected(collection, defaults, false, true));
    EXPECT_EQ(collection.count(), 3);
}

TEST_F(PlaylistTest, RefreshTakesTheCollectionsValues) {
    Track known = record("C:\\Music\\a.mp3", "Collection");
    known.bpm = 120.0f;
    collection.appendTrack(&known, false, false);
    // The same file as the collection's apart from the drive letter's case, so its values are
    // brought up to date.
    Track stale = record("c:\\Music\\a.mp3", "Stale");
    Track unknown = record("C:\\b.mp3", "Own");
    Track otherCase = record("C:\\Music\\A.mp3", "Own too");
    a.appendTrack(&stale, false, false);
    a.appendTrack(&unknown, false, false);
    a.appendTrack(&otherCase, false, false);
    a.refreshFromCollection(collection);
    EXPECT_STREQ(a.track(0)->artist, "Collection");
    EXPECT_EQ(a.track(0)->bpm, 120.0f);
    // The values are copied into the list's own record; the row does not switch to sharing the
    // collection's.
    EXPECT_EQ(a.track(0)->useCount, 1);
    EXPECT_STREQ(a.track(1)->artist, "Own");
    EXPECT_STREQ(a.track(2)->artist, "Own too");
}

TEST_F(PlaylistTest, RowAccessorsAreSafeOutsideTheRows) {
    Track t = record("C:\\a");
    a.appendTrack(&t, false, false);
    // With one row these are the number before it, the first one past it and one far beyond.
    for (int32_t bad : {-1, 1, 1000}) {
        EXPECT_EQ(a.track(bad), nullptr);
        EXPECT_EQ(a.entry(bad), nullptr);
        EXPECT_FALSE(a.isLocked(bad));
        EXPECT_FALSE(a.isTrackPresent(bad));
        // Zero stands for no id, since rows are numbered from above it.
        EXPECT_EQ(a.entryId(bad), 0);
        // The setters ignore such a row instead of writing outside the list.
        a.markRowChanged(bad);
        a.setLocked(bad, true);
        a.setEntryId(bad, 5);
    }
    EXPECT_EQ(a.addTrack(nullptr, true, false, false, false, false), -1);
    EXPECT_FALSE(a.insertTrack(0, nullptr, true));
    EXPECT_EQ(a.count(), 1);
}

} // namespace
