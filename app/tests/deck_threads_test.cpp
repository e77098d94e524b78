// The decks' real-time threads against the GUI thread: a Platterbox worker follows its record while the
// preferences dialog changes what the worker reads every chunk, and the preview start on the pre-listen
// device's thread does not wait for the GUI's cue edits.

#include "app/DjApp.h"

#include "collection/CuePoint.h"
#include "engine/controls/ControlId.h"
#include "engine/testing/MemorySource.h"
#include "engine/turntable/TimecodeGenerator.h"
#include "gp/src/Common/FileType.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

// Holds a deck's cue lock for as long as it lives, as a cue edit of the GUI in progress would.
class DeckCueLockHolder {
public:
    explicit DeckCueLockHolder(DeckPlayer& deck) : hold_(deck.cueLock_) {}
    void release() { hold_.unlock(); }

private:
    std::unique_lock<std::mutex> hold_;
};

namespace {

constexpr int32_t threadsRate = 44100;
constexpr int32_t threadsBlock = 256;

// The application with its engine, audio lock and decks, driven by hand.
class ThreadedDeckApp : public DjApp {
public:
    bool startAudio(bool, bool) override { return true; }
    void setLatencyMode(int32_t) override {}
    int32_t latencyMode() override { return 0; }
    void installFolder(Path& out) override { out.clear(); }
    bool personalFolder(std::string&) override { return false; }
};

// A minute of MemorySource's ramp, read into the deck whole.
bool loadThreadedRamp(DeckPlayer& deck) {
    if (!initFileTypes() || (!deck.isOpen() && !deck.open())) return false;
    MemorySourceSpec spec = memorySpec(60 * threadsRate);
    deck.setSourceFactory(
        [spec](TrackSourceKind, const Path&) { return std::make_unique<MemorySource>(spec); });
    if (!deck.load("C:\\ramp.wav", nullptr)) return false;
    DeckSampleMemory& memory = deck.sampleMemory();
    for (int i = 0; i < 1000 && memory.endBlock() < int32_t(memory.blockCount()); ++i)
        deck.stream(1000);
    return true;
}

class DeckThreads : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<ThreadedDeckApp>();
        ASSERT_TRUE(app->audioLock().create(LockProtocol::PriorityInheritance));
        app->registry().set(ControlDeckTimeStretchOn, 0, 0, true, true);
    }
    void TearDown() override {
        for (int32_t deck : {0, int32_t(EngineCore::previewDeck)})
            app->engineCore().deck(deck).close();
        app->audioLock().destroy();
    }

    // Deck A's Platterbox worker: blocks of the record, 10 s into the track, handed to the application.
    void runWorker(TimecodeGenerator& record, int blocks) {
        int16_t frames[2 * threadsBlock];
        float left[threadsBlock], right[threadsBlock];
        for (int b = 0; b < blocks; ++b) {
            if (b % 8 == 0) app->engineCore().deck(0).stream(50);
            record.generate(frames, threadsBlock);
            for (int i = 0; i < threadsBlock; ++i) {
                left[i] = frames[2 * i] / 32768.0f;
                right[i] = frames[2 * i + 1] / 32768.0f;
            }
            float* const pair[2] = {left, right};
            app->processAudio(pair, pair, 2, 2, threadsBlock, 0);
        }
    }

    // What the preferences dialog's OK stores, a different choice each time (all within the pages' ranges).
    void applyPreferences(int i) {
        app->leadInTime = 4 + uint32_t(i % 3);
        app->stripeMode = uint32_t(i % 3);
        app->autoGainMode = uint32_t(i % 3);
        app->resetPitchOnPause = i % 2 == 0;
        app->timecodeMaxError = 16 + i % 241;
        app->timecodeErrorAdjust = i % 4 != 0;
    }

    std::unique_ptr<ThreadedDeckApp> app;
};

