// The worker thread of a PlatterboxDevice: waiting for the channel, configuring it, and the streaming turns.

#include "engine/turntable/PlatterboxDevice.h"

#include "engine/turntable/PlatterboxPause.h"
#include "engine/turntable/PlatterboxPresence.h"
#include "engine/turntable/PlatterboxWorkerExit.h"
#include "gp/src/Common/ScopedLock.h"

#include <cstring>

namespace {

constexpr uint32_t kWaitSliceMs = 20;
constexpr uint32_t kPresenceRetryMs = 1000;
constexpr uint32_t kOpenDelayMs = 50;
constexpr platform::UsbAlternate kAlternates[3] = {{0, 0}, {1, 4}, {2, 4}};

} // namespace

// The exit event is set before exited_, so whoever waits for exited_ finds a created event already
// signalled. exited_ changes under exitLock_, so a waiter that tests it under the same lock cannot
// miss the notification.
void PlatterboxDevice::workerMain() {
    workerLoop();
    platterboxConsole("Worker thread exits.\n");
    Event& exitEvent = platterboxWorkerExitEvent();
    if (exitEvent.isCreated()) exitEvent.set();
    // Nobody stopping us means nobody waits; the next start or stop joins this thread.
    threadOwned_.exchange(false);
    std::lock_guard<std::mutex> hold(exitLock_);
    exited_ = true;
    exitSignal_.notify_all();
}

void PlatterboxDevice::pause(uint32_t milliseconds) {
    platterboxPause(host_, milliseconds, &stop_);
}

// Makes only the requests still absent. On a failure those already made stay in their slots, and
// workerLoop releases them through shutDown.
bool PlatterboxDevice::makeRequests() {
    for (int32_t i = 0; i < kRequests; ++i) {
        if (!input_[i]) input_[i] = host_.makeIsoRequest(kMaxPackets, PlatterboxRing::kInputPacketBytes);
        if (!output_[i]) output_[i] = host_.makeIsoRequest(kMaxPackets, PlatterboxRing::kOutputPacketBytes);
        if (!input_[i] || !output_[i]) return false;
    }
    return true;
}

void PlatterboxDevice::workerLoop() {
    if (!makeRequests()) {
        platterboxConsole("Platterbox-%c: no request buffers\n", 'A' + deckIndex_);
        shutDown();
        return;
    }
    requestCounter_ = 0;
    errorCount_ = 0;
    while (!stop_.load(std::memory_order_acquire)) {
        // The flag is taken and cleared in one step, so a request raised during the restart is
        // kept for the next turn.
        if (reconfigure_.exchange(false, std::memory_order_acq_rel)) restartStreams();
        if (!(configured_.load() && open_.load())) {
            // Streaming begins on the next turn, from the empty ring the reconfigure flag asks for.
            openChannel();
            continue;
        }
        streamingTurn();
    }
    shutDown();
}

// Packet and request counts are copied from their atomics here, so a setting changed while
// streaming takes effect with a restart and not in the middle of a turn. The counter returns to 0,
// so the input slots are filled afresh before the next wait.
void PlatterboxDevice::restartStreams() {
    if (inputPipe_) inputPipe_->abort();
    ring_.reset();
    requestCounter_ = 0;
    packets_ = packetsPerRequest_.load();
    inFlight_ = requestsInFlight_.load();
}

bool PlatterboxDevice::openChannel() {
    marks_.note(PlatterboxMark::Open);
    int32_t presence = platterboxPresence(host_, ids_, false, &stop_);
    if (presence != platterboxReady && deckIndex_ != 1)
        presence = platterboxPresence(host_, ids_, true, &stop_);
    if (presence != platterboxReady) {
        pause(kPresenceRetryMs);
        return false;
    }
    open_.store(true);
    pause(kOpenDelayMs);
    if (stop_.load() || !openDevice()) return false;
    if (!configure()) {
        closeDevice();
        return false;
    }
    if (!bindPipes()) {
        closeDevice();
        open_.store(false);
        pause(kPresenceRetryMs);
        return false;
    }
    reconfigure_.store(true);
    return true;
}

