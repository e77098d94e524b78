/*
 * Slides two windows over a fixed block of sector units. An extend call shrinks the valid window
 * where room is needed, then publishes the wider pending one; store fills the difference, and
 * commit or rollback makes both equal again, which ends the busy state.
 */
#include "engine/sources/SectorRing.h"

#include <algorithm>
#include <cstring>

void SectorRing::init(uint32_t unitSize, int32_t capacity) {
    units_ = std::make_unique<uint8_t[]>(size_t{unitSize} * uint32_t(capacity));
    unitSize_ = unitSize;
    capacity_ = capacity;
    reset(0);
}

uint8_t* SectorRing::unit(int32_t s) const {
    // The remainder keeps the sign of s, and extendBack can go below sector 0: with capacity 10,
    // sector -3 gives -3, then unit 7.
    int32_t index = s % capacity_;
    if (index < 0) index += capacity_;
    return units_.get() + size_t(index) * unitSize_;
}

void SectorRing::reset(int32_t s) {
    setValid({s, 0});
    setPending({s, 0});
}

int32_t SectorRing::extendFront(int32_t n) {
    Window v = valid();
    int32_t oldEnd = v.end();
    // With capacity 100, a valid window {0, 90} and n = 20, valid becomes {10, 80}, pending {10,
    // 100}, and reading starts at 90.
    if (v.count + n > capacity_) {
        // The oldest sectors make room; their units are the ones the read will fill.
        int32_t drop = std::min(v.count + n - capacity_, v.count);
        v = {v.start + drop, v.count - drop};
        setValid(v);
        setPending({v.start, capacity_});
    } else {
        setPending({v.start, v.count + n});
    }
    return oldEnd;
}

int32_t SectorRing::extendBack(int32_t n) {
    Window v = valid();
    // Here the newest sectors give way: {50, 90} with n = 20 and capacity 100 leaves {50, 80}
    // valid and {30, 100} pending.
    if (v.count + n > capacity_) {
        v.count = std::max(capacity_ - n, 0);
        setValid(v);
    }
    setPending({v.start - n, std::min(v.count + n, capacity_)});
    return v.start - n;
}

void SectorRing::store(int32_t first, const uint8_t* data, int32_t count) {
    Window v = valid(), p = pending();
    for (int32_t i = 0; i < count; ++i) {
        int32_t s = first + i;
        // Sectors already valid are skipped, since a reader may be copying them without a lock.
        if (p.contains(s) && !v.contains(s)) std::memcpy(unit(s), data + size_t(i) * unitSize_, unitSize_);
    }
}

void SectorRing::commit() {
    setValid(pending());
}

void SectorRing::rollback() {
    setPending(valid());
}

bool SectorRing::busy() const {
    return valid_.load(std::memory_order_acquire) != pending_.load(std::memory_order_acquire);
}

const uint8_t* SectorRing::validSector(int32_t s) const {
    return units_ && inValid(s) ? unit(s) : nullptr;
}

bool SectorRing::copyOut(int32_t s, uint8_t* buffer) const {
    const uint8_t* sector = validSector(s);
    if (sector == nullptr) {
        std::memset(buffer, 0, unitSize_);
        return false;
    }
    std::memcpy(buffer, sector, unitSize_);
    return true;
}

// Signed: for window {10, 5}, sector 8 gives -2 and 16 gives 1, but 15, just past the end, gives 0
// as well.
int32_t SectorRing::distance(int32_t s) const {
    Window v = valid();
    if (v.contains(s)) return 0;
    return s < v.start ? s - v.start : s - v.end();
}

int32_t SectorRing::behind(int32_t s) const {
    Window v = valid();
    if (v.start <= 0) return farBehind;
    return s < v.start ? 0 : s - v.start;
}

int32_t SectorRing::ahead(int32_t s) const {
    Window v = valid();
    return s < v.end() ? v.end() - s : 0;
}
