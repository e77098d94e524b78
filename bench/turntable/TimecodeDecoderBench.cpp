// Time the timecode decoder spends on one 128-frame block: while tracking, while searching for its place
// again after needle drops, through turns and scratching, and on a noisy signal. The core_pct counter is
// the share of one core that decoding one deck in real time takes.

#include "engine/turntable/TimecodeDecoder.h"
#include "engine/turntable/TimecodeGenerator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBlock = 128;
constexpr double kFrameRate = 44100.0;

std::vector<int16_t> makeSignal(std::vector<TimecodeMove> moves, double seconds,
                                const TimecodeGenerator::Settings& settings = {}) {
    TimecodeGenerator generator(settings, 1.0e6, std::move(moves));
    std::vector<int16_t> signal(2 * static_cast<size_t>(seconds * kFrameRate) / (2 * kBlock) * (2 * kBlock));
    generator.generate(signal.data(), static_cast<int32_t>(signal.size() / 2));
    return signal;
}

// Feeds the signal block by block, round and round, to a decoder that has already locked on.
void runBlocks(benchmark::State& state, const std::vector<int16_t>& signal, size_t lockBlocks) {
    auto decoder = std::make_unique<TimecodeDecoder>();
    std::vector<int16_t> block(2 * kBlock);
    const size_t blocks = signal.size() / (2 * kBlock);
    double position = 0.0;
    double speed = 0.0;
    size_t next = 0;
    auto feed = [&] {
        std::copy_n(signal.begin() + static_cast<std::ptrdiff_t>(next * 2 * kBlock), 2 * kBlock,
                    block.begin());
        decoder->process(block.data(), kBlock, &position, &speed);
        next = (next + 1) % blocks;
    };
    for (size_t i = 0; i < lockBlocks; ++i)
        feed();
    for (auto _ : state) {
        feed();
        benchmark::DoNotOptimize(position);
    }
    state.counters["tracking"] = decoder->state() == TimecodeDecoder::Tracking ? 1 : 0;
    // CPU time over the audio time decoded, in percent.
    state.counters["core_pct"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kFrameRate / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

constexpr size_t kLockBlocks = 44100 / kBlock * 2;

void BM_DecodeTracking(benchmark::State& state) {
    static const auto signal = makeSignal({TimecodeMove::hold(1e6, 1.0)}, 60.0);
    runBlocks(state, signal, kLockBlocks);
}
BENCHMARK(BM_DecodeTracking);

// After two seconds of locking on, the needle is lifted for 10 ms and dropped elsewhere every 40 ms: most
// blocks search for the place rather than track it.
void BM_DecodeAfterNeedleDrops(benchmark::State& state) {
    static const auto signal = [] {
        std::vector<TimecodeMove> moves{TimecodeMove::hold(2.0, 1.0)};
        for (int i = 0; i < 1000; ++i) {
            moves.push_back(TimecodeMove::lift(0.01, 1.0e6 + 52711.0 * i, 1.0));
            moves.push_back(TimecodeMove::hold(0.03, 1.0));
        }
        return makeSignal(moves, 42.0);
    }();
    runBlocks(state, signal, kLockBlocks);
}
BENCHMARK(BM_DecodeAfterNeedleDrops);

// Scratching back and forth and sudden turns: the rings start over at every turn.
void BM_DecodeTurns(benchmark::State& state) {
    static const auto signal = [] {
        std::vector<TimecodeMove> moves{TimecodeMove::hold(2.0, 1.0)};
        for (int i = 0; i < 40; ++i) {
            moves.push_back(TimecodeMove::scratch(0.5, 0.1, 1.3, 3.0));
            moves.push_back(TimecodeMove::hold(0.1, -1.5));
            moves.push_back(TimecodeMove::hold(0.2, 1.0));
        }
        return makeSignal(moves, 34.0);
    }();
    runBlocks(state, signal, kLockBlocks);
}
BENCHMARK(BM_DecodeTurns);

// White noise 25 dB below the peaks.
void BM_DecodeNoisy(benchmark::State& state) {
    static const auto signal = [] {
        TimecodeGenerator::Settings settings;
        settings.noise = TimecodeGenerator::noiseBelow(settings.level, 25.0);
        return makeSignal({TimecodeMove::hold(1e6, 1.0)}, 30.0, settings);
    }();
    runBlocks(state, signal, kLockBlocks);
}
BENCHMARK(BM_DecodeNoisy);

void BM_BuildDecoder(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(std::make_unique<TimecodeDecoder>());
}
BENCHMARK(BM_BuildDecoder)->Unit(benchmark::kMillisecond);

} // namespace
