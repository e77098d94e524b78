/*
 * Drives a DeckPlayer by hand on one thread to check loading, positions, read-ahead and wave
 * displays. Unless a test replaces it, the source factory builds a MemorySource from the fixture's
 * spec, so a test sets spec, calls load, calls stream to fill the sample memory and then fetches.
 * Fetched samples are decoded back to frame numbers, which shows what part of the track was
 * delivered. File types are initialised before the loads and released afterwards; the wave tests
 * also register the collection's types and write stripes under a scratch folder.
 */
#include "engine/deck/DeckPlayer.h"

#include "collection/CollectionFileTypes.h"
#include "collection/analysis/StripeFiles.h"
#include "gp/src/Common/FileType.h"
#include "engine/testing/DeckFiles.h"
#include "engine/testing/MemorySource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class DeckPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(initFileTypes()); }
    static void TearDownTestSuite() { exitFileTypes(); }

    void SetUp() override {
        ASSERT_TRUE(deck->open());
        // The factory reads spec when load calls it, not here, so a test can change spec between
        // two loads and the second source gets the new values.
        deck->setSourceFactory([this](TrackSourceKind, const Path&) -> std::unique_ptr<TrackSource> {
            return std::make_unique<MemorySource>(spec);
        });
    }
    void TearDown() override { deck->close(); }

    // Streams until the read-ahead has nothing more to read.
    void streamAll() {
        // The 1000 passes bound the loop, so a read-ahead that stops short of the last block fails
        // the caller's checks instead of hanging the test.
        for (int i = 0;
             i < 1000 && deck->sampleMemory().endBlock() < int32_t(deck->sampleMemory().blockCount()); ++i)
            deck->stream(100);
    }

    // The frame each fetched sample came from, -1 for silence.
    std::vector<int64_t> fetchFrames(uint32_t count) {
        std::vector<float> l(count), r(count);
        deck->sampleMemory().fetch(count, l.data(), r.data());
        std::vector<int64_t> frames;
        // A frame whose two samples are both zero counts as silence, so frame 0 of the ramp
        // written in RealFilesLoadThroughTheirSources would come back as -1 too.
        for (uint32_t i = 0; i < count; ++i)
            frames.push_back(l[i] == 0.0f && r[i] == 0.0f ? -1 : int64_t(frameOfSamples(l[i], r[i])));
        return frames;
    }

    std::unique_ptr<DeckPlayer> deck = std::make_unique<DeckPlayer>();
    MemorySourceSpec spec = memorySpec(44100 * 120);
};

TEST(TrackSourceChoiceTest, ExtensionAndTypeChooseTheSource) {
    ASSERT_TRUE(initFileTypes());
    ScratchFolder folder;
    // The .cda names used below are not written to the folder: CD tracks must be recognised by
    // name alone, in upper, lower or mixed case.
    for (const char* name : {"a.wav", "b.aif", "c.aiff", "d.xyz", "e.mp3"})
        writeFile(folder.native(name), {1, 2, 3});
    struct Case {
        const char* name;
        TrackSourceKind kind;
    };
    for (const Case& c : {Case{"a.wav", TrackSourceKind::Wav}, Case{"b.aif", TrackSourceKind::Aiff},
                          Case{"c.aiff", TrackSourceKind::Aiff}, Case{"d.xyz", TrackSourceKind::Mp3},
                          Case{"e.mp3", TrackSourceKind::Mp3}, Case{"Track01.CDA", TrackSourceKind::Cd},
                          Case{"track02.cda", TrackSourceKind::Cd}, Case{"track03.Cda", TrackSourceKind::Cd}})
        EXPECT_EQ(chooseTrackSource(folder.path(c.name)), c.kind) << c.name;
    exitFileTypes();
}

