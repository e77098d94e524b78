// The work of one streaming turn of a Platterbox worker, without the USB wait: n input packets into the ring,
// the step adapted, the blocks converted for the listener and back, and n output packets built.

#include "engine/turntable/PlatterboxRing.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class PassListener : public PlatterboxListener {
public:
    void processBlock(float* left, float* right, uint32_t frames, int32_t) override {
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
        benchmark::DoNotOptimize(frames);
    }
};

void BM_StreamingTurn(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    auto ring = std::make_unique<PlatterboxRing>();
    PassListener listener;
    std::vector<uint8_t> packet(224);
    for (size_t i = 0; i < packet.size(); ++i)
        packet[i] = static_cast<uint8_t>(i * 37);
    std::vector<uint8_t> out(static_cast<size_t>(n) * PlatterboxRing::kOutputPacketBytes);
    int64_t accumulator = 0;
    for (auto _ : state) {
        for (int32_t p = 0; p < n; ++p) {
            accumulator += 44100;
            const auto frames = static_cast<int32_t>(accumulator / 1000);
            accumulator -= frames * 1000;
            ring->storePacket(packet.data(), frames * 4);
        }
        ring->adaptStep(n);
        ring->process(&listener, 0);
        if (ring->processed() >= static_cast<uint32_t>(45 * n)) ring->buildOutput(out.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * n * 44);
    state.counters["request_ms"] = n;
}
BENCHMARK(BM_StreamingTurn)->Arg(12)->Arg(20)->Arg(32);

} // namespace
