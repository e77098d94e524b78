/*
 * Simulates a streaming audio device in which time alone completes requests. submit gives each
 * request a due time on the shared clock, wait blocks until then, and input is produced when the
 * wait finishes while output is consumed at submission. Handles and requests carry the generation
 * they were made under, and a mismatch with generation_ marks them dead. lock_ guards the mutable
 * state, and methods ending in Locked expect it to be held already. The signal and sink are called
 * under that lock, so they must not call back into the channel.
 */
#include "platform/usb/SimUsbChannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// What a packet's status table shows for a packet the device spoiled.
constexpr int32_t kPacketError = 1;
constexpr int32_t kOversizeBytes = 4096;

} // namespace

bool SimIsoRequest::busy() const {
    return channel_ && channel_->busy(*this);
}

SimUsbChannel::SimUsbChannel(SimUsbClock& clock, UsbDeviceId id, Endpoints endpoints, SimUsbSignal* signal,
                             SimUsbSink* sink)
    : clock_(clock), id_(id), endpoints_(endpoints), signal_(signal), sink_(sink) {}

void SimUsbChannel::setPresent(bool present) {
    std::lock_guard<std::mutex> hold(lock_);
    // Only a real unplug starts a new generation, so handles from before it stay dead after the
    // device is plugged in again. Setting the same presence twice changes nothing for them.
    if (present_ && !present) ++generation_;
    present_ = present;
    wake_.notify_all();
}

bool SimUsbChannel::present() const {
    std::lock_guard<std::mutex> hold(lock_);
    return present_;
}

void SimUsbChannel::restart() {
    std::lock_guard<std::mutex> hold(lock_);
    // The device stays present, but requests and handles from before become dead; the notification
    // lets blocked waits notice at once.
    ++generation_;
    wake_.notify_all();
}

// Sets how many of the next finished input waits report failure; output waits are unaffected.
void SimUsbChannel::failWaits(int32_t count) {
    std::lock_guard<std::mutex> hold(lock_);
    failWaits_ = count;
}

void SimUsbChannel::failPackets(int32_t count) {
    std::lock_guard<std::mutex> hold(lock_);
    failPackets_ = count;
}

void SimUsbChannel::oversizePackets(int32_t count) {
    std::lock_guard<std::mutex> hold(lock_);
    oversizePackets_ = count;
}

void SimUsbChannel::refuseSubmits(int32_t count) {
    std::lock_guard<std::mutex> hold(lock_);
    refuseSubmits_ = count;
}

void SimUsbChannel::holdOutput(int32_t count) {
    std::lock_guard<std::mutex> hold(lock_);
    holdOutput_ = count;
}

void SimUsbChannel::setStalled(bool stalled) {
    std::lock_guard<std::mutex> hold(lock_);
    stalled_ = stalled;
    wake_.notify_all();
}

void SimUsbChannel::setInputRate(double framesPerMs) {
    std::lock_guard<std::mutex> hold(lock_);
    // The rate is kept in thousandths of a frame so that fillInputLocked can work in integers:
    // 44.1 becomes 44100. Infinities and NaN fall back to 44.1, as std::clamp would let a NaN
    // through.
    const double clamped = std::isfinite(framesPerMs) ? std::clamp(framesPerMs, 0.0, 56.0) : 44.1;
    rateMilli_ = static_cast<int64_t>(std::lround(clamped * 1000.0));
}

// Returns a copy, so the caller can inspect it while other threads add requests.
std::vector<SimControlRequest> SimUsbChannel::controlRequests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return controls_;
}

int32_t SimUsbChannel::configurations() const {
    std::lock_guard<std::mutex> hold(lock_);
    return configurations_;
}

std::vector<UsbAlternate> SimUsbChannel::lastAlternates() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lastAlternates_;
}

uint8_t SimUsbChannel::lastConfigIndex() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lastConfigIndex_;
}

int64_t SimUsbChannel::inputFrames() const {
    std::lock_guard<std::mutex> hold(lock_);
    return inputFrames_;
}

int64_t SimUsbChannel::outputPackets() const {
    std::lock_guard<std::mutex> hold(lock_);
    return outputPackets_;
}

int32_t SimUsbChannel::minOutputPacketBytes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return minOutputBytes_;
}

int32_t SimUsbChannel::maxOutputPacketBytes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return maxOutputBytes_;
}

