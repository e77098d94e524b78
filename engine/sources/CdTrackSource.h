#pragma once
// The TrackSource of an audio-CD track, opened from its entry "X:\TrackNN.cda" on a drive letter that one
// of the CD drive slots holds (CdReader.h). 44100 Hz 16-bit stereo in blocks of one sector (588 frames).
// The source keeps a ring of 768 sectors (about 10 s) around its play position and asks the CD reader to
// fill it ahead of (or behind) the position as it moves; a sector not in the ring yet plays as silence.
// One thread at a time (the deck's loader or timer thread), as every source; the CD reader fills the ring
// meanwhile. close and the destructor return only once the reader no longer uses the source.

#include "engine/sources/SectorRing.h"
#include "engine/sources/TrackSource.h"

#include <cstdint>
#include <string>

class CdTrackSource : public TrackSource {
public:
    static constexpr int32_t framesPerBlock = 588;
    static constexpr int32_t ringSectors = 768;
    static constexpr int32_t firstRequest = 256;
    // open waits this long for the first sectors.
    static constexpr uint32_t openTimeoutMs = 10000;

    CdTrackSource() = default;
    ~CdTrackSource() override { close(); }

    const char* name() const override { return name_.c_str(); }
    int32_t sampleRate() const override { return 44100; }
    int32_t bitRate() const override { return 1411200; }
    bool open(const char* path) override;
    void close() override;
    int32_t blockSize() const override { return framesPerBlock; }
    int32_t blockCount() const override { return length_; }
    int32_t seekBlock(int32_t block) override;
    int32_t currentBlock() const override { return current_; }
    float msPerBlock() const override { return 13.333333f; }
    uint32_t readBlock(int16_t* left, int16_t* right) override;

    // The windows of the ring, for diagnostics and tests.
    SectorRing::Window validWindow() const { return ring_.valid(); }
    SectorRing::Window pendingWindow() const { return ring_.pending(); }
    // Whether the reader is still on a request of this source.
    bool readPending() const { return ring_.busy(); }

private:
    bool driveReady() const;
    bool takeSlot();
    void refillInside(int32_t s);
    void fetchOutside(int32_t s);
    void queueFront(int32_t n);
    void queueBack(int32_t n);
    void queue(int32_t start, int32_t count);
    bool waitForFirstRead() const;

    int32_t slot_ = -1;
    std::string name_;
    int32_t drive_ = 0;
    int32_t firstSector_ = 0;
    int32_t length_ = 0;
    int32_t current_ = 0;
    SectorRing ring_;
};

// The track number NN of an entry "X:\TrackNN.cda" (letter, colon, backslash, "Track", two digits, ".cda"
// in any case); -1 for any other text.
int32_t cdTrackNumberOf(const char* path);
