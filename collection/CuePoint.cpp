/*
 * Resets, names and compares cue points, with defaults taken from the struct's own initialisers.
 */
#include "collection/CuePoint.h"

#include "collection/TextField.h"

#include <cmath>

void CuePoint::reset() {
    *this = CuePoint();
}

void CuePoint::setName(const char* text) {
    setFieldText(name, text != nullptr ? text : "");
}

bool CuePoint::isAt(const CuePoint& other) const {
    // trunc cuts towards zero, so differences of 0.9 and -0.9 both match while 1.0 does not.
    return std::trunc(position - other.position) == 0.0;
}
