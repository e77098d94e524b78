/*
 * Chooses the default road on the first call and keeps that answer.
 */
#include "engine/dsp/DspRoad.h"

#include "gp/src/Common/SystemInfo.h"

DspRoad defaultDspRoad() {
    static const DspRoad road = hasSse() ? DspRoad::Sse : DspRoad::Generic;
    return road;
}
