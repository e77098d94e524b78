/*
 * Moves 16-bit interleaved audio between queued wave headers and non-blocking PCMs. AlsaWaveSystem
 * opens a device by index and wraps the configured PCM in an AlsaWaveOut or AlsaWaveIn, which
 * holds its headers in a HeaderQueue until they are marked done. AlsaSignals::wait drives both: it
 * polls, calls service() on a device that is ready, and returns once a header is finished, the
 * output fails or a stop is requested. service() first recovers the PCM, then moves as many frames
 * as ALSA takes or gives without blocking.
 */
#include "platform/audio/AlsaWave.h"

#include "platform/audio/AlsaRecovery.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/clock/Sleep.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace platform::wave {

namespace {

using alsa::PcmRecovery;

constexpr size_t maxQueued = 8;
constexpr int maxDescriptors = 8;

WaveResult resultOf(int code) {
    switch (code) {
    case 0:
        return WaveOk;
    case -EBUSY:
        return WaveErrAllocated;
    case -ENOENT:
    case -ENODEV:
    case -ENXIO:
        return WaveErrBadDevice;
    case -EINVAL:
        return WaveErrBadFormat;
    case -ENOMEM:
        return WaveErrNoMemory;
    default:
        return WaveErrGeneric;
    }
}

int openByName(snd_pcm_t** pcm, const std::string& name, bool capture) {
    return snd_pcm_open(pcm, name.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                        SND_PCM_NONBLOCK);
}

// Opens the PCM just long enough to ask about the format, so a device in use fails here with the
// opener's code. The three tests do not narrow the configuration; each asks one question on its
// own, and the first refusal ends the chain.
int testFormat(AlsaWaveSystem::PcmOpener opener, const std::string& name, bool capture,
               const WaveFormat& format) {
    snd_pcm_t* pcm = nullptr;
    int code = opener(&pcm, name, capture);
    if (code < 0) return code;
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    if ((code = snd_pcm_hw_params_any(pcm, hw)) >= 0 &&
        (code = snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_S16_LE)) >= 0 &&
        (code = snd_pcm_hw_params_test_channels(pcm, hw, static_cast<unsigned>(format.channels))) >= 0)
        code = snd_pcm_hw_params_test_rate(pcm, hw, static_cast<unsigned>(format.rate), 0);
    snd_pcm_close(pcm);
    return code < 0 ? code : 0;
}

// Configures a PCM for either direction. On failure the PCM is closed again and *out stays as it
// was, so the caller owns a handle only when 0 comes back.
int openPcm(AlsaWaveSystem::PcmOpener opener, const std::string& name, bool capture, const WaveFormat& format,
            uint32_t period, snd_pcm_t** out) {
    snd_pcm_t* pcm = nullptr;
    int code = opener(&pcm, name, capture);
    if (code < 0) return code;
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_uframes_t periodFrames = period;
    // A period of 512 frames asks for a queue of 1024. The two "near" calls may settle on other
    // sizes, whereas format, channels and rate must match exactly or the open fails.
    snd_pcm_uframes_t bufferFrames = 2 * static_cast<snd_pcm_uframes_t>(period);
    if ((code = snd_pcm_hw_params_any(pcm, hw)) < 0 ||
        (code = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
        (code = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE)) < 0 ||
        (code = snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(format.channels))) < 0 ||
        (code = snd_pcm_hw_params_set_rate(pcm, hw, static_cast<unsigned>(format.rate), 0)) < 0 ||
        (code = snd_pcm_hw_params_set_period_size_near(pcm, hw, &periodFrames, nullptr)) < 0 ||
        (code = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &bufferFrames)) < 0 ||
        (code = snd_pcm_hw_params(pcm, hw)) < 0) {
        snd_pcm_close(pcm);
        return code;
    }
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    snd_pcm_uframes_t boundary = 0;
    // Reads back the period actually granted, since avail_min must follow it and not the request.
    // A start threshold at the boundary lies beyond anything the queue can hold, which is why the
    // devices call snd_pcm_start themselves.
    snd_pcm_hw_params_get_period_size(hw, &periodFrames, nullptr);
    // Both directions start when told, never by a read or write; both wake the poll once a period has moved.
    if ((code = snd_pcm_sw_params_current(pcm, sw)) < 0 ||
        (code = snd_pcm_sw_params_get_boundary(sw, &boundary)) < 0 ||
        (code = snd_pcm_sw_params_set_start_threshold(pcm, sw, boundary)) < 0 ||
        (code = snd_pcm_sw_params_set_avail_min(pcm, sw, periodFrames)) < 0 ||
        (code = snd_pcm_sw_params(pcm, sw)) < 0) {
        snd_pcm_close(pcm);
        return code;
    }
    *out = pcm;
    return 0;
}

