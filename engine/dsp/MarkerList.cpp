/*
 * Keeps markers in one array, of which the first count_ entries are in use. A list starts without
 * storage and doubles it as append needs room, until allocate or adopt succeeds once and fixes the
 * capacity. The searches walk forward from a given index and rely on ascending positions, which
 * append enforces but adopt does not check.
 */
#include "engine/dsp/MarkerList.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kFirstGrowth = 16;
}

DspResult createMarkerList(MarkerList** out) {
    return makeDspObject(out);
}

DspResult MarkerList::clear() {
    if (capacity_ > 0) std::memset(entries_.get(), 0, sizeof(Marker) * static_cast<size_t>(capacity_));
    count_ = 0;
    return DSP_OK;
}

DspResult MarkerList::keepLast(int n) {
    n = std::clamp(n, 0, count_);
    // The two ranges may overlap, hence memmove. Keeping 3 of 5 entries moves indices 2 to 4 down
    // to 0 to 2, so indices held by callers must drop by 2 as well.
    if (n > 0 && n < count_)
        std::memmove(entries_.get(), entries_.get() + (count_ - n), sizeof(Marker) * static_cast<size_t>(n));
    count_ = n;
    return DSP_OK;
}

DspResult MarkerList::allocate(int n) {
    if (allocated_) return DSP_ALREADY_ALLOCATED;
    if (n < 0) return DSP_PARAM_OUT_OF_RANGE;
    // At least one entry is made, so storage() hands out a real pointer even for n = 0.
    std::unique_ptr<Marker[]> fresh(new (std::nothrow) Marker[static_cast<size_t>(std::max(n, 1))]());
    if (!fresh) return DSP_NO_MEMORY;
    // The analyser lists its marker at 0 before the deck allocates; keep what is there.
    count_ = std::min(count_, n);
    if (count_ > 0) std::memcpy(fresh.get(), entries_.get(), sizeof(Marker) * static_cast<size_t>(count_));
    entries_ = std::move(fresh);
    capacity_ = n;
    allocated_ = true;
    return DSP_OK;
}

int MarkerList::storage(Marker** out) {
    if (out) *out = entries_.get();
    return capacity_;
}

DspResult MarkerList::adopt(const Marker* source, int n) {
    if (allocated_) return DSP_ALREADY_ALLOCATED;
    // A list that has already grown only takes a source of exactly its capacity: after the first
    // growth n must be 16. With no storage yet, n is free.
    if (n < 0 || (n > 0 && !source) || (capacity_ != 0 && n != capacity_)) return DSP_PARAM_OUT_OF_RANGE;
    std::unique_ptr<Marker[]> fresh(new (std::nothrow) Marker[static_cast<size_t>(std::max(n, 1))]());
    if (!fresh) return DSP_NO_MEMORY;
    if (n > 0) std::memcpy(fresh.get(), source, sizeof(Marker) * static_cast<size_t>(n));
    entries_ = std::move(fresh);
    capacity_ = n;
    count_ = std::min(count_, n);
    allocated_ = true;
    return DSP_OK;
}

bool MarkerList::grow() {
    // The limit keeps the doubling inside int: 2^28 may still become 2^29, which is then refused.
    if (allocated_ || capacity_ > (1 << 28)) return false;
    int wanted = capacity_ > 0 ? capacity_ * 2 : kFirstGrowth;
    std::unique_ptr<Marker[]> fresh(new (std::nothrow) Marker[static_cast<size_t>(wanted)]());
    if (!fresh) return false;
    if (count_ > 0) std::memcpy(fresh.get(), entries_.get(), sizeof(Marker) * static_cast<size_t>(count_));
    entries_ = std::move(fresh);
    capacity_ = wanted;
    return true;
}

DspResult MarkerList::append(int32_t position, int32_t reserved, float strength) {
    // An equal position is refused too, so appended markers are at least one frame apart. The test
    // comes before grow, so a refused marker costs no storage.
    if (count_ > 0 && position <= entries_[count_ - 1].position) return DSP_PARAM_OUT_OF_RANGE;
    if (count_ == capacity_ && !grow()) return DSP_NO_MEMORY;
    entries_[count_] = Marker{position, reserved, strength};
    ++count_;
    return DSP_OK;
}

DspResult MarkerList::dropLast() {
    if (count_ > 0) --count_;
    return DSP_OK;
}

// Stops at the first marker that is no nearer than the one before it. For positions 0, 500, 1000
// and target 600 the distances are 600, 100, 400, giving index 1; at 750 the tie also gives 1, and
// at 900 the answer is -1. An index that is returned has a marker after it, so interval() can
// measure it.
int MarkerList::findNearest(int from, int target) const {
    const int n = count_;
    from = std::max(from, 0);
    if (from >= n - 1) return -1;
    int64_t best = std::llabs(int64_t{entries_[from].position} - target);
    for (int i = from + 1; i < n; ++i) {
        int64_t d = std::llabs(int64_t{entries_[i].position} - target);
        if (d >= best) return i - 1;
        best = d;
    }
    return -1;
}

int MarkerList::advance(int* index, int span) const {
    const int i0 = *index;
    if (i0 < 0 || i0 >= count_) return -1;
    const int64_t target = int64_t{entries_[i0].position} + span;
    for (int i = i0; i < count_; ++i) {
        // Strictly beyond: with positions 0, 500, 1000, index 0 and span 500, the marker at 500 is
        // passed over, the index becomes 2 and the answer is 1000.
        if (entries_[i].position > target) {
            *index = i;
            return entries_[i].position - entries_[i0].position;
        }
    }
    return -1;
}

float MarkerList::strength(int i) const {
    return (i >= 0 && i < count_) ? entries_[i].strength : -1.0f;
}

int MarkerList::interval(int i) const {
    // The last marker has no successor and therefore no interval yet.
    if (i < 0 || i >= count_ - 1) return -1;
    // Adopted entries need not be ordered; keep the difference inside int.
    int64_t d = int64_t{entries_[i + 1].position} - entries_[i].position;
    return static_cast<int>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

int MarkerList::position(int i) const {
    return (i >= 0 && i < count_) ? entries_[i].position : -1;
}

int MarkerList::lastPosition() const {
    return count_ > 0 ? entries_[count_ - 1].position : -1;
}
