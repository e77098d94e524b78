#pragma once
// The double-buffered wave devices over ALSA PCMs: one period a buffer, two periods in ALSA's queue. A
// written buffer goes to ALSA at once (non-blocking) and is done when ALSA's delay shows that its last frame
// has been played; an input buffer is filled from the capture PCM and done when full. The stop request is an
// eventfd; the stream thread polls it together with the PCMs' descriptors, the stop request first. An
// underrun or overrun marks the buffers in flight done and the stream goes on; so does a suspend the PCM
// resumes from. A PCM that fails for good (its device disconnected) is never polled again: an output ends
// the wait with OutputFailed, an input is left out of it.

#include "platform/audio/AlsaDevices.h"
#include "platform/audio/WaveApi.h"

#include <string>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;

namespace platform::wave {

class AlsaWaveSystem : public WaveSystem {
public:
    AlsaWaveSystem(std::vector<alsa::PcmName> outputs, std::vector<alsa::PcmName> inputs);
    // Every PCM device of every card.
    static std::unique_ptr<AlsaWaveSystem> machine();

    int outCount() override { return static_cast<int>(outputs_.size()); }
    bool outName(int index, std::string& name) override;
    WaveResult queryOut(int index, const WaveFormat& format) override;
    int inCount() override { return static_cast<int>(inputs_.size()); }
    bool inName(int index, std::string& name) override;
    WaveResult queryIn(int index, const WaveFormat& format) override;
    WaveResult openOut(int index, const WaveFormat& format, uint32_t bufferFrames, WaveSignals& signals,
                       std::unique_ptr<WaveOut>& out) override;
    WaveResult openIn(int index, const WaveFormat& format, uint32_t bufferFrames, WaveSignals& signals,
                      std::unique_ptr<WaveIn>& out) override;
    std::unique_ptr<WaveSignals> makeSignals() override;
    // The text of the last ALSA failure behind a result.
    std::string errorText(WaveResult result) override;
    uint32_t timeGetTime() override;
    void sleepMilliseconds(uint32_t ms) override;

    // How a PCM is opened by name, non-blocking (snd_pcm_open); tests put PCMs of their own in its place.
    using PcmOpener = int (*)(snd_pcm_t** pcm, const std::string& name, bool capture);
    void setPcmOpener(PcmOpener opener) { opener_ = opener; }

private:
    std::vector<alsa::PcmName> outputs_;
    std::vector<alsa::PcmName> inputs_;
    int lastError_ = 0;
    PcmOpener opener_;
};

} // namespace platform::wave