// Headers in flight, oldest first, each with the stream position of its end.
class HeaderQueue {
public:
    // Slots wrap around the array: with head_ at 6 and two entries queued, the next goes to (6 +
    // 2) % 8 = 0. A full queue refuses the header and stays unchanged.
    bool push(WaveHeader* header, uint64_t end) {
        if (count_ == maxQueued) return false;
        entries_[(head_ + count_) % maxQueued] = {header, end, 0};
        ++count_;
        return true;
    }
    size_t size() const { return count_; }
    struct Entry {
        WaveHeader* header;
        uint64_t end;
        uint32_t handed; // bytes given to or taken from ALSA
    };
    Entry& at(size_t i) { return entries_[(head_ + i) % maxQueued]; }
    // Needs a non-empty queue. The release store publishes what was written to the header to
    // whoever reads done with acquire; its owner may reuse it from then on, so the queue does not
    // touch it again.
    void pop() {
        entries_[head_].header->done.store(true, std::memory_order_release);
        head_ = (head_ + 1) % maxQueued;
        --count_;
    }
    void finishAll() {
        while (count_ > 0)
            pop();
    }

private:
    std::array<Entry, maxQueued> entries_{};
    size_t head_ = 0;
    size_t count_ = 0;
};

enum class PcmService { Nothing, Done, Later, Failed };

class AlsaWaveOut : public WaveOut {
public:
    AlsaWaveOut(snd_pcm_t* pcm, const WaveFormat& format)
        : pcm_(pcm), frameBytes_(2u * static_cast<uint32_t>(format.channels)) {}
    ~AlsaWaveOut() override { close(); }

    WaveResult prepare(WaveHeader& header) override {
        header.prepared = true;
        return WaveOk;
    }
    WaveResult unprepare(WaveHeader& header) override {
        if (!header.done.load(std::memory_order_acquire)) return WaveErrStillPlaying;
        header.prepared = false;
        return WaveOk;
    }
    WaveResult write(WaveHeader& header) override {
        if (!header.prepared) return WaveErrUnprepared;
        header.done.store(false, std::memory_order_relaxed);
        // Gives the header its end on the stream's timeline: after 1024 frames, a stereo buffer of
        // 2048 bytes adds 512 and ends at 1536. A trailing part of a frame is not counted.
        queued_ += header.bytes / frameBytes_;
        if (!queue_.push(&header, queued_)) return WaveErrGeneric;
        push();
        startIfDue();
        return WaveOk;
    }
    WaveResult pause() override {
        // The flag also covers a PCM that is not running yet: startIfDue() leaves it prepared
        // while writes go on filling ALSA's queue.
        paused_ = true;
        if (snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING) snd_pcm_pause(pcm_, 1);
        return WaveOk;
    }
    WaveResult restart() override {
        paused_ = false;
        if (snd_pcm_state(pcm_) == SND_PCM_STATE_PAUSED) snd_pcm_pause(pcm_, 0);
        startIfDue();
        return WaveOk;
    }
    WaveResult reset() override {
        // The drop comes first: it leaves the PCM in a state where played() returns written_, so
        // everything handed to ALSA counts as played. queued_ falls back to the same figure
        // because headers that never reached ALSA are finished too. The prepare lets the next
        // write start the stream again.
        snd_pcm_drop(pcm_);
        queue_.finishAll();
        written_ = queued_ = played();
        playedBase_ = written_;
        snd_pcm_prepare(pcm_);
        return WaveOk;
    }
    WaveResult close() override {
        if (pcm_) snd_pcm_close(pcm_);
        pcm_ = nullptr;
        return WaveOk;
    }
    WaveResult getPositionSamples(uint32_t& samples) override {
        // Keeps the low 32 bits, so the position wraps after 2^32 frames, about 27 hours at 44100
        // Hz.
        samples = static_cast<uint32_t>(played());
        return WaveOk;
    }

