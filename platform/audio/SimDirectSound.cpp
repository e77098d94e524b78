/*
 * Hands out in-memory output and capture devices whose buffers are plain byte rings, with cursors
 * either set from outside or computed from the monotonic clock. SimDsSystem is the hub: create
 * makes a device, the device makes a buffer, and the buffer enters itself in the system's list
 * when built and leaves it when destroyed. Devices and buffers hold a bare reference to the
 * system, so it has to outlive them. A timer callback runs on a PeriodicTimer thread, on a
 * CommandTimer thread, or directly on the thread that calls fireTimers.
 */
#include "platform/audio/SimDirectSound.h"

#include "platform/audio/PeriodicTimer.h"
#include "platform/clock/MonotonicClock.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform::ds {

// A timer thread that runs one pass whenever asked and reports when it has.
class SimDsSystem::CommandTimer {
public:
    CommandTimer(DsTimerProc proc, void* user) : proc_(proc), user_(user), thread_([this] { loop(); }) {}
    ~CommandTimer() {
        {
            // The flag is set under the lock so that loop cannot test it, miss the change and then
            // sleep through the notification.
            std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // Takes a ticket and waits until the loop has reached it: with asked_ at 3 the caller wants 4
    // and returns once ran_ is 4. Called from inside the callback it would wait for ever, as only
    // that thread advances ran_.
    void pass() {
        std::unique_lock<std::mutex> hold(lock_);
        const uint64_t wanted = ++asked_;
        changed_.notify_all();
        changed_.wait(hold, [&] { return ran_ >= wanted; });
    }

private:
    void loop() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            changed_.wait(hold, [&] { return stopping_ || ran_ < asked_; });
            if (stopping_) {
                // Counts the outstanding passes as run, so a waiting pass is released although its
                // callback was not called.
                ran_ = asked_;
                changed_.notify_all();
                return;
            }
            // The callback runs without the lock, so it does not hold up a caller that is asking
            // for another pass. ran_ goes up only after it returns, so whatever the callback did
            // is complete when pass comes back.
            hold.unlock();
            proc_(user_);
            hold.lock();
            ++ran_;
            changed_.notify_all();
        }
    }

    DsTimerProc proc_;
    void* user_;
    std::mutex lock_;
    std::condition_variable changed_;
    uint64_t asked_ = 0;
    uint64_t ran_ = 0;
    bool stopping_ = false;
    // Declared last because the thread enters loop at once and uses the mutex, the condition and
    // the counters, which must be constructed by then.
    std::thread thread_;
};

namespace {

// The frame a clocked cursor stands on: frames of the rate since start, round the ring.
uint32_t clockedOffset(int64_t startNs, int rate, uint32_t frameBytes, uint32_t ringBytes) {
    const auto elapsed = static_cast<int64_t>(monotonicNanoseconds()) - startNs;
    // Only whole frames count: leftover bytes at the end of the ring are never pointed at, and a
    // ring shorter than one frame gives 0, which is caught before the modulo below.
    const uint32_t frames = ringBytes / frameBytes;
    if (elapsed <= 0 || frames == 0 || rate <= 0) return 0;
    // Going to microseconds first keeps the product in 64 bits; nanoseconds times 48000 would
    // overflow after about two days. At 48000 Hz, one second is frame 48000, which in a ring of
    // 1024 four-byte frames is frame 896, byte 3584.
    const auto frame = static_cast<uint64_t>(elapsed / 1000 * rate / 1000000);
    return static_cast<uint32_t>(frame % frames) * frameBytes;
}

// Splits a span that runs past the end of the ring: 300 bytes from offset 900 of a 1000-byte ring
// are 100 bytes at 900 and 200 at the start. The ring must not be empty, and callers first refuse
// spans longer than the ring.
DsRegions regionsOf(std::vector<uint8_t>& ring, uint32_t offset, uint32_t bytes) {
    DsRegions regions;
    const auto size = static_cast<uint32_t>(ring.size());
    offset %= size;
    regions.first = ring.data() + offset;
    regions.firstBytes = std::min(bytes, size - offset);
    if (regions.firstBytes < bytes) {
        regions.second = ring.data();
        regions.secondBytes = bytes - regions.firstBytes;
    }
    return regions;
}

class SimDevice : public DsDevice {
public:
    SimDevice(SimDsSystem& system, SimDsDeviceSpec spec) : system_(system), spec_(std::move(spec)) {}

