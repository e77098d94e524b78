#pragma once
// The block a device hands to its callback for every period: the buffers of the ports in use, one float
// buffer a port, each holding frames samples, with the device port number of each buffer. The device owns
// the block and its buffers and fills them on its own thread; the callback reads and writes the buffers
// during the call only.

#include <cstdint>

class MidiEventRing;

struct AudioIoPart {
    int32_t frames = 0;
    int32_t count = 0;         // buffers in use
    float** buffers = nullptr; // count buffers
    int32_t* ports = nullptr;  // the device port number of each buffer
};

struct AudioIoBlock {
    int32_t frames = 0;     // every buffer of the block holds this many samples
    int32_t sampleRate = 0; // the device rate, where the back-end knows it; the engine does not read it
    AudioIoPart input;
    AudioIoPart output;
    MidiEventRing* ring = nullptr; // the device manager's MIDI input ring, or null
};
