#pragma once
// The MIDI device of a MIDI system: always exactly one, "WinMidi", however many ports the system has.

#include "ab/src/BackendFamily.h"

#include <memory>

namespace platform::midi {
class MidiSystem;
}

std::unique_ptr<BackendFamily> winMidiFamily(std::shared_ptr<platform::midi::MidiSystem> system);
