// The decks as the application drives them: a turntable deck following a generated timecode record through
// the real decoder, block by block as the Platterbox hands them over; the preview deck playing on a
// simulated "DS " device; loading tracks through the deck playlist and the collection; a deck's state going
// back into its track.

#include "app/DeckTrackTransfer.h"
#include "app/DjApp.h"
#include "app/PrelistenDevice.h"
#include "app/PrelistenOutput.h"

#include "ab/src/AudioIoBlock.h"
#include "ab/src/sim/SimAudioDevice.h"
#include "ab/src/sim/SimAudioSystem.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"
#include "collection/testing/TempTree.h"
#include "engine/controls/ControlId.h"
#include "engine/testing/MemorySource.h"
#include "engine/turntable/TimecodeGenerator.h"
#include "gp/src/Common/FileType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int32_t rate = 44100;
constexpr int32_t block = 128;
constexpr double leadInFrames = 5.0 * rate;

// The application without its program around it: the engine, the audio lock and the decks, driven by hand.
class DeckApp : public DjApp {
public:
    bool startAudio(bool, bool) override { return true; }
    void setLatencyMode(int32_t) override {}
    int32_t latencyMode() override { return 0; }
    void installFolder(Path& out) override { out.clear(); }
    bool personalFolder(std::string&) override { return false; }
    void makePrelistenOutput() { prelisten_ = std::make_unique<PrelistenOutput>(*this); }
};

// A track whose every frame says where it is (MemorySource's ramp), loaded and read into the deck whole.
bool loadRamp(DeckPlayer& deck, uint32_t frames) {
    if (!initFileTypes() || (!deck.isOpen() && !deck.open())) return false;
    MemorySourceSpec spec = memorySpec(frames);
    deck.setSourceFactory(
        [spec](TrackSourceKind, const Path&) { return std::make_unique<MemorySource>(spec); });
    if (!deck.load("C:\\ramp.wav", nullptr)) return false;
    DeckSampleMemory& memory = deck.sampleMemory();
    for (int i = 0; i < 1000 && memory.endBlock() < int32_t(memory.blockCount()); ++i)
        deck.stream(1000);
    return true;
}

// The ramp's frame at a rendered sample pair: the left channel carries the low 15 bits (interpolated
// between frames when the deck plays off speed), the right the bits above. The block stream lets 1/257 of
// each side into the other (its pan law for the deck's pan bytes): that is taken out first.
double rampFrame(float a, float b) {
    double left = (256.0 * a - b) / 255.0;
    double right = (256.0 * b - a) / 255.0;
    return left * 32768.0 + std::round(right * 32768.0) * 32768.0;
}

struct Rendered {
    std::vector<float> left;
    std::vector<float> right;
    // The record's place (frames of the record) at each block's first frame.
    std::vector<double> record;
};

class TurntableDeck : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<DeckApp>();
        ASSERT_TRUE(app->audioLock().create(LockProtocol::PriorityInheritance));
        ASSERT_TRUE(loadRamp(app->engineCore().deck(0), 60 * rate));
        app->registry().set(ControlDeckTimeStretchOn, 0, 0, true, true);
    }
    void TearDown() override {
        app->engineCore().deck(0).close();
        app->audioLock().destroy();
    }

    // Plays the record from startFrame (frames of the record) through the given moves for seconds.
    Rendered play(double startFrame, std::vector<TimecodeMove> moves, double seconds) {
        TimecodeGenerator record(TimecodeGenerator::Settings{}, startFrame, std::move(moves));
        Rendered out;
        int16_t frames[2 * block];
        float left[block], right[block];
        const int blocks = static_cast<int>(seconds * rate / block);
        for (int b = 0; b < blocks; ++b) {
            // The deck timer reads ahead every 50 ms.
            if (b % 17 == 0) app->engineCore().deck(0).stream(50);
            out.record.push_back(record.position());
            record.generate(frames, block);
            for (int i = 0; i < block; ++i) {
                left[i] = frames[2 * i] / 32768.0f;
                right[i] = frames[2 * i + 1] / 32768.0f;
            }
            float* const pair[2] = {left, right};
            app->processAudio(pair, pair, 2, 2, block, 0);
            out.left.insert(out.left.end(), left, left + block);
            out.right.insert(out.right.end(), right, right + block);
        }
        return out;
    }

    std::unique_ptr<DeckApp> app;
};

