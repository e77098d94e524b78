#pragma once
// A deck reads its track through a TrackSource: 16-bit stereo audio in blocks of a fixed number of frames,
// with random access by block. open closes whatever was open and returns true only when the source can
// deliver audio; every header value is checked there, so the reads and the deck's arithmetic later never
// meet a zero or absurd rate or block size.
// readBlock fills blockSize frames of both arrays (mono material in both; frames past the end of the track
// are zero) and returns the frames of real audio it delivered, 0 at the end. seekBlock (n) makes the next
// readBlock deliver block n; currentBlock is the block the next read delivers.
// A source belongs to one thread at a time (the deck's loader or timer thread); the deck owns it.

#include <cstdint>

class TrackSource {
public:
    virtual ~TrackSource() = default;

    virtual const char* name() const { return nullptr; }
    virtual int32_t sampleRate() const { return 44100; }
    // Bits per second; -1 when there is none.
    virtual int32_t bitRate() const { return -1; }
    virtual int32_t lengthFrames() const;
    // The path in the program's own form (a Path's full text).
    virtual bool open(const char* path) = 0;
    virtual void close() {}
    virtual int32_t blockSize() const = 0;
    virtual int32_t blockCount() const = 0;
    virtual int32_t seekBlock(int32_t block) = 0;
    virtual int32_t currentBlock() const = 0;
    // The duration of one block at the source's own rate.
    virtual float msPerBlock() const = 0;
    virtual uint32_t readBlock(int16_t* left, int16_t* right) = 0;

protected:
    TrackSource() = default;
    TrackSource(const TrackSource&) = delete;
    TrackSource& operator=(const TrackSource&) = delete;
};
