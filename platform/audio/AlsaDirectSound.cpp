/*
 * Plays and records through looping byte rings in the DirectSound manner, on top of ALSA PCMs used
 * without blocking. The system object hands out devices for the PCM names it was built with; a
 * device keeps only a name and an opener, and each buffer it creates opens and owns a PCM of its
 * own. No thread here moves the sound: frames pass between ring and PCM when the caller asks for a
 * position, and for playback also on unlock, so a caller has to keep polling, for instance from a
 * timer set with timeSetEvent. Play and start merely raise a flag that the next such pass acts on.
 */
#include "platform/audio/AlsaDirectSound.h"

#include "platform/audio/AlsaRecovery.h"
#include "platform/audio/PeriodicTimer.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/clock/Sleep.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace platform::ds {

namespace {

// Samples are 16-bit throughout, matching the S16_LE format that openPcm sets; a stereo frame is
// thus 4 bytes.
constexpr uint32_t bytesPerSample = 2;

// ALSA's own queue in front of a looping buffer: long enough to ride out a late timer pass, short enough
// not to add much to the latency the back-end chose.
snd_pcm_uframes_t queueFrames(uint32_t loopFrames) {
    // A ring of 8192 frames gives 3072; one of 400 gives 150, raised to 256; one of 16384 gives
    // 6144, cut to 4096. The lower bound can exceed a tiny ring, which is why createBuffer caps
    // the result again.
    return std::clamp<snd_pcm_uframes_t>(loopFrames * 3 / 8, 256, 4096);
}

// Takes 0 or a negative errno as ALSA returns it. A positive value would end up as DsErrGeneric,
// so callers pass on only errors or a plain 0.
DsResult resultOf(int code) {
    switch (code) {
    case 0:
        return DsOk;
    case -EBUSY:
        return DsErrAllocated;
    case -ENOENT:
    case -ENODEV:
    case -ENXIO:
        return DsErrNoDriver;
    case -EINVAL:
        return DsErrBadFormat;
    case -ENOMEM:
        return DsErrOutOfMemory;
    default:
        return DsErrGeneric;
    }
}

// Opens a PCM non-blocking and fixes its format; the queue is asked of ALSA and its real size returned.
int openByName(snd_pcm_t** pcm, const std::string& name, bool capture) {
    return snd_pcm_open(pcm, name.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                        SND_PCM_NONBLOCK);
}

// Returns 0 or a negative ALSA code. The outputs are written only on success, when the caller
// takes over the PCM; each failure after the opening closes it first.
int openPcm(AlsaDsSystem::PcmOpener opener, const std::string& name, bool capture, const DsFormat& format,
            snd_pcm_uframes_t queue, snd_pcm_t** out, snd_pcm_uframes_t* bufferFrames) {
    snd_pcm_t* pcm = nullptr;
    int code = opener(&pcm, name, capture);
    if (code < 0) return code;
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = static_cast<unsigned>(format.rate);
    snd_pcm_uframes_t buffer = queue;
    snd_pcm_uframes_t period = queue / 4;
    // The order matters: each call narrows what the later ones can choose from. Format, channels
    // and rate must match exactly or the opening fails, with resampling allowed so that a
    // converting PCM can accept the rate. Buffer and period sizes are only wishes, and ALSA takes
    // the nearest it can do.
    if ((code = snd_pcm_hw_params_any(pcm, hw)) < 0 ||
        (code = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
        (code = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE)) < 0 ||
        (code = snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(format.channels))) < 0 ||
        (code = snd_pcm_hw_params_set_rate_resample(pcm, hw, 1)) < 0 ||
        (code = snd_pcm_hw_params_set_rate(pcm, hw, rate, 0)) < 0 ||
        (code = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer)) < 0 ||
        (code = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr)) < 0 ||
        (code = snd_pcm_hw_params(pcm, hw)) < 0) {
        snd_pcm_close(pcm);
        return code;
    }
    // The size ALSA settled on, which may be smaller or larger than the queue asked for.
    snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    snd_pcm_uframes_t boundary = 0;
    // The buffer starts the PCM itself (never on the first write), and an underrun stops it.
    if ((code = snd_pcm_sw_params_current(pcm, sw)) < 0 ||
        (code = snd_pcm_sw_params_get_boundary(sw, &boundary)) < 0 ||
        (code = snd_pcm_sw_params_set_start_threshold(pcm, sw, capture ? 1 : boundary)) < 0 ||
        (code = snd_pcm_sw_params(pcm, sw)) < 0) {
        snd_pcm_close(pcm);
        return code;
    }
    *out = pcm;
    *bufferFrames = buffer;
    return 0;
}

