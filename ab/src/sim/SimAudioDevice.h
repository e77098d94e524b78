#pragma once
// A simulated sound card: an audio device of the device manager that streams on a thread of its own, with the
// properties of the family it stands for (DirectSound or MME: names, latency and buffer-size arithmetic,
// capture devices, ports) and no hardware behind it. Its blocks are paced by the real clock or run on command
// (SimAudioSystem); an observer may fill the inputs before each callback and read the outputs after it.
//
// DirectSound-like: a block of latency x rate frames rounded up past a multiple of 128 (at most 8192); only
// ports both enabled and active stream, and prime needs an active output. MME-like: a block of BufferSize
// frames; every port streams.
//
// Threads. The control thread acquires, primes and sets properties (every change that reshapes the stream
// stops it first); the device's stream thread runs the blocks: observer, callback, observer. The stream
// thread allocates nothing; it waits on a lock that only runBlocks and stopping take, briefly.

#include "ab/src/BackendDevice.h"
#include "ab/src/DeviceProperties.h"
#include "ab/src/sim/SimAudioSystem.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SimBlockObserver {
public:
    virtual ~SimBlockObserver() = default;
    // Before the callback, with the block's inputs zeroed: what the capture device hears.
    virtual void fillInputs(AudioIoBlock& /*block*/, int64_t /*blockIndex*/) {}
    // After the callback: what the device plays.
    virtual void blockDone(const AudioIoBlock& block, int64_t blockIndex) = 0;
};

class SimAudioDevice : public BackendDevice {
public:
    static constexpr int32_t maxBufferFrames = 65536;
    static constexpr int32_t directSoundChannelFrames = 8192;

    explicit SimAudioDevice(SimAudioDeviceSpec spec);
    ~SimAudioDevice() override;

    AbStatus acquire(bool on) override;
    bool isAcquired() const override { return acquired_; }
    AbStatus prime(bool on) override;
    bool isPrimed() const override { return primed_; }

    const std::string& name() const { return spec_.name; }
    bool isDirectSound() const { return spec_.driverType == DriverTypeDirectSound; }
    // Frames of each block while primed.
    int blockFrames() const { return block_.frames; }
    int sampleRate() const { return sampleRate_; }
    int inputCount() const { return block_.input.count; }
    int outputCount() const { return block_.output.count; }

    // Before prime: the observer of the blocks (null: none). Not owned.
    void setObserver(SimBlockObserver* observer) { observer_.store(observer, std::memory_order_release); }
    // While primed with on-command pacing: lets n blocks run on the stream thread and waits until they have;
    // the number that ran (0 with real-clock pacing or when not primed).
    int runBlocks(int n);
    // Blocks run since the last prime.
    int64_t blocksCompleted() const { return completed_.load(std::memory_order_acquire); }

private:
    class StreamThread;
    friend class StreamThread;

    void registerProperties();
    void registerDirectSound();
    void registerMultiMedia();
    void allocateBuffers();
    void releaseBuffers();
    bool layOutBlock();
    void streamLoop();
    bool waitForBlock(std::chrono::steady_clock::time_point& deadline, std::chrono::nanoseconds period);
    void runOneBlock(int64_t index);
    std::string captureName() const;
    AbStatus selectCapture(const void* buffer, unsigned size, bool refuseBadIndex);
    int32_t directSoundBlockFrames() const;
    int32_t msPerBlockMinimum() const;

    SimAudioDeviceSpec spec_;
    bool acquired_ = false;
    bool primed_ = false;
    int32_t sampleRate_ = 44100;
    int32_t captureIndex_ = -1;
    int32_t inputChannels_ = 0;
    // MME-like.
    int32_t outputBufferFrames_ = 4096;
    int32_t inputBufferFrames_ = 4096;
    // DirectSound-like.
    int32_t latencyMs_ = 30;
    int32_t inputLatencyMs_ = 50;
    int32_t dsBlockFrames_ = 512;

    PortRecords ports_;
    std::vector<float> samples_;
    std::vector<float*> inputBuffers_;
    std::vector<float*> outputBuffers_;
    std::vector<int32_t> inputPorts_;
    std::vector<int32_t> outputPorts_;
    std::vector<float*> blockInputs_;
    std::vector<float*> blockOutputs_;

    std::atomic<SimBlockObserver*> observer_{nullptr};
    SimPacing pacing_ = SimPacing::RealClock;
    std::unique_ptr<StreamThread> thread_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
    int pendingBlocks_ = 0;
    std::atomic<int64_t> completed_{0};
    std::chrono::steady_clock::time_point startTime_;
};
