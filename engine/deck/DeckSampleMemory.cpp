/*
 * Holds a moving window of the track's blocks in a ring of 16-bit stereo samples, and builds the
 * waveform overview as blocks are written. The loading side calls planLoad, then writeBlock for
 * the planned blocks, then commitLoad, which makes them visible by moving the window. The playing
 * side reads with fetch, which gives silence outside the window and moves the read position that
 * the next plan starts from. Window, position and samples are atomics, so neither side takes a
 * lock here. setFormat has to precede loading, since it sets the block size and drops any plan.
 */
#include "engine/deck/DeckSampleMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float sampleScale = 3.0517578125e-05f; // 1 / 32768

// Scales 16 bits down to 8, so 32767 becomes 127; larger magnitudes are limited instead of
// wrapping.
int8_t columnByte(int32_t value) {
    return static_cast<int8_t>(std::clamp(value / 256, -128, 127));
}

uint16_t packColumn(int32_t maximum, int32_t minimum) {
    // The maximum goes into the low byte and the minimum into the high one, as readOverview takes
    // them apart. Without the uint8_t casts a negative maximum would spread its sign bits over the
    // minimum.
    return static_cast<uint16_t>(static_cast<uint8_t>(columnByte(maximum)) |
                                 (static_cast<uint8_t>(columnByte(minimum)) << 8));
}

} // namespace

DeckSampleMemory::DeckSampleMemory() {
    // clear leaves the ring, fullBand_ and peak_ alone, so they get their first values here.
    for (uint32_t i = 0; i < ringFrames; ++i) {
        ringLeft_[i].store(0, std::memory_order_relaxed);
        ringRight_[i].store(0, std::memory_order_relaxed);
    }
    clear();
    fullBand_.store(true, std::memory_order_relaxed);
    peak_.store(1, std::memory_order_relaxed);
}

void DeckSampleMemory::clear() {
    for (uint32_t c = 0; c < overviewColumns; ++c) {
        overviewBand_[c].store(0, std::memory_order_relaxed);
        overviewLow_[c].store(0, std::memory_order_relaxed);
    }
    bandMax_ = bandMin_ = lowMax_ = lowMin_ = lowState_ = 0;
    sampleRate_.store(44100, std::memory_order_relaxed);
    blockSize_.store(512, std::memory_order_relaxed);
    blockCount_.store(0, std::memory_order_relaxed);
    // The old samples stay in the ring, but an empty window keeps them from being read.
    setWindow(0, 0);
    readPosition_.store(0, std::memory_order_relaxed);
    aheadFraction_.store(0.5f, std::memory_order_relaxed);
    reverse_.store(false, std::memory_order_relaxed);
    plannedReverse_ = false;
    plannedFirst_.store(-1, std::memory_order_relaxed);
    plannedCount_ = 0;
}

void DeckSampleMemory::setFormat(int32_t rate, uint32_t blockSize, uint32_t blockCount, float aheadFraction) {
    sampleRate_.store(rate, std::memory_order_relaxed);
    blockSize_.store(blockSize, std::memory_order_relaxed);
    blockCount_.store(blockCount, std::memory_order_relaxed);
    aheadFraction_.store(aheadFraction, std::memory_order_relaxed);
    // 4096 × 2π × 400 / rate: a one-pole low-pass at 400 Hz in 1/4096.
    splitCoefficient_ = rate > 0 ? static_cast<int32_t>(10294370.807283035 / rate) : 0;
    peak_.store(1, std::memory_order_relaxed);
    // A plan made with the old block size must not be committed under the new one.
    plannedFirst_.store(-1, std::memory_order_relaxed);
    plannedCount_ = 0;
    readPosition_.store(0, std::memory_order_relaxed);
    setWindow(0, 0);
    lowState_ = 0;
    reverse_.store(false, std::memory_order_relaxed);
}

uint32_t DeckSampleMemory::capacityBlocks() const {
    uint32_t size = blockSize();
    return size ? ringFrames / size : 0;
}