// A buffer's PCM as the timer passes find it. One in trouble is brought back without waiting; a card that
// is still waking up from a suspend is left alone until it is due to be looked at again, so that no pass
// holds its device while the card wakes. The servicing thread's own.
class PcmHealth {
public:
    // How the PCM stands for this pass: Later while it is left alone, Failed for good once gone.
    alsa::PcmRecovery check(snd_pcm_t* pcm) {
        if (gone_) return alsa::PcmRecovery::Failed;
        const uint64_t now = monotonicNanoseconds();
        // Until the time is due the PCM is not touched at all; Later is answered from the clock
        // alone.
        if (retryAt_ != 0 && now < retryAt_) return alsa::PcmRecovery::Later;
        retryAt_ = 0;
        const alsa::PcmRecovery state = alsa::recoverState(pcm);
        // Milliseconds are turned into the nanoseconds of the monotonic clock; the 64-bit factor
        // keeps the product from overflowing.
        if (state == alsa::PcmRecovery::Later) retryAt_ = now + alsa::recoveryRetryMs * uint64_t{1000000};
        if (state == alsa::PcmRecovery::Failed) gone_ = true;
        return state;
    }
    bool gone() const { return gone_; }

private:
    uint64_t retryAt_ = 0; // when a card still waking up is looked at again; 0 while none is
    bool gone_ = false;
};

// Restarted counts as usable because the PCM is prepared again and can take frames, though the
// caller still has to start it.
bool usable(alsa::PcmRecovery state) {
    return state == alsa::PcmRecovery::Fine || state == alsa::PcmRecovery::Restarted;
}

// The two regions of a range of a ring.
DsRegions regionsOf(std::vector<uint8_t>& ring, uint32_t offset, uint32_t bytes) {
    DsRegions regions;
    const auto size = static_cast<uint32_t>(ring.size());
    if (size == 0) return regions;
    offset %= size;
    bytes = std::min(bytes, size);
    regions.first = ring.data() + offset;
    regions.firstBytes = std::min(bytes, size - offset);
    if (regions.firstBytes < bytes) {
        regions.second = ring.data();
        regions.secondBytes = bytes - regions.firstBytes;
    }
    return regions;
}

class AlsaBuffer : public DsBuffer {
public:
    // Takes ownership of the PCM. The ring is cut to whole frames, so 1003 bytes of stereo become
    // 1000, and it starts zeroed, which is silence. frameBytes_ has to stay declared before ring_,
    // whose size is computed from it.
    AlsaBuffer(snd_pcm_t* pcm, const DsFormat& format, uint32_t bytes, snd_pcm_uframes_t queue)
        : pcm_(pcm), format_(format), frameBytes_(bytesPerSample * static_cast<uint32_t>(format.channels)),
          ring_(bytes - bytes % frameBytes_), queue_(queue) {}
    ~AlsaBuffer() override { snd_pcm_close(pcm_); }

    uint32_t bytes() const override { return static_cast<uint32_t>(ring_.size()); }
    DsFormat format() const override { return format_; }

    // Polling is what keeps the sound going, as each call first tops up ALSA's queue. The write
    // position is where the next frames will be taken from; the play position lies behind it by
    // the frames ALSA has not played yet. With 1000 stereo frames, 2300 pushed and a delay of 400,
    // play is 900 * 4 = 3600 and write is 300 * 4 = 1200.
    DsResult getCurrentPosition(uint32_t* play, uint32_t* write) override {
        service();
        if (health_.gone()) return DsErrNoDriver;
        const uint64_t frames = ring_.size() / frameBytes_;
        uint64_t played = pushed_;
        if (running_) {
            snd_pcm_sframes_t delay = 0;
            // Capped at pushed_ so that the unsigned subtraction cannot wrap. If the delay is
            // unknown or not positive, play and write coincide.
            if (snd_pcm_delay(pcm_, &delay) == 0 && delay > 0)
                played -= std::min<uint64_t>(static_cast<uint64_t>(delay), pushed_);
        }
        if (play) *play = static_cast<uint32_t>((played % frames) * frameBytes_);
        if (write) *write = static_cast<uint32_t>((pushed_ % frames) * frameBytes_);
        return DsOk;
    }

