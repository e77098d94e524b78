#include "collection/Track.h"
#include "engine/EngineCore.h"
#include "engine/testing/MemorySource.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/Timing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits (polling) until done() holds or two seconds have passed.
template <typename F> bool eventually(F done) {
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        sleepMilliseconds(5);
    }
    return done();
}

// Deck A opens memory tracks and records which paths it was asked to open; opening takes openDelayMs.
class EngineCoreThreads : public ::testing::Test {
protected:
    void SetUp() override {
        initFileTypes();
        core = std::make_unique<EngineCore>();
        core->deck(0).setSourceFactory([this](TrackSourceKind, const Path& path) {
            entered = true;
            sleepMilliseconds(openDelayMs);
            {
                std::lock_guard<std::mutex> lock(mutex);
                opened.push_back(path.fullPath());
            }
            return std::make_unique<MemorySource>(memorySpec(44100 * 30));
        });
    }
    void TearDown() override { core->stop(); }

    std::vector<std::string> openedPaths() {
        std::lock_guard<std::mutex> lock(mutex);
        return opened;
    }

    std::unique_ptr<EngineCore> core;
    std::mutex mutex;
    std::vector<std::string> opened;
    std::atomic<bool> entered{false};
    uint32_t openDelayMs = 0;
};

TEST_F(EngineCoreThreads, TheLastOfTwoRequestsIsTheOneLoaded) {
    auto* first = new Track;
    auto* second = new Track;
    first->useCount = 1;
    second->useCount = 1;
    core->requestLoad(0, "C:\\first.wav", 11, first, 120.0f, 0.5f, false, false);
    core->requestLoad(0, "C:\\second.wav", 12, second, 128.0f, 0.8f, false, false);
    EXPECT_TRUE(core->isLoading(0));
    EXPECT_EQ(first->useCount, 1);
    EXPECT_EQ(second->useCount, 2);

    ASSERT_TRUE(core->start());
    ASSERT_TRUE(eventually([&] { return !core->isLoading(0); }));
    EXPECT_EQ(openedPaths(), std::vector<std::string>{"C:\\second.wav"});
    EXPECT_TRUE(core->deck(0).isLoaded());
    EXPECT_FLOAT_EQ(core->deck(0).bpmQuality(), 0.8f);
    EXPECT_EQ(core->tag(0), 12);
    EXPECT_EQ(core->track(0), second);

    core->unloadDeck(0);
    EXPECT_EQ(core->track(0), nullptr);
    EXPECT_EQ(core->tag(0), 0);
    EXPECT_FALSE(core->deck(0).isLoaded());
    EXPECT_EQ(second->useCount, 1);
    delete first;
    delete second;
}

TEST_F(EngineCoreThreads, StopWaitsForTheLoadInProgress) {
    openDelayMs = 200;
    ASSERT_TRUE(core->start());
    core->requestLoad(0, "C:\\slow.wav", 1, nullptr, 0.0f, 0.0f, false, false);
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    core->stop();
    EXPECT_EQ(openedPaths().size(), 1u);
    EXPECT_FALSE(core->isLoading(0));
}

TEST_F(EngineCoreThreads, ALoadedDeckIsReadAheadByTheTimer) {
    ASSERT_TRUE(core->start());
    core->requestLoad(0, "C:\\track.wav", 1, nullptr, 0.0f, 0.0f, false, false);
    ASSERT_TRUE(eventually([&] { return !core->isLoading(0); }));
    EXPECT_TRUE(eventually([&] { return core->deck(0).sampleMemory().endBlock() > 0; }));
}

TEST_F(EngineCoreThreads, RequestsFromTheGuiWhileTheLoaderRunsAreNeverMixed) {
    ASSERT_TRUE(core->start());
    for (int i = 0; i < 40; ++i) {
        std::string path = "C:\\track" + std::to_string(i) + ".wav";
        core->requestLoad(0, path.c_str(), i, nullptr, 100.0f + i, 0.5f, false, false);
        sleepMilliseconds(3);
    }
    ASSERT_TRUE(eventually([&] { return !core->isLoading(0); }));
    EXPECT_EQ(openedPaths().back(), "C:\\track39.wav");
    EXPECT_EQ(core->tag(0), 39);
}

// The audio thread asks for the auto gain every period while the GUI hands tracks in and unloads them, each
// unload freeing the record: the gain must come from what the engine kept, never from a freed record. The
// GUI waits until the audio thread has asked twice for each track; the count is relaxed, so it orders
// nothing that the sanitizers could take for a hand-over.
TEST_F(EngineCoreThreads, AutoGainNeverReadsARecordTheGuiFreed) {
    std::atomic<bool> done{false};
    std::atomic<bool> sane{true};
    std::atomic<uint32_t> asked{0};
    std::thread audio([&] {
        while (!done.load(std::memory_order_relaxed)) {
            const float gain = core->autoGainFactor(0, true);
            if (!(gain > 0.0f)) sane.store(false, std::memory_order_relaxed);
            asked.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (int i = 0; i < 300; ++i) {
        auto* track = new Track;
        track->perceivedDb = -float(i % 20);
        track->peakDb = i % 3 == 0 ? Track::unmeasuredDb : -3.0f;
        core->requestLoad(0, nullptr, i, track, 0.0f, 0.0f, false, false);
        const uint32_t before = asked.load(std::memory_order_relaxed);
        while (asked.load(std::memory_order_relaxed) - before < 2) {
        }
        EXPECT_NEAR(core->autoGainFactor(0, true), std::pow(10.0f, -float(i % 20) / 20.0f), 1e-4f);
        core->unloadDeck(0);
    }
    done = true;
    audio.join();
    EXPECT_TRUE(sane.load());
}

} // namespace
