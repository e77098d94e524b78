/*
 * Keeps one registrar and a flag that lets it run once.
 */
#include "ab/src/AudioControlKinds.h"

namespace {

AudioControlKindRegistrar installed = nullptr;
bool registered = false;

} // namespace

void setAudioControlKindRegistrar(AudioControlKindRegistrar registrar) {
    installed = registrar;
}

void registerAudioControlKinds() {
    if (registered || !installed) return;
    // Set before the call, so a nested call returns at once.
    registered = true;
    installed();
}