uint32_t DeckSampleMemory::currentBlock() const {
    uint32_t size = blockSize();
    if (size == 0) return 0;
    // At the end of the track this is blockCount, one past the last block.
    return std::min(position() / size, blockCount());
}

DeckSampleMemory::Window DeckSampleMemory::window() const {
    // Acquire: the blocks of a window were written before it was published.
    Blocks blocks = blocksOf(window_.load(std::memory_order_acquire));
    int64_t first = blocks.first;
    int64_t end = blocks.end;
    int64_t size = blockSize();
    return {first * size, end * size, size * blockCount()};
}

// A frame counts only inside the window; backwards the window's first frame is never read and the frame
// at its end is not held, so a reverse fetch cannot reach outside what the read-ahead has committed.
int64_t DeckSampleMemory::fetchFrom(int64_t p, bool reverse, uint32_t count, float* left,
                                    float* right) const {
    // Loaded once, so the whole fetch judges its frames by the same window.
    Window w = window();
    if (!reverse) {
        for (uint32_t i = 0; i < count; ++i) {
            bool held = p >= w.low && p < w.high;
            uint32_t index = static_cast<uint32_t>(p) & ringMask;
            left[i] = held ? ringLeft_[index].load(std::memory_order_relaxed) * sampleScale : 0.0f;
            right[i] = held ? ringRight_[index].load(std::memory_order_relaxed) * sampleScale : 0.0f;
            // The position moves on through frames that are not held, so a late load costs sound
            // but not time. It stops at the end of the track.
            if (p < w.end) ++p;
        }
        return p;
    }
    for (uint32_t i = 0; i < count; ++i) {
        bool held = p > w.low && p < w.high;
        uint32_t index = static_cast<uint32_t>(p) & ringMask;
        left[i] = held ? ringLeft_[index].load(std::memory_order_relaxed) * sampleScale : 0.0f;
        right[i] = held ? ringRight_[index].load(std::memory_order_relaxed) * sampleScale : 0.0f;
        // Frame 0 is where reverse play stops; the position stays there and gives silence.
        if (p > 0) --p;
    }
    return p;
}

bool DeckSampleMemory::fetch(uint32_t count, float* left, float* right) {
    int64_t p = fetchFrom(position(), isReverse(), count, left, right);
    // Pairs with the acquire load in planLoad.
    readPosition_.store(static_cast<uint32_t>(p), std::memory_order_release);
    // Only the end of the track is reported, and a fetch that just arrives there already returns
    // true. Reaching the start backwards returns false.
    return p >= int64_t{blockSize()} * blockCount();
}

bool DeckSampleMemory::fetchAt(int32_t offset, uint32_t count, float* left, float* right) const {
    // The read position stays where it is, so callers can look ahead, or behind with a negative
    // offset, without disturbing play.
    int64_t p = fetchFrom(int64_t{position()} + offset, isReverse(), count, left, right);
    return p >= int64_t{blockSize()} * blockCount();
}

void DeckSampleMemory::planForwards(int64_t b, int64_t want, int64_t limit, int64_t& start, int64_t& n) {
    Blocks blocks = blocksOf(window_.load(std::memory_order_relaxed));
    int64_t first = blocks.first;
    int64_t end = blocks.end;
    // A position exactly at end still counts as joined, because the next block to load is the one
    // needed.
    if (b < first || b > end) {
        start = std::max<int64_t>(b - want / 4, 0);
        // After a jump, loading restarts a quarter of want before the position. The window is
        // emptied first, so frames about to be overwritten are no longer read as the old place.
        setWindow(start, start);
        n = limit;
    } else {
        start = end;
        // Tops up to limit blocks ahead of the position: window 10 to 20, b 14 and limit 8 have 6
        // ahead, so 2 more are asked for from block 20.
        n = end - b < limit ? limit - (end - b) : 0;
    }
}

