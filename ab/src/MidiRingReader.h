#pragma once
// The audio engine's reading of the MIDI input ring for its current device block: the short messages that
// arrived during the last block period are placed at their relative positions in the current block, at the
// engine rate. System-exclusive records are passed over for good. Holds the read position in the ring and
// where it stood when the block began, so that a block's events can be read again.
//
// The audio device thread only; the ring's writer (the MIDI input thread) publishes each record before
// showing it. A plain value.

#include "ab/src/MidiEvent.h"

#include <cstdint>

class AudioStream;

class MidiRingReader {
public:
    // At the start of every device block, before its events are read.
    void beginBlock(const MidiEventRing* ring, int frames);
    // The event at frameOffset (engine frames) of the current block: true when the next short message falls
    // there, copied to event (size 40, kind 1). nextOffset becomes the next message's offset, or -1 when none
    // is left in this block. kind 0 (any) and 1 (short) read the same messages; other kinds give false.
    bool read(const AudioStream& stream, int frameOffset, MidiEvent* event, int kind, int* nextOffset);
    // Back to where the block began.
    void rewind();

    const MidiEventRing* ring() const { return ring_; }
    int32_t readIndex() const { return readIndex_; }
    int32_t blockFrames() const { return blockFrames_; }

private:
    const MidiEventRing* ring_ = nullptr;
    int32_t readIndex_ = 0;
    int32_t blockStartReadIndex_ = 0;
    int32_t blockFrames_ = 0;
};