TEST_F(DeckPlayerTest, RealFilesLoadThroughTheirSources) {
    deck->setSourceFactory([](TrackSourceKind kind, const Path&) { return makeTrackSource(kind); });
    ScratchFolder folder;
    std::vector<int16_t> samples;
    for (int32_t f = 0; f < 5000; ++f) {
        // The low 15 bits of the frame number go left and the rest right, so that fetchFrames can
        // decode it. Frame 4999 becomes (4999, 0); the right side stays 0 for all 5000 frames.
        samples.push_back(int16_t(f & 0x7FFF));
        samples.push_back(int16_t(f >> 15));
    }
    writeWav(folder.native("ramp.wav"), samples);
    writeFile(folder.native("noise.xyz"), std::vector<uint8_t>(4096, 0x5A));

    ASSERT_TRUE(deck->load(folder.path("ramp.wav").fullPath().c_str(), nullptr));
    EXPECT_EQ(deck->sourceName(), "ramp");
    // The length counts whole blocks: 5000 frames need five blocks of 1024, so 5120 frames are
    // reported.
    EXPECT_EQ(deck->lengthFrames(), 5 * 1024u);
    streamAll();
    // The short last block carries silence after the file's 5000 frames.
    deck->sampleMemory().setPosition(4998);
    EXPECT_EQ(fetchFrames(4), (std::vector<int64_t>{4998, 4999, -1, -1}));

    // An unknown type is tried as MP3 and refused; the deck is left empty.
    EXPECT_FALSE(deck->load(folder.path("noise.xyz").fullPath().c_str(), nullptr));
    EXPECT_FALSE(deck->isLoaded());
    EXPECT_EQ(deck->sourceName(), "");
    EXPECT_FALSE(deck->load(folder.path("Track01.cda").fullPath().c_str(), nullptr));
}

TEST_F(DeckPlayerTest, FailedSecondLoadLeavesTheDeckEmpty) {
    spec.name = "first";
    spec.bitRate = 320000;
    ASSERT_TRUE(deck->load("C:\\first.wav", nullptr));
    EXPECT_EQ(deck->sourceName(), "first");
    EXPECT_EQ(deck->sourceBitRate(), 320000);
    // 120 s are 5292000 frames, rounded up to 5168 blocks or about 120.0007 s. The tolerance is a
    // little over one block, which lasts 0.0232 s.
    EXPECT_NEAR(deck->lengthSeconds(), 120.0f, 0.03f);
    deck->stream(50);

    spec.openFails = true;
    EXPECT_FALSE(deck->load("C:\\second.wav", nullptr));
    EXPECT_FALSE(deck->isLoaded());
    EXPECT_EQ(deck->sourceName(), "");
    // An empty deck reports its bit rate as -1, while its lengths and positions are 0.
    EXPECT_EQ(deck->sourceBitRate(), -1);
    EXPECT_EQ(deck->lengthSeconds(), 0.0f);
    EXPECT_EQ(deck->lengthFrames(), 0u);
    EXPECT_EQ(deck->positionMs(false, 0), 0.0);
    EXPECT_EQ(deck->msToFrames(1000.0), 0);
    deck->stream(50); // nothing to read, nothing to crash on
    EXPECT_EQ(deck->sampleMemory().endBlock(), 0);
}

TEST_F(DeckPlayerTest, OversizedBlocksAreRefused) {
    // 8192 frames is the largest block accepted. The second load also shows that a refusal doesn't
    // keep the deck from loading afterwards.
    spec.blockSize = 8193;
    EXPECT_FALSE(deck->load("C:\\big.wav", nullptr));
    EXPECT_FALSE(deck->isLoaded());
    spec.blockSize = 8192;
    EXPECT_TRUE(deck->load("C:\\big.wav", nullptr));
}

