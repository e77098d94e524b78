#pragma once
// A simulated looping-buffer sound system for tests: devices with chosen capabilities, buffers whose play,
// write and capture cursors the test sets, and timers that run only when the test fires them (or, with
// real-clock timers, on PeriodicTimer threads). Every call is counted where a test may want to know.
//
// As a sound card that plays by itself (the program's simulated devices): buffers with clocked cursors move
// them at the pace of the monotonic clock from play (capture: start), as hardware would, and the clock the
// back-end stamps with can be the program's own. On-command timers run on a thread of their own, one pass
// each time runTimerPass asks, so a test moves cursors and lets the back-end's own thread see them.
//
// Threads: the test drives everything from one thread, except with real-clock or on-command timers, where
// the timer thread reads cursors and locks regions; the cursors and the playing state are atomics and the
// ring is touched only by the timer thread then.

#include "platform/audio/DirectSoundApi.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class PeriodicTimer;
}

namespace platform::ds {

struct SimDsDeviceSpec {
    DsDeviceInfo info;
    DsCaps caps{true, true, false, 0};
    bool refuseExtensible = false; // multichannel buffers fail, stereo ones are made
    bool refuseBuffers = false;    // no buffer at all can be made
};

class SimDsBuffer;
class SimDsCaptureBuffer;

class SimDsSystem : public DsSystem {
public:
    explicit SimDsSystem(std::vector<SimDsDeviceSpec> outputs = {}, std::vector<DsDeviceInfo> captures = {});
    ~SimDsSystem() override;

    // Timers fired by the test (false: periodic threads on the real clock).
    void setManualTimers(bool manual) { manualTimers_ = manual; }
    void setTimerRefused(bool refused) { timerRefused_ = refused; }
    void setPlayRefused(bool refused) { playRefused_ = refused; }
    // The whole card unplugged (true) or back (false): meanwhile its buffers answer DsErrNoDriver and no
    // device or buffer can be made on it.
    void setUnplugged(bool unplugged) { unplugged_.store(unplugged); }
    bool unplugged() const { return unplugged_.load(); }
    void setTime(uint32_t ms) { now_.store(ms); }
    // timeGetTime from this clock instead of the time the test sets (null: the test's).
    void setClock(uint32_t (*clock)()) { clock_ = clock; }
    // Buffers made from now on move their cursors with the monotonic clock while they play.
    void setClockedCursors(bool clocked) { clocked_ = clocked; }
    bool clockedCursors() const { return clocked_; }
    // Timers made from now on run on a thread of their own, one pass for each runTimerPass.
    void setCommandTimers(bool command) { commandTimers_ = command; }
    // One pass of every live on-command timer, each on its thread; returns once they have run. False when
    // no such timer lives.
    bool runTimerPass();

    // Runs one pass of every manual timer.
    void fireTimers();
    // The period of the newest live timer, 0 when none lives.
    uint32_t timerPeriod() const;
    int liveTimers() const { return static_cast<int>(timers_.size()); }
    // Milliseconds the back-end asked to sleep, in all.
    uint32_t sleptMs() const { return slept_; }

    // The newest live buffers, or null.
    SimDsBuffer* outputBuffer() const { return outputs_.empty() ? nullptr : outputs_.back(); }
    SimDsCaptureBuffer* captureBuffer() const { return captures_.empty() ? nullptr : captures_.back(); }
    // The formats of the buffers asked for, made or not, oldest first.
    const std::vector<DsFormat>& bufferRequests() const { return requests_; }
    const std::vector<DsFormat>& primaryFormats() const { return primaryFormats_; }

    std::vector<DsDeviceInfo> outputDevices() override;
    std::vector<DsDeviceInfo> captureDevices() override;
    DsResult create(const std::string& id, std::unique_ptr<DsDevice>& out) override;
    DsResult createCapture(const std::string& id, std::unique_ptr<DsCaptureDevice>& out) override;
    uint32_t timeSetEvent(uint32_t periodMs, DsTimerProc proc, void* user) override;
    void timeKillEvent(uint32_t id) override;
    void sleepMilliseconds(uint32_t ms) override;
    uint32_t timeGetTime() override;

