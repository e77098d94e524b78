#include "collection/TrackMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SELVANE_TRACKS_ON_HEAP 1
#else
#define SELVANE_TRACKS_ON_HEAP 0
#endif

namespace {

constexpr size_t blockSize = size_t{4} << 20;
constexpr size_t slotAlignment = alignof(std::max_align_t);

struct Block {
    char* base;
    size_t used; // bytes handed out from the start
    size_t live; // records not yet deleted
};

// Made on first use and never destroyed: a record may be deleted while the program's statics go.
struct Blocks {
    std::mutex lock;
    std::vector<Block> list; // by base address
    char* current = nullptr; // the block records are handed out from
};

Blocks& blocks() {
    static Blocks* const instance = new Blocks();
    return *instance;
}

// The number of blocks, read without the lock: a program that never reads in bulk pays nothing more to
// delete a record.
std::atomic<size_t> blockCount{0};

// A block aligned to its size (so that the large pages cover it whole), or null.
char* mapBlock() {
    void* raw = mmap(nullptr, 2 * blockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + blockSize - 1) & ~(blockSize - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = start + 2 * blockSize;
    if (end > aligned + blockSize)
        munmap(reinterpret_cast<void*>(aligned + blockSize), end - aligned - blockSize);
    char* block = reinterpret_cast<char*>(aligned);
    madvise(block, blockSize, MADV_HUGEPAGE); // a hint: without large pages the block works as well
    return block;
}

// The block of list that holds address, or list.end().
std::vector<Block>::iterator blockOf(std::vector<Block>& list, const void* address) {
    const char* at = static_cast<const char*>(address);
    auto after = std::upper_bound(list.begin(), list.end(), at,
                                  [](const char* a, const Block& block) { return a < block.base; });
    if (after == list.begin()) return list.end();
    auto block = after - 1;
    return at < block->base + blockSize ? block : list.end();
}

} // namespace

void* allocateBulkTrack(size_t size) {
    const size_t slot = (size + slotAlignment - 1) & ~(slotAlignment - 1);
    if (SELVANE_TRACKS_ON_HEAP || slot > blockSize) return ::operator new(size);
    Blocks& all = blocks();
    std::lock_guard<std::mutex> hold(all.lock);
    auto block = all.current != nullptr ? blockOf(all.list, all.current) : all.list.end();
    if (block == all.list.end() || block->used + slot > blockSize) {
        char* base = mapBlock();
        if (base == nullptr) throw std::bad_alloc();
        auto at = std::upper_bound(all.list.begin(), all.list.end(), base,
                                   [](const char* a, const Block& b) { return a < b.base; });
        try {
            block = all.list.insert(at, Block{base, 0, 0});
        } catch (...) {
            munmap(base, blockSize);
            throw;
        }
        all.current = base;
        blockCount.store(all.list.size(), std::memory_order_release);
    }
    char* record = block->base + block->used;
    block->used += slot;
    ++block->live;
    return record;
}

bool releaseBulkTrack(void* record) noexcept {
    if (SELVANE_TRACKS_ON_HEAP || record == nullptr || blockCount.load(std::memory_order_acquire) == 0)
        return false;
    Blocks& all = blocks();
    std::lock_guard<std::mutex> hold(all.lock);
    auto block = blockOf(all.list, record);
    if (block == all.list.end()) return false;
    if (--block->live > 0) return true;
    if (block->base == all.current) {
        block->used = 0; // empty: handed out again from its start
        return true;
    }
    munmap(block->base, blockSize);
    all.list.erase(block);
    blockCount.store(all.list.size(), std::memory_order_release);
    return true;
}

size_t bulkTrackBytes() noexcept {
    return blockCount.load(std::memory_order_acquire) * blockSize;
}