// The host opens the device before deviceLock_ is taken, so a slow open does not hold up other
// users of the lock.
bool PlatterboxDevice::openDevice() {
    if (device_) return true;
    const auto& id = ids_.channel(deckIndex_);
    if (!id) return false;
    auto device = host_.open(*id);
    if (!device) return false;
    ScopedLock hold(deviceLock_);
    device_ = std::move(device);
    return true;
}

bool PlatterboxDevice::configure() {
    // configured_ is still true when failedWait has closed the pipes and cleared only open_; that
    // path arrives here and gets a new handle.
    if (configured_.exchange(false)) {
        // Start from a fresh handle, as the device may have come back since it was configured.
        closePipes();
        {
            ScopedLock hold(deviceLock_);
            device_.reset();
        }
        if (!openDevice()) return false;
        device_->unconfigure();
    }
    platterboxConsole("Platterbox-%c: Configuring the device...\n", 'A' + deckIndex_);
    if (!device_->configure(0, kAlternates, 3)) return false;
    configured_.store(true);
    sendVolume(volume_.load());
    return true;
}

bool PlatterboxDevice::bindPipes() {
    closePipes();
    outputPipe_ = device_->bindPipe(kOutputEndpoint);
    inputPipe_ = device_->bindPipe(kInputEndpoint);
    if (outputPipe_ && inputPipe_) return true;
    closePipes();
    return false;
}

void PlatterboxDevice::closePipes() {
    // A pipe aborts its requests as it goes, so that no buffer stays with the bus.
    inputPipe_.reset();
    outputPipe_.reset();
}

void PlatterboxDevice::closeDevice() {
    closePipes();
    configured_.store(false);
    ScopedLock hold(deviceLock_);
    if (device_) device_->unconfigure();
    device_.reset();
}

void PlatterboxDevice::shutDown() {
    closeDevice();
    open_.store(false);
    // A request the bus still holds after the aborts is not freed under it: its type keeps it alive.
    for (int32_t i = 0; i < kRequests; ++i) {
        input_[i].reset();
        output_[i].reset();
    }
}

// One turn hands over input slot k, then waits for slot j, the one submitted longest ago. With r =
// 4 the first three turns submit slots 0, 1 and 2 and return; the fourth submits 3, brings the
// counter to 4 and waits for j = 0. The fifth submits slot 0 again, already parsed, and waits for
// slot 1.
void PlatterboxDevice::streamingTurn() {
    if (!inputPipe_ || !outputPipe_) {
        open_.store(false);
        return;
    }
    // r is a divisor and also bounds the slot index, so inFlight_ must lie between 1 and
    // kRequests.
    const auto r = static_cast<uint32_t>(inFlight_);
    const auto k = static_cast<int32_t>(requestCounter_ % r);
    ++requestCounter_;
    const auto j = static_cast<int32_t>(requestCounter_ % r);
    submitInput(k);
    if (requestCounter_ < r) return;
    if (waitInput(j) != platform::UsbWait::Completed) {
        if (!stop_.load()) failedWait();
        return;
    }
    // Only failures in a row count: one completed wait takes failedWait back to its first step.
    errorCount_ = 0;
    parseInput(j);
    ring_.adaptStep(packets_);
    const uint32_t processed = ring_.process(listener_, deckIndex_);
    blocksHanded_.fetch_add(processed / PlatterboxRing::kBlock, std::memory_order_relaxed);
    step_.store(ring_.step(), std::memory_order_relaxed);
    // With packets_ = 8, a processed count below 360 means that nothing is sent this turn.
    if (ring_.processed() < static_cast<uint32_t>(45 * packets_)) {
        outputPipe_->reset();
        marks_.note(PlatterboxMark::TooFew);
        return;
    }
    sendOutput(j);
}

