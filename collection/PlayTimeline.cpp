/*
 * Keeps the entries of a time axis in a vector and adjusts starts, alternating flags and the
 * current index as entries come and go. The insertions all end in insertAt, which checks the
 * index, fills in the length and marks the timeline dirty; the callers choose the position, start
 * and flag. Removal goes through removeAt, which can close the gap and then repair the flags
 * outwards from the current entry.
 */
#include "collection/PlayTimeline.h"

#include <cstddef>

namespace {

// Signed overflow is undefined in C++, so the sum is formed unsigned, where it wraps.
int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t wrappingSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

} // namespace

bool PlayTimeline::insertAt(int32_t index, int32_t alternate, int32_t trackId, int32_t start,
                            int32_t lengthMs) {
    if (index < 0 || index > count()) return false;
    TimelineEntry added;
    added.alternate = alternate;
    added.trackId = trackId;
    added.start = start;
    // A length of 0 or less counts as unknown: knownLength keeps 0 while the layout uses 170000
    // ms.
    added.knownLength = lengthMs > 0 ? lengthMs : 0;
    added.length = lengthMs > 0 ? lengthMs : defaultLengthMs;
    entries_.insert(entries_.begin() + index, added);
    dirty = 1;
    return true;
}

void PlayTimeline::append(int32_t trackId, int32_t lengthMs, bool renumber) {
    int32_t index = count();
    int32_t start = entries_.empty() ? 0 : wrappingAdd(entries_.back().start, entries_.back().length);
    if (renumber)
        insertAndRenumber(index, trackId, lengthMs);
    else
        insertAt(index, index & 1, trackId, start, lengthMs);
}

bool PlayTimeline::insertAndRenumber(int32_t index, int32_t trackId, int32_t lengthMs) {
    if (!insertAt(index, 0, trackId, 0, lengthMs)) return false;
    // Entry 0 sets the pattern: if its flag is 1, the flags run 1, 0, 1. A new entry put at index
    // 0 brings flag 0, so the pattern then starts from 0.
    int32_t first = entries_[0].alternate;
    int32_t start = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].start = start;
        entries_[i].alternate = (first + static_cast<int32_t>(i)) & 1;
        start = wrappingAdd(start, entries_[i].length);
    }
    dirty = 1;
    return true;
}

bool PlayTimeline::insertByStart(int32_t alternate, int32_t trackId, int32_t start, int32_t lengthMs) {
    uint32_t newStart = static_cast<uint32_t>(start);
    uint32_t newLength = static_cast<uint32_t>(lengthMs);
    int32_t index = 0;
    for (; index < count(); ++index) {
        uint32_t s = static_cast<uint32_t>(entries_[index].start);
        uint32_t known = static_cast<uint32_t>(entries_[index].knownLength);
        // Stops only at an entry that sorts strictly later, so a new entry goes behind those equal
        // to it. A start of -1 reads as 4294967295 and sorts near the end.
        if (s > newStart || (s == newStart && known > newLength)) break;
    }
    return insertAt(index, alternate, trackId, start, lengthMs);
}

bool PlayTimeline::removeAt(int32_t index, bool shiftLater) {
    if (index < 0 || index >= count()) return false;
    int32_t gap = 0;
    if (shiftLater) {
        // Read before the erase, which destroys the entry. Without shiftLater the gap stays 0 and
        // the later starts do not move.
        gap = entries_[index].length;
        // Removing the current entry itself moves current to the one before it, or to -1 when it
        // was the first; the flags are then left alone.
        if (current >= index) --current;
    }
    entries_.erase(entries_.begin() + index);
    for (size_t i = index; i < entries_.size(); ++i)
        entries_[i].start = wrappingSub(entries_[i].start, gap);
    if (shiftLater && current >= 0 && current < count()) {
        // Only the side where the entry was taken out has two equal flags in a row, so the repair
        // runs from current towards that side. Flags 0, 1, 0, 1 with current 0 become 0, 0, 1 when
        // entry 1 goes, and then 0, 1, 0.
        if (current < index)
            realternate(current, count() - 1);
        else
            realternate(current, 0);
    }
    dirty = 1;
    return true;
}

// Entries from `from` towards `to` alternate starting from the flag of entry `from`, which keeps its own.
void PlayTimeline::realternate(int32_t from, int32_t to) {
    int32_t flag = entries_[from].alternate;
    int32_t step = to >= from ? 1 : -1;
    for (int32_t i = from; i != to; i += step) {
        flag ^= 1;
        entries_[i + step].alternate = flag;
    }
}

bool PlayTimeline::removeTrack(int32_t trackId, bool shiftLater) {
    int32_t index = 0;
    while (index < count()) {
        // After a removal the next entry sits at the same index, so the index advances only when
        // nothing was removed.
        if (entries_[index].trackId == trackId)
            removeAt(index, shiftLater);
        else
            ++index;
    }
    return true;
}

void PlayTimeline::clear() {
    entries_.clear();
    dirty = 1;
    current = 0;
}

TimelineEntry* PlayTimeline::entry(int32_t index) {
    return index >= 0 && index < count() ? &entries_[index] : nullptr;
}

const TimelineEntry* PlayTimeline::entry(int32_t index) const {
    return index >= 0 && index < count() ? &entries_[index] : nullptr;
}

void PlayTimeline::resize(int32_t n) {
    if (n < 0 || n == count()) return;
    entries_.resize(n);
}
