#pragma once
// Short MIDI messages as controller input: which control a message moves, on which channel, and the value
// 0..255 it gives, and the first table entry assigned to that control. Pure functions over the caller's
// table; they run once per incoming message and allocate nothing.

#include <cstdint>

class ControllerMapping;
struct ControllerEntry;

// The control codes of ControllerEntry::midiControl.
constexpr int32_t midiNoteCodeBase = 256;
constexpr int32_t midiPitchBendCode = 512;

struct MidiControlValue {
    int32_t code = -1;
    int32_t channel = 0;
    int32_t value = 0; // 0..255
};

// Control change (code = controller, value = data 2 x 2.008), note on and off (code 256 + note, 255 for a
// note on with velocity, else 0) and pitch bend (code 512, the upper data byte doubled). False for other
// messages and for data bytes with the top bit set, which no well-formed message has.
bool decodeMidiMessage(const uint8_t message[3], MidiControlValue& decoded);

// The entry a message operates, or null: the first entry in table order assigned to the message's control
// and listening on its channel (or on any). value receives the entry's new value (scaled by the entry's
// mode, which may move its pick-up state); applying it is the caller's.
ControllerEntry* midiMessageTarget(ControllerMapping& mapping, const uint8_t message[3], bool shift,
                                   int32_t& value);
