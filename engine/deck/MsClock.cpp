/*
 * Converts the tick counter to the millisecond count TapTempo uses by default.
 */
#include "engine/deck/MsClock.h"

#include "gp/src/Common/Timing.h"

uint32_t tickClockMs() {
    return static_cast<uint32_t>(ticksToMilliseconds(readTickCounter()));
}