TEST_F(DeckPlayerTest, PositionsFollowSeekAndScrubAndStayInRange) {
    deck->seekMs(500.0);
    EXPECT_EQ(deck->positionMs(false, 0), 0.0); // nothing loaded: no target kept
    ASSERT_TRUE(deck->load("C:\\t.wav", nullptr));
    EXPECT_EQ(deck->msToFrames(1000.0), 44100);
    // A time too long for the frame range saturates at INT32_MAX instead of overflowing in the
    // conversion.
    EXPECT_EQ(deck->msToFrames(1e300), INT32_MAX);
    EXPECT_DOUBLE_EQ(deck->framesToMs(22050), 500.0);

    deck->sampleMemory().setPosition(44100);
    EXPECT_DOUBLE_EQ(deck->positionMs(false, 0), 1000.0);
    deck->seekMs(2500.0);
    EXPECT_DOUBLE_EQ(deck->positionMs(false, 0), 2500.0);
    deck->seekMs(-40.0);
    EXPECT_DOUBLE_EQ(deck->positionMs(false, 0), 0.0);

    // positionMs already answers with the seek target, here 0, but positionSeconds still goes by
    // the sample memory's position of 44100. That lies in block 43, so the result is 43 * 1024 /
    // 44100, about 0.9985 s.
    EXPECT_NEAR(deck->positionSeconds(), 43 * 1024 / 44100.0, 1e-4); // whole blocks
    deck->setScrubPosition(12.5f);
    EXPECT_EQ(deck->positionSeconds(), 12.5f);
    // 500 s is past the end of the 120 s track, so the remaining time stops at 0 rather than going
    // negative.
    deck->setScrubPosition(500.0f);
    EXPECT_EQ(deck->remainingSeconds(), 0.0f);
}

TEST_F(DeckPlayerTest, ClockAnchorsInterpolateEitherWay) {
    ASSERT_TRUE(deck->load("C:\\t.wav", nullptr));
    // Before any block the anchors coincide: the current frame, no division by zero.
    EXPECT_EQ(deck->positionMs(true, 12345), 0.0);

    // Order matters: the first anchor takes the frame current at that moment, and
    // advanceClockAnchor takes the new frame after the position has moved. This pairs clock 5000
    // with frame 1000 and clock 5100 with frame 5410, so clock 5050 falls halfway, at frame 3205.
    deck->sampleMemory().setPosition(1000);
    deck->setClockAnchor(5000);
    deck->sampleMemory().setPosition(1000 + 4410);
    deck->advanceClockAnchor(100.0f);
    EXPECT_NEAR(deck->positionMs(true, 5050), (1000 + 2205) * 1000.0 / 44100, 1e-9);
    EXPECT_NEAR(deck->positionMs(true, 4000), 1000 * 1000.0 / 44100, 1e-9); // clamped to the span
    EXPECT_NEAR(deck->positionMs(true, 9000), 5410 * 1000.0 / 44100, 1e-9);

    // Reverse: the frame falls while the clock rises.
    deck->setClockAnchor(5100);
    // The span now runs from frame 5410 at clock 5100 down to frame 1000 at clock 5200. Clock 5175
    // is three quarters through: 5410 - 0.75 * 4410 = 2102.5.
    deck->sampleMemory().setPosition(1000);
    deck->advanceClockAnchor(100.0f);
    EXPECT_NEAR(deck->positionMs(true, 5175), (5410 - 3307.5) * 1000.0 / 44100, 1e-9);
}

TEST_F(DeckPlayerTest, StreamReadsEightTimesTheElapsedTime) {
    // Eight times 50 ms is 400 ms, and 400 / 23.2 = 17.2, which gives 17 blocks. The call with 0
    // ms then adds the minimum of eight, making 25.
    spec.msPerBlock = 23.2f;
    ASSERT_TRUE(deck->load("C:\\t.wav", nullptr));
    deck->stream(50);
    EXPECT_EQ(deck->sampleMemory().endBlock(), 17);
    deck->stream(0); // never fewer than eight
    EXPECT_EQ(deck->sampleMemory().endBlock(), 25);
}

