/*
 * Turns a three-byte message into a control code, channel and value, then looks up the table entry
 * bound to that control and lets it scale the value. The status byte's high half picks the kind of
 * message and its low half is the channel.
 */
#include "controller/MidiDecoding.h"

#include "controller/ControllerMapping.h"

bool decodeMidiMessage(const uint8_t message[3], MidiControlValue& decoded) {
    uint8_t status = message[0];
    uint8_t data1 = message[1];
    uint8_t data2 = message[2];
    if ((data1 | data2) & 0x80) return false;
    decoded.channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0xB0:
        decoded.code = data1;
        // 127 x 2.008 reaches 255; in integers so that 125 gives 251 exactly.
        decoded.value = data2 * 2008 / 1000;
        return true;
    case 0x90:
        decoded.code = midiNoteCodeBase + data1;
        // A note on with velocity 0 counts as a release, as MIDI defines it.
        decoded.value = data2 != 0 ? 255 : 0;
        return true;
    case 0x80:
        decoded.code = midiNoteCodeBase + data1;
        decoded.value = 0;
        return true;
    case 0xE0:
        decoded.code = midiPitchBendCode;
        // The centre position, upper byte 64, gives 128; the top, 127, gives 254.
        decoded.value = data2 * 2 + (data1 >> 7);
        return true;
    default:
        return false;
    }
}

ControllerEntry* midiMessageTarget(ControllerMapping& mapping, const uint8_t message[3], bool shift,
                                   int32_t& value) {
    MidiControlValue decoded;
    if (!decodeMidiMessage(message, decoded)) return nullptr;
    ControllerEntry* entry = mapping.findMidi(decoded.code, decoded.channel);
    // Without a matching entry the caller's value stays untouched, so the returned pointer has to
    // be tested first.
    if (entry) value = entry->scaleIncoming(decoded.value, shift);
    return entry;
}
