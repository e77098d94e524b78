/*
 * Scales the tick counter to milliseconds; the cast wraps about every 49.7 days.
 */
#include "ab/src/MidiTime.h"

#include "gp/src/Common/Timing.h"

uint32_t midiClockMilliseconds() {
    return static_cast<uint32_t>(ticksToMilliseconds(readTickCounter()));
}