    // Hands out pointers straight into the ring and takes no mutex. A length over the ring's size
    // is refused, while an offset beyond the end wraps.
    DsResult lock(uint32_t offset, uint32_t bytes, DsRegions& regions) override {
        if (bytes > ring_.size()) return DsErrInvalidParam;
        regions = regionsOf(ring_, offset, bytes);
        return DsOk;
    }

    DsResult unlock(const DsRegions&) override {
        service();
        return DsOk;
    }

    DsResult play() override {
        playing_.store(true, std::memory_order_release);
        return DsOk;
    }

    // Dropping discards what ALSA still holds, and clearing running_ makes the next pass after
    // play() prepare the PCM again. pushed_ is kept, so reading goes on from the same place in the
    // ring.
    DsResult stop() override {
        playing_.store(false, std::memory_order_release);
        snd_pcm_drop(pcm_);
        running_ = false;
        return DsOk;
    }

private:
    // The timer thread's part: hands ALSA the frames that follow what it holds, as far as its queue has room,
    // and starts the PCM on the first pass after play.
    void service() {
        if (!playing_.load(std::memory_order_acquire) || health_.gone()) return;
        if (!running_) {
            // A dropped PCM accepts no frames until it is prepared.
            snd_pcm_prepare(pcm_);
            running_ = true;
            started_ = false;
        }
        if (!recovered()) return;
        snd_pcm_sframes_t room = snd_pcm_avail_update(pcm_);
        // A negative count is an error such as an underrun. After a successful recovery the room
        // is asked for once more, so the queue can be refilled in this same pass.
        if (room < 0) {
            if (!recovered()) return;
            room = snd_pcm_avail_update(pcm_);
            if (room < 0) return;
        }
        // queue_ is never longer than the ring, so a single pass does not send the same ring frame
        // twice.
        auto wanted = std::min<uint64_t>(static_cast<uint64_t>(room), queue_);
        const uint64_t frames = ring_.size() / frameBytes_;
        // A write stops at the ring's end and the loop carries on from its start: with 1000
        // frames, 2900 pushed and 300 wanted, it writes 100 frames from 900 and then 200 from 0.
        // Short writes are continued in the same way.
        while (wanted > 0) {
            const uint64_t at = pushed_ % frames;
            const uint64_t run = std::min(wanted, frames - at);
            const snd_pcm_sframes_t written =
                snd_pcm_writei(pcm_, ring_.data() + at * frameBytes_, static_cast<snd_pcm_uframes_t>(run));
            // Zero or -EAGAIN means the queue takes no more for now, and the rest waits for the
            // next pass. Other errors go through recovery, but the write is not retried here.
            if (written <= 0) {
                if (written < 0 && written != -EAGAIN) recovered();
                break;
            }
            pushed_ += static_cast<uint64_t>(written);
            wanted -= static_cast<uint64_t>(written);
        }
        // Started only after the writes, so that the PCM has frames to play. If the start fails,
        // started_ stays false and the next pass tries again.
        if (!started_ && snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) started_ = snd_pcm_start(pcm_) == 0;
        if (snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING) started_ = true;
    }

    // Whether the PCM can take frames in this pass. After an underrun, or a suspend it could not resume from,
    // it is prepared again and started anew.
    bool recovered() {
        const alsa::PcmRecovery state = health_.check(pcm_);
        if (state == alsa::PcmRecovery::Restarted) started_ = false;
        return usable(state);
    }

    snd_pcm_t* pcm_;
    DsFormat format_;
    uint32_t frameBytes_;
    std::vector<uint8_t> ring_;
    snd_pcm_uframes_t queue_;
    std::atomic<bool> playing_{false};
    // The servicing thread's own.
    bool running_ = false;
    bool started_ = false;
    PcmHealth health_;
    // Counts on across loops and stops; modulo the ring's frames it gives the place in the ring.
    uint64_t pushed_ = 0; // frames handed to ALSA since the buffer was made
};