// The mean speed of the rendered ramp over [from, to) seconds: frame steps between neighbouring samples,
// leaving out the few where the ramp's low bits wrap.
double renderedSpeed(const Rendered& r, double from, double to) {
    double sum = 0.0;
    int count = 0;
    for (size_t i = size_t(from * rate); i + 1 < size_t(to * rate) && i + 1 < r.left.size(); ++i) {
        double step = rampFrame(r.left[i + 1], r.right[i + 1]) - rampFrame(r.left[i], r.right[i]);
        if (std::fabs(step) > 3.0) continue;
        sum += step;
        ++count;
    }
    return count > 0 ? sum / count : 0.0;
}

TEST_F(TurntableDeck, TheDeckPlaysAtTheRecordsSpeed) {
    struct Case {
        double speed;
        std::vector<TimecodeMove> moves;
    };
    // Backwards the record gives no positions: the needle finds its place going forwards first.
    const Case cases[] = {
        {0.5, {TimecodeMove::hold(1.0, 0.5)}},
        {1.06, {TimecodeMove::hold(1.0, 1.06)}},
        {1.5, {TimecodeMove::hold(1.0, 1.5)}},
        {-1.0,
         {TimecodeMove::hold(1.0, 1.0), TimecodeMove::ramp(0.1, 1.0, -1.0), TimecodeMove::hold(1.0, -1.0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        TearDown();
        SetUp();
        Rendered r = play(leadInFrames + 20.0 * rate, c.moves, 3.0);
        EXPECT_EQ(app->timecodeMode(0), TimecodeTracking);
        double speed = renderedSpeed(r, 1.8, 3.0);
        EXPECT_NEAR(speed / c.speed, 1.0, 0.005) << speed;
        EXPECT_NEAR(app->deckSpeed(0), c.speed, 0.02);
    }
}

TEST_F(TurntableDeck, ANeedleDropIsFollowedWithin50Ms) {
    // Played for a second, lifted for 0.3 s, dropped 12 s further on.
    const double start = leadInFrames + 10.0 * rate;
    const double landing = leadInFrames + 25.0 * rate;
    Rendered r = play(start, {TimecodeMove::hold(1.0, 1.0), TimecodeMove::lift(0.3, landing, 1.0)}, 2.5);
    size_t landedBlock = 0;
    for (size_t b = 1; b < r.record.size(); ++b)
        if (std::fabs(r.record[b] - landing) < block * 2 && r.record[b - 1] < landing - rate) landedBlock = b;
    ASSERT_GT(landedBlock, 0u);
    const size_t settled = landedBlock + size_t(0.05 * rate / block);
    double worst = 0.0;
    for (size_t b = settled; b < r.record.size(); ++b) {
        const size_t i = b * block + 1;
        double rendered = rampFrame(r.left[i], r.right[i]);
        double wanted = r.record[b] + 1.0 - leadInFrames;
        worst = std::max(worst, std::fabs(rendered - wanted));
    }
    EXPECT_LT(worst, 0.020 * rate) << "frames";
    EXPECT_TRUE(app->takePositionSeen(0));
}

TEST_F(TurntableDeck, InsideTheLeadInTheDeckWaitsAtTheTrackStart) {
    // The needle 3 s into the record: 2 s of lead-in to go.
    play(2.0 * rate, {TimecodeMove::hold(1.5, 1.0)}, 1.5);
    EXPECT_EQ(app->timecodeMode(0), TimecodeTracking);
    EXPECT_NEAR(app->deckAudio(0).leadInRemaining.load(), 1.5, 0.05);
    EXPECT_EQ(app->deckAudio(0).trackFrame.load(), 0);
    EXPECT_NEAR(app->engineCore().deck(0).positionSeconds(), 0.0, 0.01);
}

TEST_F(TurntableDeck, MonitoringPlaysTheInputAndNoInputLeavesTheDeckAsItIs) {
    app->registry().set(ControlDeckMonitorInputSignal, 0, 1, true, true);
    float left[256], right[256];
    for (int i = 0; i < 256; ++i) {
        left[i] = 0.25f;
        right[i] = -0.5f;
    }
    float* const pair[2] = {left, right};
    app->processAudio(pair, pair, 2, 2, 256, 0);
    EXPECT_NEAR(left[100], 0.25f, 1e-4);
    EXPECT_NEAR(right[200], -0.5f, 1e-4);
    EXPECT_EQ(app->sampleClock(), 256u);

    // No input at all: the deck's chunks run empty, the clock goes on.
    app->registry().set(ControlDeckMonitorInputSignal, 0, 0, true, true);
    float* const none[2] = {nullptr, nullptr};
    app->processAudio(none, pair, 0, 2, 256, 0);
    EXPECT_EQ(app->sampleClock(), 512u);
}

TEST_F(TurntableDeck, WithOneInputBothDecksReadItsRecord) {
    app->inputEnabled[1] = false;
    ASSERT_EQ(app->singleInputDeck(), 0);
    float left[256] = {}, right[256] = {};
    float* const pair[2] = {left, right};
    // Input A's channel fills both rings; B's channel takes one frame more than a block while more waits.
    app->processAudio(pair, pair, 2, 2, 256, 0);
    app->processAudio(pair, pair, 2, 2, 256, 0);
    EXPECT_EQ(app->deckAudio(1).inputFill, 512);
    app->processAudio(pair, pair, 2, 2, 256, 1);
    EXPECT_EQ(app->deckAudio(1).inputFill, 512 - 257);
}

TEST(DeckNumbers, KeyCorrectionTempoAndScratch) {
    // Key ratio from the product of speed and tempo, after the previous ratio.
    struct KeyCase {
        double product, previous, expected;
    };
    const KeyCase keys[] = {{0.4, 1.0, 1.5}, {0.5, 1.0, 1.5},  {1.0, 1.0, 1.0}, {2.0, 1.0, 0.8},
                            {0.6, 1.5, 1.5}, {10.0, 0.5, 0.5}, {1.2, 1.0, 0.93}};
    for (const KeyCase& k : keys)
        EXPECT_DOUBLE_EQ(keyCorrectionStep(k.product, k.previous), k.expected) << k.product;
    // Speed to "Deck Scratch": 1/2048 of normal speed a step, held within the parameter's range.
    EXPECT_EQ(scratchValueOfSpeed(1.0), 34816);
    EXPECT_EQ(scratchValueOfSpeed(-1.0), 30720);
    EXPECT_EQ(scratchValueOfSpeed(0.0), 32768);
    EXPECT_EQ(scratchValueOfSpeed(20.0), 65536);
    EXPECT_EQ(scratchValueOfSpeed(-20.0), 0);
    // Decoder states.
    EXPECT_EQ(timecodeModeOfState(TimecodeDecoder::WaitingForSignal), TimecodeWaiting);
    EXPECT_EQ(timecodeModeOfState(TimecodeDecoder::Verifying), TimecodeCalibrating);
    EXPECT_EQ(timecodeModeOfState(TimecodeDecoder::Tracking), TimecodeTracking);
    EXPECT_EQ(timecodeModeOfState(TimecodeDecoder::Stopped), TimecodeStopped);
    // A loop's stored repeat byte: only 255 is endless.
    EXPECT_EQ(loopRepeatsOfByte(255), -1);
    EXPECT_EQ(loopRepeatsOfByte(200), 200);
    EXPECT_EQ(loopRepeatsOfByte(0), 0);
    EXPECT_EQ(loopRepeatsByte(-1), 255);
    EXPECT_EQ(loopRepeatsByte(200), 200);
}

TEST_F(TurntableDeck, ControlsReachTheDeck) {
    DeckPlayer& deck = app->engineCore().deck(0);
    float zero[128] = {};
    float* const none[2] = {zero, zero};
    auto chunk = [&] { app->processAudio(none, none, 0, 2, 128, 0); };
    chunk();
    // Vinyl control is on from the start: the deck follows the record's speed.
    EXPECT_EQ(app->timecodeMode(0), TimecodeWaiting);
    EXPECT_EQ(deck.scratchMode(), 2);
    // Tempo with time stretching off: 1 - r + 2r x value / 65536.
    struct TempoCase {
        int32_t value;
        float ratio;
    };
    // The deck's own tempo span (0.35 until the program's open widens it).
    for (TempoCase t : {TempoCase{0, 0.65f}, TempoCase{32768, 1.0f}, TempoCase{65536, 1.35f}}) {
        app->registry().set(ControlDeckTempo, 0, t.value, true, true);
        chunk();
        EXPECT_FLOAT_EQ(deck.tempoRatio(), t.ratio);
    }
    // A start in vinyl mode hands the deck over to its own play at the record's speed (none steady: 1.0).
    app->registry().set(ControlDeckStartStop, 0, 1, true, true);
    chunk();
    EXPECT_EQ(app->registry().get(ControlDeckCaldrixOn, 0), 0);
    chunk();
    EXPECT_EQ(app->timecodeMode(0), TimecodeOff);
    EXPECT_EQ(deck.scratchMode(), 0);
    EXPECT_TRUE(deck.isPlaying());
    EXPECT_EQ(app->registry().get(ControlDeckTempo, 0), 32768);
    // A seek without vinyl control: 4096 steps over the track.
    app->registry().set(ControlDeckSeekPosition, 0, 2048, true, true);
    chunk();
    EXPECT_NEAR(deck.positionSeconds(), 30.0, 0.1);
    chunk();
    EXPECT_NEAR(app->registry().get(ControlDeckSeekPosition, 0), 2048, 2);
    EXPECT_GT(app->playTimeMs(0), 0.0f);
}

// The preview deck on a simulated DirectSound card: rendered in 128-frame chunks into the two channels the
// client is routed to, started by its start parameter once the track is there.
class Capture : public SimBlockObserver {
public:
    void blockDone(const AudioIoBlock& b, int64_t) override {
        std::lock_guard<std::mutex> lock(mutex);
        for (int32_t c = 0; c < b.output.count && c < 2; ++c)
            channels[c].insert(channels[c].end(), b.output.buffers[c], b.output.buffers[c] + b.frames);
    }
    std::mutex mutex;
    std::vector<float> channels[2];
};

TEST(PreviewDeck, PlaysOnTheFirstDirectSoundDevice) {
    setenv("SELVANECX_AUDIO", "sim", 1);
    SimAudioSystem::instance().setPacing(SimPacing::OnCommand);
    SimAudioDeviceSpec card;
    card.name = "DS Card";
    card.rates = {44100};
    SimAudioSystem::instance().setDevices({card});
    {
        DeckApp app;
        app.makePrelistenOutput();
        AudioClient& client = *app.prelistenOutput();
        ASSERT_TRUE(client.open(nullptr));
        ASSERT_TRUE(loadRamp(app.engineCore().deck(EngineCore::previewDeck), 20 * rate));
        ASSERT_TRUE(openPrelistenDevice(*client.engine(), false));
        SimAudioDevice* device = SimAudioSystem::instance().findDevice("DS Card");
        ASSERT_NE(device, nullptr);
        Capture capture;
        device->setObserver(&capture);
        client.engine()->primeDevice(client.engine()->currentAudioDevice(), true);
        std::string name;
        client.getOutputChannelName(1, name);
        EXPECT_EQ(name, "Pre Listening Right");
        EXPECT_FALSE(client.supportsSampleRate(48000.0f));

        // A seek to the middle and a start.
        app.registry().set(ControlPreviewDeckSeekPosition, 0, 2048, true, true);
        ASSERT_EQ(device->runBlocks(2), 2);
        app.registry().set(ControlPreviewDeckStartStop, 0, 1, true, true);
        // The deck timer reads ahead between the device's blocks.
        DeckPlayer& deck = app.engineCore().deck(EngineCore::previewDeck);
        for (int i = 0; i < 20; ++i) {
            deck.stream(100);
            ASSERT_EQ(device->runBlocks(1), 1);
        }
        client.close();
        std::lock_guard<std::mutex> lock(capture.mutex);
        ASSERT_GT(capture.channels[0].size(), size_t(4 * block));
        // The last samples are the ramp moving at normal speed from about 10 s on.
        const std::vector<float>& left = capture.channels[0];
        const std::vector<float>& right = capture.channels[1];
        // The preview deck is rendered straight into the device's buffers: the ramp comes out as it is.
        size_t i = left.size() - 64;
        uint32_t frame = frameOfSamples(left[i], right[i]);
        EXPECT_GT(frame, 10.0 * rate);
        EXPECT_LT(frame, 12.0 * rate);
        EXPECT_EQ(frameOfSamples(left[i + 1], right[i + 1]), frame + 1);
        // The parameter reports the deck's place again: a little past the middle.
        EXPECT_GT(app.registry().get(ControlPreviewDeckSeekPosition, 0), 2048);
        EXPECT_LT(app.registry().get(ControlPreviewDeckSeekPosition, 0), 2048 + 4096 * 2 / 20);
        app.engineCore().deck(EngineCore::previewDeck).close();
    }
    SimAudioSystem::instance().reset();
}

// Loading through the deck playlist: a deck playlist of five collection tracks, deck B on row 3.
class DeckLoading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initFileTypes());
        for (int i = 0; i < 5; ++i) {
            std::string name = "t" + std::to_string(i) + ".mp3";
            tree.put(name);
            int32_t row = app.collection().addFile(tree.path(name), false, nullptr, FixedDiskMedia, false);
            ASSERT_GE(row, 0);
            app.deckPlaylist().addTrack(app.collection().track(row), true, false, false, false, false);
        }
        ASSERT_EQ(app.deckPlaylist().count(), 5);
        Playlist& list = app.deckPlaylist();
        app.engineCore().requestLoad(1, "x", list.entryId(3), list.track(3), 0.0f, 0.0f, false, false);
    }
    TempTree tree;
    DeckApp app;
};

