#pragma once
// A simulated Platterbox channel's input: our timecode record played by a TimecodeGenerator at a constant
// speed. Made off the real-time path; fill() allocates nothing. One thread fills at a time.

#include "engine/turntable/TimecodeGenerator.h"
#include "platform/usb/SimUsbSignal.h"

class PlatterboxTimecodeSignal : public platform::SimUsbSignal {
public:
    // speed 1.0 is nominal; startPosition in frames of the record.
    explicit PlatterboxTimecodeSignal(double speed, double startPosition = 1.0e6);

    void fill(int16_t* frames, int32_t count) override { generator_.generate(frames, count); }

private:
    TimecodeGenerator generator_;
};