    int descriptors(pollfd* fds, int room) {
        return snd_pcm_poll_descriptors(pcm_, fds, static_cast<unsigned>(room));
    }
    // Lets ALSA translate the raw descriptor events, which need not match the PCM's direction. An
    // error counts as ready so that service() gets the chance to recover the PCM.
    bool ready(pollfd* fds, int count) {
        unsigned short events = 0;
        snd_pcm_poll_descriptors_revents(pcm_, fds, static_cast<unsigned>(count), &events);
        return events & (POLLOUT | POLLERR);
    }

    // Marks what has been played done and hands ALSA what is waiting.
    PcmService service() {
        switch (alsa::recoverState(pcm_)) {
        case PcmRecovery::Failed:
            queue_.finishAll();
            return PcmService::Failed;
        case PcmRecovery::Later:
            return PcmService::Later;
        case PcmRecovery::Restarted: {
            // What was in flight is lost; the stream goes on with the buffers written next.
            const bool any = queue_.size() > 0;
            queue_.finishAll();
            // Skips the frames ALSA never got as well: with queued_ at 2048 and written_ at 1536
            // the position jumps to 2048, which keeps it in step with the ends given to later
            // headers.
            written_ = queued_;
            playedBase_ = written_;
            return any ? PcmService::Done : PcmService::Nothing;
        }
        case PcmRecovery::Fine:
            break;
        }
        const uint64_t now = played();
        bool any = false;
        // The oldest header leaves first, once its end has been heard and push() has accounted for
        // all its bytes. With ends at 512 and 1024 and 700 frames heard, the first is finished and
        // the second waits.
        while (queue_.size() > 0 && queue_.at(0).end <= now &&
               queue_.at(0).handed == queue_.at(0).header->bytes) {
            queue_.pop();
            any = true;
        }
        push();
        startIfDue();
        return any ? PcmService::Done : PcmService::Nothing;
    }

private:
    // Frames heard so far: what was handed to ALSA less what still waits in its queue.
    uint64_t played() {
        if (!pcm_) return written_;
        snd_pcm_sframes_t delay = 0;
        const snd_pcm_state_t state = snd_pcm_state(pcm_);
        // Only in these states is the delay taken as frames still to be heard. In others, as after
        // a drop, or when the query fails, all that was written counts as played.
        const bool queued = state == SND_PCM_STATE_RUNNING || state == SND_PCM_STATE_PREPARED ||
                            state == SND_PCM_STATE_PAUSED || state == SND_PCM_STATE_DRAINING;
        if (!queued || snd_pcm_delay(pcm_, &delay) != 0 || delay <= 0) return written_;
        // The delay is capped at what was handed over since the last stop, so the position cannot
        // fall below playedBase_. With written_ at 1536 and a base of 1024, a delay of 200 gives
        // 1336 and one of 600 gives 1024.
        return written_ - std::min<uint64_t>(static_cast<uint64_t>(delay), written_ - playedBase_);
    }

