#pragma once
// One MPEG audio frame header (ISO/IEC 11172-3 and 13818-3): its fields, and the tables that give bit
// rate, sample rate, frame length and duration. MPEG 2.5 has only 11 sync bits and is not recognised.

#include <cstdint>

struct Mp3FrameHeader {
    int32_t layer = 0;        // 1, 2 or 3
    int32_t bitrateIndex = 0; // 1 .. 14
    int32_t padding = 0;
    int32_t version = 0;     // 1 MPEG-1, 0 MPEG-2 (lower sampling frequencies)
    int32_t channelMode = 0; // 3 is mono
    int32_t sampleRateIndex = 0;
    int32_t bodyLength = 0; // frame length minus the 4 header bytes

    bool isMono() const { return channelMode == 3; }
    int32_t bitRate() const;    // bits per second
    int32_t sampleRate() const; // Hz
    int32_t frameLength() const;
    int32_t samplesPerFrame() const;
    // Layer III side information after the header (and its CRC, when present).
    int32_t sideInfoLength() const;
    float msPerFrame() const;
};

// Parses a header word on its own (the first header of a stream): false for a word without 12 sync bits,
// a free-format or bad bit-rate index, a reserved layer or sample rate, or a Layer II mode the standard
// forbids.
bool parseFrameHeader(uint32_t word, Mp3FrameHeader& header);
// Parses a later header of a stream whose first header was locked: the layer, version and rate are the
// locked ones, only bit rate, padding and mode are read. False for a bad bit-rate index.
bool parseLockedFrameHeader(uint32_t word, const Mp3FrameHeader& locked, Mp3FrameHeader& header);