int32_t SimUsbChannel::inputAborts() const {
    std::lock_guard<std::mutex> hold(lock_);
    return inputAborts_;
}

int32_t SimUsbChannel::outputAborts() const {
    std::lock_guard<std::mutex> hold(lock_);
    return outputAborts_;
}

bool SimUsbChannel::alive(uint32_t generation) const {
    std::lock_guard<std::mutex> hold(lock_);
    return present_ && generation == generation_;
}

bool SimUsbChannel::openHandle(uint32_t& generation) const {
    std::lock_guard<std::mutex> hold(lock_);
    // Generation and presence are read under one lock, so the pair is consistent. The generation
    // is written even when the device is absent, and then the caller must not use it.
    generation = generation_;
    return present_;
}

bool SimUsbChannel::hasEndpoint(uint8_t endpoint) const {
    return endpoint == endpoints_.input || endpoint == endpoints_.output;
}

bool SimUsbChannel::configure(uint32_t generation, uint8_t configIndex, const UsbAlternate* settings,
                              int32_t count) {
    std::lock_guard<std::mutex> hold(lock_);
    // Only configuration index 0 exists here. A refused call leaves the recorded count and
    // alternates untouched.
    if (!present_ || generation != generation_ || configIndex != 0) return false;
    ++configurations_;
    lastConfigIndex_ = configIndex;
    lastAlternates_.assign(settings, settings + std::max<int32_t>(count, 0));
    return true;
}

bool SimUsbChannel::control(uint32_t generation, const SimControlRequest& request) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!present_ || generation != generation_) return false;
    controls_.push_back(request);
    return true;
}

bool SimUsbChannel::deadLocked(const SimIsoRequest& request) const {
    return !present_ || request.generation_ != generation_;
}

bool SimUsbChannel::submit(uint32_t generation, SimIsoRequest& request, bool input, int32_t packets,
                           int32_t packetBytes) {
    std::lock_guard<std::mutex> hold(lock_);
    // A request that is due but was never waited for no longer counts as busy, so it may be
    // submitted again and its old result is lost.
    if (request.channel_ == this && request.pending_ && busyLocked(request)) return false;
    if (!present_ || generation != generation_) return false;
    if (refuseSubmits_ > 0) {
        --refuseSubmits_;
        return false;
    }
    request.setLayout(packets, packetBytes);
    request.channel_ = this;
    request.generation_ = generation;
    request.input_ = input;
    request.pending_ = true;
    request.held_ = false;
    uint64_t& next = input ? inputNextNs_ : outputNextNs_;
    // Requests in one direction run back to back: with the queue ending at T, two requests of 8
    // packets fall due at T + 8 and T + 16 packet times. After a gap the current time wins, so a
    // late submission is not due in the past.
    next = std::max(next, clock_.nowNs()) + static_cast<uint64_t>(packets) * kPacketNs;
    request.dueNs_ = next;
    if (!input) sendOutputLocked(request);
    return true;
}

void SimUsbChannel::sendOutputLocked(SimIsoRequest& request) {
    // A held request still delivers its data to the sink, but it stays busy until it is cancelled
    // or its generation ends.
    if (holdOutput_ > 0) {
        --holdOutput_;
        request.held_ = true;
    }
    int16_t frames[kOversizeBytes / 2];
    for (int32_t k = 0; k < request.packets(); ++k) {
        // Sizes are cut to whole 4-byte frames and to the local buffer: 183 bytes become 180,
        // which is 45 frames.
        const int32_t bytes = std::min(request.packetBytes(), kOversizeBytes) & ~3;
        // The first packet ever sent seeds the minimum, since a starting value of 0 would never be
        // replaced.
        minOutputBytes_ = outputPackets_ == 0 ? bytes : std::min(minOutputBytes_, bytes);
        maxOutputBytes_ = std::max(maxOutputBytes_, bytes);
        ++outputPackets_;
        std::memcpy(frames, request.packetData(k), static_cast<size_t>(bytes));
        if (sink_) sink_->consume(frames, bytes / 4);
    }
}

