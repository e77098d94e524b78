#include "engine/deck/DeckSampleMemory.h"

#include "engine/testing/MemorySource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

// The read-ahead fills the rings on one thread while a render-like reader plays through them on another,
// jumping now and then. Every sample the reader gets must be silence or the very frame it asked for.
TEST(SampleMemoryThreadsTest, ReaderOnlyEverSeesTheFramesItAskedFor) {
    constexpr int32_t kBlock = 1024;
    constexpr uint32_t kFrames = 3000 * kBlock;
    auto memory = std::make_unique<DeckSampleMemory>();
    memory->setFormat(44100, kBlock, kFrames / kBlock, 0.2f);
    std::atomic<bool> done{false};
    // Writer passes so far: the reader keeps pace with them, as the real render keeps pace with the clock.
    std::atomic<int64_t> rounds{0};

    std::thread writer([&] {
        MemorySource source(memorySpec(kFrames));
        std::vector<int16_t> left(kBlock), right(kBlock);
        while (!done.load(std::memory_order_relaxed)) {
            int32_t first = 0;
            int32_t count = 0;
            memory->planLoad(&first, &count, 8, 64);
            rounds.fetch_add(1);
            if (count == 0) {
                std::this_thread::yield();
                continue;
            }
            source.seekBlock(first);
            for (int32_t b = first; b < first + count; ++b) {
                source.readBlock(left.data(), right.data());
                memory->writeBlock(b, left.data(), right.data());
            }
            memory->commitLoad();
        }
    });

    std::mt19937 random(7);
    std::vector<float> l(1032), r(1032);
    int64_t heard = 0;
    int64_t wrong = 0;
    int64_t seen = 0;
    for (int pass = 0; pass < 6000; ++pass) {
        while (rounds.load() == seen)
            std::this_thread::yield();
        seen = rounds.load();
        if (pass % 300 == 0) memory->setPosition(random() % kFrames);
        if (pass % 900 == 0) memory->setReverse(!memory->isReverse());
        const int64_t start = memory->position();
        const bool reverse = memory->isReverse();
        memory->fetch(1032, l.data(), r.data());
        for (int64_t i = 0; i < 1032; ++i) {
            if (l[i] == 0.0f && r[i] == 0.0f) continue;
            ++heard;
            const int64_t expected = reverse ? start - i : start + i;
            wrong += int64_t(frameOfSamples(l[i], r[i])) != expected;
        }
    }
    done.store(true);
    writer.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(heard, 1000000);
}

} // namespace