    DsResult setCooperativeLevel(void*) override { return DsOk; }
    DsResult getCaps(DsCaps& caps) override {
        caps = spec_.caps;
        return DsOk;
    }
    DsResult compact() override { return DsOk; }
    DsResult setPrimaryFormat(const DsFormat& format) override {
        system_.primary(format);
        return DsOk;
    }
    DsResult createBuffer(const DsFormat& format, uint32_t bytes, std::unique_ptr<DsBuffer>& out) override {
        system_.requested(format);
        if (system_.unplugged()) return DsErrNoDriver;
        // refuseExtensible goes by channel count alone: six channels are refused, two pass.
        if (spec_.refuseBuffers || (spec_.refuseExtensible && format.channels > 2)) return DsErrBadFormat;
        if (format.channels <= 0 || bytes == 0) return DsErrInvalidParam;
        out = std::make_unique<SimDsBuffer>(system_, format, bytes);
        return DsOk;
    }

private:
    SimDsSystem& system_;
    SimDsDeviceSpec spec_;
};

class SimCaptureDevice : public DsCaptureDevice {
public:
    explicit SimCaptureDevice(SimDsSystem& system) : system_(system) {}

    DsResult getCaps(int& channels) override {
        channels = 2;
        return DsOk;
    }
    DsResult createBuffer(const DsFormat& format, uint32_t bytes,
                          std::unique_ptr<DsCaptureBuffer>& out) override {
        if (system_.unplugged()) return DsErrNoDriver;
        if (format.channels <= 0 || bytes == 0) return DsErrInvalidParam;
        out = std::make_unique<SimDsCaptureBuffer>(system_, format, bytes);
        return DsOk;
    }

private:
    SimDsSystem& system_;
};

} // namespace

// Timers are manual by default, so nothing runs on its own thread until a setter changes that.
SimDsSystem::SimDsSystem(std::vector<SimDsDeviceSpec> outputs, std::vector<DsDeviceInfo> captures)
    : outputSpecs_(std::move(outputs)), captureInfos_(std::move(captures)) {}

// Timer threads are ended here because members are destroyed in reverse order: the buffer lists
// would otherwise be gone while a callback could still be running.
SimDsSystem::~SimDsSystem() {
    for (auto& [id, timer] : timers_) {
        if (timer.thread) timer.thread->stop();
        timer.command.reset();
    }
}

// Callbacks run on the caller's thread, in id order. One must not kill its own timer from here,
// since that erases the map entry the loop stands on.
void SimDsSystem::fireTimers() {
    for (auto& [id, timer] : timers_)
        if (!timer.thread) timer.proc(timer.user);
}

bool SimDsSystem::runTimerPass() {
    bool any = false;
    for (auto& [id, timer] : timers_)
        if (timer.command) {
            // Each pass is waited for before the next timer is asked, so the callbacks of
            // different timers do not overlap here.
            timer.command->pass();
            any = true;
        }
    return any;
}

uint32_t SimDsSystem::timerPeriod() const {
    // Ids only grow and the map is sorted by id, so the last entry is the newest timer.
    return timers_.empty() ? 0 : timers_.rbegin()->second.period;
}

std::vector<DsDeviceInfo> SimDsSystem::outputDevices() {
    std::vector<DsDeviceInfo> list;
    for (const SimDsDeviceSpec& spec : outputSpecs_)
        list.push_back(spec.info);
    return list;
}

std::vector<DsDeviceInfo> SimDsSystem::captureDevices() {
    return captureInfos_;
}

