/*
 * Hands out ids from one atomic counter without a lock, and lets loaded ids push that counter up
 * but never down.
 */
#include "collection/EntryIds.h"

#include <atomic>
#include <limits>

namespace {

std::atomic<int32_t> counter{0};

} // namespace

int32_t nextEntryId() {
    int32_t last = counter.load(std::memory_order_relaxed);
    int32_t next = 0;
    do {
        // A failed exchange puts the current counter into last, so next is worked out afresh and
        // no two callers get the same step.
        next = last == std::numeric_limits<int32_t>::max() || last < 0 ? 1 : last + 1;
    } while (!counter.compare_exchange_weak(last, next, std::memory_order_relaxed));
    return next;
}

void raiseEntryIdCounter(int32_t id) {
    int32_t last = counter.load(std::memory_order_relaxed);
    // Ends without a write as soon as another thread has stored an id at least as large.
    while (id > last && !counter.compare_exchange_weak(last, id, std::memory_order_relaxed)) {
    }
}

int32_t lastEntryId() {
    return counter.load(std::memory_order_relaxed);
}
