#pragma once
// The back-end for sound cards reached as looping buffers (the "DS " devices): one looping 16-bit output
// buffer and, when a capture device is chosen and one of its ports is active, one looping capture buffer. A
// periodic timer wakes the device every latency / 5 + 1 ms; each pass moves as many frames as the cursors
// allow between the device's float block and the buffers, and calls the block callback whenever a whole
// block has been exchanged. The program's pre-listen output takes the first device whose name begins "DS ".
//
// The looping buffers, the timer and the clock are the DsSystem's (platform/audio/DirectSoundApi.h): ALSA on
// this machine, a simulation in tests.
//
// Threads. The control thread acquires, primes and changes properties. The timer thread runs onTimer, which
// holds the device lock for the whole pass, the callback included; nothing else takes that lock while the
// timer lives. Stopping writes silence for one buffer length and then kills the timer, which returns only
// when no pass runs, before the buffers are let go. The passes allocate nothing. What a pass works with (the
// block, the latency bytes) is fixed by prime before the timer starts; latency and block size written while
// streaming take effect at the next prime.

#include "ab/src/BackendDevice.h"
#include "ab/src/DeviceProperties.h"
#include "platform/audio/DirectSoundApi.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DirectSoundDevice : public BackendDevice {
public:
    static constexpr int maxPorts = 16;
    static constexpr int32_t channelFrames = 8192;
    // The frames the latency range reaches to: the looping buffer's length.
    static constexpr int32_t rangeFrames = 4096;

    // The devices of one system share it; captures are the capture devices the device offers.
    DirectSoundDevice(std::shared_ptr<platform::ds::DsSystem> system, platform::ds::DsDeviceInfo output,
                      std::vector<platform::ds::DsDeviceInfo> captures, void* window);
    ~DirectSoundDevice() override;

    AbStatus acquire(bool on) override;
    bool isAcquired() const override { return acquired_; }
    AbStatus prime(bool on) override;
    // False also once the device has gone away while streaming (until it is stopped or started again).
    bool isPrimed() const override {
        return primed_.load(std::memory_order_acquire) && !lost_.load(std::memory_order_acquire);
    }

    const std::string& name() const { return name_; }

    // The capture device the next acquire opens (-1: none).
    void setCaptureIndex(int32_t index);
    // One timer pass. A buffer that answers DsErrNoDriver is a device gone for good: the stream stops
    // exchanging, reports itself not primed and tells the manager's "DeviceRemoved" listener, once.
    void onTimer();
    // The output and input latencies (ms) the next prime streams with, held to 0 .. maximumLatencyMs.
    void setLatency(int32_t ms);
    void setInputLatency(int32_t ms);

    // What the arithmetic settled on, for tests and tools.
    int32_t outputChannels() const { return outputChannels_; }
    int32_t captureChannels() const { return captureChannels_; }
    int32_t blockFrames() const { return blockFrames_; }
    int32_t latencyMs() const { return latency_; }
    uint32_t latencyBytes() const { return latencyBytes_; }
    uint32_t inputLatencyBytes() const { return inputLatencyBytes_; }
    uint32_t timerPeriodMs() const { return static_cast<uint32_t>(latency_ / 5 + 1); }
    uint32_t speakerMask() const;

    // The cursor arithmetic of a pass (see the .cpp).
    uint32_t writableOutputBytes(uint32_t writePos);
    uint32_t readableCaptureBytes(uint32_t readPos);

private:
    struct Port {
        bool enabled = false;
        bool active = false;
    };
    class Ports : public DevicePorts {
    public:
        explicit Ports(DirectSoundDevice& device) : device_(device) {}
        int portCount(bool output) const override;
        void describePort(bool output, int index, AudioPortInfo& record) const override;
        AbStatus applyPort(bool output, int index, const AudioPortInfo& record, PortFields fields) override;

    private:
        DirectSoundDevice& device_;
    };

    static void timerProc(void* self);
    void exchange();
    void registerProperties();
    void deliverBlock(uint32_t timeMs);
    void clearOutputBuffer();
    void writeOutput(uint32_t writePos, uint32_t frames, uint32_t offset);
    void readInput(uint32_t readPos, uint32_t frames, uint32_t offset);
    bool createOutputBuffer(std::unique_ptr<platform::ds::DsBuffer>& out, int32_t channels);
    bool createCaptureBuffer(std::unique_ptr<platform::ds::DsCaptureBuffer>& out);
    int32_t errorText(int32_t result) const;
    void computeBlockFrames();
    void computeStreamSizes();
    void releaseStream();
    std::string captureName() const;
    int32_t minimumLatencyMs() const { return 128 * 1000 / sampleRate_; }
    // The top of the announced range: the looping buffer's length, beyond which a pass could never catch up.
    int32_t maximumLatencyMs() const { return rangeFrames * 1000 / sampleRate_; }

    std::shared_ptr<platform::ds::DsSystem> systemOwner_;
    platform::ds::DsSystem& system_;
    platform::ds::DsDeviceInfo output_;
    std::vector<platform::ds::DsDeviceInfo> captures_;
    void* window_;
    std::string name_;
    int32_t captureIndex_ = -1;

    std::unique_ptr<platform::ds::DsDevice> device_;
    std::unique_ptr<platform::ds::DsCaptureDevice> captureDevice_;
    std::unique_ptr<platform::ds::DsBuffer> buffer_;
    std::unique_ptr<platform::ds::DsCaptureBuffer> captureBuffer_;
    std::mutex lock_;
    bool acquired_ = false;
    std::atomic<bool> primed_{false};
    std::atomic<bool> stopping_{false}; // the output is written as silence
    std::atomic<bool> lost_{false};     // a buffer said the device is gone

    int32_t outputChannels_ = 0;
    int32_t captureChannels_ = 0;
    int32_t activeOutputs_ = 0;
    int32_t activeInputs_ = 0;
    int32_t sampleRate_ = 44100;
    int32_t latency_ = 30;
    int32_t inputLatency_ = 50;
    uint32_t latencyBytes_ = 0;
    uint32_t inputLatencyBytes_ = 0;
    int32_t bufferFrames_ = 4096;
    uint32_t bufferBytes_ = 0;
    uint32_t captureBytes_ = 0;
    int32_t blockFrames_ = 512;
    uint32_t remaining_ = 0;
    uint32_t writePosition_ = 0;
    uint32_t readPosition_ = 0;
    bool inputReady_ = false;
    uint32_t timer_ = 0;

    std::array<Port, maxPorts> outputPorts_{};
    std::array<Port, maxPorts> inputPorts_{};
    Ports ports_{*this};
    std::vector<float> samples_;
    std::vector<float*> outputBuffers_;
    std::vector<float*> inputBuffers_;
    std::vector<int32_t> outputNumbers_;
    std::vector<int32_t> inputNumbers_;
};
