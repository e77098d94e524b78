#pragma once
// One entry of the mix recorder's list: a control parameter in one slot that a mix records, with its
// override marks. Owned by the MixRecorder; the parameter belongs to the engine.

#include <cstdint>

class ControlParameter;

struct RecordedParameter {
    static constexpr uint16_t overridable = 1; // a live change takes the parameter over from playback
    static constexpr uint16_t takenOver = 2;

    uint8_t slot = 0;
    ControlParameter* parameter = nullptr;
    uint16_t flags = 0;
};