TEST_F(DeckLoading, ABrowserTrackJoinsTheCollectionAndComesRightAfterThePlayingRows) {
    tree.put("new.mp3");
    Playlist& list = app.deckPlaylist();
    const int32_t collectionSize = app.collection().count();
    app.registry().set(ControlDeckTempo, 0, 1000, true, true);
    app.registry().set(ControlFilterAmount, 0, 99, true, true);
    app.registry().set(ControlDeckReverse, 0, 1, true, true);
    EXPECT_EQ(app.loadTrack(0, tree.path("new.mp3"), 0), 1);

    EXPECT_EQ(app.collection().count(), collectionSize + 1);
    ASSERT_EQ(list.count(), 6);
    Track* loaded = list.track(4);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(app.collection().search().findByLocation(0, tree.path("new.mp3")) >= 0, true);
    EXPECT_EQ(app.engineCore().tag(0), list.entryId(4));
    EXPECT_EQ(app.engineCore().track(0), loaded);
    EXPECT_EQ(list.currentRow, 4);
    EXPECT_EQ(app.nextTrackIndex(), 5);
    // The deck starts from neutral play controls.
    EXPECT_EQ(app.registry().get(ControlDeckTempo, 0), 32768);
    EXPECT_EQ(app.registry().get(ControlFilterAmount, 0), 0);
    EXPECT_EQ(app.registry().get(ControlDeckReverse, 0), 0);
    EXPECT_EQ(app.registry().get(ControlFilterWidth, 0), 255);

    // The same track again from its row: the list stays as it is, the deck reloads.
    int32_t entry = list.entryId(4);
    EXPECT_EQ(app.loadTrack(0, tree.path("new.mp3"), entry), 1);
    EXPECT_EQ(list.count(), 6);
    EXPECT_EQ(list.entryId(4), entry);
    EXPECT_EQ(app.engineCore().tag(0), entry);

    // The next row after both decks, into deck A.
    EXPECT_TRUE(app.loadNextTrack(0));
    EXPECT_EQ(app.engineCore().tag(0), list.entryId(5));
    EXPECT_EQ(app.nextTrackIndex(), -1);
    EXPECT_FALSE(app.loadNextTrack(1));
}

