/*
 * Checks the track record and what works on it: defaults, copying and comparing, cutting of text,
 * bulk allocation, audio ids, play counting and tag access. Most cases start from a default or
 * filled record, change a little and look at the result. The collection date, the drive list and
 * limit, and the tag write mode are shared by the whole process, so tests set what they rely on
 * and some put values back at the end. Tag calls are answered by a FakeTagAccess for as long as
 * one is in scope; the last test has none.
 */
#include "collection/CollectionValues.h"
#include "collection/TagAccess.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/TrackMemory.h"
#include "collection/testing/Doubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Unset positions are -1.0 and not 0.0, so a cue or loop at the very start of a track can be told
// from a missing one.
TEST(TrackRecord, DefaultsAreTheUnsetValues) {
    Track t;
    for (const char* text : {t.title, t.artist, t.album, t.label, t.genre, t.key})
        EXPECT_STREQ(text, "");
    for (const std::string* text : {&t.file, &t.comment, &t.keyLyrics, &t.rating, &t.remixer, &t.producer})
        EXPECT_TRUE(text->empty());
    for (const TrackDate* date : {&t.releaseDate, &t.lastPlayed, &t.importDate}) {
        EXPECT_EQ(date->year, -1);
        EXPECT_EQ(date->month, 0);
        EXPECT_EQ(date->day, 0);
    }
    EXPECT_EQ(t.bitrate, -1);
    EXPECT_EQ(t.hasRanking, 0);
    EXPECT_EQ(t.hasPlayCount, 0);
    EXPECT_EQ(t.perceivedDb, -666.0f);
    EXPECT_EQ(t.peakDb, -666.0f);
    EXPECT_EQ(t.fadeTime, 0.0f);
    EXPECT_EQ(t.present, 0);
    EXPECT_EQ(t.hasAudioId, 0);
    EXPECT_TRUE(t.audioId.isEmpty());
    EXPECT_EQ(t.playtime, -1);
    EXPECT_EQ(t.albumTrack, 0);
    for (int i = 0; i < Track::cueCount; ++i) {
        EXPECT_EQ(t.cuePos[i], -1.0);
        EXPECT_STREQ(t.cueName[i], "Cue");
        EXPECT_EQ(t.cueType[i], 0);
    }
    for (int i = 0; i < Track::loopCount; ++i) {
        EXPECT_EQ(t.loopStart[i], -1.0);
        EXPECT_EQ(t.loopEnd[i], -1.0);
        EXPECT_EQ(t.loopRepeats[i], 255);
        EXPECT_EQ(static_cast<int8_t>(t.loopRepeats[i]), -1); // what a deck reads as endless
    }
    EXPECT_EQ(t.bpm, 0.0f);
    EXPECT_EQ(t.flags, 0);
    EXPECT_EQ(t.media, FixedDiskMedia);
    EXPECT_EQ(t.useCount, 0);
    EXPECT_EQ(t.changeMask, 0xFFFFFFFFu);
}

// Gives flags and useCount values other than their defaults, so a test can see whether they were
// carried over. The fractions used are exact in binary, which lets the tests compare floats with
// plain equality.
Track filledTrack() {
    Track t;
    setFieldText(t.title, "Title");
    setFieldText(t.artist, "Artist");
    t.file = "C:\\Music\\a.mp3";
    t.comment = "comment";
    t.fadeTime = 3.5f;
    t.flags = 1;
    t.useCount = 4;
    t.bpm = 127.5f;
    t.cuePos[3] = 1234.5;
    setFieldText(t.cueName[3], "Drop");
    t.loopRepeats[2] = 4;
    return t;
}

// Assignment takes over the content but leaves the target's own useCount and flags alone, here 1
// and 0 against 4 and 1 in the source. Copy construction has no earlier values to keep and takes
// both. Code that assigns a changed copy back to a record relies on this.
TEST(TrackRecord, AssignmentKeepsUseCountAndFlagsWhileCopyTakesThem) {
    Track source = filledTrack();
    Track target;
    target.useCount = 1;
    target.flags = 0;
    target = source;
    EXPECT_EQ(target.fadeTime, 3.5f);
    EXPECT_EQ(target.flags, 0);
    EXPECT_EQ(target.useCount, 1);
    EXPECT_STREQ(target.cueName[3], "Drop");
    EXPECT_EQ(target.comment, "comment");

    Track copy(source);
    EXPECT_EQ(copy.flags, 1);
    EXPECT_EQ(copy.useCount, 4);
    EXPECT_TRUE(copy == source);

    // Both sides are the same object here, and the assignment must not lose its strings.
    Track& self = target;
    target = self;
    EXPECT_EQ(target.comment, "comment");
}

