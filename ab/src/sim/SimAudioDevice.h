#pragma once
// A simulated sound card: the hardware side of one device of the simulated system. The device itself is
// the real back-end (a "DS " device is a DirectSoundDevice, an "MME " device an MmeDevice) over a simulated
// system layer of its own (platform/audio/SimDirectSound.h, SimWave.h); this object is what a test holds
// of that layer, found by the device's name (SimAudioSystem::findDevice).
//
// Pacing (SimAudioSystem). Real clock: the layer plays by itself, its cursors or finished buffers at the
// pace of the monotonic clock, and the back-end's own thread (the timer of a "DS " device, the stream thread
// of an "MME " device) runs the blocks. On command: the layer stands still until runBlocks moves it by as
// much as n blocks need and lets the back-end's thread run them.
//
// An observer sees every block the device hands to its callback: it may fill the inputs just before the
// callback (what the capture device hears; the layer itself captures silence) and reads the outputs just
// after it.
//
// Threads. The control thread sets the observer (before prime or between runBlocks) and calls runBlocks;
// the device's own thread calls the observer and counts the blocks.

#include "ab/src/BackendDevice.h"
#include "ab/src/BackendFamily.h"
#include "ab/src/sim/SimAudioSystem.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace platform::ds {
class SimDsSystem;
}
namespace platform::wave {
class SimWaveSystem;
}

class SimBlockObserver {
public:
    virtual ~SimBlockObserver() = default;
    // Before the callback, with the inputs as the device captured them: what the capture device hears.
    virtual void fillInputs(AudioIoBlock& /*block*/, int64_t /*blockIndex*/) {}
    // After the callback: what the device plays.
    virtual void blockDone(const AudioIoBlock& block, int64_t blockIndex) = 0;
};

class SimAudioDevice : private BlockWatcher {
public:
    // A card over a looping-buffer layer or over a wave-device layer; the device is the back-end's device
    // made over that layer, which outlives this object's use (the layer owns it and dies with the device).
    SimAudioDevice(SimAudioDeviceSpec spec, BackendDevice& device, platform::ds::SimDsSystem& layer);
    SimAudioDevice(SimAudioDeviceSpec spec, BackendDevice& device, platform::wave::SimWaveSystem& layer);
    ~SimAudioDevice() override;
    SimAudioDevice(const SimAudioDevice&) = delete;
    SimAudioDevice& operator=(const SimAudioDevice&) = delete;

    const std::string& name() const { return spec_.name; }
    bool isDirectSound() const { return ds_ != nullptr; }
    BackendDevice& device() const { return device_; }
    bool isAcquired() const { return device_.isAcquired(); }
    bool isPrimed() const { return device_.isPrimed(); }
    // The running stream's block.
    int blockFrames() const { return device_.ioBlock().frames; }
    int sampleRate() const { return device_.ioBlock().sampleRate; }
    int inputCount() const { return device_.ioBlock().input.count; }
    int outputCount() const { return device_.ioBlock().output.count; }

    // The observer of the blocks (null: none). Not owned.
    void setObserver(SimBlockObserver* observer) { observer_.store(observer, std::memory_order_release); }
    // While primed with on-command pacing: lets n blocks run on the device's thread and waits until they
    // have; the number that ran (0 with real-clock pacing or when not primed).
    int runBlocks(int n);
    // A "DS " card pulled out (true) or plugged in again (false): while it is out its stream finds the
    // device gone at its next pass (and tells "DeviceRemoved") and it cannot be opened. Nothing for an
    // "MME " card.
    void setUnplugged(bool unplugged);
    // Blocks the device has handed to its callback since this card was made.
    int64_t blocksCompleted() const { return completed_.load(std::memory_order_acquire); }

private:
    void beforeCallback(AudioIoBlock& block) override;
    void afterCallback(const AudioIoBlock& block) override;
    bool stepDirectSound();
    bool stepWave();
    bool waitForBlock(int64_t target);

    SimAudioDeviceSpec spec_;
    BackendDevice& device_;
    platform::ds::SimDsSystem* ds_ = nullptr;
    platform::wave::SimWaveSystem* wave_ = nullptr;
    const SimPacing pacing_;
    std::atomic<SimBlockObserver*> observer_{nullptr};
    std::atomic<int64_t> completed_{0};
    std::mutex lock_;
    std::condition_variable blockDone_;
};

// The families of the simulated system's sound cards, in the order it lists them, each over a layer of its
// own with the system's pacing at the time the manager enumerates.
std::unique_ptr<BackendFamily> simulatedAudioFamily();
