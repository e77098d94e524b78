// The simulated sound card's life and its stream thread. Its properties are in SimAudioDeviceProperties.cpp.

#include "ab/src/sim/SimAudioDevice.h"

#include "ab/src/MidiTime.h"
#include "gp/src/Common/Thread.h"

#include <algorithm>
#include <cstring>

class SimAudioDevice::StreamThread : public Thread {
public:
    explicit StreamThread(SimAudioDevice& device) : device_(device) {}

protected:
    void run() override { device_.streamLoop(); }

private:
    SimAudioDevice& device_;
};

SimAudioDevice::SimAudioDevice(SimAudioDeviceSpec spec)
    : BackendDevice(DeviceKindAudio), spec_(std::move(spec)) {
    spec_.outputs = std::clamp(spec_.outputs, 0, 16);
    spec_.captureChannels = std::clamp(spec_.captureChannels, 0, 16);
    registerProperties();
    SimAudioSystem::instance().attach(this);
}

SimAudioDevice::~SimAudioDevice() {
    SimAudioSystem::instance().detach(this);
    if (primed_) prime(false);
    if (acquired_) acquire(false);
}

std::string SimAudioDevice::captureName() const {
    if (captureIndex_ < 0) return "no device";
    return spec_.captureDevices[static_cast<size_t>(captureIndex_)];
}

AbStatus SimAudioDevice::acquire(bool on) {
    if (!on) {
        if (!acquired_) return AbNotReady;
        if (primed_) prime(false);
        releaseBuffers();
        ports_.clear();
        acquired_ = false;
        return AbOk;
    }
    if (acquired_) return AbOk;
    inputChannels_ = captureIndex_ >= 0 ? spec_.captureChannels : 0;
    ports_.reset(inputChannels_, spec_.outputs);
    if (isDirectSound()) {
        ports_.nameAll(true, spec_.name);
        ports_.nameAll(false, spec_.name + ",");
        for (int i = 0; i < std::min(spec_.outputs, 2); ++i) {
            ports_.port(true, i).active = 1;
            ports_.port(true, i).enabled = 1;
        }
    } else {
        ports_.nameNumbered(true, spec_.name);
        ports_.nameNumbered(false, captureName());
        if (spec_.outputs >= 2)
            for (int i = 0; i < 2; ++i) {
                ports_.port(true, i).active = 1;
                ports_.port(true, i).enabled = 1;
            }
    }
    allocateBuffers();
    acquired_ = true;
    return AbOk;
}

// One float buffer a channel, long enough for the longest block the device can be set to run.
void SimAudioDevice::allocateBuffers() {
    const size_t outputFrames =
        static_cast<size_t>(isDirectSound() ? directSoundChannelFrames : outputBufferFrames_);
    const size_t inputFrames = static_cast<size_t>(
        isDirectSound() ? directSoundChannelFrames : std::max(inputBufferFrames_, outputBufferFrames_));
    const auto outputs = static_cast<size_t>(spec_.outputs);
    const auto inputs = static_cast<size_t>(inputChannels_);
    samples_.assign(outputs * outputFrames + inputs * inputFrames, 0.0f);
    outputBuffers_.resize(outputs);
    inputBuffers_.resize(inputs);
    for (size_t c = 0; c < outputs; ++c)
        outputBuffers_[c] = samples_.data() + c * outputFrames;
    for (size_t c = 0; c < inputs; ++c)
        inputBuffers_[c] = samples_.data() + outputs * outputFrames + c * inputFrames;
    blockOutputs_.assign(outputs, nullptr);
    blockInputs_.assign(inputs, nullptr);
    outputPorts_.assign(outputs, 0);
    inputPorts_.assign(inputs, 0);
}

void SimAudioDevice::releaseBuffers() {
    block_ = AudioIoBlock{};
    samples_.clear();
    samples_.shrink_to_fit();
    outputBuffers_.clear();
    inputBuffers_.clear();
    blockOutputs_.clear();
    blockInputs_.clear();
    outputPorts_.clear();
    inputPorts_.clear();
}

int32_t SimAudioDevice::directSoundBlockFrames() const {
    const auto n = static_cast<int32_t>(latencyMs_ * (sampleRate_ * 0.001));
    return std::min(n - n % 128 + 128, directSoundChannelFrames);
}

