// Time the timecode decoder spends on one 128-frame block, while tracking and while searching for its
// place again after needle drops.

#include "engine/turntable/TimecodeDecoder.h"
#include "engine/turntable/TimecodeGenerator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBlock = 128;

std::vector<int16_t> makeSignal(std::vector<TimecodeMove> moves, double seconds) {
    TimecodeGenerator generator(TimecodeGenerator::Settings{}, 1.0e6, std::move(moves));
    std::vector<int16_t> signal(2 * static_cast<size_t>(seconds * 44100.0) / (2 * kBlock) * (2 * kBlock));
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
}

void BM_DecodeTracking(benchmark::State& state) {
    static const auto signal = makeSignal({TimecodeMove::hold(1e6, 1.0)}, 60.0);
    runBlocks(state, signal, 44100 / kBlock * 2);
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
    runBlocks(state, signal, 44100 / kBlock * 2);
}
BENCHMARK(BM_DecodeAfterNeedleDrops);

void BM_BuildDecoder(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(std::make_unique<TimecodeDecoder>());
}
BENCHMARK(BM_BuildDecoder)->Unit(benchmark::kMillisecond);

} // namespace
