#include "engine/testing/RenderedDeck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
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

} // namespace
