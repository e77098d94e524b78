/*
 * Passes each list's name and create functions to the toolkit's registry, which can then build
 * either by name.
 */
#include "ab/kinds/AudioListKinds.h"

#include "ab/kinds/AudioMidiList.h"
#include "ab/kinds/AudioRoutingList.h"

#include "xgl/src/ControlKindRegistry.h"

void registerAudioListKinds() {
    registerControlKind(AudioRoutingList::name, AudioRoutingList::create);
    registerControlKind(AudioMidiList::name, AudioMidiList::create);
}
