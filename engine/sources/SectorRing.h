#pragma once
// The window of raw CD sectors that a CD track source keeps around its play position: capacity units of
// unit-size bytes, sector s in unit s mod capacity. The valid window holds data; the pending window is what
// the valid window becomes once the outstanding read has completed, so the units it adds are the ones a
// read may still be writing.
// Threads: the deck thread reads sectors of the valid window without a lock; the CD reader stores into the
// pending window. Every window change (extend, reset, store, commit, rollback) is made under the CD
// module's request lock; the windows themselves are atomic so that the lock-free reads see whole windows.

#include <atomic>
#include <cstdint>
#include <memory>

class SectorRing {
public:
    struct Window {
        int32_t start = 0;
        int32_t count = 0;
        int32_t end() const { return start + count; }
        bool contains(int32_t s) const { return s >= start && s < end(); }
    };

    // Returned by behind() when nothing lies behind the window's start.
    static constexpr int32_t farBehind = 0x10000000;

    // Allocates the storage (std::bad_alloc when there is none) and resets at 0.
    void init(uint32_t unitSize, int32_t capacity);
    bool isAllocated() const { return units_ != nullptr; }
    int32_t capacity() const { return capacity_; }

    void reset(int32_t s);
    // Prepare a read of n sectors after (before) the valid window; return the first sector to read.
    int32_t extendFront(int32_t n);
    int32_t extendBack(int32_t n);
    // Copies those of count sectors from first on that the pending window adds to the valid one.
    void store(int32_t first, const uint8_t* data, int32_t count);
    void commit();
    void rollback();
    bool busy() const;

    // Copies sector s into buffer when it is valid; else fills buffer with zeros and returns false.
    bool copyOut(int32_t s, uint8_t* buffer) const;
    // The bytes of sector s, null when it is not valid.
    const uint8_t* validSector(int32_t s) const;

    bool inValid(int32_t s) const { return valid().contains(s); }
    bool inPending(int32_t s) const { return pending().contains(s); }
    int32_t distance(int32_t s) const;
    int32_t behind(int32_t s) const;
    int32_t ahead(int32_t s) const;

    Window valid() const { return unpack(valid_.load(std::memory_order_acquire)); }
    Window pending() const { return unpack(pending_.load(std::memory_order_acquire)); }

private:
    static uint64_t pack(Window w) { return uint64_t(uint32_t(w.start)) << 32 | uint32_t(w.count); }
    static Window unpack(uint64_t v) { return {int32_t(uint32_t(v >> 32)), int32_t(uint32_t(v))}; }
    void setValid(Window w) { valid_.store(pack(w), std::memory_order_release); }
    void setPending(Window w) { pending_.store(pack(w), std::memory_order_release); }
    uint8_t* unit(int32_t s) const;

    std::unique_ptr<uint8_t[]> units_;
    uint32_t unitSize_ = 0;
    int32_t capacity_ = 0;
    std::atomic<uint64_t> valid_{0};
    std::atomic<uint64_t> pending_{0};
};