    void push() {
        for (size_t i = 0; i < queue_.size(); ++i) {
            HeaderQueue::Entry& entry = queue_.at(i);
            while (entry.handed < entry.header->bytes) {
                const uint32_t frames = (entry.header->bytes - entry.handed) / frameBytes_;
                // A tail smaller than a frame cannot be written; counting it as handed lets the
                // header finish. Of 1026 stereo bytes, 1024 go out as 256 frames and 2 are
                // skipped.
                if (frames == 0) {
                    entry.handed = entry.header->bytes;
                    break;
                }
                const snd_pcm_sframes_t n = snd_pcm_writei(
                    pcm_, reinterpret_cast<const uint8_t*>(entry.header->data) + entry.handed, frames);
                // Typically ALSA's queue is full. The whole pass ends, since a later header must
                // not overtake this one; the next service() resumes at handed.
                if (n <= 0) return;
                entry.handed += static_cast<uint32_t>(n) * frameBytes_;
                written_ += static_cast<uint64_t>(n);
            }
        }
    }

    // The state test makes repeated calls harmless, and the count test keeps an empty PCM from
    // being started, which ALSA refuses with an underrun error.
    void startIfDue() {
        if (!paused_ && written_ > playedBase_ && snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED)
            snd_pcm_start(pcm_);
    }

    snd_pcm_t* pcm_;
    uint32_t frameBytes_;
    HeaderQueue queue_;
    bool paused_ = false;
    uint64_t queued_ = 0;     // frames of every buffer written so far
    uint64_t written_ = 0;    // frames handed to ALSA
    uint64_t playedBase_ = 0; // frames counted as played when the PCM last stopped
};

class AlsaWaveIn : public WaveIn {
public:
    AlsaWaveIn(snd_pcm_t* pcm, const WaveFormat& format)
        : pcm_(pcm), frameBytes_(2u * static_cast<uint32_t>(format.channels)) {}
    ~AlsaWaveIn() override { close(); }

    WaveResult prepare(WaveHeader& header) override {
        header.prepared = true;
        return WaveOk;
    }
    WaveResult unprepare(WaveHeader& header) override {
        if (!header.done.load(std::memory_order_acquire)) return WaveErrStillPlaying;
        header.prepared = false;
        return WaveOk;
    }
    WaveResult addBuffer(WaveHeader& header) override {
        if (!header.prepared) return WaveErrUnprepared;
        header.done.store(false, std::memory_order_relaxed);
        header.recorded = 0;
        return queue_.push(&header, 0) ? WaveOk : WaveErrGeneric;
    }
    WaveResult start() override {
        const snd_pcm_state_t state = snd_pcm_state(pcm_);
        // A stop or reset drops the PCM back to the setup state, from which it cannot start until
        // it is prepared.
        if (state == SND_PCM_STATE_SETUP) snd_pcm_prepare(pcm_);
        return resultOf(snd_pcm_start(pcm_));
    }
    // Leaves the queue alone: a partly filled header keeps its place and its recorded count, and
    // filling goes on there after the next start.
    WaveResult stop() override {
        snd_pcm_drop(pcm_);
        return WaveOk;
    }
    WaveResult reset() override {
        snd_pcm_drop(pcm_);
        queue_.finishAll();
        return WaveOk;
    }
    WaveResult close() override {
        if (pcm_) snd_pcm_close(pcm_);
        pcm_ = nullptr;
        return WaveOk;
    }

    int descriptors(pollfd* fds, int room) {
        return snd_pcm_poll_descriptors(pcm_, fds, static_cast<unsigned>(room));
    }
    bool ready(pollfd* fds, int count) {
        unsigned short events = 0;
        snd_pcm_poll_descriptors_revents(pcm_, fds, static_cast<unsigned>(count), &events);
        return events & (POLLIN | POLLERR);
    }