class AlsaCaptureBuffer : public DsCaptureBuffer {
public:
    AlsaCaptureBuffer(snd_pcm_t* pcm, int channels, uint32_t bytes)
        : pcm_(pcm), frameBytes_(bytesPerSample * static_cast<uint32_t>(channels)),
          ring_(bytes - bytes % frameBytes_) {}
    ~AlsaCaptureBuffer() override { snd_pcm_close(pcm_); }

    uint32_t bytes() const override { return static_cast<uint32_t>(ring_.size()); }

    // Fetches what has arrived before answering. Both positions are the same, since frames counted
    // in captured_ are already in the ring and can be read up to there.
    DsResult getCurrentPosition(uint32_t* capture, uint32_t* read) override {
        service();
        if (health_.gone()) return DsErrNoDriver;
        const uint64_t frames = ring_.size() / frameBytes_;
        const auto at = static_cast<uint32_t>((captured_ % frames) * frameBytes_);
        if (capture) *capture = at;
        if (read) *read = at;
        return DsOk;
    }

    DsResult lock(uint32_t offset, uint32_t bytes, DsRegions& regions) override {
        if (bytes > ring_.size()) return DsErrInvalidParam;
        regions = regionsOf(ring_, offset, bytes);
        return DsOk;
    }

    DsResult unlock(const DsRegions&) override { return DsOk; }

    DsResult start() override {
        capturing_.store(true, std::memory_order_release);
        return DsOk;
    }

    // captured_ is kept, so a later start goes on filling the ring where it left off.
    DsResult stop() override {
        capturing_.store(false, std::memory_order_release);
        snd_pcm_drop(pcm_);
        running_ = false;
        return DsOk;
    }

private:
    // Moves the frames ALSA has ready into the ring, overwriting the oldest ones. The reader is
    // not tracked, so it has to keep up within one ring's length.
    void service() {
        if (!capturing_.load(std::memory_order_acquire) || health_.gone()) return;
        if (!running_) {
            snd_pcm_prepare(pcm_);
            // Capture needs no data beforehand, so it is started right after preparing, unlike
            // playback.
            snd_pcm_start(pcm_);
            running_ = true;
        }
        if (!recovered()) return;
        snd_pcm_sframes_t ready = snd_pcm_avail_update(pcm_);
        // The error is dealt with now, and reading waits for the next pass.
        if (ready < 0) {
            recovered();
            return;
        }
        const uint64_t frames = ring_.size() / frameBytes_;
        // At most one ring's worth per pass, so a pass never overwrites what it has just read;
        // anything beyond stays with ALSA.
        auto wanted = std::min<uint64_t>(static_cast<uint64_t>(ready), frames);
        while (wanted > 0) {
            const uint64_t at = captured_ % frames;
            const uint64_t run = std::min(wanted, frames - at);
            const snd_pcm_sframes_t got =
                snd_pcm_readi(pcm_, ring_.data() + at * frameBytes_, static_cast<snd_pcm_uframes_t>(run));
            if (got <= 0) {
                if (got < 0 && got != -EAGAIN) recovered();
                break;
            }
            captured_ += static_cast<uint64_t>(got);
            wanted -= static_cast<uint64_t>(got);
        }
    }

    // Whether the PCM can give frames in this pass; one prepared again is started again.
    bool recovered() {
        const alsa::PcmRecovery state = health_.check(pcm_);
        // Recovery leaves the PCM prepared but not recording, so it is started at once.
        if (state == alsa::PcmRecovery::Restarted) snd_pcm_start(pcm_);
        return usable(state);
    }

    snd_pcm_t* pcm_;
    uint32_t frameBytes_;
    std::vector<uint8_t> ring_;
    std::atomic<bool> capturing_{false};
    bool running_ = false;
    PcmHealth health_;
    uint64_t captured_ = 0;
};