TEST_F(DeckThreads, TheWorkerReadsThePreferencesWhileTheDialogChangesThem) {
    ASSERT_TRUE(loadThreadedRamp(app->engineCore().deck(0)));
    TimecodeGenerator record(TimecodeGenerator::Settings{}, (5.0 + 10.0) * threadsRate,
                             {TimecodeMove::hold(60.0, 1.0)});

    // The record steers the deck (the position, the lead-in and the smoothing are read every chunk).
    std::atomic<bool> done{false};
    std::thread worker([&] {
        runWorker(record, 2 * threadsRate / threadsBlock);
        done = true;
    });
    for (int i = 0; !done.load(); ++i)
        applyPreferences(i);
    worker.join();
    EXPECT_EQ(app->timecodeMode(0), TimecodeTracking);
    EXPECT_TRUE(app->takePositionSeen(0));

    // The deck's own play, started and paused meanwhile (the tempo's reset on a start is read then).
    done = false;
    std::thread player([&] {
        runWorker(record, threadsRate / threadsBlock);
        done = true;
    });
    for (int i = 0; !done.load(); ++i) {
        applyPreferences(i);
        app->registry().set(ControlDeckStartStop, 0, i % 2, true, true);
    }
    player.join();

    // What the worker reads is what the GUI stored last.
    applyPreferences(0);
    for (bool reset : {true, false}) {
        app->resetPitchOnPause = reset;
        app->registry().set(ControlDeckCaldrixOn, 0, 0, true, true);
        app->registry().set(ControlDeckStartStop, 0, 0, true, true);
        app->registry().set(ControlDeckTempo, 0, 40000, true, true);
        runWorker(record, 1);
        app->registry().set(ControlDeckStartStop, 0, 1, true, true);
        runWorker(record, 1);
        EXPECT_EQ(app->registry().get(ControlDeckTempo, 0), reset ? 32768 : 40000) << reset;
    }
}

// The start takes the load point without the deck's cue lock: a GUI thread in the middle of a cue edit
// does not hold the pre-listen device's thread.
TEST_F(DeckThreads, ThePreviewStartsWhileTheGuiHoldsTheCueLock) {
    DeckPlayer& preview = app->engineCore().deck(EngineCore::previewDeck);
    ASSERT_TRUE(loadThreadedRamp(preview));
    CuePoint loadPoint;
    loadPoint.position = 3000.0;
    loadPoint.type = CueTypeLoadPoint;
    preview.setCuePoint(1, loadPoint);

    DeckCueLockHolder edit(preview);
    std::atomic<bool> started{false};
    std::thread device([&] {
        app->registry().set(ControlPreviewDeckStartStop, 0, 1, true, true);
        app->updatePreviewDeck(0.0f);
        started = true;
    });
    // A generous bound, only so that a start that waits fails instead of hanging.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!started.load() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool startedWhileHeld = started.load();
    edit.release();
    device.join();
    EXPECT_TRUE(startedWhileHeld);
    EXPECT_TRUE(preview.isPlaying());
    EXPECT_DOUBLE_EQ(preview.positionMs(false, 0), 3000.0);
}

// The GUI moves and removes the load point while the device thread keeps starting the preview deck: each
// start lands on a load point the GUI set, or (when it had none) where the deck was.
TEST_F(DeckThreads, PreviewStartsMeetCueEditsOfTheGui) {
    DeckPlayer& preview = app->engineCore().deck(EngineCore::previewDeck);
    ASSERT_TRUE(loadThreadedRamp(preview));
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread device([&] {
        for (int i = 0; i < 2000; ++i) {
            preview.seekMs(500.0);
            app->registry().set(ControlPreviewDeckStartStop, 0, 1, true, true);
            app->updatePreviewDeck(0.0f);
            const double at = preview.positionMs(false, 0);
            if (at != 500.0 && at != 1000.0 && at != 2000.0) ++wrong;
        }
        done = true;
    });
    for (int i = 0; !done.load(); ++i) {
        CuePoint cue;
        cue.position = i % 2 ? 1000.0 : 2000.0;
        cue.type = CueTypeLoadPoint;
        if (i % 3 == 0) {
            preview.insertCuePoint(cue);
            preview.removeCuePoint(0);
        } else {
            preview.setCuePoint(i % 4, cue);
        }
        if (i % 5 == 0) preview.removeCuePoint(preview.findCueByType(CueTypeLoadPoint));
    }
    device.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
