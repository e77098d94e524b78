// The audio stream's configuration: construction, rate negotiation and the buffers. The device path is in
// AudioStreamProcess.cpp, the re-blocking and the MIDI event buffer in AudioStreamBlocks.cpp.

#include "ab/src/AudioStream.h"

#include "ab/src/AudioClientBase.h"
#include "gp/src/Common/Timing.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <numeric>

namespace {

// Room beyond one second in every conversion buffer for the frames a block converts past its own length (less
// than the least common multiple of the factors, times the larger factor).
constexpr int32_t bufferSlack = 64;

// Gives percent per tick and frame: updateLoad multiplies it by the ticks and divides by the
// frames. At rate 48000 a block of 480 frames lasts 10 ms, so 5 ms of work reads 55. A tick
// frequency of 0 gives scale 0 instead of a division by zero.
float loadScaleFor(int rate) {
    const uint32_t frequency = tickFrequency();
    return frequency ? 110.0f * static_cast<float>(rate) / static_cast<float>(frequency) : 0.0f;
}

} // namespace

// The memory comes from calloc, so it must go back through free; unique_ptr's default delete[]
// would not match.
void AudioStream::FreeFloats::operator()(float* p) const {
    std::free(p);
}

AudioStream::ZeroedFloats AudioStream::zeroedFloats(size_t count) {
    auto* p = static_cast<float*>(std::calloc(count, sizeof(float)));
    if (!p) throw std::bad_alloc();
    return ZeroedFloats(p);
}

// Under the lock: lockDepth counts the configuration calls that hold or want the section, so that the device
// thread sees a waiting call too and answers with silence instead of taking the section first.
class AudioStream::ConfigLock {
public:
    explicit ConfigLock(AudioStream& stream) : stream_(stream) {
        // Counted before the blocking enter: a block that starts while this call still waits turns
        // silent, so the device thread gives the section up after the block already running.
        stream_.lockDepth_.fetch_add(1, std::memory_order_acq_rel);
        stream_.lock_.enter();
    }
    ~ConfigLock() {
        stream_.lock_.leave();
        stream_.lockDepth_.fetch_sub(1, std::memory_order_acq_rel);
    }
    ConfigLock(const ConfigLock&) = delete;
    ConfigLock& operator=(const ConfigLock&) = delete;

private:
    AudioStream& stream_;
};

AudioStream::AudioStream(AudioClientBase* client)
    : client_(client), inputConverter_(kMaxChannels), outputConverter_(kMaxChannels),
      loadScale_(loadScaleFor(44100)) {
    // The device thread only ever tries the lock, so it needs no priority inheritance.
    if (!lock_.create()) throw std::bad_alloc();
}

AudioStream::~AudioStream() {
    // New blocks turn silent from here on; the lock below then waits out a block already being
    // processed.
    running_.store(false, std::memory_order_release);
    {
        ConfigLock hold(*this);
        releaseBuffers();
    }
    lock_.destroy();
}

// With the lock held no block is running, so on return the device thread calls only the new
// client. The engine rate stays as negotiated with the former client until setDeviceSampleRate
// runs again.
void AudioStream::setClient(AudioClientBase* client) {
    ConfigLock hold(*this);
    client_.store(client, std::memory_order_release);
}

// setDeviceSampleRate works out the ratio whether or not resampling is on, so turning it on only
// needs the buffers. Turning it off while the rates differ makes allocateBuffers stop the stream.
void AudioStream::setResamplingEnabled(bool on) {
    ConfigLock hold(*this);
    resamplingEnabled_ = on;
    if (allocateBuffers()) running_.store(true, std::memory_order_release);
}

void AudioStream::setBlockMode(bool on, int blockFrames, bool allowMultiples) {
    // reblock divides by the block length and the rings are sized from it, so 0 must not get
    // through.
    if (on && blockFrames < 1) return;
    if (on == blockMode_ && blockFrames == blockFrames_ && allowMultiples == allowMultiples_) return;
    ConfigLock hold(*this);
    blockMode_ = on;
    blockFrames_ = blockFrames;
    allowMultiples_ = allowMultiples;
    if (allocateBuffers()) running_.store(true, std::memory_order_release);
}

void AudioStream::suspend(bool on) {
    if (!on && suspendCount_.load(std::memory_order_acquire) == 0) return;
    // Holding the lock means that no block is running when the count changes. The count is tested
    // again below because another call may have lowered it since the test above.
    ConfigLock hold(*this);
    if (on)
        suspendCount_.fetch_add(1, std::memory_order_acq_rel);
    else if (suspendCount_.load(std::memory_order_relaxed) > 0)
        suspendCount_.fetch_sub(1, std::memory_order_acq_rel);
}