    // Fills the oldest buffers from what ALSA has captured.
    PcmService service() {
        switch (alsa::recoverState(pcm_)) {
        case PcmRecovery::Failed:
            failed_ = true;
            return PcmService::Failed;
        case PcmRecovery::Later:
            return PcmService::Later;
        case PcmRecovery::Restarted:
            // Preparing leaves the capture stopped, so it is started here. Unlike the output, the
            // queued headers stay, and the gap falls inside the one being filled.
            snd_pcm_start(pcm_);
            break;
        case PcmRecovery::Fine:
            break;
        }
        bool any = false;
        while (queue_.size() > 0) {
            WaveHeader& header = *queue_.at(0).header;
            // Asks only for what the header still lacks: 2048 stereo bytes with 1200 recorded
            // leave (2048 - 1200) / 4 = 212 frames. A shorter read means ALSA has run dry, and the
            // header waits at the head for the next pass.
            const uint32_t frames = (header.bytes - header.recorded) / frameBytes_;
            if (frames > 0) {
                const snd_pcm_sframes_t n =
                    snd_pcm_readi(pcm_, reinterpret_cast<uint8_t*>(header.data) + header.recorded, frames);
                if (n <= 0) break;
                header.recorded += static_cast<uint32_t>(n) * frameBytes_;
                if (static_cast<uint32_t>(n) < frames) break;
            }
            queue_.pop();
            any = true;
        }
        return any ? PcmService::Done : PcmService::Nothing;
    }
    // Failed for good: no longer polled.
    bool failed() const { return failed_; }

private:
    snd_pcm_t* pcm_;
    uint32_t frameBytes_;
    HeaderQueue queue_;
    bool failed_ = false;
};

class AlsaSignals : public WaveSignals {
public:
    AlsaSignals() : stop_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~AlsaSignals() override {
        if (stop_ >= 0) ::close(stop_);
    }

    // Adds to the eventfd's counter. wait() polls it without reading it back, so the request stays
    // up and later waits return Stop as well.
    void requestStop() override {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stop_, &one, sizeof one);
    }

    // Both devices must come from AlsaWaveSystem, as the casts are unchecked; either may be null.
    // One event is reported per call.
    WaveWake wait(WaveOut* out, WaveIn* in) override {
        auto* alsaOut = static_cast<AlsaWaveOut*>(out);
        auto* alsaIn = static_cast<AlsaWaveIn*>(in);
        // A device that is waking up from a suspend is looked at again after a pause, not polled at once.
        int timeoutMs = -1;
        for (;;) {
            if (alsaIn && alsaIn->failed()) alsaIn = nullptr;
            fds_[0] = {stop_, POLLIN, 0};
            int outCount = alsaOut ? std::max(alsaOut->descriptors(fds_.data() + 1, maxDescriptors), 0) : 0;
            int inCount =
                alsaIn ? std::max(alsaIn->descriptors(fds_.data() + 1 + outCount, maxDescriptors), 0) : 0;
            // During the pause only the stop request is polled, because a suspended card's
            // descriptors could report an error at once and spin the loop. Afterwards both devices
            // are serviced without asking ready(), since their events were not polled.
            const bool pausing = timeoutMs >= 0;
            const int ready =
                poll(fds_.data(), static_cast<nfds_t>(pausing ? 1 : 1 + outCount + inCount), timeoutMs);
            if (ready < 0) continue;
            if (fds_[0].revents & POLLIN) return WaveWake::Stop;
            timeoutMs = -1;
            if (alsaOut && (pausing || alsaOut->ready(fds_.data() + 1, outCount))) {
                const PcmService served = alsaOut->service();
                if (served == PcmService::Failed) return WaveWake::OutputFailed;
                if (served == PcmService::Done) return WaveWake::OutputDone;
                if (served == PcmService::Later) timeoutMs = alsa::recoveryRetryMs;
            }
            if (alsaIn && (pausing || alsaIn->ready(fds_.data() + 1 + outCount, inCount))) {
                // A failed input does not end the wait: the top of the next round drops it, and
                // the output goes on alone.
                const PcmService served = alsaIn->service();
                if (served == PcmService::Done) return WaveWake::InputDone;
                if (served == PcmService::Later) timeoutMs = alsa::recoveryRetryMs;
            }
        }
    }