void DeckSampleMemory::planBackwards(int64_t b, int64_t want, int64_t limit, int64_t& start, int64_t& n) {
    Blocks blocks = blocksOf(window_.load(std::memory_order_relaxed));
    int64_t first = blocks.first;
    int64_t end = blocks.end;
    int64_t s = first;
    if (b < first || b > end) {
        // Near the end of the track the restart point must not lie beyond it, or every plan would ask for
        // blocks that do not exist and reverse play would stay silent.
        s = std::min<int64_t>(b + want / 4, blockCount());
        // An empty window at s, from which loading grows downwards.
        setWindow(s, s);
        n = limit;
    } else {
        // Here the blocks below the position count: window 10 to 20, b 14 and limit 8 have 4, so 4
        // more are wanted, which planLoad turns into blocks 6 to 9.
        n = b - first < limit ? limit - (b - first) : 0;
    }
    // For reverse, start is the end of the stretch to load, not its first block.
    start = s;
}

void DeckSampleMemory::planLoad(int32_t* first, int32_t* count, int32_t minBlocks, int32_t maxBlocks) {
    uint32_t size = blockSize();
    int64_t start = -1;
    int64_t n = 0;
    // The direction is kept with the plan, so commitLoad grows the right end even if play turns
    // round in between.
    plannedReverse_ = isReverse();
    if (size != 0) {
        int64_t b = readPosition_.load(std::memory_order_acquire) / size;
        int64_t want = std::max(maxBlocks, minBlocks);
        // Only this share of the ring may lie ahead of the position; the rest is left for audio
        // already passed.
        int64_t limit =
            static_cast<int64_t>(capacityBlocks() * aheadFraction_.load(std::memory_order_relaxed));
        if (!plannedReverse_) {
            planForwards(b, want, limit, start, n);
            n = std::min(n, want);
            // Small top-ups wait until minBlocks are due. The cut at the track's end comes after
            // this test, so a short last piece still loads: 8 blocks from 98 of 100 become 2.
            if (n < minBlocks) n = 0;
            if (start + n > int64_t{blockCount()}) n = std::max<int64_t>(int64_t{blockCount()} - start, 0);
        } else {
            int64_t s = 0;
            planBackwards(b, want, limit, s, n);
            n = std::min(n, want);
            if (n < minBlocks) n = 0;
            // The same at the track's start: 8 blocks wanted below block 3 become 3, starting at
            // 0.
            if (n > s) n = s;
            start = s - n;
        }
    }
    if (n > 0) {
        plannedCount_ = static_cast<int32_t>(n);
        plannedFirst_.store(static_cast<int32_t>(start), std::memory_order_relaxed);
    } else {
        plannedCount_ = 0;
        // With nothing to load the caller gets first -1 and count 0, and commitLoad then does
        // nothing.
        plannedFirst_.store(-1, std::memory_order_relaxed);
        start = -1;
    }
    *first = static_cast<int32_t>(start);
    *count = plannedCount_;
}

void DeckSampleMemory::commitLoad() {
    int64_t planned = plannedFirst();
    // Call only after the planned blocks are all written, since the window vouches for them from
    // then on.
    if (planned < 0) return;
    int64_t capacity = capacityBlocks();
    Blocks blocks = blocksOf(window_.load(std::memory_order_relaxed));
    int64_t first = blocks.first;
    int64_t end = blocks.end;
    if (!plannedReverse_) {
        end = planned + plannedCount_;
        // The ring has overwritten the oldest blocks.
        first = std::max(first, end - capacity);
    } else {
        first = planned;
        // Going backwards the newest blocks are the ones overwritten: with a capacity of 100,
        // window 50 to 150 and blocks 42 to 49 added, the end drops to 142.
        end = std::min(end, planned + capacity);
    }
    setWindow(first, end);
    // Clearing the plan makes a second commit harmless.
    plannedFirst_.store(-1, std::memory_order_relaxed);
}

