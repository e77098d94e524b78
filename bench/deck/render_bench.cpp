// The deck's render per 128-frame period (2.9 ms at 44.1 kHz): plain play, tempo 1.08 through the marker
// stretcher and through the phase vocoder, and scratching. Besides the mean, each run reports its worst
// period in the thread's own CPU time (so that a busy machine's preemptions do not count) and that as a
// fraction of the period's deadline.
#include "engine/deck/DeckPlayer.h"
#include "engine/testing/MemorySource.h"
#include "gp/src/Common/FileType.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

namespace {

constexpr double deadlineNs = 128.0 / 44100.0 * 1e9;

enum Mode { Plain, Markers, Vocoder, Scratching };

double threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

std::unique_ptr<DeckPlayer> loadedDeck() {
    initFileTypes();
    auto deck = std::make_unique<DeckPlayer>();
    deck->open();
    MemorySourceSpec spec = memorySpec(44100 * 9);
    spec.sample = [](uint32_t frame, int16_t& l, int16_t& r) {
        l = int16_t(9000.0 * std::sin(frame * 0.031) + 4000.0 * std::sin(frame * 0.0023));
        r = int16_t(9000.0 * std::sin(frame * 0.029));
    };
    deck->setSourceFactory([spec](TrackSourceKind, const Path&) -> std::unique_ptr<TrackSource> {
        return std::make_unique<MemorySource>(spec);
    });
    deck->load("C:\\bench.wav", nullptr);
    for (int i = 0; i < 100; ++i)
        deck->stream(1000);
    return deck;
}

void setUp(DeckPlayer& deck, Mode mode) {
    deck.play();
    if (mode == Markers || mode == Vocoder) {
        deck.setStretchQuality(mode == Markers, false);
        deck.setTimeStretchOn(true);
        deck.setKeyRatio(float(1.0 / 1.08));
        deck.setTempoRatio(deck.keyRatio() * 1.08f);
    }
    if (mode == Scratching) deck.setScratchMode(1);
}

void BM_DeckRender(benchmark::State& state) {
    const Mode mode = Mode(state.range(0));
    auto deck = loadedDeck();
    setUp(*deck, mode);
    AudioBlock left, right;
    left.init(128, 44100);
    right.init(128, 44100);
    double worst = 0.0;
    int64_t period = 0;
    for (auto _ : state) {
        // Back to the start before the held audio runs out: a seek, as a DJ would make one.
        if (mode != Scratching && deck->positionMs(false, 0) > 8000.0) deck->seekMs(500.0);
        if (mode == Scratching) deck->setScratchValue(period % 60 < 30 ? 40 : -40);
        ++period;
        double start = threadCpuNs();
        deck->render(left, right);
        worst = std::max(worst, threadCpuNs() - start);
        benchmark::DoNotOptimize(left.data);
    }
    state.counters["worst_us"] = worst / 1000.0;
    state.counters["worst_of_deadline"] = worst / deadlineNs;
    deck->close();
}
BENCHMARK(BM_DeckRender)
    ->Arg(Plain)
    ->Arg(Markers)
    ->Arg(Vocoder)
    ->Arg(Scratching)
    ->ArgNames({"mode"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
