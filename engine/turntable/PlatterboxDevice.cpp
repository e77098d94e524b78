/*
 * Runs the life of the worker thread and passes it settings. Starting clears stop_ and exited_
 * before the thread launches; stopping raises stop_, waits a bounded time for exited_, and joins
 * only once that is seen. A worker that outlasts the wait keeps its handle, which blocks a new
 * start until it has ended. The latency mode reaches the worker through atomics, while a volume
 * request goes straight to the device under deviceLock_.
 */
#include "engine/turntable/PlatterboxDevice.h"

#include "engine/turntable/PlatterboxHost.h"
#include "gp/src/Common/ScopedLock.h"
#include "gp/src/Common/ThreadPriority.h"

#include <chrono>

namespace {

struct LatencyMode {
    int32_t packets;
    int32_t inFlight;
};

// Indexed by latency mode. The last row reaches both kMaxPackets and kRequests, so a larger one
// needs those limits raised first.
constexpr LatencyMode kLatencyModes[3] = {{12, 2}, {20, 2}, {32, 4}};

// The volume request: USB Audio Class SET_CUR to feature unit 2, channels 1 and 2, in 1/256 dB.
constexpr uint8_t kClassInterfaceOut = 0x21;
constexpr uint8_t kSetCur = 0x01;
constexpr uint16_t kFeatureUnit = 0x0200;
constexpr uint16_t kVolumeChannels[2] = {0x0201, 0x0202};

} // namespace

PlatterboxDevice::PlatterboxDevice() : PlatterboxDevice(platterboxHost()) {}

// latencyMode_ begins at -1, so choosing mode 2 here counts as a change and leaves reconfigure_
// raised before the first start.
PlatterboxDevice::PlatterboxDevice(platform::UsbHost& host) : host_(host) {
    deviceLock_.create(LockProtocol::PriorityInheritance);
    setLatencyMode(2);
}

// close gives up after kStopWaitMs; a handle still valid after it means the worker is running, and
// the join here has no time limit.
PlatterboxDevice::~PlatterboxDevice() {
    close();
    if (worker_.handle().valid()) {
        // A listener that never returns keeps the worker: its memory must outlive it.
        platterboxConsole("Platterbox-%c: waiting for the worker to end\n", 'A' + deckIndex_);
        worker_.join();
        worker_.closeHandle();
    }
    deviceLock_.destroy();
}

bool PlatterboxDevice::start(int32_t deckIndex, PlatterboxListener* listener) {
    return start(deckIndex, listener, PlatterboxHardwareIds::fromSettings());
}

bool PlatterboxDevice::start(int32_t deckIndex, PlatterboxListener* listener,
                             const PlatterboxHardwareIds& ids) {
    if (threadOwned_.load()) return startThread(); // refused: the running worker keeps its deck
    deckIndex_ = deckIndex;
    listener_ = listener;
    ids_ = ids;
    marks_.setLetter(static_cast<char>('A' + (deckIndex == 1 ? 1 : 0)));
    return startThread();
}

bool PlatterboxDevice::startThread() {
    const char letter = static_cast<char>('A' + (deckIndex_ == 1 ? 1 : 0));
    // Clears away a worker that ended after stopThread had stopped waiting. A handle that is still
    // valid afterwards belongs to a running thread.
    joinEndedWorker();
    if (worker_.handle().valid()) {
        platterboxConsole("Platterbox-%c: Error starting Thread !\n", letter);
        return false;
    }
    // Both flags are reset before the launch: the new thread may finish at once, and a later reset
    // would wipe out its exit report.
    stop_.store(false);
    {
        std::lock_guard<std::mutex> hold(exitLock_);
        exited_ = false;
    }
    threadOwned_.store(true);
    if (!worker_.start(ThreadPriority(ThreadPriority::levelTimeCritical))) {
        threadOwned_.store(false);
        std::lock_guard<std::mutex> hold(exitLock_);
        // No thread will report its end now, so the idle state is put back for waitForExit.
        exited_ = true;
        platterboxConsole("Platterbox-%c: Error starting Thread !\n", letter);
        return false;
    }
    platterboxConsole("Platterbox-%c: Thread running ...\n", letter);
    return true;
}

bool PlatterboxDevice::waitForExit(uint32_t milliseconds) {
    std::unique_lock<std::mutex> hold(exitLock_);
    // The predicate catches an exit signalled before the wait began and ignores spurious wake-ups;
    // on a timeout the result is exited_ as it then stands.
    return exitSignal_.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return exited_; });
}

void PlatterboxDevice::joinEndedWorker() {
    if (!worker_.handle().valid()) return;
    {
        // The lock is released before the join, so a worker still needing it on its way out can
        // finish.
        std::lock_guard<std::mutex> hold(exitLock_);
        if (!exited_) return;
    }
    worker_.join();
    worker_.closeHandle();
}

bool PlatterboxDevice::stopThread() {
    threadOwned_.exchange(false);
    if (!worker_.handle().valid()) return true;
    stop_.store(true, std::memory_order_release);
    // After a timeout stop_ stays set and the handle stays open, so a later call can wait again.
    if (!waitForExit(kStopWaitMs)) return false;
    joinEndedWorker();
    return true;
}

void PlatterboxDevice::close() {
    stopThread();
    // The worker closed its pipes and device on its way out; a worker that never ran left none.
}

bool PlatterboxDevice::setVolume(float volume) {
    if (!(volume >= 0.0f)) volume = 0.0f; // NaN too
    if (volume > 1.0f) volume = 1.0f;
    // Kept even when sending fails, for instance before the device is configured.
    volume_.store(volume);
    return sendVolume(volume);
}

bool PlatterboxDevice::sendVolume(float volume) {
    // Held over both requests so that device_ cannot be replaced between them.
    ScopedLock hold(deviceLock_);
    if (!configured_.load() || !device_) return false;
    // Full volume gives 0 and zero volume -8192, which is -32 dB and not a mute. Volume 0.5 gives
    // -4096, or 0xF000, sent low byte first as 00 F0.
    const auto value = static_cast<int16_t>((1.0f - volume) * -8192.0f);
    const auto bits = static_cast<uint16_t>(value);
    const uint8_t data[2] = {static_cast<uint8_t>(bits & 0xff), static_cast<uint8_t>(bits >> 8)};
    // A refusal on the second channel leaves the first already changed.
    for (uint16_t channel : kVolumeChannels)
        if (!device_->controlOut(kClassInterfaceOut, kSetCur, channel, kFeatureUnit, data, 2)) return false;
    return true;
}

void PlatterboxDevice::setLatencyMode(int32_t mode) {
    // A mode outside the table would be stored without a matching request size: it is not taken.
    if (mode < 0 || mode > 2) return;
    // The counts are stored before the flag's release, so a thread that acquires reconfigure_ as
    // true sees them too.
    packetsPerRequest_.store(kLatencyModes[mode].packets);
    requestsInFlight_.store(kLatencyModes[mode].inFlight);
    if (latencyMode_.exchange(mode) != mode) reconfigure_.store(true, std::memory_order_release);
}