void SimUsbChannel::fillInputLocked(SimIsoRequest& request) {
    const int32_t room = request.packetBytes() / 4;
    int16_t frames[kOversizeBytes / 2];
    for (int32_t k = 0; k < request.packets(); ++k) {
        // The fraction left over carries into the next packet. At 44100 from an empty accumulator,
        // nine packets get 44 frames and leave 900, then the tenth reaches 45000 and gets 45.
        // Frames that exceed the packet's room also stay in the accumulator for later.
        rateAccumulator_ += rateMilli_;
        const int32_t count = std::min<int32_t>(static_cast<int32_t>(rateAccumulator_ / 1000), room);
        rateAccumulator_ -= int64_t{count} * 1000;
        // A spoiled packet's millisecond of signal is lost, not held back: the record turns on meanwhile.
        if (signal_)
            signal_->fill(frames, count);
        else
            std::memset(frames, 0, sizeof frames);
        if (failPackets_ > 0) {
            --failPackets_;
            request.setPacketResult(k, kPacketError, 0);
            continue;
        }
        std::memcpy(request.packetData(k), frames, static_cast<size_t>(count) * 4);
        inputFrames_ += count;
        int32_t reported = count * 4;
        // The data and inputFrames_ stay correct; only the reported length is inflated, to
        // exercise callers that trust it.
        if (oversizePackets_ > 0) {
            --oversizePackets_;
            reported = kOversizeBytes;
        }
        request.setPacketResult(k, 0, reported);
    }
}

UsbWait SimUsbChannel::finishLocked(SimIsoRequest& request) {
    // Clearing this first makes each submission finish once, whatever the result; another wait
    // then returns Failed.
    request.pending_ = false;
    if (deadLocked(request)) return UsbWait::Failed;
    // Input is filled before a forced failure is applied, so a failed wait still uses up its
    // stretch of signal and its packet counters.
    if (request.input_) fillInputLocked(request);
    if (request.input_ && failWaits_ > 0) {
        --failWaits_;
        return UsbWait::Failed;
    }
    return UsbWait::Completed;
}

UsbWait SimUsbChannel::wait(SimIsoRequest& request, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> hold(lock_);
    if (request.channel_ != this || !request.pending_) return UsbWait::Failed;
    const uint64_t deadline = clock_.nowNs() + uint64_t{timeoutMs} * 1000000u;
    for (;;) {
        // A dead request ends at once, even when stalled or held. Completion is tested before the
        // deadline, so a request due exactly at the deadline completes, and a timeout of 0 works
        // as a poll.
        if (deadLocked(request)) return finishLocked(request);
        const bool stuck = (request.input_ && stalled_) || request.held_;
        const uint64_t now = clock_.nowNs();
        if (!stuck && now >= request.dueNs_) return finishLocked(request);
        if (now >= deadline) return UsbWait::Pending;
        // A stuck request sleeps towards the deadline, because its due time may already have
        // passed and waiting for that would spin. Changes of presence, generation or stall wake it
        // earlier through wake_.
        clock_.waitUntil(hold, wake_, stuck ? deadline : std::min(request.dueNs_, deadline));
        if (request.channel_ != this || !request.pending_) return UsbWait::Failed; // cancelled meanwhile
    }
}

// Tells whether the device still holds the request. Once the due time passes the answer is false,
// although pending_ stays set until wait collects it.
bool SimUsbChannel::busyLocked(const SimIsoRequest& request) const {
    if (request.channel_ != this || !request.pending_ || deadLocked(request)) return false;
    if (request.held_ || (request.input_ && stalled_)) return true;
    return clock_.nowNs() < request.dueNs_;
}

bool SimUsbChannel::busy(const SimIsoRequest& request) const {
    std::lock_guard<std::mutex> hold(lock_);
    return busyLocked(request);
}

void SimUsbChannel::cancel(SimIsoRequest& request) {
    std::lock_guard<std::mutex> hold(lock_);
    if (request.channel_ != this) return;
    // Clearing pending_ makes a blocked wait return Failed after the wake-up. A held_ mark may
    // remain, but it has no effect until submit resets it.
    request.pending_ = false;
    wake_.notify_all();
}

// Zeroing the queue end makes the next submission count from the current time instead of after
// requests that were dropped.
void SimUsbChannel::restartStream(bool input) {
    std::lock_guard<std::mutex> hold(lock_);
    (input ? inputNextNs_ : outputNextNs_) = 0;
    ++(input ? inputAborts_ : outputAborts_);
}

} // namespace platform