// What an output PCM offers, asked of its configuration space without starting it.
DsResult probe(AlsaDsSystem::PcmOpener opener, const std::string& pcmName, bool capture, DsCaps* caps,
               int* channels) {
    snd_pcm_t* pcm = nullptr;
    int code = opener(&pcm, pcmName, capture);
    if (code < 0) return resultOf(code);
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    code = snd_pcm_hw_params_any(pcm, hw);
    if (code >= 0) {
        const bool sixteen = snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_S16_LE) == 0;
        const bool stereo = snd_pcm_hw_params_test_channels(pcm, hw, 2) == 0;
        unsigned most = 0;
        snd_pcm_hw_params_get_channels_max(hw, &most);
        if (caps) {
            caps->secondary16Bit = sixteen;
            caps->secondaryStereo = stereo;
            // A sound server or plugin mixes in software: stereo is what the desktop expects of it.
            const snd_pcm_type_t type = snd_pcm_type(pcm);
            caps->emulated = type != SND_PCM_TYPE_HW && type != SND_PCM_TYPE_PLUG;
            caps->maxHw3DStreamingBuffers = most >= 4 ? 4 : 0;
        }
        // A PCM that cannot do stereo reports 0 channels, even if it can do mono.
        if (channels) *channels = stereo ? 2 : 0;
    }
    snd_pcm_close(pcm);
    return resultOf(code < 0 ? code : 0);
}

class AlsaDevice : public DsDevice {
public:
    AlsaDevice(AlsaDsSystem::PcmOpener opener, std::string pcm) : opener_(opener), pcm_(std::move(pcm)) {}

    DsResult setCooperativeLevel(void*) override { return DsOk; }
    DsResult getCaps(DsCaps& caps) override { return probe(opener_, pcm_, false, &caps, nullptr); }
    DsResult compact() override { return DsOk; }
    // ALSA has no primary buffer whose format could be set apart from the stream's: the format travels with
    // the secondary buffer.
    DsResult setPrimaryFormat(const DsFormat& format) override {
        return format.channels > 0 ? DsOk : DsErrInvalidParam;
    }

    // Each buffer opens the PCM anew, so a PCM that admits one user at a time gives DsErrAllocated
    // for a second buffer. For 32768 bytes of stereo, 8192 frames, a queue of 3072 is asked for.
    DsResult createBuffer(const DsFormat& format, uint32_t bytes, std::unique_ptr<DsBuffer>& out) override {
        const uint32_t frameBytes = bytesPerSample * static_cast<uint32_t>(format.channels);
        // At least two whole frames, 8 bytes for stereo, so the ring is never empty and the modulo
        // by its frame count is always defined.
        if (format.channels <= 0 || bytes < frameBytes * 2) return DsErrInvalidParam;
        snd_pcm_t* pcm = nullptr;
        snd_pcm_uframes_t queue = 0;
        const int code = openPcm(opener_, pcm_, false, format, queueFrames(bytes / frameBytes), &pcm, &queue);
        if (code < 0) return resultOf(code);
        // ALSA may grant a longer queue than the ring holds, so the share filled per pass is
        // capped at the ring's frames.
        out = std::make_unique<AlsaBuffer>(pcm, format, bytes,
                                           std::min<snd_pcm_uframes_t>(queue, bytes / frameBytes));
        return DsOk;
    }

private:
    AlsaDsSystem::PcmOpener opener_;
    std::string pcm_;
};

class AlsaCaptureDevice : public DsCaptureDevice {
public:
    AlsaCaptureDevice(AlsaDsSystem::PcmOpener opener, std::string pcm)
        : opener_(opener), pcm_(std::move(pcm)) {}

    DsResult getCaps(int& channels) override { return probe(opener_, pcm_, true, nullptr, &channels); }

    DsResult createBuffer(const DsFormat& format, uint32_t bytes,
                          std::unique_ptr<DsCaptureBuffer>& out) override {
        const uint32_t frameBytes = bytesPerSample * static_cast<uint32_t>(format.channels);
        if (format.channels <= 0 || bytes < frameBytes * 2) return DsErrInvalidParam;
        snd_pcm_t* pcm = nullptr;
        snd_pcm_uframes_t queue = 0;
        // ALSA's capture queue may hold as much as the ring: it is emptied on every pass.
        const int code = openPcm(opener_, pcm_, true, format, bytes / frameBytes, &pcm, &queue);
        if (code < 0) return resultOf(code);
        out = std::make_unique<AlsaCaptureBuffer>(pcm, format.channels, bytes);
        return DsOk;
    }

private:
    AlsaDsSystem::PcmOpener opener_;
    std::string pcm_;
};

