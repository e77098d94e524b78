#pragma once
// Finds the MPEG audio frames of a file and builds the index of their offsets that gives an MP3 source its
// random access: one entry per frame. It skips a leading ID3v2 tag and locks on the first valid header
// (sync, version, rate and mono state), so stray sync words in the audio data are not taken for frames.
// Constant-rate files are indexed from their first 768 frames plus a short search near the end; the
// entries beyond are estimates, placed on the real header when a seek needs them. The estimate is checked
// at a few frames spread over the file first, and a file whose frames do not stand where it puts them (its
// rate changes after the first frames) is scanned as a variable-rate file is: header by header. Runs on the
// deck's loader thread, then serves reads on its timer thread; one thread at a time. The scanner owns its
// file.

#include "engine/sources/Mp3FrameHeader.h"
#include "gp/src/Common/FileStream.h"

#include <cstdint>
#include <memory>
#include <vector>

class Mp3StreamScanner {
public:
    static constexpr uint32_t firstPassFrames = 768;
    // The index stops here: INT32_MAX / 1152 frames (13.5 hours at 44.1 kHz) keeps every frame count of the
    // deck within 32 bits.
    static constexpr uint32_t maxFrames = 1864135;

    Mp3StreamScanner();
    ~Mp3StreamScanner();
    Mp3StreamScanner(const Mp3StreamScanner&) = delete;
    Mp3StreamScanner& operator=(const Mp3StreamScanner&) = delete;

    // Scans the file; false when it cannot be read or holds no frame. The stream then stands at frame 0.
    bool open(const Path& path);
    void close();
    // Finds the next frame header from the scan position and steps over the frame; false when the stream
    // ends or too many sync words fail to parse.
    bool readHeader();
    // Positions the stream at frame n (clamped to the index); false for an empty index.
    bool seekFrame(int32_t n);
    // Raw bytes from the stream; returns the count delivered.
    size_t read(void* buffer, size_t bytes);
    int64_t fileLength() const { return fileLength_; }

    int32_t frameCount() const { return static_cast<int32_t>(index_.size()); }
    uint32_t frameOffset(int32_t n) const { return index_[size_t(n)]; }
    // The entries from here on were estimated rather than scanned.
    int32_t firstEstimatedFrame() const { return estimatedFrom_; }
    bool isVariableBitRate() const { return variableBitRate_; }
    int32_t currentFrame() const { return currentFrame_; }
    const Mp3FrameHeader& firstHeader() const { return locked_; }
    const Mp3FrameHeader& header() const { return header_; }

private:
    uint64_t skipId3v2();
    // A frame of the estimate, checked against the frame headers of the file.
    struct Anchor {
        int64_t frame;
        uint64_t offset;
    };
    enum class Placement { Found, Misplaced, Missing };

    void firstPass();
    void estimateRest();
    Placement checkAnchor(int64_t frame, Anchor& last);
    void scanRest();
    bool append(uint64_t offset);
    bool peekWord(uint64_t offset, uint32_t& word);
    bool passesSync(uint32_t word) const;
    bool parse(uint32_t word, Mp3FrameHeader& header) const;
    bool isFrameAt(uint64_t offset, bool confirm);
    bool readConfirmedHeader();
    bool resolveEstimate(int32_t n);

    Mp3FrameHeader header_;
    FileStream stream_;
    bool headerLocked_ = false;
    uint32_t lockedBits_ = 0;
    Mp3FrameHeader locked_;
    bool variableBitRate_ = false;
    std::vector<uint32_t> index_;
    int32_t currentFrame_ = -1;
    bool opening_ = false;

    int32_t estimatedFrom_ = 0;
    uint64_t distanceSum_ = 0;
    int32_t firstBitRate_ = 0;
    int64_t fileLength_ = 0;
    uint64_t position_ = 0;   // where the header search goes on
    uint64_t frameStart_ = 0; // offset of the header readHeader found last
    std::unique_ptr<uint8_t[]> window_;
    uint64_t windowStart_ = 0;
    size_t windowLength_ = 0;
    // What the window's next refill reads: a check of the estimate reads little, the scans read it whole.
    size_t nextFill_;
};