// Each row changes a copy of the same base, so a failure points at the field named in the row. A
// ranking or play count is compared only once its has-flag is set. The fingerprint bytes, in
// contrast, count even while hasAudioId is 0 on both sides, and text is compared with regard to
// case.
TEST(TrackRecord, EqualityLeavesOutBookkeepingAndUnsetCounts) {
    const Track base = filledTrack();
    using Change = std::function<void(Track&)>;
    struct Case {
        const char* what;
        Change change;
        bool equal;
    };
    const Case cases[] = {
        {"fadeTime", [](Track& t) { t.fadeTime = 9.0f; }, true},
        {"flags", [](Track& t) { t.flags = 6; }, true},
        {"useCount", [](Track& t) { t.useCount = 77; }, true},
        {"changeMask", [](Track& t) { t.changeMask = 2; }, true},
        {"ranking while unset", [](Track& t) { t.ranking = 5; }, true},
        {"playCount while unset", [](Track& t) { t.playCount = 5; }, true},
        {"ranking while set", [](Track& t) { t.hasRanking = 1, t.ranking = 5; }, false},
        {"title case", [](Track& t) { setFieldText(t.title, "title"); }, false},
        {"file case", [](Track& t) { t.file = "c:\\music\\a.mp3"; }, false},
        {"cue name", [](Track& t) { setFieldText(t.cueName[9], "Other"); }, false},
        {"loop repeats", [](Track& t) { t.loopRepeats[0] = 1; }, false},
        {"key", [](Track& t) { setFieldText(t.key, "Am"); }, false},
        {"import date", [](Track& t) { t.importDate.day = 3; }, false},
        {"fingerprint flag", [](Track& t) { t.hasAudioId = 1; }, false},
        {"fingerprint byte", [](Track& t) { t.audioId.setByte(200, 1); }, false},
        {"producer", [](Track& t) { t.producer = "p"; }, false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row keeps one change from leaking into the next.
        Track other = base;
        c.change(other);
        EXPECT_EQ(other == base, c.equal) << c.what;
    }
}

// A fixed field keeps as many whole characters as fit in front of the terminating zero. The title
// has room for 63 bytes, so 100 letters are cut to 63, while two-byte characters stop at 62.
TEST(TrackRecord, FixedFieldsAreCutOnACharacterBoundary) {
    Track t;
    std::string ascii(100, 'a');
    setFieldText(t.title, ascii);
    EXPECT_EQ(std::strlen(t.title), 63u);
    // 31 x "é" (2 bytes each) is 62 bytes; one more would split the 64th byte.
    std::string accents;
    for (int i = 0; i < 40; ++i)
        accents += "\xC3\xA9";
    setFieldText(t.title, accents);
    EXPECT_EQ(std::strlen(t.title), 62u);
    setFieldText(t.genre, accents);
    EXPECT_EQ(std::strlen(t.genre), 30u);
    setFieldText(t.key, "\xE2\x99\xAF!"); // a 3-byte sharp sign fits exactly
    EXPECT_STREQ(t.key, "\xE2\x99\xAF");
    // One byte plus three makes four, one more than the key can hold, so the whole sign is dropped
    // and not just its last byte.
    setFieldText(t.key, "A\xE2\x99\xAF");
    EXPECT_STREQ(t.key, "A");
    EXPECT_EQ(cutToCharacter("ab\x80\x80\x80\x80\x80", 4), "ab\x80\x80"); // not UTF-8: cut as bytes
}

// Records made in bulk live in blocks shared with other records; each keeps its own fields, a delete in any
// order gives its room back, records of the heap mixed in go back to the heap, and the blocks go back to the
// system (all but the one records are handed out from) once their records are gone.
TEST(TrackRecord, RecordsMadeInBulkAreRecordsLikeAnyOther) {
    // Measured first, because earlier records may already have left a block behind; the later
    // checks look only at the growth.
    const size_t before = bulkTrackBytes();
    std::vector<std::unique_ptr<Track>> records;
    for (int i = 0; i < 12000; ++i) {
        // Every seventh record comes from the plain heap, yet all are released by the same delete,
        // which must find out by itself where each one came from.
        records.emplace_back(i % 7 == 0 ? new Track() : new (bulkTrack) Track());
        Track& t = *records.back();
        setFieldText(t.title, "Title " + std::to_string(i));
        t.file = "C:\\Music\\" + std::to_string(i) + ".mp3";
        // The number is also kept in the record, as its place in the vector says nothing after the
        // shuffle.
        t.cuePos[Track::cueCount - 1] = i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&t) % alignof(Track), 0u);
    }
    // In blocks, unless the sanitizers want every record on the heap.
    const bool inBlocks = bulkTrackBytes() > before;
    if (inBlocks) {
        // Of 12000 records 1715 are on the heap and 10285 in blocks, and 12000 * 6 / 7 in whole
        // numbers is 10285 too.
        EXPECT_GE(bulkTrackBytes() - before, 12000 * 6 / 7 * sizeof(Track));
    }
    // The fixed seed gives the same order on each run with a given standard library.
    std::mt19937 random(3);
    std::shuffle(records.begin(), records.end(), random);
    for (const auto& record : records) {
        const int i = static_cast<int>(record->cuePos[Track::cueCount - 1]);
        EXPECT_STREQ(record->title, ("Title " + std::to_string(i)).c_str());
        EXPECT_EQ(record->file, "C:\\Music\\" + std::to_string(i) + ".mp3");
    }
    // Destroys 6000 records in shuffled order, so the blocks get holes while other records in them
    // are still in use.
    records.resize(records.size() / 2);
    Track copy = *records.front();
    EXPECT_TRUE(copy == *records.front());
    records.clear();
    // Up to 4 MiB may remain for the block kept for new records. When everything is on the heap,
    // no growth is accepted.
    EXPECT_LE(bulkTrackBytes(), before + (inBlocks ? size_t{4} << 20 : 0));
    // The block kept is handed out again.
    std::unique_ptr<Track> again(new (bulkTrack) Track());
    EXPECT_LE(bulkTrackBytes(), before + (inBlocks ? size_t{4} << 20 : 0));
}