void DeckSampleMemory::writeBlock(int32_t block, const int16_t* left, const int16_t* right) {
    uint32_t size = blockSize();
    if (block < 0 || size == 0) return;
    bool fullBand = fullBand_.load(std::memory_order_relaxed);
    int32_t peak = peak_.load(std::memory_order_relaxed);
    // Computed in 64 bits, as block times size may exceed 32.
    uint64_t base = uint64_t(uint32_t(block)) * size;
    for (uint32_t i = 0; i < size; ++i) {
        uint64_t p = base + i;
        uint32_t index = static_cast<uint32_t>(p) & ringMask;
        // Widened before taking magnitudes, so -32768 counts as 32768, and the sum of both
        // channels cannot overflow.
        int32_t l = left[i];
        int32_t r = right[i];
        ringLeft_[index].store(left[i], std::memory_order_relaxed);
        ringRight_[index].store(right[i], std::memory_order_relaxed);
        peak = std::max({peak, std::abs(l), std::abs(r)});
        int32_t m = (l + r) >> 1;
        // A step of splitCoefficient_ / 4096 towards the input. At 44100 Hz the coefficient is
        // 233, so from 0 an input of 16384 moves the state to 932. The state carries over between
        // blocks, which therefore affect each other in the order written.
        lowState_ += ((m - lowState_) * splitCoefficient_) >> 12;
        // Without full band the low part is taken out, leaving the band overview what lies above
        // the split.
        if (!fullBand) m -= lowState_;
        bandMax_ = std::max(bandMax_, m);
        bandMin_ = std::min(bandMin_, m);
        lowMax_ = std::max(lowMax_, lowState_);
        lowMin_ = std::min(lowMin_, lowState_);
        // The mask needs framesPerColumn to be a power of two. A column is stored at its first
        // frame, so it shows the peaks gathered up to that frame.
        if ((p & (framesPerColumn - 1)) == 0) storeColumn(p);
    }
    peak_.store(peak, std::memory_order_relaxed);
}

void DeckSampleMemory::storeColumn(uint64_t frame) {
    // Columns wrap round like the samples, so later parts of a long track replace earlier ones.
    uint32_t c = static_cast<uint32_t>(frame >> 10) & (overviewColumns - 1);
    overviewBand_[c].store(packColumn(bandMax_, bandMin_), std::memory_order_relaxed);
    overviewLow_[c].store(packColumn(lowMax_, lowMin_), std::memory_order_relaxed);
    if (fullBand_.load(std::memory_order_relaxed)) {
        // The peaks shrink instead of being cleared, so the drawn wave falls off gradually: 20000
        // goes on as 18000 here, or as 10000 when halved.
        bandMax_ = static_cast<int32_t>(bandMax_ * 0.9);
        bandMin_ = static_cast<int32_t>(bandMin_ * 0.9);
    } else {
        bandMax_ /= 2;
        bandMin_ /= 2;
    }
    lowMax_ /= 2;
    lowMin_ /= 2;
}

void DeckSampleMemory::readOverview(int32_t kind, double startMs, uint8_t* out, uint32_t columns) const {
    const std::atomic<uint16_t>* overview = kind == 1 ? overviewLow_ : overviewBand_;
    double start = std::clamp(startMs * 44100 * 0.001 + 0.5, -1e15, 1e15);
    if (std::isnan(start)) start = 0.0;
    // A fraction of a column per output column for rates below 44100 Hz.
    double step = sampleRate() / 44100.0;
    // x counts source columns and the start is in 44100 Hz frames, so step converts the rate. At
    // 22050 Hz step is 0.5: 1000 ms starts at column 21.5 and each source column is shown about
    // twice.
    double x = std::trunc(start) * step / framesPerColumn;
    int64_t size = blockSize();
    Blocks blocks = blocksOf(window_.load(std::memory_order_acquire));
    // Window limits in columns; outside them the overview may still hold another part of the
    // track.
    int64_t low = (blocks.first * size) >> 10;
    int64_t high = (blocks.end * size) >> 10;
    for (uint32_t j = 0; j < columns; ++j, x += step) {
        // Skipped columns keep what the caller put in out, which waveOverview relies on.
        if (x < 0.0) continue;
        int64_t c = static_cast<int64_t>(x);
        if (c < low || c >= high) continue;
        uint16_t pair = overview[c & (overviewColumns - 1)].load(std::memory_order_relaxed);
        out[2 * j] = static_cast<uint8_t>(pair & 0xFF);
        out[2 * j + 1] = static_cast<uint8_t>(pair >> 8);
    }
}
