/*
 * Plays the record from startPosition with a single hold move at the given speed.
 */
#include "engine/turntable/PlatterboxTimecodeSignal.h"

PlatterboxTimecodeSignal::PlatterboxTimecodeSignal(double speed, double startPosition)
    : generator_(TimecodeGenerator::Settings{}, startPosition, {TimecodeMove::hold(1.0, speed)}) {}