TEST(AudioIdentity, KeyBytesAndComparison) {
    AudioId id;
    EXPECT_EQ(id.key(), -1);
    id.setByte(0, 0x01);
    id.setByte(1, 0x2C);
    // The first byte is the high one: 0x01 * 256 + 0x2C is 256 + 44 = 300. An empty id gives -1,
    // which no pair of bytes can produce.
    EXPECT_EQ(id.key(), 300);
    id.setByte(0, 0xFF);
    id.setByte(1, 0xFF);
    EXPECT_EQ(id.key(), 65535);
    // byte() reads 0xFF as signed, hence -1, while key() has to combine the same bytes as unsigned
    // to reach 65535.
    EXPECT_EQ(id.byte(0), -1);
    // Indexes run from 0 to 255; outside them a write is dropped and a read gives 0.
    id.setByte(256, 9);
    id.setByte(-1, 9);
    EXPECT_EQ(id.byte(256), 0);
    EXPECT_EQ(id.byte(-5), 0);
    AudioId other = id;
    EXPECT_TRUE(other == id);
    other.clear();
    EXPECT_TRUE(other.isEmpty());
    EXPECT_FALSE(other == id);
}

TEST(AudioIdentity, SameAudioIdNeedsAgreeingFlagsAndBytes) {
    Track a;
    Track b;
    EXPECT_TRUE(a.sameAudioId(b)); // neither has one: the zero bytes agree
    uint8_t bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    // Cleared so that the check below shows setAudioId itself marking the record as changed for
    // all views.
    a.changeMask = 0;
    a.setAudioId(bytes);
    EXPECT_EQ(a.hasAudioId, 1);
    EXPECT_EQ(a.changeMask, Track::allViews);
    EXPECT_FALSE(a.sameAudioId(b));
    b.setAudioId(bytes);
    EXPECT_TRUE(a.sameAudioId(b));
    // The bytes still match, but one record now claims an id and the other does not, which is
    // enough to make them differ.
    b.hasAudioId = 0;
    EXPECT_FALSE(a.sameAudioId(b));
}

