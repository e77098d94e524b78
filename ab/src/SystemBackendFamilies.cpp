// The machine's own driver families, in the device manager's order: ASIO drivers over the JACK servers that
// answer, the MIDI device over the ALSA sequencer, the "DS " devices over the desktop's default PCM and each
// card's default, and the "MME " devices over every PCM device of every card.

#include "ab/src/BackendFamily.h"
#include "ab/src/asio/AsioFamily.h"
#include "ab/src/ds/DirectSoundFamily.h"
#include "ab/src/midi/WinMidiFamily.h"
#include "ab/src/mme/MmeFamily.h"
#include "platform/audio/AlsaDirectSound.h"
#include "platform/audio/AlsaWave.h"
#include "platform/audio/JackAsioDriver.h"
#include "platform/midi/AlsaSeqMidi.h"

BackendFamilies systemBackendFamilies() {
    BackendFamilies families;
    families.push_back(asioFamily(std::make_shared<platform::asio::JackDriverList>()));
    families.push_back(winMidiFamily(std::make_shared<platform::midi::AlsaSeqMidi>()));
    families.push_back(
        directSoundFamily(std::shared_ptr<platform::ds::DsSystem>(platform::ds::AlsaDsSystem::machine())));
    families.push_back(
        mmeFamily(std::shared_ptr<platform::wave::WaveSystem>(platform::wave::AlsaWaveSystem::machine())));
    return families;
}
