/*
 * Checks the mix recorder against small mixes written by hand. The fixture saves a QxmStream as a
 * mix file and loads it; each test then drives the recorder through step, seek, the overrides or
 * buildTimeline and compares positions, followed values and control parameters. In these streams
 * id 5 is the cross-fader, 100 a deck's playing state, 102 its volume and 1024 its track.
 */
#include "MixRecorderStreams.h"
#include "collection/PlayTimeline.h"
#include "engine/controls/ControlParameter.h"
#include "engine/mixfile/MixRecorder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint8_t u8Width = 1;
constexpr uint8_t u16Width = 2;
// Codes other than 1 and 2 all mean four bytes; 3 is just one of them.
constexpr uint8_t i32Width = 3;

// Keeps the order of operations of the recorder's own conversion, so that both truncate to the
// same millisecond.
int32_t blockMs(int64_t block) {
    return static_cast<int32_t>(static_cast<double>(block) * 128 / 44100 * 1000);
}

class MixRecorderTest : public ::testing::Test {
protected:
    MixRecorderTest() : recorder(std::make_unique<MixRecorder>()) {}

    // Loads the stream as a version-1 mix file (no playlist, no end mark).
    void load(const QxmStream& stream, int32_t length) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        QxmFileText file;
        file.version = 1;
        file.length = length;
        file.events = stream.bytes;
        ASSERT_TRUE(recorder->load(folder.put("mix.qxm", file.bytes()), nullptr));
        ASSERT_EQ(recorder->lengthBlocks(), static_cast<uint32_t>(length));
    }

    void loadMarkers(int32_t count) {
        QxmStream stream;
        stream.markers(count);
        load(stream, count);
    }

    // Declared before the recorder and so destroyed after it: the folder outlives the object that
    // loaded from it.
    TestFolder folder;
    std::unique_ptr<MixRecorder> recorder;
};

// One entry is expected per slot, in the order of adding: one for the global parameter, two for
// the deck parameter, five for the last and none for the null pointer, eight in all.
TEST_F(MixRecorderTest, EntriesFollowTheParametersSlots) {
    ControlParameter global("X-Fader", 5, 0, 255, 128);
    ControlParameter deck("Deck Volume", 102, 2, 255, 200);
    ControlParameter five("Five", 9, 5, 1, 0);
    recorder->addRecordedParameter(&global, true);
    recorder->addRecordedParameter(&deck, false);
    recorder->addRecordedParameter(&five, true);
    recorder->addRecordedParameter(nullptr, true);
    ASSERT_EQ(recorder->recordedCount(), 8);
    const int expectedSlots[] = {0, 0, 1, 0, 1, 2, 3, 4};
    for (int i = 0; i < 8; ++i) {
        const RecordedParameter* entry = recorder->recorded(i);
        EXPECT_EQ(entry->slot, expectedSlots[i]) << i;
        // Entries 1 and 2 come from the parameter added with false, so they lack the overridable
        // mark.
        EXPECT_EQ(entry->flags, (i == 1 || i == 2) ? 0 : RecordedParameter::overridable) << i;
    }
    EXPECT_EQ(recorder->recorded(1)->parameter, &deck);
    EXPECT_EQ(recorder->recorded(8), nullptr);
    EXPECT_EQ(recorder->recorded(-1), nullptr);
}

