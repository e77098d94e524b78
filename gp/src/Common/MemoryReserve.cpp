/*
 * Holds back a malloc block and installs a new-handler that gives it up when operator new runs
 * short. operator new calls the handler again after each failed attempt, so the first call frees
 * the block and the next, finding none, throws.
 */
#include "gp/src/Common/MemoryReserve.h"

#include <cstdlib>
#include <new>

namespace {

void* reserveBlock = nullptr;
size_t reserveBytes = 0;
bool installed = false;
std::new_handler previousHandler = nullptr;

} // namespace

bool installMemoryReserve() {
    if (installed) return true;
    std::new_handler before = std::set_new_handler(memoryReserveHandler);
    // Saving our own handler as the previous one would make removeMemoryReserve install it again.
    previousHandler = before == memoryReserveHandler ? nullptr : before;
    installed = true;
    return true;
}

void setMemoryReserve(size_t kilobytes) {
    std::free(reserveBlock);
    reserveBlock = nullptr;
    reserveBytes = 0;
    if (kilobytes > 0) {
        // malloc does not call the new-handler, so a reserve that cannot be had just leaves the
        // size at 0.
        reserveBlock = std::malloc(kilobytes * 1024);
        if (reserveBlock) reserveBytes = kilobytes * 1024;
    }
}

size_t memoryReserveSize() { return reserveBytes; }

void memoryReserveHandler() {
    if (!reserveBlock) throw std::bad_alloc();
    setMemoryReserve(0);
}

void removeMemoryReserve() {
    setMemoryReserve(0);
    if (installed) {
        std::set_new_handler(previousHandler);
        previousHandler = nullptr;
        installed = false;
    }
}
