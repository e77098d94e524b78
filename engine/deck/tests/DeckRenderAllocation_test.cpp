// The render runs on a real-time thread: no period may allocate, whatever the deck is asked to do.
#include "engine/dsp/tests/CountingAllocator.h"
#include "engine/testing/RenderedDeck.h"

#include <gtest/gtest.h>

namespace {

TEST(DeckRenderAllocationTest, NoPeriodAllocates) {
    MemorySourceSpec spec = memorySpec(44100 * 20);
    spec.sample = [](uint32_t frame, int16_t& l, int16_t& r) {
        // The subtraction wraps in unsigned arithmetic and the cast brings it back: frame 0 gives
        // -10000.
        l = int16_t((frame * 37) % 20000 - 10000);
        r = int16_t((frame * 11) % 16000 - 8000);
    };
    RenderedDeck r(spec);
    ASSERT_TRUE(r.start());
    // Room is reserved before counting starts, so that output collected over the 910 periods
    // doesn't grow these vectors inside the counted section.
    r.outLeft.reserve(1 << 20);
    r.outRight.reserve(1 << 20);
    DeckPlayer& deck = *r.deck;
    deck.setActiveLoop(Loop{2000.0, 2300.0, -1});

    // Starting the deck stays outside the counted section, but the control calls are inside it
    // along with the renders.
    long counted = allocationsDuring([&] {
        deck.play();
        r.render(50);
        deck.setLoopActive(true);
        // 200 periods of 128 frames last about 580 ms, enough to cross the 400 ms to the loop's
        // end and jump back.
        deck.seekMs(1900.0);
        r.render(200);
        deck.setLoopActive(false);
        for (bool markers : {true, false}) {
            deck.setStretchQuality(markers, false);
            deck.setTimeStretchOn(true);
            deck.setKeyRatio(0.9f);
            r.render(100);
            deck.seekMs(5000.0);
            r.render(50);
            deck.setTimeStretchOn(false);
            r.render(20);
        }
        deck.setStretchQuality(true, true);
        deck.setTimeStretchOn(true);
        r.render(50);
        deck.setScratchMode(1);
        for (int i = 0; i < 100; ++i) {
            deck.setScratchValue(i % 40 < 20 ? 30 : -30);
            r.render();
        }
        deck.setScratchMode(2);
        for (int i = 0; i < 100; ++i) {
            deck.setScratchValue(int32_t((i % 20 - 10) * 2048));
            r.render();
        }
        deck.setScratchMode(0);
        deck.setWind(1.0f);
        r.render(30);
        deck.setWind(0.0f);
        // Only 10 ms, or 441 frames, remain, so the 5120 frames rendered next run past the track's
        // end.
        deck.seekMs(19990.0);
        r.render(40);
    });
    EXPECT_EQ(counted, 0);
    // Guards against a zero count that merely means nothing was rendered.
    EXPECT_GT(r.rendered(), 0u);
}

} // namespace
