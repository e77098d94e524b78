#pragma once
// What a simulated USB audio device plays into its input stream and where its output stream goes. Both are
// called on the thread that streams from the device (a real-time thread): they allocate nothing, do no file
// I/O and take no lock that a slow thread holds. Frames are interleaved 16-bit stereo, left first.

#include <cstdint>

namespace platform {

class SimUsbSignal {
public:
    virtual ~SimUsbSignal() = default;
    virtual void fill(int16_t* frames, int32_t count) = 0;
};

class SimUsbSink {
public:
    virtual ~SimUsbSink() = default;
    virtual void consume(const int16_t* frames, int32_t count) = 0;
};

} // namespace platform
