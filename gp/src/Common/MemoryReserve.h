#pragma once
// A block of memory held back so that a failing allocation can be retried once after releasing it.
// Installed by the library start; nothing sets a reserve above zero by default, so the handler declines and
// operator new throws std::bad_alloc as usual.

#include <cstddef>

bool installMemoryReserve();
void removeMemoryReserve();
void setMemoryReserve(size_t kilobytes);
size_t memoryReserveSize(); // bytes currently held back

// The allocation failure handler: frees the reserve and lets the allocation retry, or throws std::bad_alloc.
void memoryReserveHandler();