TEST_F(DeckLoading, CuesLoopsAndBpmGoToTheDeckAndComeBack) {
    Playlist& list = app.deckPlaylist();
    Track* track = list.track(0);
    track->cuePos[0] = 1500.0;
    track->cueType[0] = CueTypeLoadPoint;
    std::memcpy(track->cueName[0], "Drop", 5);
    track->loopStart[0] = 2000.0;
    track->loopEnd[0] = 4000.0;
    track->loopRepeats[0] = 200; // a count, not an endless loop
    track->loopStart[1] = 8000.0;
    track->loopEnd[1] = 9000.0;
    track->loopRepeats[1] = 255;
    track->bpm = 128.0f;
    track->bpmQuality = 0.5f;
    Path location;
    ASSERT_TRUE(track->getLocation(location));
    app.loadTrack(0, location, list.entryId(0));
    DeckPlayer& deck = app.engineCore().deck(0);
    EXPECT_EQ(deck.cuePoint(0).position, 1500.0);
    EXPECT_EQ(deck.cuePoint(0).type, CueTypeLoadPoint);
    EXPECT_STREQ(deck.cuePoint(0).name, "Drop");
    EXPECT_EQ(deck.loop(0).repeats, 200);
    EXPECT_EQ(deck.activeLoop().start, 2000.0);
    EXPECT_EQ(deck.loop(1).repeats, -1);

    // Back into the track: a changed loop, the repeat bytes as they were.
    Loop changed = deck.loop(1);
    changed.end = 9500.0;
    deck.setLoop(1, changed);
    track->loopEnd[1] = 0.0;
    EXPECT_TRUE(app.storeDeckState(0, false, false));
    EXPECT_EQ(track->loopEnd[1], 9500.0);
    EXPECT_EQ(track->loopRepeats[0], 200);
    EXPECT_EQ(track->loopRepeats[1], 255);
    app.terminalMode = true;
    EXPECT_FALSE(app.storeDeckState(0, false, false));
    app.terminalMode = false;
    EXPECT_FALSE(app.storeDeckState(2, false, false));
}

