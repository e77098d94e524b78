#pragma once
// How the ALSA back-ends bring a PCM back from an underrun, an overrun or a suspend without ever waiting on
// it: snd_pcm_recover sleeps a second for every resume that a card still waking up answers with EAGAIN, and
// the stream threads that recover hold their device meanwhile. Here a card that is still waking up is left
// alone and looked at again recoveryRetryMs later, by the stream's next look.

typedef struct _snd_pcm snd_pcm_t;

namespace platform::alsa {

enum class PcmRecovery {
    Fine,      // nothing to recover, or resumed where it stood
    Restarted, // prepared again: what ALSA held is lost (a capture PCM needs starting)
    Later,     // still waking up from a suspend: look again after recoveryRetryMs
    Failed,    // gone for good: disconnected, or it cannot be prepared
};

// How long a card that is still waking up is left before it is looked at again.
constexpr int recoveryRetryMs = 10;

// Brings a PCM in an error state back where it can be, without sleeping: an underrun or overrun is
// prepared again, a suspended PCM resumed (or prepared where it cannot resume). Either way its poll no
// longer reports an error that nothing clears.
PcmRecovery recoverState(snd_pcm_t* pcm);

} // namespace platform::alsa
