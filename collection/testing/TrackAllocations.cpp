#include "TrackAllocations.h"

#include "collection/PlaylistEntry.h"
#include "collection/Track.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// Row arrays never come out at a record's size, so the count sees records only.
static_assert(sizeof(Track) % sizeof(PlaylistEntry) != 0);

namespace {

std::atomic<int64_t> live{0};

// Each block carries its size in front, so that unsized deletes count too.
constexpr std::size_t header = alignof(std::max_align_t);

void* allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + header));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    if (size == sizeof(Track)) live.fetch_add(1, std::memory_order_relaxed);
    return block + header;
}

void release(void* pointer) {
    if (pointer == nullptr) return;
    unsigned char* block = static_cast<unsigned char*>(pointer) - header;
    if (*reinterpret_cast<std::size_t*>(block) == sizeof(Track)) live.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

} // namespace

int64_t liveTrackRecords() {
    return live.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}