    // The buffers' and devices' own part.
    void attach(SimDsBuffer* buffer) { outputs_.push_back(buffer); }
    void detach(SimDsBuffer* buffer);
    void attach(SimDsCaptureBuffer* buffer) { captures_.push_back(buffer); }
    void detach(SimDsCaptureBuffer* buffer);
    void requested(const DsFormat& format) { requests_.push_back(format); }
    void primary(const DsFormat& format) { primaryFormats_.push_back(format); }
    bool playRefused() const { return playRefused_; }

private:
    class CommandTimer;
    struct Timer {
        uint32_t period;
        DsTimerProc proc;
        void* user;
        std::unique_ptr<PeriodicTimer> thread;
        std::unique_ptr<CommandTimer> command;
    };

    std::vector<SimDsDeviceSpec> outputSpecs_;
    std::vector<DsDeviceInfo> captureInfos_;
    bool manualTimers_ = true;
    bool commandTimers_ = false;
    bool clocked_ = false;
    uint32_t (*clock_)() = nullptr;
    bool timerRefused_ = false;
    bool playRefused_ = false;
    std::atomic<bool> unplugged_{false};
    std::atomic<uint32_t> now_{0};
    uint32_t slept_ = 0;
    std::map<uint32_t, Timer> timers_;
    uint32_t nextTimer_ = 1;
    std::vector<SimDsBuffer*> outputs_;
    std::vector<SimDsCaptureBuffer*> captures_;
    std::vector<DsFormat> requests_;
    std::vector<DsFormat> primaryFormats_;
};

// A looping output buffer whose cursors the test sets.
class SimDsBuffer : public DsBuffer {
public:
    SimDsBuffer(SimDsSystem& system, const DsFormat& format, uint32_t bytes);
    ~SimDsBuffer() override;

    void setCursors(uint32_t play, uint32_t write) {
        play_.store(play % bytes());
        write_.store(write % bytes());
    }
    void setPositionFails(bool fails) { positionFails_ = fails; }
    // The sound card is unplugged: the cursors answer DsErrNoDriver from now on.
    void setGone(bool gone) { gone_.store(gone); }
    bool playing() const { return playing_.load(); }
    // The ring as the back-end left it.
    const std::vector<uint8_t>& data() const { return ring_; }
    int16_t sample(uint32_t frame, int channel) const;
    // Bytes handed out by locks, in all, and the number of locks.
    uint64_t lockedBytes() const { return lockedBytes_; }
    int locks() const { return locks_; }

    uint32_t bytes() const override { return static_cast<uint32_t>(ring_.size()); }
    DsFormat format() const override { return format_; }
    DsResult getCurrentPosition(uint32_t* play, uint32_t* write) override;
    DsResult lock(uint32_t offset, uint32_t bytes, DsRegions& regions) override;
    DsResult unlock(const DsRegions& regions) override;
    DsResult play() override;
    DsResult stop() override;

private:
    SimDsSystem& system_;
    DsFormat format_;
    std::vector<uint8_t> ring_;
    std::atomic<uint32_t> play_{0};
    std::atomic<uint32_t> write_{0};
    bool positionFails_ = false;
    std::atomic<bool> gone_{false};
    std::atomic<bool> playing_{false};
    const bool clocked_;
    std::atomic<int64_t> playStart_{0}; // monotonic ns at play, for clocked cursors
    uint64_t lockedBytes_ = 0;
    int locks_ = 0;
};

// A looping capture buffer whose cursors the test sets and whose ring the test fills.
class SimDsCaptureBuffer : public DsCaptureBuffer {
public:
    SimDsCaptureBuffer(SimDsSystem& system, const DsFormat& format, uint32_t bytes);
    ~SimDsCaptureBuffer() override;

    void setCursor(uint32_t at) { cursor_.store(at % bytes()); }
    void setSample(uint32_t frame, int channel, int16_t value);
    const DsFormat& format() const { return format_; }
    bool capturing() const { return capturing_.load(); }

    uint32_t bytes() const override { return static_cast<uint32_t>(ring_.size()); }
    DsResult getCurrentPosition(uint32_t* capture, uint32_t* read) override;
    DsResult lock(uint32_t offset, uint32_t bytes, DsRegions& regions) override;
    DsResult unlock(const DsRegions& regions) override;
    DsResult start() override;
    DsResult stop() override;

private:
    SimDsSystem& system_;
    DsFormat format_;
    std::vector<uint8_t> ring_;
    std::atomic<uint32_t> cursor_{0};
    std::atomic<bool> capturing_{false};
    const bool clocked_;
    std::atomic<int64_t> startTime_{0};
};

} // namespace platform::ds
