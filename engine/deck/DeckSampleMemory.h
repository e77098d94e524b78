#pragma once
// The decoded audio of a deck near its play position: two rings of 16-bit samples of 2,097,152 frames
// (about 47 s at 44.1 kHz), a window [firstBlock, endBlock) of whole source blocks that the rings hold, the
// read position, the peak level and two coarse overviews (one byte pair per 1024 frames).
//
// Threads: the deck timer thread plans, writes, commits and cancels (under the deck's stream lock); the
// real-time render fetches and moves the position (under the render lock); the GUI reads overviews and
// positions. There is no common lock: the writer only fills blocks outside the window and publishes them
// by moving the window (release), the reader takes the window once per fetch (acquire) and reads only what
// it holds; everything else comes out as silence. The reader publishes its position after its reads
// (release) and the planner takes it (acquire), so slots the reader has left are free for the writer. clear
// and setFormat belong to the deck's load and unload, which hold both deck locks. The object is 8 MB: it
// lives inside a heap-allocated deck.

#include <atomic>
#include <cstdint>

class DeckSampleMemory {
public:
    static constexpr uint32_t ringFrames = 2097152;
    static constexpr uint32_t ringMask = ringFrames - 1;
    static constexpr uint32_t overviewColumns = 4096;
    static constexpr uint32_t framesPerColumn = 1024;

    DeckSampleMemory();
    DeckSampleMemory(const DeckSampleMemory&) = delete;
    DeckSampleMemory& operator=(const DeckSampleMemory&) = delete;

    // Empty window, no plan, overviews zeroed, format 44100 Hz / 512 / 0 blocks. The rings are not touched:
    // nothing outside the window is ever read, and clearing 8 MB would stall the render that waits for load.
    void clear();
    // A new track. The peak starts again at 1; the window and position go back to 0.
    void setFormat(int32_t rate, uint32_t blockSize, uint32_t blockCount, float aheadFraction);

    void setReverse(bool reverse) { reverse_.store(reverse, std::memory_order_relaxed); }
    bool isReverse() const { return reverse_.load(std::memory_order_relaxed); }
    void setPosition(uint32_t frame) { readPosition_.store(frame, std::memory_order_release); }
    uint32_t position() const { return readPosition_.load(std::memory_order_relaxed); }
    // min(position / blockSize, blockCount).
    uint32_t currentBlock() const;

    // count frames from the read position in the current direction as floats (value / 32768), moving the
    // position with them; frames not held are silence. True when the position has reached the track's end.
    bool fetch(uint32_t count, float* left, float* right);
    // The same from position + offset, leaving the position alone.
    bool fetchAt(int32_t offset, uint32_t count, float* left, float* right) const;

    // The blocks the read-ahead should read next: at least minBlocks, at most max(minBlocks, maxBlocks), and
    // no further than the ahead fraction of the ring beyond the play position. first -1, count 0: nothing.
    void planLoad(int32_t* first, int32_t* count, int32_t minBlocks, int32_t maxBlocks);
    // Stores blockSize frames of a block of the pending plan, feeding the peak and the overviews.
    void writeBlock(int32_t block, const int16_t* left, const int16_t* right);
    void commitLoad();
    void cancelLoad() { plannedFirst_.store(-1, std::memory_order_relaxed); }

    // Byte pairs (maximum, minimum) of the held columns from startMs on; kind 1 the low band, else the band
    // overview. Columns outside the window are left as they are.
    void readOverview(int32_t kind, double startMs, uint8_t* out, uint32_t columns) const;
    // 32768 / the largest sample written since setFormat.
    float peakGain() const {
        return 32768.0f * (1.0f / static_cast<float>(peak_.load(std::memory_order_relaxed)));
    }
    void setFullBand(bool fullBand) { fullBand_.store(fullBand, std::memory_order_relaxed); }

    int32_t sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
    uint32_t blockSize() const { return blockSize_.load(std::memory_order_relaxed); }
    uint32_t blockCount() const { return blockCount_.load(std::memory_order_relaxed); }
    int32_t firstBlock() const { return blocksOf(window_.load(std::memory_order_acquire)).first; }
    int32_t endBlock() const { return blocksOf(window_.load(std::memory_order_acquire)).end; }
    int32_t plannedFirst() const { return plannedFirst_.load(std::memory_order_relaxed); }
    // The direction the pending plan was made for (timer thread).
    bool isPlanReverse() const { return plannedReverse_; }
    // Blocks the ring holds at the present block size.
    uint32_t capacityBlocks() const;

private:
    struct Blocks {
        int32_t first;
        int32_t end;
    };
    static Blocks blocksOf(uint64_t word) { return {int32_t(uint32_t(word)), int32_t(uint32_t(word >> 32))}; }
    void setWindow(int64_t first, int64_t end) {
        window_.store(uint64_t(uint32_t(first)) | (uint64_t(uint32_t(end)) << 32), std::memory_order_release);
    }
    struct Window {
        int64_t low;  // first frame held
        int64_t high; // one past the last frame held
        int64_t end;  // frames in the track
    };
    Window window() const;
    int64_t fetchFrom(int64_t position, bool reverse, uint32_t count, float* left, float* right) const;
    void planForwards(int64_t b, int64_t want, int64_t limit, int64_t& start, int64_t& n);
    void planBackwards(int64_t b, int64_t want, int64_t limit, int64_t& start, int64_t& n);
    void storeColumn(uint64_t frame);

    // Relaxed atomics, plain moves on amd64: where a restarted window rewrites a slot the reader is still
    // reading, it rewrites the same frame, and that must not be undefined behaviour.
    std::atomic<int16_t> ringLeft_[ringFrames];
    std::atomic<int16_t> ringRight_[ringFrames];
    // One word a column: maximum in the low byte, minimum in the high byte, so the GUI reads a pair whole.
    std::atomic<uint16_t> overviewBand_[overviewColumns];
    std::atomic<uint16_t> overviewLow_[overviewColumns];

    // The timer thread's running values.
    int32_t bandMax_ = 0;
    int32_t bandMin_ = 0;
    int32_t lowMax_ = 0;
    int32_t lowMin_ = 0;
    int32_t lowState_ = 0;
    int32_t splitCoefficient_ = 0;
    bool plannedReverse_ = false;
    int32_t plannedCount_ = 0;

    std::atomic<bool> fullBand_{true};
    std::atomic<int32_t> sampleRate_{44100};
    std::atomic<uint32_t> blockSize_{512};
    std::atomic<uint32_t> blockCount_{0};
    // firstBlock and endBlock in one word, so a reader never pairs one window's start with another's end.
    std::atomic<uint64_t> window_{0};
    std::atomic<uint32_t> readPosition_{0};
    std::atomic<float> aheadFraction_{0.5f};
    std::atomic<bool> reverse_{false};
    std::atomic<int32_t> plannedFirst_{-1};
    std::atomic<int32_t> peak_{1};
};
