// The cost of one block of the rate converter's kernels (one channel, replacing), of the audio stream's
// whole device path for one stereo block at the rates that convert, and of the audio engine's device
// callback (MIDI clock, routing and mute, the stream) for blocks of the sizes the back-ends deliver, against
// the time the block lasts.

#include "ab/src/AudioClient.h"
#include "ab/src/AudioClientBase.h"
#include "ab/src/AudioIoBlock.h"
#include "ab/src/AudioStream.h"
#include "ab/src/BackendFamily.h"
#include "ab/src/DeviceFunctions.h"
#include "dsp/src/RateConverter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Input samples taken against output samples given: 2:1 halves the count, 1:4 quadruples it.
struct Ratio {
    int in, out;
};

const Ratio ratios[] = {{1, 1}, {2, 1}, {1, 2}, {3, 1}, {1, 3}, {3, 2},
                        {2, 3}, {4, 1}, {1, 4}, {3, 4}, {4, 3}};

// A sine of amplitude 0.5 that advances 0.07 radians a sample, so one period is about 90 samples.
std::vector<float> tone(size_t frames) {
    std::vector<float> v(frames);
    for (size_t i = 0; i < frames; ++i)
        v[i] = 0.5f * std::sin(0.07f * static_cast<float>(i));
    return v;
}

// range(0): ratio index; range(1): input samples a block (a multiple of every input factor).
void rateKernelBlock(benchmark::State& state) {
    const Ratio r = ratios[state.range(0)];
    const int count = static_cast<int>(state.range(1));
    RateConverter converter(1);
    converter.setRatio(r.in, r.out, true);
    const std::vector<float> source = tone(static_cast<size_t>(count));
    // Room for the largest growth in the table: 1:4 turns 840 samples into 3360, exactly count *
    // 4. A ratio that grows more than fourfold needs a larger factor here.
    std::vector<float> destination(static_cast<size_t>(count * 4));
    for (auto _ : state) {
        converter.convert(0, source.data(), destination.data(), count);
        // Nothing reads the output, so this call and the next keep the compiler from dropping the
        // writes.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(r.in) + ":" + std::to_string(r.out));
    state.SetItemsProcessed(state.iterations() * count);
}
// Indices 0 to 10 cover the eleven ratios; an added one is measured only once this range grows
// too. 840 divides by 1, 2, 3 and 4, so a block ends on a whole step of the ratio: 3:4 takes 280
// steps and gives 1120 samples.
BENCHMARK(rateKernelBlock)->ArgsProduct({benchmark::CreateDenseRange(0, 10, 1), {840}});

// A halved copy, with silence on outputs that have no matching input, keeps the client's own share
// of the time small. Accepting 44100 alone leaves the 48000 and 88200 runs to the stream's
// resampling.
class CopyClient : public AudioClientBase {
public:
    void process(float* const* in, float* const* out, int inCount, int outCount, int frames) override {
        for (int c = 0; c < outCount; ++c)
            for (int i = 0; i < frames; ++i)
                out[c][i] = c < inCount ? 0.5f * in[c][i] : 0.0f;
    }
    bool supportsSampleRate(float rate) override { return static_cast<int>(rate) == 44100; }
    void getInputChannelName(int, std::string&) override {}
    void getOutputChannelName(int, std::string&) override {}
    int inputChannelCount() override { return 2; }
    int outputChannelCount() override { return 2; }
    void sampleRateChanged(float) override {}
};

// Gives AudioStream's overrides fixed answers (nothing muted, no MIDI, port 0 throughout), so
// process can be called directly with no device behind it.
class BenchEngine : public AudioStream {
public:
    using AudioStream::AudioStream;
    bool isChannelMuted(bool, int) const override { return false; }
    // The event buffer stays unwritten, but the offset is stored on every call, so nextOffset must
    // not be null.
    bool readMidiEvent(int, MidiEvent*, int, int* nextOffset) override {
        *nextOffset = -1;
        return false;
    }
    void rewindMidiRing() override {}
    void getTimeInfo(TimeInfo* info) override { *info = TimeInfo{}; }
    const int* inputPortList() const override { return ports_; }
    const int* outputPortList() const override { return ports_; }
    bool open(void*) override { return true; }
    void close() override {}
    void sendMidi(const MidiEvent*) override {}
    void setChannelMuted(bool, int, bool) override {}

private:
    int ports_[32] = {};
};

// range(0): device rate; range(1): device frames a block; range(2): block mode with 128-frame client blocks.
void streamDeviceBlock(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1));
    CopyClient client;
    BenchEngine engine(&client);
    engine.setResamplingEnabled(true);
    engine.setBlockMode(state.range(2) != 0, 128, true);
    engine.setDeviceSampleRate(rate);
    std::vector<float> inL = tone(static_cast<size_t>(frames)), inR = inL, outL(inL.size()), outR(inL.size());
    float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    for (auto _ : state) {
        engine.process(in, out, 2, 2, frames);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    // 441 frames at 44100 last 0.01 s. If 1000 iterations take 0.05 s, the rate is 1000 * 0.01 /
    // 0.05 = 200, and kInvert turns it into a share of 0.005.
    const double blockSeconds = static_cast<double>(frames) / rate;
    // Time a block takes as a fraction of the time it lasts.
    state.counters["share_of_block"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * blockSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * frames);
}
// The 44100 runs need no conversion and serve as the baseline. 441 is no multiple of 128 (three
// client blocks leave 57 frames), so block mode has a remainder to carry over. 441 frames at 88200
// last 5 ms and correspond to 220.5 frames at 44100, not a whole number.
BENCHMARK(streamDeviceBlock)
    ->Args({44100, 441, 0})
    ->Args({44100, 441, 1})
    ->Args({88200, 882, 0})
    ->Args({88200, 441, 0})
    ->Args({88200, 441, 1})
    ->Args({48000, 480, 0})
    ->Args({48000, 441, 1});