// The block for the stream that prime starts: which ports stream, with which buffers, how many frames.
bool SimAudioDevice::layOutBlock() {
    int outputs = 0;
    int inputs = 0;
    for (int i = 0; i < spec_.outputs; ++i) {
        if (isDirectSound() && !ports_.isStreamed(true, i)) continue;
        blockOutputs_[static_cast<size_t>(outputs)] = outputBuffers_[static_cast<size_t>(i)];
        outputPorts_[static_cast<size_t>(outputs++)] = i;
    }
    for (int i = 0; i < inputChannels_; ++i) {
        if (isDirectSound() && !ports_.isStreamed(false, i)) continue;
        blockInputs_[static_cast<size_t>(inputs)] = inputBuffers_[static_cast<size_t>(i)];
        inputPorts_[static_cast<size_t>(inputs++)] = i;
    }
    if (isDirectSound() && outputs == 0) return false;
    const int32_t frames = isDirectSound() ? directSoundBlockFrames() : outputBufferFrames_;
    dsBlockFrames_ = isDirectSound() ? frames : dsBlockFrames_;
    block_.frames = frames;
    block_.sampleRate = sampleRate_;
    block_.output = {frames, outputs, blockOutputs_.data(), outputPorts_.data()};
    block_.input = {frames, inputs, blockInputs_.data(), inputPorts_.data()};
    block_.ring = nullptr;
    return true;
}

AbStatus SimAudioDevice::prime(bool on) {
    if (!on) {
        if (!primed_) return AbOk;
        {
            std::lock_guard<std::mutex> hold(lock_);
            stopRequested_ = true;
        }
        wake_.notify_all();
        thread_->join();
        thread_->closeHandle();
        thread_.reset();
        primed_ = false;
        return AbOk;
    }
    if (!acquired_) return AbNotReady;
    if (primed_) return AbOk;
    // A DirectSound device streams nothing without an active output.
    if (!layOutBlock()) return AbNoSuchProperty;
    pacing_ = SimAudioSystem::instance().pacing();
    stopRequested_ = false;
    pendingBlocks_ = 0;
    completed_.store(0, std::memory_order_release);
    startTime_ = std::chrono::steady_clock::now();
    thread_ = std::make_unique<StreamThread>(*this);
    if (!thread_->start(ThreadPriority(ThreadPriority::levelTimeCritical))) {
        thread_.reset();
        return AbNotReady;
    }
    primed_ = true;
    return AbOk;
}

int SimAudioDevice::runBlocks(int n) {
    if (!primed_ || pacing_ != SimPacing::OnCommand || n <= 0) return 0;
    std::unique_lock<std::mutex> hold(lock_);
    const int64_t before = completed_.load(std::memory_order_acquire);
    pendingBlocks_ += n;
    wake_.notify_all();
    wake_.wait(hold,
               [&] { return stopRequested_ || completed_.load(std::memory_order_acquire) >= before + n; });
    return static_cast<int>(completed_.load(std::memory_order_acquire) - before);
}

// Waits for the next block's turn; false when the device stops.
bool SimAudioDevice::waitForBlock(std::chrono::steady_clock::time_point& deadline,
                                  std::chrono::nanoseconds period) {
    std::unique_lock<std::mutex> hold(lock_);
    if (pacing_ == SimPacing::OnCommand) {
        wake_.wait(hold, [&] { return stopRequested_ || pendingBlocks_ > 0; });
        if (stopRequested_) return false;
        --pendingBlocks_;
        return true;
    }
    if (wake_.wait_until(hold, deadline, [&] { return stopRequested_; })) return false;
    deadline += period;
    // After a long stall (a debugger, a loaded machine) the device goes on from now instead of rushing.
    const auto now = std::chrono::steady_clock::now();
    if (now > deadline + 8 * period) deadline = now + period;
    return true;
}

void SimAudioDevice::streamLoop() {
    const auto period = std::chrono::nanoseconds(static_cast<int64_t>(1e9 * block_.frames / sampleRate_));
    auto deadline = startTime_ + period;
    for (int64_t index = 0; waitForBlock(deadline, period); ++index) {
        runOneBlock(index);
        {
            std::lock_guard<std::mutex> hold(lock_);
            completed_.fetch_add(1, std::memory_order_acq_rel);
        }
        wake_.notify_all();
    }
}

void SimAudioDevice::runOneBlock(int64_t index) {
    const auto frames = static_cast<size_t>(block_.frames);
    for (int32_t c = 0; c < block_.input.count; ++c)
        std::memset(block_.input.buffers[c], 0, frames * sizeof(float));
    SimBlockObserver* observer = observer_.load(std::memory_order_acquire);
    if (observer) observer->fillInputs(block_, index);
    runCallback(midiClockMilliseconds());
    if (observer) observer->blockDone(block_, index);
}