void AudioStream::setOverloadProtection(bool on, int percent) {
    overloadPercent_.store(percent, std::memory_order_relaxed);
    overloadProtection_.store(on, std::memory_order_relaxed);
}

bool AudioStream::isRunning() const {
    return suspendCount_.load(std::memory_order_acquire) == 0 && running_.load(std::memory_order_acquire);
}

int AudioStream::toEngineFrames(int deviceFrames) const {
    if (engineRate_.load(std::memory_order_relaxed) == deviceRate_.load(std::memory_order_relaxed))
        return deviceFrames;
    if (rational_)
        return static_cast<int>(static_cast<uint32_t>(deviceFrames) * static_cast<uint32_t>(up_) /
                                static_cast<uint32_t>(down_));
    // The ratio is that of the latest converted block: when 512 frames at 48000 became 470 at
    // 44100, 512 gives 470 here and 256 gives 235.
    return static_cast<int>(deviceFrames * blockRatio_);
}

void AudioStream::onShortMessage(const MidiEvent* event) {
    AudioClientBase* c = client();
    if (c && suspendCount_.load(std::memory_order_acquire) == 0) c->onShortMessage(event);
}

void AudioStream::onSysex(const MidiEvent* event) {
    AudioClientBase* c = client();
    if (c && suspendCount_.load(std::memory_order_acquire) == 0) c->onSysex(event);
}

int AudioStream::findRateRatio(float deviceRate, int* up, int* down) const {
    static constexpr int candidates[][2] = {{1, 1}, {1, 2}, {2, 3}, {3, 4}, {1, 3}, {1, 4},
                                            {1, 1}, {2, 1}, {3, 2}, {4, 3}, {3, 1}, {4, 1}};
    AudioClientBase* c = client();
    if (!c) return 0;
    // Ratios that lower the rate come before those that raise it. For a client that takes 44100
    // and 48000, 96000 fits first at 1/2 as 48000, and 22050 only at 2/1 as 44100.
    for (const auto& [numerator, denominator] : candidates) {
        const int rate = static_cast<int>(static_cast<double>(deviceRate) * numerator / denominator);
        if (rate > 0 && c->supportsSampleRate(static_cast<float>(rate))) {
            *up = numerator;
            *down = denominator;
            return rate;
        }
    }
    return 0;
}

// Makes the same tests in the same order as setDeviceSampleRate, so a change to one belongs in
// both. Without resampling only a direct match counts, as allocateBuffers refuses different rates.
bool AudioStream::isDeviceSampleRateUsable(int rate) const {
    AudioClientBase* c = client();
    if (!c || rate <= 0) return false;
    if (c->supportsSampleRate(static_cast<float>(rate))) return true;
    if (!resamplingEnabled_) return false;
    int up, down;
    if (findRateRatio(static_cast<float>(rate), &up, &down)) return true;
    return (c->supportsSampleRate(44100) && rate == 48000) || (c->supportsSampleRate(48000) && rate == 44100);
}

void AudioStream::setDeviceSampleRate(int rate) {
    running_.store(false, std::memory_order_release);
    bool canRun;
    {
        ConfigLock hold(*this);
        deviceRate_.store(rate, std::memory_order_relaxed);
        loadScale_ = loadScaleFor(rate);
        AudioClientBase* c = client();
        int engineRate = 0;
        if (c && rate > 0 && c->supportsSampleRate(static_cast<float>(rate))) {
            up_ = down_ = 1;
            engineRate = rate;
        } else if (c && rate > 0) {
            rational_ = true;
            int up = 1, down = 1;
            engineRate = findRateRatio(static_cast<float>(rate), &up, &down);
            if (engineRate) {
                up_ = up;
                down_ = down;
                // The two converters work in opposite directions and take the factors swapped. For
                // 96000 to 48000, up is 1 and down is 2: the input side gets 2, 1 and the output
                // side 1, 2.
                inputConverter_.setRatio(down, up, true);
                inputConverter_.reset();
                outputConverter_.setRatio(up, down, true);
                outputConverter_.reset();
            } else {
                // With the flag cleared, convertBlock and toEngineFrames take the cubic path and
                // ignore up_ and down_.
                rational_ = false;
                if (c->supportsSampleRate(44100) && rate == 48000) {
                    nominalRatio_ = 44100.0 / 48000.0;
                    engineRate = 44100;
                } else if (c->supportsSampleRate(48000) && rate == 44100) {
                    nominalRatio_ = 48000.0f / 44100.0f;
                    engineRate = 48000;
                }
            }
        }
        // Until the first block sets the exact ratio of its own.
        blockRatio_ = nominalRatio_;
        blockInverseRatio_ = 1.0 / nominalRatio_;
        engineRate_.store(engineRate, std::memory_order_relaxed);
        // No engine rate: the stream stays stopped, and the client is not told.
        if (engineRate == 0) return;
        // Told under the lock and before the stream runs again, so the client knows the new rate
        // before its first block at that rate.
        c->sampleRateChanged(static_cast<float>(engineRate));
        canRun = allocateBuffers();
    }
    if (canRun) running_.store(true, std::memory_order_release);
}