class RoutedClient : public AudioClient {
public:
    void process(float* const*, float* const* out, int, int outCount, int frames) override {
        // Clearing comes first: done after the writes below, it would wipe any mapped buffer that
        // points into out.
        for (int c = 0; c < outCount; ++c)
            std::fill(out[c], out[c] + frames, 0.0f);
        // A null entry is a channel without a buffer and is skipped. The loop's bound of 2 matches
        // outputChannelCount.
        float* const* mapped = mapOutputBuffers(out, outCount);
        for (int c = 0; c < 2; ++c)
            if (mapped[c])
                for (int i = 0; i < frames; ++i)
                    mapped[c][i] = 0.25f;
    }
    bool supportsSampleRate(float rate) override { return static_cast<int>(rate) == 44100; }
    void getInputChannelName(int, std::string&) override {}
    void getOutputChannelName(int, std::string&) override {}
    int inputChannelCount() override { return 0; }
    int outputChannelCount() override { return 2; }
    void sampleRateChanged(float) override {}
};

// range(0): device frames a block (44100 Hz); range(1): block mode with 128-frame client blocks. The block
// carries the MIDI ring, so the clock follower reads it every time.
void engineDeviceBlock(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    // Installed before the client opens, so that no back-end families are on offer and the
    // callback runs only when the loop calls it.
    setBackendFamilyFactory([] { return BackendFamilies{}; });
    {
        RoutedClient client;
        client.setResamplingEnabled(true);
        client.setBlockMode(state.range(1) != 0, 128, true);
        client.open(nullptr);
        // Swapped against the block's ports {0, 1}, so the routing is not the identity.
        const int routing[] = {1, 0};
        client.engine()->setChannelPorts(noDevice, routing, 2, true);
        MidiEventRing ring;
        std::vector<float> left(static_cast<size_t>(frames)), right(left.size());
        float* out[] = {left.data(), right.data()};
        int ports[] = {0, 1};
        AudioIoBlock block;
        block.frames = frames;
        // The block holds pointers to these local arrays and to the ring, so they must outlive the
        // loop.
        block.output = {frames, 2, out, ports};
        block.ring = &ring;
        for (auto _ : state) {
            engineDeviceCallback(&block, 0, client.engine(), client.engine());
            benchmark::DoNotOptimize(left.data());
            benchmark::ClobberMemory();
        }
        const double blockSeconds = static_cast<double>(frames) / 44100;
        state.counters["share_of_block"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * blockSeconds,
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.SetItemsProcessed(state.iterations() * frames);
        // Closing here, with the buffers and ring still in scope, and ending the scope before the
        // factory is reset means the client is gone by then.
        client.close();
    }
    setBackendFamilyFactory({});
}
// In block mode, 1408 is exactly 11 client blocks while 441 leaves a remainder; 128 and 4096 run
// without block mode.
BENCHMARK(engineDeviceBlock)->Args({128, 0})->Args({441, 1})->Args({1408, 1})->Args({4096, 0});

} // namespace
