// The whole real-time block of one turntable deck, as a Platterbox worker runs it for every 128 frames:
// the input recorded, the timecode decoded, the deck following the record, its controls applied, its audio
// rendered and mixed back over the channel's buffers. One iteration is one block of one deck (2.9 ms of
// audio); the deck timer's read-ahead, which runs on its own thread, is left out of the timing.

#include "app/DjApp.h"

#include "engine/controls/ControlId.h"
#include "engine/testing/MemorySource.h"
#include "engine/turntable/TimecodeGenerator.h"
#include "gp/src/Common/FileType.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t rate = 44100;
constexpr int32_t block = 128;
constexpr int32_t blocks = 8000; // 23 s of record

class BenchApp : public DjApp {
public:
    bool startAudio(bool, bool) override { return true; }
    void setLatencyMode(int32_t) override {}
    int32_t latencyMode() override { return 0; }
    void installFolder(Path& out) override { out.clear(); }
    bool personalFolder(std::string&) override { return false; }
};

void deckBlock(benchmark::State& state, double speed, bool stretch) {
    auto app = std::make_unique<BenchApp>();
    app->audioLock().create(LockProtocol::PriorityInheritance);
    initFileTypes();
    DeckPlayer& deck = app->engineCore().deck(0);
    deck.open();
    MemorySourceSpec spec = memorySpec(60 * rate);
    deck.setSourceFactory(
        [spec](TrackSourceKind, const Path&) { return std::make_unique<MemorySource>(spec); });
    deck.load("C:\\ramp.wav", nullptr);
    for (int i = 0; i < 100; ++i)
        deck.stream(1000);
    app->registry().set(ControlDeckTimeStretchOn, 0, stretch ? 1 : 0, true, true);

    // The record from 7 s in (2 s into the track), as floats the way the channel hands them over.
    TimecodeGenerator record(TimecodeGenerator::Settings{}, 7.0 * rate, {TimecodeMove::hold(1.0, speed)});
    std::vector<float> left(size_t(blocks) * block), right(size_t(blocks) * block);
    std::vector<int16_t> frames(2 * block);
    for (int32_t b = 0; b < blocks; ++b) {
        record.generate(frames.data(), block);
        for (int32_t i = 0; i < block; ++i) {
            left[size_t(b) * block + i] = frames[2 * i] / 32768.0f;
            right[size_t(b) * block + i] = frames[2 * i + 1] / 32768.0f;
        }
    }
    float outLeft[block], outRight[block];
    float* const out[2] = {outLeft, outRight};
    int32_t b = 0;
    for (auto _ : state) {
        if (b == blocks) {
            state.PauseTiming();
            b = 0;
            state.ResumeTiming();
        }
        if (b % 17 == 0) {
            state.PauseTiming();
            deck.stream(50);
            state.ResumeTiming();
        }
        const float* in[2] = {&left[size_t(b) * block], &right[size_t(b) * block]};
        std::copy(in[0], in[0] + block, outLeft);
        std::copy(in[1], in[1] + block, outRight);
        app->processAudio(out, out, 2, 2, block, 0);
        benchmark::DoNotOptimize(outLeft[0]);
        ++b;
    }
    state.counters["tracking"] = app->timecodeMode(0) == TimecodeTracking ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * block);
    deck.close();
    app->audioLock().destroy();
}

void BM_DeckBlock(benchmark::State& state) {
    deckBlock(state, state.range(0) / 100.0, false);
}
void BM_DeckBlockTimeStretch(benchmark::State& state) {
    deckBlock(state, state.range(0) / 100.0, true);
}

} // namespace

BENCHMARK(BM_DeckBlock)->Arg(100)->Arg(106)->Iterations(blocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckBlockTimeStretch)->Arg(100)->Iterations(blocks)->Unit(benchmark::kMicrosecond);