DsResult SimDsSystem::create(const std::string& id, std::unique_ptr<DsDevice>& out) {
    if (unplugged()) return DsErrNoDriver;
    for (const SimDsDeviceSpec& spec : outputSpecs_)
        if (spec.info.id == id) {
            out = std::make_unique<SimDevice>(*this, spec);
            return DsOk;
        }
    return DsErrNoDriver;
}

DsResult SimDsSystem::createCapture(const std::string& id, std::unique_ptr<DsCaptureDevice>& out) {
    for (const DsDeviceInfo& info : captureInfos_)
        if (info.id == id) {
            out = std::make_unique<SimCaptureDevice>(*this);
            return DsOk;
        }
    return DsErrNoDriver;
}

// Returns 0 for failure, which is why ids start at 1. On-command mode wins over manual mode, and a
// timer with neither kind of thread waits for fireTimers.
uint32_t SimDsSystem::timeSetEvent(uint32_t periodMs, DsTimerProc proc, void* user) {
    if (timerRefused_ || periodMs == 0) return 0;
    Timer timer{periodMs, proc, user, nullptr, nullptr};
    if (commandTimers_) {
        timer.command = std::make_unique<CommandTimer>(proc, user);
    } else if (!manualTimers_) {
        timer.thread = std::make_unique<PeriodicTimer>();
        if (!timer.thread->start(periodMs, proc, user)) return 0;
    }
    const uint32_t id = nextTimer_++;
    timers_.emplace(id, std::move(timer));
    return id;
}

void SimDsSystem::timeKillEvent(uint32_t id) {
    auto found = timers_.find(id);
    if (found == timers_.end()) return;
    if (found->second.thread) found->second.thread->stop();
    // Destroying the CommandTimer joins its thread, so a callback in progress finishes first. For
    // the same reason an on-command callback must not kill its own timer: the thread would be
    // joining itself.
    found->second.command.reset();
    timers_.erase(found);
}

void SimDsSystem::sleepMilliseconds(uint32_t ms) {
    // Returns at once and only adds to the total; the time set by setTime does not move.
    slept_ += ms;
}

uint32_t SimDsSystem::timeGetTime() {
    return clock_ ? clock_() : now_.load();
}

void SimDsSystem::detach(SimDsBuffer* buffer) {
    outputs_.erase(std::remove(outputs_.begin(), outputs_.end(), buffer), outputs_.end());
}

void SimDsSystem::detach(SimDsCaptureBuffer* buffer) {
    captures_.erase(std::remove(captures_.begin(), captures_.end(), buffer), captures_.end());
}

// The ring starts as 0xAA bytes, so a sample nobody wrote reads as -21846 and not as silence.
// Whether the cursors follow the clock is fixed here; later setClockedCursors calls don't affect
// this buffer.
SimDsBuffer::SimDsBuffer(SimDsSystem& system, const DsFormat& format, uint32_t bytes)
    : system_(system), format_(format), ring_(bytes, 0xAA), clocked_(system.clockedCursors()) {
    system_.attach(this);
}

SimDsBuffer::~SimDsBuffer() {
    system_.detach(this);
}

int16_t SimDsBuffer::sample(uint32_t frame, int channel) const {
    int16_t value = 0;
    // Samples are 16-bit and interleaved: frame 3, channel 1 of a stereo ring is sample 7, byte
    // 14. Positions past the end wrap round.
    const size_t at =
        (static_cast<size_t>(frame) * static_cast<size_t>(format_.channels) + static_cast<size_t>(channel)) *
        2 % ring_.size();
    std::memcpy(&value, ring_.data() + at, 2);
    return value;
}