private:
    int stop_;
    std::array<pollfd, 1 + 2 * maxDescriptors> fds_{};
};

} // namespace

AlsaWaveSystem::AlsaWaveSystem(std::vector<alsa::PcmName> outputs, std::vector<alsa::PcmName> inputs)
    : outputs_(std::move(outputs)), inputs_(std::move(inputs)), opener_(&openByName) {}

std::unique_ptr<AlsaWaveSystem> AlsaWaveSystem::machine() {
    return std::make_unique<AlsaWaveSystem>(alsa::hardwarePcms(false), alsa::hardwarePcms(true));
}

bool AlsaWaveSystem::outName(int index, std::string& name) {
    if (index < 0 || index >= outCount()) return false;
    name = outputs_[static_cast<size_t>(index)].description;
    return true;
}

bool AlsaWaveSystem::inName(int index, std::string& name) {
    if (index < 0 || index >= inCount()) return false;
    name = inputs_[static_cast<size_t>(index)].description;
    return true;
}

WaveResult AlsaWaveSystem::queryOut(int index, const WaveFormat& format) {
    if (index < 0 || index >= outCount()) return WaveErrBadDevice;
    return resultOf(testFormat(opener_, outputs_[static_cast<size_t>(index)].pcm, false, format));
}

WaveResult AlsaWaveSystem::queryIn(int index, const WaveFormat& format) {
    if (index < 0 || index >= inCount()) return WaveErrBadDevice;
    return resultOf(testFormat(opener_, inputs_[static_cast<size_t>(index)].pcm, true, format));
}

// The signals object is not needed, since wait() collects the descriptors from the device itself.
// out is replaced only on success and then owns the PCM.
WaveResult AlsaWaveSystem::openOut(int index, const WaveFormat& format, uint32_t bufferFrames, WaveSignals&,
                                   std::unique_ptr<WaveOut>& out) {
    if (index < 0 || index >= outCount()) return WaveErrBadDevice;
    snd_pcm_t* pcm = nullptr;
    lastError_ =
        openPcm(opener_, outputs_[static_cast<size_t>(index)].pcm, false, format, bufferFrames, &pcm);
    if (lastError_ < 0) return resultOf(lastError_);
    out = std::make_unique<AlsaWaveOut>(pcm, format);
    return WaveOk;
}

WaveResult AlsaWaveSystem::openIn(int index, const WaveFormat& format, uint32_t bufferFrames, WaveSignals&,
                                  std::unique_ptr<WaveIn>& out) {
    if (index < 0 || index >= inCount()) return WaveErrBadDevice;
    snd_pcm_t* pcm = nullptr;
    lastError_ = openPcm(opener_, inputs_[static_cast<size_t>(index)].pcm, true, format, bufferFrames, &pcm);
    if (lastError_ < 0) return resultOf(lastError_);
    out = std::make_unique<AlsaWaveIn>(pcm, format);
    return WaveOk;
}

std::unique_ptr<WaveSignals> AlsaWaveSystem::makeSignals() {
    return std::make_unique<AlsaSignals>();
}

std::string AlsaWaveSystem::errorText(WaveResult result) {
    // Set by openOut and openIn alone and cleared by the next open that succeeds; until then it
    // takes precedence over the result passed in.
    if (lastError_ < 0) return snd_strerror(lastError_);
    return result == WaveOk ? "" : "the sound device refused the request";
}

uint32_t AlsaWaveSystem::timeGetTime() {
    // Wraps after 2^32 ms, about 49.7 days; differences taken in uint32_t stay right across the
    // wrap.
    return static_cast<uint32_t>(monotonicNanoseconds() / 1000000u);
}

void AlsaWaveSystem::sleepMilliseconds(uint32_t ms) {
    platform::sleepMilliseconds(ms);
}

} // namespace platform::wave