TEST_F(MixRecorderTest, StepFollowsRecordsAndAppliesThemOnlyWhilePlaying) {
    ControlParameter xfader("X-Fader", 5, 0, 255, 0);
    // An engine flag already up would count as a live change in the first applying step, and the
    // recorded 200 would not reach the parameter.
    xfader.clearFlags(0, ControlParameter::kAllFlags);
    recorder->addRecordedParameter(&xfader, true);
    QxmStream stream;
    stream.record(5, 0, u8Width, 200);
    // Code 1 for both values: A and B are set outright, which gives the next marker's byte steps a
    // known base.
    stream.marker(0x8011, 1000, 2000);
    stream.record(5, 0, u8Width, 100);
    stream.marker(0x8032, 5, 7); // A plus 5, B minus 7
    stream.record(5, 0, u8Width, 50);
    stream.marker(0x8040, 0, 0); // an unknown B code carries no data
    load(stream, 3);

    int32_t a = 0;
    int32_t b = 0;
    ASSERT_TRUE(recorder->step(true, true, &a, &b)); // not playing: followed, not applied
    EXPECT_EQ(recorder->crossfader(), 200);
    EXPECT_EQ(recorder->valueA(), -1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(xfader.value(0), 0);

    // Back to the first block, so that the same records are now read while playing.
    recorder->seek(0);
    recorder->setPlaying(true);
    ASSERT_TRUE(recorder->step(true, true, &a, &b));
    EXPECT_EQ(xfader.value(0), 200);
    EXPECT_EQ(xfader.flags(0), ControlParameter::kEngineFlag | ControlParameter::kViewFlag);
    EXPECT_EQ(a, 1000);
    EXPECT_EQ(b, 2000);

    // A live change since the last block takes the parameter over: the recording no longer moves it.
    xfader.setValue(0, 77);
    // The cross-fader is still followed to 100 although the parameter stays at 77: follow does not
    // look at the override marks. The running values go on too, to 1000 + 5 and 2000 - 7.
    ASSERT_TRUE(recorder->step(true, true, &a, &b));
    EXPECT_EQ(recorder->crossfader(), 100);
    EXPECT_EQ(xfader.value(0), 77);
    EXPECT_TRUE(recorder->anyOverride());
    EXPECT_EQ(a, 1005);
    EXPECT_EQ(b, 1993);

    ASSERT_TRUE(recorder->step(true, true, &a, &b));
    EXPECT_EQ(b, 1993);
    EXPECT_FALSE(recorder->step(true, true, &a, &b)); // the end stops playback
    EXPECT_FALSE(recorder->isPlaying());
    EXPECT_EQ(recorder->position(), 3u);
}

TEST_F(MixRecorderTest, RecordValueWidthsAndLookAhead) {
    QxmStream stream;
    // 0xBEEF must come back as 48879, without sign extension, while the four-byte values keep
    // their sign. Width codes 0 and 15 stand for the undefined ones, which read as int32.
    const std::pair<uint8_t, int32_t> records[] = {
        {u8Width, 255}, {u16Width, 0xBEEF}, {i32Width, -5}, {0, 70000}, {0xF, -70000}};
    for (const auto& [width, value] : records) {
        stream.record(5, 0, width, value);
        stream.marker();
    }
    load(stream, 5);
    for (const auto& [width, value] : records) {
        uint32_t before = recorder->position();
        ASSERT_TRUE(recorder->step(false, false, nullptr, nullptr)); // a look-ahead reads the block...
        EXPECT_EQ(recorder->crossfader(), value) << int(width);
        EXPECT_EQ(recorder->position(), before);
        ASSERT_TRUE(recorder->step(true, false, nullptr, nullptr)); // ...which the next step reads again
        EXPECT_EQ(recorder->crossfader(), value) << int(width);
        EXPECT_EQ(recorder->position(), before + 1);
    }
}

TEST_F(MixRecorderTest, OnlyDecksAAndBAreFollowed) {
    QxmStream stream;
    // Slots 7, 15 and 2 lie outside the two decks and must leave no trace; only the track of deck
    // 1 and the playing state of deck 0 remain.
    stream.record(1024, 7, i32Width, 5);
    stream.record(102, 15, u8Width, 9);
    stream.record(100, 2, u8Width, 1);
    stream.record(1024, 1, i32Width, 3);
    stream.record(100, 0, u8Width, 1);
    stream.marker();
    load(stream, 1);
    ASSERT_TRUE(recorder->step(true, false, nullptr, nullptr));
    EXPECT_EQ(recorder->deckTrack(0), -1);
    EXPECT_EQ(recorder->deckTrack(1), 3);
    EXPECT_EQ(recorder->deckVolume(0), -1);
    EXPECT_EQ(recorder->deckVolume(1), -1);
    EXPECT_TRUE(recorder->deckPlaying(0));
    EXPECT_FALSE(recorder->deckPlaying(1));
    // Asking for a deck that is not followed gives -1, the same as no value.
    EXPECT_EQ(recorder->deckTrack(7), -1);
}

TEST_F(MixRecorderTest, SeekGoesToWholeStepsAndReplaysWhenGoingBack) {
    loadMarkers(1000);
    // 700 - 700 % 256 = 512.
    recorder->seek(700);
    EXPECT_EQ(recorder->position(), 512u);
    // The target 256 lies behind position 512, so the recorder rewinds and replays 256 blocks.
    recorder->seek(300);
    EXPECT_EQ(recorder->position(), 256u);
    // 5000 rounds down to 4864, still past the 1000 blocks, so the target becomes 1000 - 2.
    recorder->seek(5000);
    EXPECT_EQ(recorder->position(), 998u); // past the end: two blocks before it
    EXPECT_TRUE(recorder->step(true, false, nullptr, nullptr));

    loadMarkers(256);
    // 300 rounds to 256, which equals the length and so is already past the last block: 256 - 2 =
    // 254.
    recorder->seek(300);
    EXPECT_EQ(recorder->position(), 254u);

    // With fewer than three blocks a seek goes to the start, whatever its target.
    loadMarkers(2);
    recorder->step(true, false, nullptr, nullptr);
    recorder->seek(1);
    EXPECT_EQ(recorder->position(), 0u);
}

TEST_F(MixRecorderTest, LengthInSeconds) {
    // The longest mix under 100 seconds: 34453 * 128 / 44100 is about 99.99964, and one more block
    // would pass 100.
    loadMarkers(34453);
    EXPECT_NEAR(recorder->lengthSeconds(), 99.9996, 1e-4);
    EXPECT_LT(recorder->lengthSeconds(), 100.0);
}

TEST_F(MixRecorderTest, OverridesOnlyWhilePlaying) {
    ControlParameter xfader("X-Fader", 5, 0, 255, 0);
    ControlParameter volume("Deck Volume", 102, 2, 255, 0);
    recorder->addRecordedParameter(&xfader, true);
    recorder->addRecordedParameter(&volume, false);
    auto takenOver = [&](int i) {
        return (recorder->recorded(i)->flags & RecordedParameter::takenOver) != 0;
    };

    // Without playback the call changes nothing.
    EXPECT_FALSE(recorder->setOverride(5, 0, true));
    EXPECT_FALSE(takenOver(0));
    EXPECT_FALSE(recorder->anyOverride());

    recorder->setPlaying(true);
    EXPECT_FALSE(recorder->setOverride(5, 0, true));
    EXPECT_TRUE(takenOver(0));
    EXPECT_TRUE(recorder->anyOverride());
    // The result is the entry's state before the call: false when it was first taken over, true
    // now that it is released.
    EXPECT_TRUE(recorder->setOverride(5, 0, false));
    EXPECT_FALSE(takenOver(0));
    EXPECT_FALSE(recorder->setOverride(5, 3, true)); // no such slot
    // A single override also works on an entry without the overridable mark; setOverrides below
    // passes over such entries.
    EXPECT_FALSE(recorder->setOverride(102, 1, true));
    EXPECT_TRUE(takenOver(2));

    recorder->setOverrides(true); // only the overridable entries
    EXPECT_TRUE(takenOver(0));
    EXPECT_FALSE(takenOver(1));
    recorder->setPlaying(true); // starting playback clears them all
    EXPECT_FALSE(takenOver(0));
    EXPECT_FALSE(recorder->anyOverride());
}

TEST_F(MixRecorderTest, TimelineFromTheAudibleDecks) {
    // Block numbers just under 8, 10 and 20 seconds; the whole mix lasts about 25.
    const int32_t at8s = 2756, at10s = 3445, at20s = 6890, length = 8613;
    QxmStream stream;
    for (int32_t block = 0; block < length; ++block) {
        if (block == 0) {
            stream.record(1024, 0, i32Width, 11);
            stream.record(100, 0, u8Width, 1);
            stream.record(102, 0, u8Width, 200);
            // 128 lies between the limits 64 and 192, where both decks are heard.
            stream.record(5, 0, u8Width, 128);
        } else if (block == at8s) {
            stream.record(1024, 1, i32Width, 21);
            stream.record(100, 1, u8Width, 1);
            stream.record(102, 1, u8Width, 200);
        } else if (block == at10s) {
            stream.record(5, 0, u8Width, 200); // the cross-fader leaves deck A
        } else if (block == at20s) {
            // 3 is not above the keep volume of 4, so deck B's end stops moving here.
            stream.record(102, 1, u8Width, 3); // deck B's volume drops below what keeps it
        }
        stream.marker();
    }
    load(stream, length);
    // Leaves the recorder at block 512, the place buildTimeline has to return to.
    recorder->seek(600);

    PlayTimeline timeline;
    // Both fields start with values other than the expected ones, so the checks below show that
    // buildTimeline set them.
    timeline.source = PlayTimeline::sourcePlaylist;
    timeline.dirty = 0;
    ASSERT_TRUE(recorder->buildTimeline(timeline));
    EXPECT_EQ(timeline.source, PlayTimeline::sourceMix);
    EXPECT_EQ(timeline.dirty, 1);
    ASSERT_EQ(timeline.count(), 2);
    const TimelineEntry a = *timeline.entry(0);
    const TimelineEntry b = *timeline.entry(1);
    EXPECT_EQ(a.alternate, 0);
    // The file's track value is one higher than the entry's id: 11 becomes 10.
    EXPECT_EQ(a.trackId, 10);
    // Times are taken after a step has advanced, so what block 0 starts is heard from position 1,
    // at 2 ms.
    EXPECT_EQ(a.start, blockMs(1));
    // The record in block at10s takes effect at position at10s + 1; the last position at which
    // deck A was heard is at10s, 9999 ms, which makes the length 9997.
    EXPECT_EQ(a.length, blockMs(at10s) - blockMs(1));
    EXPECT_EQ(b.alternate, 1);
    EXPECT_EQ(b.trackId, 20);
    EXPECT_EQ(b.start, blockMs(at8s + 1));
    EXPECT_EQ(b.length, blockMs(at20s) - blockMs(at8s + 1));
    EXPECT_EQ(recorder->position(), 512u); // where it was, in whole seek steps

    // A second pass gives the same layout: nothing of the first pass leaks into it.
    ASSERT_TRUE(recorder->buildTimeline(timeline));
    ASSERT_EQ(timeline.count(), 2);
    EXPECT_EQ(*timeline.entry(0), a);
}

} // namespace