DsResult SimDsBuffer::getCurrentPosition(uint32_t* play, uint32_t* write) {
    if (positionFails_) return DsErrBufferLost;
    if (gone_.load() || system_.unplugged()) return DsErrNoDriver;
    if (clocked_) {
        // The write cursor a hundredth of a second ahead of what is heard, as a sound card's would be.
        const auto frameBytes = static_cast<uint32_t>(std::max(format_.channels, 1)) * 2;
        // A clocked buffer that is stopped reports the cursor last set by setCursors, not the
        // place where playing ended.
        const uint32_t at = playing_.load()
                                ? clockedOffset(playStart_.load(), format_.rate, frameBytes, bytes())
                                : play_.load();
        // At 48000 Hz stereo the lead is 480 frames, 1920 bytes, but at most half the ring. Half a
        // ring may split a frame, so the remainder is taken off below: 500 bytes with 12-byte
        // frames become 492.
        const uint32_t lead = std::min(static_cast<uint32_t>(format_.rate / 100) * frameBytes, bytes() / 2);
        if (play) *play = at;
        if (write) *write = (at + lead - lead % frameBytes) % bytes();
        return DsOk;
    }
    if (play) *play = play_.load();
    if (write) *write = write_.load();
    return DsOk;
}

DsResult SimDsBuffer::lock(uint32_t offset, uint32_t bytes, DsRegions& regions) {
    // Only the length can be refused; an offset past the end wraps. Refused locks are not counted.
    if (bytes > ring_.size()) return DsErrInvalidParam;
    regions = regionsOf(ring_, offset, bytes);
    lockedBytes_ += bytes;
    ++locks_;
    return DsOk;
}

// The regions point straight into the ring, so what was written is already in place and nothing
// has to be copied back.
DsResult SimDsBuffer::unlock(const DsRegions&) {
    return DsOk;
}

DsResult SimDsBuffer::play() {
    if (system_.playRefused()) return DsErrGeneric;
    // Stored before playing_, so a timer thread that sees the buffer playing also has its start
    // time. Playing again starts the clocked cursor from 0.
    playStart_.store(static_cast<int64_t>(monotonicNanoseconds()));
    playing_.store(true);
    return DsOk;
}

DsResult SimDsBuffer::stop() {
    playing_.store(false);
    return DsOk;
}

SimDsCaptureBuffer::SimDsCaptureBuffer(SimDsSystem& system, const DsFormat& format, uint32_t bytes)
    : system_(system), format_(format), ring_(bytes, 0), clocked_(system.clockedCursors()) {
    system_.attach(this);
}

SimDsCaptureBuffer::~SimDsCaptureBuffer() {
    system_.detach(this);
}

void SimDsCaptureBuffer::setSample(uint32_t frame, int channel, int16_t value) {
    const size_t at =
        (static_cast<size_t>(frame) * static_cast<size_t>(format_.channels) + static_cast<size_t>(channel)) *
        2 % ring_.size();
    std::memcpy(ring_.data() + at, &value, 2);
}

// Both cursors get the same position, with no lead between them. Outside start and stop, or
// without clocked cursors, it is the one given to setCursor.
DsResult SimDsCaptureBuffer::getCurrentPosition(uint32_t* capture, uint32_t* read) {
    if (system_.unplugged()) return DsErrNoDriver;
    const auto frameBytes = static_cast<uint32_t>(std::max(format_.channels, 1)) * 2;
    const uint32_t at = clocked_ && capturing_.load()
                            ? clockedOffset(startTime_.load(), format_.rate, frameBytes, bytes())
                            : cursor_.load();
    if (capture) *capture = at;
    if (read) *read = at;
    return DsOk;
}

DsResult SimDsCaptureBuffer::lock(uint32_t offset, uint32_t bytes, DsRegions& regions) {
    if (bytes > ring_.size()) return DsErrInvalidParam;
    regions = regionsOf(ring_, offset, bytes);
    return DsOk;
}

DsResult SimDsCaptureBuffer::unlock(const DsRegions&) {
    return DsOk;
}

DsResult SimDsCaptureBuffer::start() {
    // Set before capturing_ for the same reason as in SimDsBuffer::play: a reader must not measure
    // from an old start.
    startTime_.store(static_cast<int64_t>(monotonicNanoseconds()));
    capturing_.store(true);
    return DsOk;
}

DsResult SimDsCaptureBuffer::stop() {
    capturing_.store(false);
    return DsOk;
}

} // namespace platform::ds