// The date of a play comes from the collection settings and not from the clock, so the test can
// expect a fixed day. The first play also sets hasPlayCount, without which equality would ignore
// the count.
TEST(CollectionValues, CountPlayStampsTheCollectionDate) {
    setCollectionDefaults(2024, 5, 17, 2);
    Track t;
    t.changeMask = 0;
    t.countPlay();
    t.countPlay();
    EXPECT_EQ(t.playCount, 2);
    EXPECT_EQ(t.hasPlayCount, 1);
    EXPECT_EQ(t.lastPlayed, (TrackDate{2024, 5, 17}));
    EXPECT_EQ(t.changeMask, Track::allViews);
    setCollectionDefaults(2003, 1, 1, 16);
}

// The result is the smaller of the limit and the number of drives listed: with three drives, 2
// gives 2 and 16 gives 3. A negative limit counts as 0.
TEST(CollectionValues, CdDriveCountIsLimited) {
    cdDrives = {"E:", "F:", "G:"};
    setCollectionDefaults(2003, 1, 1, 2);
    EXPECT_EQ(cdDriveCount(), 2);
    setCollectionDefaults(2003, 1, 1, 16);
    EXPECT_EQ(cdDriveCount(), 3);
    setCollectionDefaults(2003, 1, 1, -4);
    EXPECT_EQ(cdDriveCount(), 0);
    cdDrives.clear();
    setCollectionDefaults(2003, 1, 1, 16);
}

// Tags are read into a copy that is assigned back after success. As assignment keeps useCount, the
// 3 set here survives, and a failed read leaves the record as it was.
TEST(TrackTags, ReadAssignsTheCopyBackOnlyOnSuccess) {
    FakeTagAccess tags;
    Track t;
    t.file = "C:\\a.mp3";
    t.useCount = 3;
    EXPECT_EQ(t.readTags(), 1);
    EXPECT_TRUE(tags.restoreAsked);
    EXPECT_STREQ(t.artist, "Tagged Artist");
    EXPECT_EQ(t.useCount, 3);

    tags.readSucceeds = false;
    t.bpm = 100.0f;
    EXPECT_EQ(t.readTags(), 0);
    EXPECT_EQ(t.bpm, 100.0f);
}

// Only in mode 0 does it matter whether the write is automatic: such a write is skipped, one asked
// for directly still happens. Mode 1 adds the own frames, mode 2 the stripe as well.
TEST(TrackTags, WriteModeChoosesTheSwitches) {
    struct Case {
        int32_t mode;
        bool automatic;
        bool writes;
        bool ownFrames;
        bool withStripe;
    };
    const Case cases[] = {
        {0, true, false, false, false}, {0, false, true, false, false}, {1, true, true, true, false},
        {1, false, true, true, false},  {2, true, true, true, true},    {2, false, true, true, true},
    };
    for (const Case& c : cases) {
        FakeTagAccess tags;
        // With a failing writer, true can only come from a skipped write, and false shows that the
        // writer's result is passed on.
        tags.writeSucceeds = false;
        setId3WriteMode(c.mode);
        Track t;
        t.file = "C:\\a.mp3";
        bool result = t.writeTags(c.automatic);
        // Has to stop the test on a mismatch, since writes[0] is read below and must exist.
        ASSERT_EQ(tags.writes.size(), c.writes ? 1u : 0u) << c.mode << c.automatic;
        if (!c.writes) {
            EXPECT_TRUE(result); // an automatic write in mode 0 succeeds without writing
            continue;
        }
        EXPECT_FALSE(result);
        EXPECT_EQ(tags.writes[0].file, "C:\\a.mp3");
        EXPECT_EQ(tags.writes[0].ownFrames, c.ownFrames);
        EXPECT_EQ(tags.writes[0].withStripe, c.withStripe);
        EXPECT_EQ(tags.writes[0].automatic, c.automatic);
    }
    // The last row left mode 2, so the 1 is a fallback for unknown modes, neither the previous
    // mode nor the nearest valid one.
    setId3WriteMode(7);
    EXPECT_EQ(id3WriteMode.load(), 1);
}

TEST(TrackTags, WithoutTagAccessNothingIsReadOrWritten) {
    // Set here so that the outcome does not depend on the mode an earlier test left.
    setId3WriteMode(1);
    Track t;
    EXPECT_EQ(t.readTags(), 0);
    EXPECT_FALSE(t.writeTags(false));
}

} // namespace