TEST_F(DeckPlayerTest, ReadAheadKeepsUpWithPlayAndSeeks) {
    ASSERT_TRUE(deck->load("C:\\t.wav", nullptr));
    DeckSampleMemory& memory = deck->sampleMemory();
    // Each period streams for 50 ms and then fetches 50 ms of audio. The start is read anew each
    // time, so the check covers the frames within a period, counting down when playing in reverse.
    auto playFor = [&](int periods) {
        for (int i = 0; i < periods; ++i) {
            deck->stream(50);
            int64_t start = memory.position();
            std::vector<int64_t> frames = fetchFrames(2205); // 50 ms
            for (size_t k = 0; k < frames.size(); ++k)
                ASSERT_EQ(frames[k], memory.isReverse() ? start - int64_t(k) : start + int64_t(k)) << i;
        }
    };
    memory.setPosition(1);
    playFor(100);
    // The stream call after the jump and the one that opens playFor give the read-ahead two passes
    // before the first frames are checked.
    memory.setPosition(44100 * 90); // a seek far ahead
    deck->stream(50);
    playFor(100);
    memory.setReverse(true); // backwards from there
    deck->stream(50);
    playFor(100);
    // Fifty periods take 110250 frames, fewer than the 132300 below this point, so reverse play
    // doesn't run into the start of the track.
    memory.setPosition(44100 * 3); // and far behind, still backwards
    deck->stream(50);
    playFor(50);
    // The window reaches the play position and a little beyond it in the direction of play.
    EXPECT_LE(memory.firstBlock() * 1024, int32_t(memory.position()) - 8 * 1024);
}

TEST_F(DeckPlayerTest, ShortLastBlockEndsInSilence) {
    // The track has 10340 frames but its eleven blocks have room for 11264. Frames 10338 and 10339
    // are the last real ones, and what follows in the block must be silent even with dirtyTail
    // set.
    spec = memorySpec(10 * 1024 + 100);
    spec.dirtyTail = true;
    ASSERT_TRUE(deck->load("C:\\t.wav", nullptr));
    streamAll();
    deck->sampleMemory().setPosition(10 * 1024 + 98);
    EXPECT_EQ(fetchFrames(4), (std::vector<int64_t>{10 * 1024 + 98, 10 * 1024 + 99, -1, -1}));
}

TEST_F(DeckPlayerTest, UnloadForgetsTrackCuesAndBpm) {
    ASSERT_TRUE(deck->load("C:\\t.wav", nullptr));
    deck->stream(50);
    deck->unload();
    EXPECT_FALSE(deck->isLoaded());
    EXPECT_EQ(deck->sampleMemory().endBlock(), 0);
    EXPECT_EQ(deck->sourceBitRate(), -1);
    EXPECT_EQ(deck->positionSeconds(), 0.0f);
    deck->unload(); // nothing loaded: nothing happens
    ASSERT_TRUE(deck->load("C:\\t.wav", nullptr));
    EXPECT_TRUE(deck->isLoaded());
}

class DeckWaveTest : public DeckPlayerTest {
protected:
    // This hides the base fixture's static function of the same name, so the file types have to be
    // initialised here as well. Teardown undoes the steps in reverse: the collection's types go
    // before exitFileTypes.
    static void SetUpTestSuite() {
        ASSERT_TRUE(initFileTypes());
        token = beginFileTypeRegistration();
        ASSERT_TRUE(registerCollectionFileTypes());
        endFileTypeRegistration(token);
    }
    static void TearDownTestSuite() {
        unregisterFileTypes(token);
        exitFileTypes();
    }
    void SetUp() override {
        DeckPlayerTest::SetUp();
        writeFile(folder.native("collection.qxl"), {});
        ASSERT_TRUE(setStripesFolder(folder.path("collection.qxl")));
        id.setByte(0, 7);
        id.setByte(1, 9);
    }
    void TearDown() override {
        DeckPlayerTest::TearDown();
        // stripesFolder isn't a member of the fixture, so without this it would still name this
        // test's folder when the next test runs.
        stripesFolder.clear();
    }

