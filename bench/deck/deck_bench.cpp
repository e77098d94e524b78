#include "engine/deck/BeatOnsetDetector.h"
#include "engine/deck/DeckPlayer.h"
#include "engine/deck/DeckSampleMemory.h"
#include "engine/testing/ClickTrack.h"
#include "engine/testing/MemorySource.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// One render period's worth of input at the largest speed the render asks for (1032 frames), forwards
// and backwards, from a filled window.
void BM_SampleMemoryFetch(benchmark::State& state) {
    auto memory = std::make_unique<DeckSampleMemory>();
    memory->setFormat(44100, 1024, 4000, 0.2f);
    std::vector<int16_t> block(1024, 1000);
    int32_t first = 0;
    int32_t count = 0;
    memory->planLoad(&first, &count, 8, 400);
    for (int32_t b = first; b < first + count; ++b)
        memory->writeBlock(b, block.data(), block.data());
    memory->commitLoad();
    memory->setReverse(state.range(0) != 0);
    std::vector<float> l(1032), r(1032);
    for (auto _ : state) {
        memory->setPosition(200 * 1024);
        memory->fetch(1032, l.data(), r.data());
        benchmark::DoNotOptimize(l.data());
    }
    state.SetItemsProcessed(state.iterations() * 1032);
}
BENCHMARK(BM_SampleMemoryFetch)->Arg(0)->Arg(1);

void BM_SampleMemoryWriteBlock(benchmark::State& state) {
    auto memory = std::make_unique<DeckSampleMemory>();
    memory->setFormat(44100, 1024, 4000, 0.2f);
    std::vector<int16_t> block(1024);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = int16_t((i * 37) % 20000 - 10000);
    int32_t b = 0;
    for (auto _ : state) {
        memory->writeBlock(b, block.data(), block.data());
        b = (b + 1) % 4000;
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_SampleMemoryWriteBlock);

// Blocks of 1024 frames of a 120 BPM click track with timing jitter: filters, detectors and, at every
// onset, the clustering of 180 candidates.
void BM_BeatOnsetDetectorProcess(benchmark::State& state) {
    std::vector<uint32_t> beats = beatFrames(120.0, 60, 1000, 44);
    std::vector<int16_t> track = clickTrack(beats, 44100 * 30);
    auto detector = std::make_unique<BeatOnsetDetector>();
    uint32_t at = 0;
    for (auto _ : state) {
        if (at + 1024 > track.size()) {
            state.PauseTiming();
            detector->setRate(44100);
            at = 0;
            state.ResumeTiming();
        }
        detector->process(at, track.data() + at, track.data() + at, 1024);
        at += 1024;
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_BeatOnsetDetectorProcess);

// One deck timer pass of 50 ms (17 blocks) from an in-memory source into the sample memory, with the
// beat detector fed.
void BM_DeckStreamPass(benchmark::State& state) {
    auto deck = std::make_unique<DeckPlayer>();
    if (!deck->open()) {
        state.SkipWithError("deck did not open");
        return;
    }
    deck->setSourceFactory([](TrackSourceKind, const Path&) -> std::unique_ptr<TrackSource> {
        return std::make_unique<MemorySource>(memorySpec(44100 * 600));
    });
    deck->load("C:\\bench.wav", nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        deck->sampleMemory().setPosition(deck->sampleMemory().position() + 2205);
        if (deck->sampleMemory().position() > 44100 * 590) deck->sampleMemory().setPosition(0);
        state.ResumeTiming();
        deck->stream(50);
    }
    deck->close();
}
BENCHMARK(BM_DeckStreamPass);

} // namespace
