#pragma once
// The back-end for wave devices (the "MME " devices): a double-buffered 16-bit PCM stream, two output buffers
// and, with a capture device, two input buffers, driven by a stream thread of its own at time-critical
// priority. The thread waits for the stop request, a finished output buffer or a finished input buffer (the
// stop request first); for every finished output buffer it converts the input, calls the block callback and
// writes the block's output into that buffer again.
//
// The devices and their events are the WaveSystem's (platform/audio/WaveApi.h): ALSA PCMs on this machine, a
// simulation in tests.
//
// Threads. The control thread acquires, primes and changes properties; every change that reshapes the
// stream stops it first (prime (false) joins the thread). The stream thread is the only one inside the
// conversions and the callback while it runs; it allocates nothing.

#include "ab/src/BackendDevice.h"
#include "ab/src/DeviceProperties.h"
#include "platform/audio/WaveApi.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MmeDevice : public BackendDevice {
public:
    static constexpr int32_t maxBufferFrames = 65536;

    // The devices of one system share it; index is the output device's.
    MmeDevice(std::shared_ptr<platform::wave::WaveSystem> system, int outIndex);
    ~MmeDevice() override;

    AbStatus acquire(bool on) override;
    bool isAcquired() const override { return acquired_; }
    AbStatus prime(bool on) override;
    // False also once the output device has failed for good while streaming (until stopped or restarted).
    bool isPrimed() const override { return primed_ && !lost_.load(std::memory_order_acquire); }

    const std::string& name() const { return name_; }
    int32_t outputChannels() const { return outputChannels_; }
    int32_t inputChannels() const { return inputChannels_; }
    const std::vector<int32_t>& sampleRates() const { return rates_; }
    int64_t blocksDone() const { return blocks_.load(std::memory_order_acquire); }

    // The stream loop (the stream thread's body).
    void run();

private:
    class StreamThread;
    struct Buffer {
        std::vector<int16_t> samples;
        platform::wave::WaveHeader header;
    };

    void registerProperties();
    void probe();
    int32_t probeChannels(bool input, int index);
    void stopStream();
    void serveOutput();
    AbStatus selectCapture(const void* buffer, unsigned size);
    AbStatus reopenWithFrames(int32_t* frames, int32_t value);
    AbStatus playPosition(void* buffer, const unsigned* size);

    std::shared_ptr<platform::wave::WaveSystem> system_;
    const int outIndex_;
    int inIndex_ = -1;
    std::string name_;
    std::string captureName_;

    bool acquired_ = false;
    bool primed_ = false;
    std::atomic<bool> lost_{false}; // the stream thread found the output gone
    int32_t sampleRate_ = 44100;
    int32_t outputFrames_ = 4096;
    int32_t inputFrames_ = 4096;
    int32_t outputChannels_ = 2;
    int32_t inputChannels_ = 2;
    std::vector<int32_t> rates_;

    std::array<Buffer, 2> outBuffers_;
    std::array<Buffer, 2> inBuffers_;
    int currentOut_ = -1;
    int currentIn_ = -1;
    std::unique_ptr<platform::wave::WaveOut> out_;
    std::unique_ptr<platform::wave::WaveIn> in_;
    std::unique_ptr<platform::wave::WaveSignals> signals_;
    std::unique_ptr<StreamThread> thread_;
    std::atomic<uint32_t> switches_{0};
    std::atomic<int64_t> blocks_{0};
    uint32_t startTime_ = 0;

    PortRecords ports_;
    std::vector<float> samples_;
    std::vector<float*> outputBuffers_;
    std::vector<float*> inputBuffers_;
    std::vector<int32_t> outputNumbers_;
    std::vector<int32_t> inputNumbers_;
};
