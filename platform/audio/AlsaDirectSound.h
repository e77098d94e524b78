#pragma once
// The looping-buffer sound system over ALSA. Each output buffer is a software ring of the size the back-end
// asks for, in front of a non-blocking ALSA PCM whose own queue is kept short: whenever the buffer's cursors
// are read or a region is unlocked, the frames that follow what ALSA already holds are handed to it, as far
// as its queue has room. The write cursor is the end of what ALSA holds; the play cursor trails it by ALSA's
// delay. Capture is the mirror image: whatever ALSA has captured is read into the ring, and the capture and
// read cursors both stand at its end. An underrun, overrun or suspend is recovered on the next pass, never by
// waiting: a card still waking up from a suspend is left alone, its cursors standing still, and tried again
// about 10 ms later (AlsaRecovery.h). A PCM that cannot be recovered (its device disconnected) is gone, and
// its cursors answer DsErrNoDriver.
//
// Timers are PeriodicTimer threads. Threads as in DirectSoundApi.h: play and start only mark the buffer as
// running; the timer thread that services the buffer starts the PCM, so every ALSA call on a running buffer
// is made by that one thread, and stop is made after the timer is killed.

#include "platform/audio/AlsaDevices.h"
#include "platform/audio/DirectSoundApi.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

typedef struct _snd_pcm snd_pcm_t;

namespace platform {
class PeriodicTimer;
}

namespace platform::ds {

class AlsaDsSystem : public DsSystem {
public:
    // The given PCMs; the first of each list is the default.
    AlsaDsSystem(std::vector<alsa::PcmName> outputs, std::vector<alsa::PcmName> captures);
    ~AlsaDsSystem() override;
    // The machine's: "default" first, then each card's "sysdefault".
    static std::unique_ptr<AlsaDsSystem> machine();

    std::vector<DsDeviceInfo> outputDevices() override;
    std::vector<DsDeviceInfo> captureDevices() override;
    DsResult create(const std::string& id, std::unique_ptr<DsDevice>& out) override;
    DsResult createCapture(const std::string& id, std::unique_ptr<DsCaptureDevice>& out) override;
    uint32_t timeSetEvent(uint32_t periodMs, DsTimerProc proc, void* user) override;
    void timeKillEvent(uint32_t id) override;
    void sleepMilliseconds(uint32_t ms) override;
    uint32_t timeGetTime() override;

    // How a PCM is opened by name, non-blocking (snd_pcm_open); tests put PCMs of their own in its place.
    using PcmOpener = int (*)(snd_pcm_t** pcm, const std::string& name, bool capture);
    void setPcmOpener(PcmOpener opener) { opener_ = opener; }

private:
    std::vector<alsa::PcmName> outputs_;
    std::vector<alsa::PcmName> captures_;
    std::mutex timersLock_;
    std::map<uint32_t, std::unique_ptr<PeriodicTimer>> timers_;
    uint32_t nextTimer_ = 1;
    PcmOpener opener_;
};

} // namespace platform::ds
