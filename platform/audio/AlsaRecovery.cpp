/*
 * Picks one recovery for each PCM state, a prepare or a resume, and reports the outcome at once,
 * leaving any waiting to the caller.
 */
#include "platform/audio/AlsaRecovery.h"

#include <alsa/asoundlib.h>

namespace platform::alsa {

PcmRecovery recoverState(snd_pcm_t* pcm) {
    switch (snd_pcm_state(pcm)) {
    case SND_PCM_STATE_XRUN:
        return snd_pcm_prepare(pcm) == 0 ? PcmRecovery::Restarted : PcmRecovery::Failed;
    case SND_PCM_STATE_SUSPENDED: {
        const int resumed = snd_pcm_resume(pcm);
        if (resumed == -EAGAIN) return PcmRecovery::Later;
        // A zero from resume counts only if the state has left suspended; otherwise prepare gives
        // up the queued audio to get going again.
        if (resumed == 0 && snd_pcm_state(pcm) != SND_PCM_STATE_SUSPENDED) return PcmRecovery::Fine;
        return snd_pcm_prepare(pcm) == 0 ? PcmRecovery::Restarted : PcmRecovery::Failed;
    }
    case SND_PCM_STATE_DISCONNECTED:
        return PcmRecovery::Failed;
    default:
        return PcmRecovery::Fine;
    }
}

} // namespace platform::alsa
