/*
 * Deletes through the virtual destructor, so the derived class's cleanup runs.
 */
#include "engine/dsp/DspObject.h"

DspResult destroyDspObject(DspObject* object) {
    delete object;
    return DSP_OK;
}