void PlatterboxDevice::submitInput(int32_t k) {
    platform::UsbIsoRequest& request = *input_[k];
    // A request the bus still holds is neither cleared nor handed over again.
    if (request.busy()) {
        marks_.note(PlatterboxMark::ReadRefused);
        return;
    }
    // Zeroed so that a packet the device leaves short holds no samples from the request's last
    // use.
    std::memset(request.data(), 0, static_cast<size_t>(packets_) * PlatterboxRing::kInputPacketBytes);
    if (!inputPipe_->submit(request, packets_, PlatterboxRing::kInputPacketBytes))
        marks_.note(PlatterboxMark::ReadRefused);
}

// Pending means that the limit ran out or a stop came; streamingTurn tells them apart by stop_.
// The limit is counted in whole slices, so one of 50 ms would allow three, 60 ms in all.
platform::UsbWait PlatterboxDevice::waitInput(int32_t j) {
    // In slices, so that a stop is seen while a device keeps us waiting.
    for (uint32_t waited = 0; waited < kWaitLimitMs; waited += kWaitSliceMs) {
        const platform::UsbWait result = inputPipe_->wait(*input_[j], kWaitSliceMs);
        if (result != platform::UsbWait::Pending || stop_.load(std::memory_order_acquire)) return result;
    }
    return platform::UsbWait::Pending;
}

// Failures in a row bring stronger measures: the first is only noted, 2 to 5 abort the input and
// restart the streams, 6 to 10 reset both pipes before the restart, and from the 11th the pipes
// are closed and the channel is opened anew. The count is not cleared here, so until a wait
// completes each further failure goes straight to the last step.
void PlatterboxDevice::failedWait() {
    ++errorCount_;
    if (errorCount_ == 1) {
        marks_.note(PlatterboxMark::WaitFailed1);
    } else if (errorCount_ <= 5) {
        marks_.note(PlatterboxMark::WaitFailed2);
        inputPipe_->abort();
        // reconfigure_ has restartStreams run on the next turn; the device's own configuration is
        // left alone.
        reconfigure_.store(true);
    } else if (errorCount_ <= 10) {
        marks_.note(PlatterboxMark::WaitFailed3);
        outputPipe_->reset();
        inputPipe_->reset();
        reconfigure_.store(true);
    } else {
        marks_.note(PlatterboxMark::WaitFailed4);
        closePipes();
        open_.store(false);
    }
}

void PlatterboxDevice::parseInput(int32_t j) {
    platform::UsbIsoRequest& request = *input_[j];
    bool spoiled = false;
    for (int32_t p = 0; p < request.packets(); ++p) {
        if (request.packetStatus(p) == 0) {
            int32_t length = request.actualLength(p);
            if (length < 0) length = 0;
            ring_.storePacket(request.packetData(p), length);
        } else {
            // A failed packet still takes up room in the ring, as silence, so the input after it
            // does not close the gap.
            ring_.storeSilence(PlatterboxRing::kOutputPacketFrames);
            spoiled = true;
        }
        request.clearPacketStatus(p);
    }
    ringLevel_.store(ring_.writePosition(), std::memory_order_relaxed);
    if (spoiled) marks_.note(PlatterboxMark::InputError);
}

void PlatterboxDevice::sendOutput(int32_t j) {
    platform::UsbIsoRequest& request = *output_[j];
    if (request.busy()) {
        // The frames still leave the ring, as they would have been sent, but the bus's buffer is not touched.
        ring_.buildOutput(nullptr, packets_);
        marks_.note(PlatterboxMark::OutputBusy);
        return;
    }
    ring_.buildOutput(request.data(), packets_);
    if (!outputPipe_->submit(request, packets_, PlatterboxRing::kOutputPacketBytes)) {
        // The frames have already left the ring, so a refused block is lost rather than sent late.
        outputPipe_->reset();
        marks_.note(PlatterboxMark::WriteRefused);
        return;
    }
    requestsSent_.fetch_add(1, std::memory_order_relaxed);
}