TEST_F(DeckLoading, AnUnloadCountsAPlayAfterFiveSeconds) {
    ASSERT_TRUE(app.audioLock().create(LockProtocol::PriorityInheritance));
    Playlist& list = app.deckPlaylist();
    struct Case {
        int32_t row;
        float seconds;
        int32_t flag;
        int32_t plays;
    };
    for (Case c : {Case{0, 4.0f, 2, 0}, Case{1, 6.0f, 4, 1}}) {
        Track* track = list.track(c.row);
        Path location;
        ASSERT_TRUE(track->getLocation(location));
        app.loadTrack(0, location, list.entryId(c.row));
        // The deck's own play, without the record.
        app.registry().set(ControlDeckCaldrixOn, 0, 0, true, true);
        app.registry().set(ControlDeckStartStop, 0, 1, true, true);
        static float silence[16384];
        float* const out[2] = {silence, silence};
        const int calls = int(c.seconds * rate / 16384) + 1;
        for (int i = 0; i < calls; ++i)
            app.processAudio(out, out, 0, 2, 16384, 0);
        EXPECT_NEAR(app.playTimeMs(0), calls * 16384 * 1000.0 / rate, 1.0);
        app.unloadDeck(0);
        EXPECT_EQ(track->flags & 6, c.flag) << c.seconds;
        EXPECT_EQ(track->playCount, c.plays) << c.seconds;
        EXPECT_EQ(app.engineCore().track(0), nullptr);
    }
    app.audioLock().destroy();
}

TEST(DeckLoadingEmpty, NoNextTrackInAnEmptyDeckPlaylist) {
    DeckApp app;
    EXPECT_EQ(app.nextTrackIndex(), -1);
    EXPECT_FALSE(app.loadNextTrack(0));
}

} // namespace
