/*
 * Keeps an ascending list that one thread extends while others search it. insert first lowers the
 * count to the entries below the new frame, has reserve add a chunk if needed, writes the slot and
 * only then raises the count.
 */
#include "engine/deck/OnsetList.h"

#include <new>

OnsetList::~OnsetList() {
    for (int32_t c = 0; c < chunksMade_; ++c)
        delete[] chunks_[c].load(std::memory_order_relaxed);
}

int32_t OnsetList::at(int32_t i) const {
    const std::atomic<int32_t>* chunk = chunks_[i / chunkEntries].load(std::memory_order_acquire);
    return chunk[i % chunkEntries].load(std::memory_order_relaxed);
}

bool OnsetList::reserve(int32_t entries) {
    while (chunksMade_ * chunkEntries < entries) {
        if (chunksMade_ == maxChunks) return false;
        auto* chunk = new (std::nothrow) std::atomic<int32_t>[chunkEntries];
        if (!chunk) return false;
        chunks_[chunksMade_].store(chunk, std::memory_order_release);
        ++chunksMade_;
    }
    return true;
}

bool OnsetList::insert(int32_t frame, int32_t& previous) {
    int32_t n = count_.load(std::memory_order_relaxed);
    // Equal entries are dropped too, so no frame appears twice: inserting 500 into 100, 500, 900
    // leaves 100, 500 with previous 100.
    while (n > 0 && at(n - 1) >= frame)
        --n;
    previous = n > 0 ? at(n - 1) : -1;
    count_.store(n, std::memory_order_release);
    if (!reserve(n + 1)) return false;
    chunks_[n / chunkEntries].load(std::memory_order_relaxed)[n % chunkEntries].store(
        frame, std::memory_order_relaxed);
    count_.store(n + 1, std::memory_order_release);
    return true;
}

int32_t OnsetList::firstAfter(int64_t frame) const {
    int32_t n = count();
    int32_t low = 0;
    int32_t high = n;
    // Halving stops at four candidates or fewer. The scan below may run on to n, so it also finds
    // an answer lying at high itself.
    while (high - low > 4) {
        int32_t mid = low + (high - low) / 2;
        if (at(mid) <= frame)
            low = mid + 1;
        else
            high = mid;
    }
    for (int32_t i = low; i < n; ++i)
        if (at(i) > frame) return i;
    return -1;
}
