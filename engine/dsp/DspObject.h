#pragma once
// Base of every DSP building block. Objects are made by their create... factory, which answers a
// DspResult and hands the object out through an out-parameter (null on failure), and are released by
// destroyDspObject. An object is used by one thread at a time and holds no locks.

#include "engine/dsp/DspResult.h"

#include <new>
#include <utility>

class DspObject {
public:
    virtual ~DspObject() = default;
    DspObject(const DspObject&) = delete;
    DspObject& operator=(const DspObject&) = delete;

protected:
    DspObject() = default;
};

// Deletes any DSP object; null is allowed. Always DSP_OK.
DspResult destroyDspObject(DspObject* object);

// The factories' common tail: build T, run its setup, and hand it out only when both succeeded.
template <class T, class... Args> DspResult makeDspObject(T** out, Args&&... args) {
    *out = nullptr;
    T* object = new (std::nothrow) T(std::forward<Args>(args)...);
    if (!object) return DSP_NO_MEMORY;
    DspResult result = object->setUp();
    if (result != DSP_OK) {
        delete object;
        return result;
    }
    *out = object;
    return DSP_OK;
}
