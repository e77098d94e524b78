#pragma once
// A replaced global operator new that counts the allocations made while `counting` is set, for the
// real-time tests. Include it in exactly one test program: the replacement applies to the whole program.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};

// Out of line, so that g++ at -O2 does not pair the inlined malloc with a delete and warn.
[[gnu::noinline]] void* allocate(std::size_t size, std::size_t alignment) {
    if (counting.load()) allocations.fetch_add(1);
    if (size == 0) size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t))
        p = std::malloc(size);
    else if (posix_memalign(&p, alignment, size) != 0)
        p = nullptr;
    return p;
}

[[gnu::noinline]] void release(void* p) {
    std::free(p);
}
} // namespace

void* operator new(std::size_t size) {
    if (void* p = allocate(size, 0)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = allocate(size, static_cast<std::size_t>(alignment))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}

namespace {

// Counts the allocations made by work().
template <class Work> long allocationsDuring(Work work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations.load();
}

} // namespace
