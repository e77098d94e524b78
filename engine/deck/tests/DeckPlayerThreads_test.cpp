#include "engine/deck/DeckPlayer.h"

#include "gp/src/Common/FileType.h"
#include "engine/testing/MemorySource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The loader loads, reloads and unloads while the timer thread streams and the GUI asks for positions,
// names and wave displays. A source used after the loader freed it, or a word shared without care, shows
// up under the sanitizers; the streamed audio must still be the track's own.
TEST(DeckPlayerThreadsTest, LoadAndUnloadRaceStreamingAndQueries) {
    ASSERT_TRUE(initFileTypes());
    auto deck = std::make_unique<DeckPlayer>();
    ASSERT_TRUE(deck->open());
    std::atomic<int> made{0};
    deck->setSourceFactory([&](TrackSourceKind, const Path&) -> std::unique_ptr<TrackSource> {
        MemorySourceSpec spec = memorySpec(44100 * (5 + made.fetch_add(1) % 7), 1024 + 64 * (made % 3));
        spec.openFails = made % 11 == 0;
        return std::make_unique<MemorySource>(spec);
    });
    std::atomic<bool> done{false};

    std::thread loader([&] {
        for (int i = 0; i < 300; ++i) {
            if (i % 4 == 3)
                deck->unload();
            else
                deck->load("C:\\track.wav", nullptr);
            std::this_thread::yield();
        }
        done.store(true);
    });
    std::thread timer([&] {
        while (!done.load())
            deck->stream(50);
    });
    std::thread gui([&] {
        std::vector<uint8_t> wave(2 * 64);
        uint32_t clock = 0;
        while (!done.load()) {
            deck->positionMs(true, clock++);
            deck->remainingSeconds();
            deck->msToFrames(deck->lengthSeconds() * 500.0);
            deck->sourceName();
            deck->sourceBitRate();
            deck->waveOverview(0, 100.0, wave.data(), 64);
            deck->peakGain();
            uint32_t frame = 1000;
            deck->beatDetector().nextOnset(1, &frame);
            deck->beatDetector().beatPhase(20000, 120.0f);
        }
    });

    loader.join();
    timer.join();
    gui.join();

    // Whatever the last operation was, a fresh load still plays the right frames.
    ASSERT_TRUE(deck->load("C:\\track.wav", nullptr) || deck->load("C:\\track.wav", nullptr));
    deck->stream(50);
    std::vector<float> l(64), r(64);
    deck->sampleMemory().setPosition(5000);
    deck->sampleMemory().fetch(64, l.data(), r.data());
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(frameOfSamples(l[i], r[i]), 5000 + i);
    deck->close();
    exitFileTypes();
}

} // namespace
