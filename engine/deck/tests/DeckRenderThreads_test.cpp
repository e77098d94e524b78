#include "engine/testing/RenderedDeck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The real-time thread renders while the control thread moves every control the render reads, the GUI
// edits cue points and loops and asks for positions, and the loader reloads the track now and then. Words
// shared without a lock show up under ThreadSanitizer; the output must stay finite throughout.
TEST(DeckRenderThreadsTest, RenderRacesControlsCuesAndLoads) {
    RenderedDeck r(memorySpec(44100 * 6));
    ASSERT_TRUE(r.start());
    DeckPlayer& deck = *r.deck;
    std::atomic<bool> done{false};
    std::atomic<bool> finite{true};

    std::thread render([&] {
        AudioBlock left, right;
        left.init(128, 44100);
        right.init(128, 44100);
        while (!done.load()) {
            deck.render(left, right);
            for (uint32_t i = 0; i < 128; ++i)
                if (!std::isfinite(left.data[i]) || !std::isfinite(right.data[i])) finite = false;
        }
    });
    std::thread timer([&] {
        while (!done.load())
            deck.stream(50);
    });
    std::thread gui([&] {
        CuePoint cue;
        for (int i = 0; !done.load(); ++i) {
            cue.position = 100.0 * (i % 50);
            deck.insertCuePoint(cue);
            if (i % 7 == 0) deck.removeCuePoint(i % 10);
            deck.setActiveLoop(Loop{1000.0 + i % 10, 1400.0, i % 3 - 1});
            deck.setLoop(i % 10, Loop{1.0, 2.0, 1});
            deck.positionMs(true, uint32_t(i));
            deck.beatPhase();
            deck.nextBeatMs(500.0);
            deck.effectiveBpm();
            deck.jumpToCue(i % 10, 0.0);
            std::this_thread::yield();
        }
    });

    for (int i = 0; i < 3000; ++i) {
        deck.play();
        deck.setTempoRatio(0.8f + (i % 10) * 0.05f);
        deck.setKeyRatio(0.7f + (i % 7) * 0.1f);
        deck.setTimeStretchOn(i % 200 < 100);
        deck.setStretchQuality(i % 400 < 200, i % 3 == 0);
        deck.setLoopActive(i % 2 == 0);
        deck.setScratchMode(i % 300 < 100 ? 0 : i % 300 < 200 ? 1 : 2);
        deck.setScratchValue((i % 9 - 4) * 512);
        deck.setWind(i % 50 < 5 ? 0.5f : 0.0f);
        deck.setTempoBend(i % 100 < 10 ? 1.1f : 1.0f);
        if (i % 97 == 0) deck.setScrubPosition(float(i % 5));
        if (i % 131 == 0) deck.seekMs(i % 5000);
        if (i % 500 == 250) deck.unload();
        if (i % 500 == 260) {
            deck.load("C:\\ramp.wav", nullptr);
            deck.play();
        }
        if (i % 250 == 0) deck.pause();
        std::this_thread::yield();
    }
    done = true;
    render.join();
    timer.join();
    gui.join();
    EXPECT_TRUE(finite.load());
}

// A source whose close blocks (a CD drive finishing its chunk, a slow disk) must not hold up the real-time
// thread: while the unload waits in the close, the render still completes its periods.
TEST(DeckRenderThreadsTest, RenderRunsWhileTheUnloadWaitsInTheSourcesClose) {
    std::mutex mutex;
    std::condition_variable changed;
    bool closing = false;
    bool released = false;
    MemorySourceSpec spec = memorySpec(44100 * 6);
    spec.onClose = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        closing = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    };
    RenderedDeck r(spec);
    ASSERT_TRUE(r.start());
    DeckPlayer& deck = *r.deck;
    deck.play();

    std::thread unloader([&] { deck.unload(); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return closing; }));
    }
    std::atomic<int> periods{0};
    std::atomic<bool> stop{false};
    std::thread render([&] {
        AudioBlock left, right;
        left.init(128, 44100);
        right.init(128, 44100);
        while (!stop.load()) {
            deck.render(left, right);
            periods.fetch_add(1);
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (periods.load() < 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int renderedWhileClosing = periods.load();
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    unloader.join();
    stop = true;
    render.join();
    EXPECT_GE(renderedWhileClosing, 200);
    EXPECT_FALSE(deck.isLoaded());
    EXPECT_EQ(deck.sourceName(), "");
}

// The control thread moves the scratch target just as the render's position is about to land on the
// previous one. A move lost in that race leaves the position resting short of the target for good.
TEST(ScratchFilterThreadsTest, NoMoveIsLostToTheRender) {
    ScratchFilter filter;
    filter.setActive(true);
    std::atomic<bool> done{false};
    std::atomic<uint32_t> updates{0};
    std::thread render([&] {
        while (!done.load(std::memory_order_relaxed)) {
            filter.update(0.0f);
            updates.fetch_add(1, std::memory_order_relaxed);
        }
    });
    constexpr int moves = 20000;
    int stalls = 0;
    for (int i = 1; i <= moves; ++i) {
        filter.setTarget(2); // one unit further
        const uint32_t start = updates.load();
        // Twenty periods carry the position one unit; five thousand without getting there is a stall.
        while (filter.position() < float(i) - 0.07f) {
            // The position is read again after the count: this thread may have slept since the first read.
            if (updates.load() - start > 5000 && filter.position() < float(i) - 0.07f) {
                ++stalls;
                break;
            }
        }
    }
    const uint32_t start = updates.load();
    while (filter.position() != float(moves) && updates.load() - start < 5000) {
    }
    done = true;
    render.join();
    EXPECT_EQ(stalls, 0);
    EXPECT_EQ(filter.position(), float(moves));
}

} // namespace