std::vector<DsDeviceInfo> infos(const std::vector<alsa::PcmName>& names) {
    std::vector<DsDeviceInfo> list;
    for (const alsa::PcmName& name : names)
        list.push_back({name.pcm, name.description, ""});
    return list;
}

bool listed(const std::vector<alsa::PcmName>& names, const std::string& id) {
    return std::any_of(names.begin(), names.end(), [&](const alsa::PcmName& n) { return n.pcm == id; });
}

} // namespace

AlsaDsSystem::AlsaDsSystem(std::vector<alsa::PcmName> outputs, std::vector<alsa::PcmName> captures)
    : outputs_(std::move(outputs)), captures_(std::move(captures)), opener_(&openByName) {}

AlsaDsSystem::~AlsaDsSystem() {
    std::lock_guard<std::mutex> hold(timersLock_);
    timers_.clear();
}

// The names are gathered once, here; a device plugged in later is not known to this object.
std::unique_ptr<AlsaDsSystem> AlsaDsSystem::machine() {
    return std::make_unique<AlsaDsSystem>(alsa::defaultAndCardPcms(false), alsa::defaultAndCardPcms(true));
}

std::vector<DsDeviceInfo> AlsaDsSystem::outputDevices() {
    return infos(outputs_);
}

std::vector<DsDeviceInfo> AlsaDsSystem::captureDevices() {
    return infos(captures_);
}

// Only names from the output list are accepted, compared exactly. The trial opening reports a busy
// or missing PCM now instead of at the first buffer; out is left alone on failure.
DsResult AlsaDsSystem::create(const std::string& id, std::unique_ptr<DsDevice>& out) {
    if (!listed(outputs_, id)) return DsErrNoDriver;
    const DsResult result = probe(opener_, id, false, nullptr, nullptr);
    if (result != DsOk) return result;
    out = std::make_unique<AlsaDevice>(opener_, id);
    return DsOk;
}

DsResult AlsaDsSystem::createCapture(const std::string& id, std::unique_ptr<DsCaptureDevice>& out) {
    if (!listed(captures_, id)) return DsErrNoDriver;
    const DsResult result = probe(opener_, id, true, nullptr, nullptr);
    if (result != DsOk) return result;
    out = std::make_unique<AlsaCaptureDevice>(opener_, id);
    return DsOk;
}

// Returns 0 when the timer cannot be started, so 0 is never given out as an id.
uint32_t AlsaDsSystem::timeSetEvent(uint32_t periodMs, DsTimerProc proc, void* user) {
    auto timer = std::make_unique<PeriodicTimer>();
    if (!timer->start(periodMs, proc, user)) return 0;
    std::lock_guard<std::mutex> hold(timersLock_);
    const uint32_t id = nextTimer_++;
    // After the highest id the counter wraps to 0, which is skipped.
    if (nextTimer_ == 0) nextTimer_ = 1;
    timers_[id] = std::move(timer);
    return id;
}

// An unknown or already killed id is ignored.
void AlsaDsSystem::timeKillEvent(uint32_t id) {
    std::unique_ptr<PeriodicTimer> timer;
    {
        std::lock_guard<std::mutex> hold(timersLock_);
        auto found = timers_.find(id);
        if (found == timers_.end()) return;
        // Taken out of the map under the lock but stopped after its release, so that stopping one
        // timer does not hold up calls that set or kill others.
        timer = std::move(found->second);
        timers_.erase(found);
    }
    timer->stop();
}

void AlsaDsSystem::sleepMilliseconds(uint32_t ms) {
    // The qualified name picks the free function; without it the method would call itself.
    platform::sleepMilliseconds(ms);
}

uint32_t AlsaDsSystem::timeGetTime() {
    // Wraps to 0 after 2^32 ms, about 49.7 days; unsigned differences between two readings stay
    // right across one wrap.
    return static_cast<uint32_t>(monotonicNanoseconds() / 1000000u);
}

} // namespace platform::ds
