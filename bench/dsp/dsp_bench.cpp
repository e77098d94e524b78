// Time per deck block of the marker stretcher (with the onset analyser feeding it markers, as a deck
// runs them), the analyser on its own, and one FFT of each size on each road. The worst block is
// reported against the 2.9 ms a 128-frame block lasts at 44.1 kHz.

#include "support/DeckStretchFeed.h"
#include "support/TestSignals.h"

#include "engine/dsp/MarkerList.h"
#include "engine/dsp/OnsetAnalyzer.h"
#include "engine/dsp/RealFft.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

constexpr double kBlockDeadline = 128.0 / 44100.0; // seconds
constexpr int kSourceFrames = 44100 * 30;

const StereoSignal& music() {
    static const StereoSignal signal = musicLike(kSourceFrames, 7);
    return signal;
}

using Clock = std::chrono::steady_clock;

// The thread's own processor time: a block's work without the time other processes took the core.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Worst wall time and worst processor time of one block, each also as a fraction of the block's 2.9 ms.
struct Worst {
    double wall = 0.0;
    double cpu = 0.0;
    void add(double wallSeconds, double cpuSeconds) {
        wall = std::max(wall, wallSeconds);
        cpu = std::max(cpu, cpuSeconds);
    }
    void report(benchmark::State& state) const {
        state.counters["worst_wall_us"] = wall * 1e6;
        state.counters["worst_cpu_us"] = cpu * 1e6;
        state.counters["worst_cpu_of_deadline"] = cpu / kBlockDeadline;
    }
};

// One 128-frame block per iteration; a seek back to the start (which resets both objects) when the
// source runs out, as a deck does, so the worst block includes restarts.
void markerStretchBlock(benchmark::State& state, bool grid, bool restartEveryBlock = false) {
    const float rate = static_cast<float>(state.range(0)) / 100.0f;
    const StereoSignal& source = music();
    DeckStretchFeed feed(source.left.data(), source.right.data(), source.frames(), grid);
    if (!feed.ok()) {
        state.SkipWithError("could not make the stretcher");
        return;
    }
    float left[128], right[128];
    Worst worst;
    for (auto _ : state) {
        const double cpuStart = threadSeconds();
        const auto start = Clock::now();
        if (feed.playPosition() > source.frames() - 65536 || (restartEveryBlock && feed.playPosition() > 0))
            feed.restart(restartEveryBlock ? feed.playPosition() : 0);
        const bool ok = feed.renderBlock(rate, left, right);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        worst.add(seconds, threadSeconds() - cpuStart);
        benchmark::DoNotOptimize(left);
        if (!ok) {
            state.SkipWithError("the stretcher refused a block");
            return;
        }
        state.SetIterationTime(seconds);
    }
    worst.report(state);
}

void BM_MarkerStretcherBlock(benchmark::State& state) {
    markerStretchBlock(state, false);
}
void BM_MarkerStretcherGridBlock(benchmark::State& state) {
    markerStretchBlock(state, true);
}
// The heaviest block a deck renders: the first after a seek, when the analyser must place the first
// markers from 4096 frames on.
void BM_MarkerStretcherFirstBlockAfterSeek(benchmark::State& state) {
    markerStretchBlock(state, false, true);
}

// One 256-frame feed per iteration, as the deck hands the analyser its look-ahead.
void BM_OnsetAnalyzerFeed(benchmark::State& state) {
    const StereoSignal& source = music();
    MarkerList* list = nullptr;
    OnsetAnalyzer* analyzer = nullptr;
    createMarkerList(&list);
    list->allocate(1024);
    if (createOnsetAnalyzer(&analyzer, list, 1024, 0, 2, static_cast<DspRoad>(state.range(0))) != DSP_OK) {
        state.SkipWithError("could not make the analyser");
        return;
    }
    int64_t at = 0;
    Worst worst;
    for (auto _ : state) {
        const double cpuStart = threadSeconds();
        const auto start = Clock::now();
        if (at + 256 > source.frames()) {
            at = 0;
            analyzer->reset();
        }
        if (list->count() > 900) list->keepLast(100);
        const float* channels[2] = {source.left.data() + at, source.right.data() + at};
        analyzer->process(channels, 256);
        at += 256;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        worst.add(seconds, threadSeconds() - cpuStart);
        state.SetIterationTime(seconds);
    }
    worst.report(state);
    destroyDspObject(analyzer);
    destroyDspObject(list);
}

void BM_RealFftForward(benchmark::State& state) {
    const int n = static_cast<int>(state.range(1));
    RealFft* fft = nullptr;
    if (createRealFft(&fft, n, static_cast<DspRoad>(state.range(0))) != DSP_OK) {
        state.SkipWithError("could not make the FFT");
        return;
    }
    std::vector<float> x(music().left.begin(), music().left.begin() + n), y(static_cast<size_t>(n));
    for (auto _ : state) {
        fft->forward(x.data(), y.data());
        benchmark::DoNotOptimize(y.data());
    }
    destroyDspObject(fft);
}

void BM_RealFftInverse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(1));
    RealFft* fft = nullptr;
    if (createRealFft(&fft, n, static_cast<DspRoad>(state.range(0))) != DSP_OK) {
        state.SkipWithError("could not make the FFT");
        return;
    }
    std::vector<float> x(music().left.begin(), music().left.begin() + n), y(static_cast<size_t>(n));
    fft->forward(x.data(), x.data());
    for (auto _ : state) {
        fft->inverse(x.data(), y.data());
        benchmark::DoNotOptimize(y.data());
    }
    destroyDspObject(fft);
}

// Ratios x 100.
BENCHMARK(BM_MarkerStretcherBlock)->Arg(50)->Arg(80)->Arg(100)->Arg(125)->Arg(200)->UseManualTime();
BENCHMARK(BM_MarkerStretcherGridBlock)->Arg(50)->Arg(100)->Arg(200)->UseManualTime();
BENCHMARK(BM_MarkerStretcherFirstBlockAfterSeek)->Arg(50)->Arg(100)->Arg(200)->UseManualTime();
// 0 generic road, 1 SSE road.
BENCHMARK(BM_OnsetAnalyzerFeed)->Arg(0)->Arg(1)->UseManualTime();
BENCHMARK(BM_RealFftForward)->ArgsProduct({{0, 1}, {2048, 4096}});
BENCHMARK(BM_RealFftInverse)->ArgsProduct({{0, 1}, {2048, 4096}});

} // namespace