void AudioStream::releaseBuffers() {
    // These arrays only point into conversionStorage_ and ringStorage_, which own the memory, so
    // they are cleared together with it and none is left dangling.
    std::fill(std::begin(engineInputs_), std::end(engineInputs_), nullptr);
    std::fill(std::begin(engineOutputs_), std::end(engineOutputs_), nullptr);
    std::fill(std::begin(inputHolding_), std::end(inputHolding_), nullptr);
    std::fill(std::begin(outputHolding_), std::end(outputHolding_), nullptr);
    std::fill(std::begin(blockInputRing_), std::end(blockInputRing_), nullptr);
    std::fill(std::begin(blockOutputRing_), std::end(blockOutputRing_), nullptr);
    std::fill(std::begin(blockInputPointers_), std::end(blockInputPointers_), nullptr);
    std::fill(std::begin(blockOutputPointers_), std::end(blockOutputPointers_), nullptr);
    conversionStorage_.reset();
    ringStorage_.reset();
    events_.reset();
    eventCapacity_ = 0;
    bufferLength_ = 0;
    maxBlockFrames_ = 0;
}

bool AudioStream::allocateBuffers() {
    releaseBuffers();
    passThrough_ = true;
    outputPosition_ = inputPosition_ = 0;
    outputHeld_ = outputHeldOffset_ = 0;
    // The input starts with up x down frames of silence held, taken from the zeroed holding
    // buffers. They let a block convert more device frames than it brings: at 1/2, a block of 5
    // must convert 6, and 2 + 5 covers that with 1 left over.
    inputHeld_ = up_ * down_;
    inputHeldOffset_ = 0;
    // A multiple of both factors converts without a fraction: at 2/3 the step is 6 device frames,
    // which make 4 engine frames.
    lcm_ = std::lcm(up_, down_);
    eventWrite_ = eventRead_ = eventBlockStart_ = 0;

    const int32_t engineRate = engineRate_.load(std::memory_order_relaxed);
    const int32_t deviceRate = deviceRate_.load(std::memory_order_relaxed);
    const bool differ = engineRate != deviceRate;
    if (differ && !resamplingEnabled_) {
        running_.store(false, std::memory_order_release);
        return false;
    }
    try {
        if (blockMode_) {
            const size_t ring = static_cast<size_t>(kRingBlocks) * static_cast<size_t>(blockFrames_);
            ringStorage_ = zeroedFloats(ring * 2 * kMaxChannels);
            // Each channel gets its input ring followed by its output ring. With 64-frame blocks a
            // ring is 2048 floats, so channel 1 has its input at 4096 and its output at 6144.
            for (int c = 0; c < kMaxChannels; ++c) {
                blockInputRing_[c] = ringStorage_.get() + ring * static_cast<size_t>(2 * c);
                blockOutputRing_[c] = blockInputRing_[c] + ring;
            }
            eventCapacity_ = std::max<int32_t>(1, static_cast<int32_t>(ring / 4));
            events_.reset(new MidiEvent[static_cast<size_t>(eventCapacity_)]);
        }
        if (differ && engineRate > 0) {
            // One second at the engine rate each. The work buffers hold engine frames and the holding buffers
            // device frames, so a block may last a second at the lower of the two rates.
            bufferLength_ = engineRate + bufferSlack;
            // From 96000 to 48000 the longest block is 48000 device frames; with the 2 held frames
            // it still fits the holding buffer of 48064.
            maxBlockFrames_ = std::min(engineRate, deviceRate);
            const size_t length = static_cast<size_t>(bufferLength_);
            conversionStorage_ = zeroedFloats(4 * length * kMaxChannels);
            float* next = conversionStorage_.get();
            for (int c = 0; c < kMaxChannels; ++c) {
                engineInputs_[c] = next;
                engineOutputs_[c] = next + length;
                inputHolding_[c] = next + 2 * length;
                outputHolding_[c] = next + 3 * length;
                next += 4 * length;
            }
            for (auto& state : cubicInputState_)
                std::fill(std::begin(state), std::end(state), 0.0f);
            for (auto& state : cubicOutputState_)
                std::fill(std::begin(state), std::end(state), 0.0f);
        }
    } catch (const std::bad_alloc&) {
        // The rings may exist already when the conversion buffers fail, so everything is dropped
        // rather than left half made. The exception goes on to the caller of the setter, and
        // ConfigLock frees the section on the way.
        releaseBuffers();
        running_.store(false, std::memory_order_release);
        throw;
    }
    return engineRate > 0;
}