    static inline FileTypeRegistration token;
    ScratchFolder folder;
    AudioId id;
};

TEST_F(DeckWaveTest, OverviewTakesTheStripeThenTheSampleMemory) {
    StripeData stripe;
    stripe.resize(20); // ten pairs (10, -10) .. (19, -19)
    for (uint32_t p = 0; p < 10; ++p) {
        stripe.data()[2 * p] = uint8_t(10 + p);
        // Negative values are kept as two's complement bytes: -10 is stored as 246 and reads as
        // -10 again through int8_t.
        stripe.data()[2 * p + 1] = uint8_t(-int(10 + p));
    }
    ASSERT_TRUE(writeStripe(id, stripe));
    // A full-scale square wave in the track itself.
    spec.sample = [](uint32_t frame, int16_t& l, int16_t& r) { l = r = (frame / 8) % 2 ? -32768 : 32767; };
    ASSERT_TRUE(deck->load("C:\\t.wav", &id));
    EXPECT_FALSE(deck->loadStripe(&id)); // held already

    // The 0xEE fill makes a column that was never written differ from one set to 0.
    std::vector<uint8_t> out(2 * 14, 0xEE);
    const double columnMs = 1024 * 1000.0 / 44100;
    // A column is as wide as one stripe pair. Column 2 starts at -0.5 and shows pair 0, so column
    // 11 shows pair 9, the last, with 19, and column 12 is empty.
    deck->waveOverview(1, -2.5 * columnMs, out.data(), 14);
    // Two columns before the track, then the stripe, then nothing past its end.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[4], 10);
    EXPECT_EQ(int8_t(out[5]), -10);
    EXPECT_EQ(out[2 * 11], 19);
    EXPECT_EQ(out[2 * 12], 0);

    deck->stream(50); // 17 blocks held now: the sample memory's own overview replaces the stripe there
    // The square wave repeats every 16 frames, so any 1024-frame block holds both extremes, 127
    // and -128. The stripe would have given 11 and -11 here.
    deck->waveOverview(0, columnMs, out.data(), 14);
    EXPECT_EQ(int8_t(out[0]), 127);
    EXPECT_EQ(int8_t(out[1]), -128);
}

TEST_F(DeckWaveTest, RenderStripeGivesPeaksAndAverages) {
    StripeData stripe;
    const int8_t bytes[] = {10, -20, 30, -2, 4, -4, 100, -128};
    stripe.resize(sizeof bytes);
    std::memcpy(stripe.data(), bytes, sizeof bytes);
    ASSERT_TRUE(writeStripe(id, stripe));
    ASSERT_TRUE(deck->load("C:\\t.wav", &id));

    // Two pairs a column (about 0.046 s), the display starting one column in.
    std::vector<uint8_t> peaks(8, 0xEE), averages(8, 0xEE);
    // Both outputs are symmetric and built from absolute values. Column 1 takes 10, 20, 30 and 2:
    // peak 30, average 62 / 4 = 15.5, cut to 15. Column 2 takes 4, 4, 100 and 128: the peak is
    // limited to 127 and the average is 236 / 4 = 59.
    deck->renderStripe(464, 10000, 1, peaks.data(), averages.data(), 4);
    std::vector<int8_t> p(peaks.begin(), peaks.end()), a(averages.begin(), averages.end());
    EXPECT_EQ(p, (std::vector<int8_t>{0, 0, 30, -30, 127, -127, 0, 0}));
    EXPECT_EQ(a, (std::vector<int8_t>{0, 0, 15, -15, 59, -59, 0, 0}));

    // Without a stripe every column is empty.
    deck->unload();
    // peaks still holds 30 and 127 from the call above, so eight zeros prove that the empty
    // columns are written, not skipped.
    deck->renderStripe(1, 1, 0, peaks.data(), averages.data(), 4);
    EXPECT_EQ(std::count(peaks.begin(), peaks.end(), 0), 8);
}

} // namespace
