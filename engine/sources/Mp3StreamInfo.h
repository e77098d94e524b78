#pragma once
// What the first bytes of an MPEG audio stream tell about the whole of it: the average bit rate from a
// Xing or VBRI header when the stream has one, else the first frame's bit rate. A plain value; any thread.

#include <cstddef>
#include <cstdint>

struct Mp3StreamInfo {
    int32_t bitRate = -1; // bits per second; -1 when unknown
    int32_t frames = 0;   // frames the VBR header counts, 0 without one

    // Reads the first valid frame in bytes and the VBR header inside it; fileLength stands in for a byte
    // count the header leaves out. False when the bytes hold no frame header.
    bool prime(const uint8_t* bytes, size_t size, int64_t fileLength);
};
