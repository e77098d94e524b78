// Time per 128-frame deck block of the key-lock stretcher at the ratios a deck uses, on both processor
// roads, with the worst block against the 2.9 ms a block lasts at 44.1 kHz (a core run comes every
// 2048 input frames, so the cost arrives in bursts); the worst period of two decks stretching at once
// per tempo; and the memory one stretcher holds.

#include "engine/dsp/tests/VocoderFeed.h"
#include "engine/dsp/tests/support/TestSignals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <vector>

namespace {

constexpr double kBlockDeadline = 128.0 / 44100.0; // seconds
constexpr int kSourceFrames = 44100 * 30;

const StereoSignal& music() {
    static const StereoSignal signal = musicLike(kSourceFrames, 7);
    return signal;
}

// The thread's own processor time: a block's work without the time other processes took the core.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void vocoderBlock(benchmark::State& state, DspRoad road) {
    const float ratio = static_cast<float>(state.range(0)) / 100.0f;
    const StereoSignal& source = music();
    VocoderFeed feed(source.left.data(), source.right.data(), source.frames(), ratio, road);
    if (!feed.ok()) {
        state.SkipWithError("could not make the stretcher");
        return;
    }
    float l[128], r[128];
    double worst = 0.0;
    for (auto _ : state) {
        if (feed.playPosition() > kSourceFrames - 65536) feed.restart(0);
        const double start = threadSeconds();
        const bool ok = feed.renderBlock(ratio, l, r);
        worst = std::max(worst, threadSeconds() - start);
        benchmark::DoNotOptimize(l);
        if (!ok) {
            state.SkipWithError("a block was refused");
            return;
        }
    }
    state.counters["worst_cpu_us"] = worst * 1e6;
    state.counters["worst_of_deadline"] = worst / kBlockDeadline;
}

void BM_VocoderBlockGeneric(benchmark::State& state) {
    vocoderBlock(state, DspRoad::Generic);
}
void BM_VocoderBlockSse(benchmark::State& state) {
    vocoderBlock(state, DspRoad::Sse);
}

// Both decks stretching at one tempo (music speed; the stretch ratio is its inverse), started together so
// that their bursts meet. Each period's processor time for the two blocks is taken as the least of five
// identical passes (the work of a period is the same in every pass, what other processes add to it is
// not), and the worst period of that against the period is the figure: the worst of steady play, and
// apart from it the worst of the first 64 periods after the start (the start-up chunks). The plain
// worst of all passes and the mean are reported as well.
void BM_TwoDecksStretching(benchmark::State& state) {
    constexpr int kPeriods = 4000; // 12 s of output: at tempo 2.0 the 24 s read stay within the source
    constexpr int kPasses = 5;
    constexpr int kStartPeriods = 64;
    const float tempo = static_cast<float>(state.range(0)) / 100.0f;
    const float ratio = 1.0f / tempo;
    const StereoSignal& source = music();
    std::vector<double> least(kPeriods, 1e9);
    double plainWorst = 0.0;
    for (auto _ : state) {
        for (int pass = 0; pass < kPasses; ++pass) {
            VocoderFeed deckA(source.left.data(), source.right.data(), source.frames(), ratio,
                              defaultDspRoad());
            VocoderFeed deckB(source.right.data(), source.left.data(), source.frames(), ratio,
                              defaultDspRoad());
            if (!deckA.ok() || !deckB.ok()) {
                state.SkipWithError("could not make the stretchers");
                return;
            }
            float l[128], r[128];
            for (int p = 0; p < kPeriods; ++p) {
                const double start = threadSeconds();
                const bool ok = deckA.renderBlock(ratio, l, r) && deckB.renderBlock(ratio, l, r);
                const double seconds = threadSeconds() - start;
                benchmark::DoNotOptimize(l);
                if (!ok) {
                    state.SkipWithError("a block was refused");
                    return;
                }
                least[static_cast<size_t>(p)] = std::min(least[static_cast<size_t>(p)], seconds);
                plainWorst = std::max(plainWorst, seconds);
            }
        }
    }
    const auto steady = least.begin() + kStartPeriods;
    double total = 0.0;
    for (auto it = steady; it != least.end(); ++it)
        total += *it;
    state.counters["worst_of_period"] = *std::max_element(steady, least.end()) / kBlockDeadline;
    state.counters["start_worst_of_period"] = *std::max_element(least.begin(), steady) / kBlockDeadline;
    state.counters["plain_worst_of_period"] = plainWorst / kBlockDeadline;
    state.counters["mean_of_period"] = total / static_cast<double>(kPeriods - kStartPeriods) / kBlockDeadline;
}

constexpr int kTempos[] = {30, 40, 50, 60, 75, 92, 100, 108, 125, 150, 175, 200};

void tempos(benchmark::internal::Benchmark* b) {
    for (int t : kTempos)
        b->Arg(t);
    b->ArgNames({"tempo_percent"})->Unit(benchmark::kMillisecond)->Iterations(1);
}

// Heap bytes in use after making one stereo stretcher, FFT plans and tables included.
void BM_VocoderMemory(benchmark::State& state) {
    double bytes = 0.0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        PhaseVocoder* v = nullptr;
        createPhaseVocoder(&v, 128, 2, state.range(0) ? DspRoad::Sse : DspRoad::Generic);
        bytes = static_cast<double>(mallinfo2().uordblks - before);
        destroyDspObject(v);
    }
    state.counters["bytes"] = bytes;
}

constexpr int kRatios[] = {50, 80, 100, 125, 200, 420};

void ratios(benchmark::internal::Benchmark* b) {
    for (int r : kRatios)
        b->Arg(r);
    b->Unit(benchmark::kMicrosecond)->Iterations(20000);
}

} // namespace

BENCHMARK(BM_VocoderBlockGeneric)->Apply(ratios);
BENCHMARK(BM_VocoderBlockSse)->Apply(ratios);
BENCHMARK(BM_TwoDecksStretching)->Apply(tempos);
BENCHMARK(BM_VocoderMemory)->Arg(0)->Arg(1)->Iterations(3);
