#pragma once
// Owning pointers for DSP objects in tests.

#include "engine/dsp/DspObject.h"

#include <memory>

struct DspDeleter {
    void operator()(DspObject* object) const { destroyDspObject(object); }
};

template <class T> using DspPtr = std::unique_ptr<T, DspDeleter>;
