// The back-ends' own work per device block, without the engine behind the callback (which writes a constant):
// a looping-buffer timer pass that moves one whole block (cursor arithmetic, float to 16-bit conversion with
// saturation, the two-region walk), the wave-device stream loop per finished buffer (wake-up of the stream
// thread, conversion, the buffer written back), the ASIO buffer switch with its conversions, and both ALSA
// roads into the unpaced null PCM.

#include "ab/src/asio/AsioDevice.h"
#include "ab/src/ds/DirectSoundDevice.h"
#include "ab/src/mme/MmeDevice.h"
#include "platform/audio/AlsaDirectSound.h"
#include "platform/audio/AlsaWave.h"
#include "platform/audio/SimAsioDriver.h"
#include "platform/audio/SimDirectSound.h"
#include "platform/audio/SimWave.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

std::atomic<long> blocks{0};

void fill(AudioIoBlock* block, int, void*, void*) {
    for (int c = 0; c < block->output.count; ++c)
        for (int i = 0; i < block->frames; ++i)
            block->output.buffers[c][i] = 0.5f;
    blocks.fetch_add(1, std::memory_order_relaxed);
}

void BM_DirectSoundTimerPassPerBlock(benchmark::State& state) {
    using namespace platform::ds;
    SimDsDeviceSpec spec;
    spec.info = {"card", "Bench", ""};
    auto system = std::make_shared<SimDsSystem>(std::vector<SimDsDeviceSpec>{spec});
    DirectSoundDevice device(system, spec.info, {}, nullptr);
    device.setCallback(&fill, nullptr, nullptr);
    int32_t latency = static_cast<int32_t>(state.range(0));
    device.acquire(true);
    device.setProperty("Latency", &latency, 4);
    device.prime(true);
    SimDsBuffer* buffer = system->outputBuffer();
    const uint32_t step = static_cast<uint32_t>(device.blockFrames()) * 4;
    uint32_t cursor = 0;
    device.onTimer();
    for (auto _ : state) {
        cursor += step;
        buffer->setCursors(cursor, cursor);
        device.onTimer();
    }
    state.SetItemsProcessed(state.iterations() * device.blockFrames());
    state.counters["frames"] = device.blockFrames();
    device.prime(false);
}
BENCHMARK(BM_DirectSoundTimerPassPerBlock)->Arg(30)->Arg(60);

void BM_MmeStreamLoopPerBlock(benchmark::State& state) {
    using namespace platform::wave;
    auto system = std::make_shared<SimWaveSystem>(std::vector<SimWaveDeviceSpec>{{"Bench", {44100}, 2}},
                                                  std::vector<SimWaveDeviceSpec>{});
    MmeDevice device(system, 0);
    device.setCallback(&fill, nullptr, nullptr);
    device.acquire(true);
    int32_t frames = static_cast<int32_t>(state.range(0));
    device.setProperty("BufferSize", &frames, 4);
    device.prime(true);
    int writes = system->writes();
    for (auto _ : state) {
        system->completeOutput();
        system->waitForWrites(++writes);
    }
    state.SetItemsProcessed(state.iterations() * frames);
    device.prime(false);
}
BENCHMARK(BM_MmeStreamLoopPerBlock)->Arg(512)->Arg(4096)->UseRealTime();

void BM_AsioBufferSwitch(benchmark::State& state) {
    using namespace platform::asio;
    auto drivers = std::make_shared<SimAsioDriverList>();
    SimAsioSpec spec;
    spec.type = static_cast<AsioSampleType>(state.range(0));
    spec.bufferFrames = 256;
    drivers->add("Bench", spec);
    AsioDevice device(drivers, "Bench", nullptr);
    device.setCallback(&fill, nullptr, nullptr);
    device.acquire(true);
    std::vector<uint8_t> ports(4 + 4 * 76 + 4, 0);
    const int32_t count = 4;
    std::memcpy(ports.data(), &count, 4);
    for (int i = 0; i < 4; ++i) {
        AudioPortInfo port;
        port.index = i % 2;
        port.output = i >= 2 ? 1 : 0;
        port.active = port.enabled = 1;
        std::memcpy(ports.data() + 4 + 76 * i, &port, sizeof port);
    }
    device.setProperty("PortDescription", ports.data(), static_cast<unsigned>(ports.size()));
    device.prime(true);
    for (auto _ : state)
        drivers->loaded()->runSwitches(1);
    state.SetItemsProcessed(state.iterations() * spec.bufferFrames);
    device.prime(false);
}
BENCHMARK(BM_AsioBufferSwitch)
    ->Arg(platform::asio::AsioInt32LSB)
    ->Arg(platform::asio::AsioFloat32LSB)
    ->Arg(platform::asio::AsioInt24MSB);

// Both ALSA roads into the null PCM, which takes samples as fast as they come: the cost of a block on the
// real path (ALSA calls included), per block.
template <class Make> void runNull(benchmark::State& state, Make make) {
    auto device = make();
    device->setCallback(&fill, nullptr, nullptr);
    device->acquire(true);
    device->prime(true);
    for (auto _ : state) {
        const long target = blocks.load() + 1;
        while (blocks.load(std::memory_order_relaxed) < target)
            std::this_thread::yield();
    }
    device->prime(false);
}

const std::vector<platform::alsa::PcmName> nullPcm{{"null", "Null"}};

void BM_MmeNullPcmPerBlock(benchmark::State& state) {
    runNull(state, [] {
        return std::make_unique<MmeDevice>(std::make_shared<platform::wave::AlsaWaveSystem>(nullPcm, nullPcm),
                                           0);
    });
}
BENCHMARK(BM_MmeNullPcmPerBlock)->UseRealTime();

} // namespace
