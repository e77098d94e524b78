/*
 * Finds playlist rows by file through a hash table of row numbers that is built only when a lookup
 * needs it. find compares the index's epoch with the process-wide one and builds again from the
 * rows when they differ; addRow, removeRow and rotateRows update a table that is in step and
 * otherwise do nothing, as the next build reads the rows anyway. The slots hold no file text, so
 * each hash match is confirmed against the row's track.
 */
#include "collection/LocationIndex.h"

#include "collection/Track.h"
#include "gp/src/Common/LocationMatch.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<uint64_t> epoch{1};

bool sameFile(const Track* track, std::string_view file) {
    return track != nullptr && sameLocation(track->file, file);
}

// Where std::rotate (first, middle, last) puts the element from position.
int32_t rotated(int32_t position, int32_t first, int32_t middle, int32_t last) {
    if (position < first || position >= last) return position;
    // With first 2, middle 3 and last 6, row 2 goes to 5 and rows 3 to 5 go to 2 to 4.
    return position < middle ? position + (last - middle) : position - (middle - first);
}

} // namespace

void noteLocationChanged() {
    epoch.fetch_add(1, std::memory_order_relaxed);
}

uint64_t locationEpoch() {
    return epoch.load(std::memory_order_relaxed);
}

int32_t LocationIndex::find(int32_t from, std::string_view file, const PlaylistEntry* rows, int32_t count) {
    from = std::max(from, 0);
    if (from >= count) return -1;
    if (!inStep()) build(rows, count);
    const uint32_t hash = locationHash(file);
    int32_t best = -1;
    // The probe runs on to an empty slot, which exists because at most half are used. It cannot
    // stop at the first match: removals and rotations leave rows in no particular order along the
    // probe, so the smallest row is kept in best.
    for (size_t i = home(hash); slots_[i].row >= 0; i = (i + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[i];
        if (slot.hash != hash || slot.row < from || slot.row >= count || (best >= 0 && slot.row > best))
            continue;
        if (sameFile(rows[slot.row].track, file)) best = slot.row;
    }
    return best;
}

void LocationIndex::build(const PlaylistEntry* rows, int32_t count) {
    size_t size = 16;
    // 100 rows need at least 200 slots and get 256; home and the probes use size - 1 as a mask,
    // which needs a power of two.
    while (size < 2 * static_cast<size_t>(count))
        size *= 2;
    slots_.assign(size, Slot{0, -1});
    used_ = 0;
    // Taken before the files are hashed, so a change noted during the build leaves the index out
    // of step and the next lookup builds again.
    epoch_ = locationEpoch();
    built_ = true;
    for (int32_t row = 0; row < count; ++row)
        if (rows[row].track != nullptr) insert(locationHash(rows[row].track->file), row);
}

void LocationIndex::insert(uint32_t hash, int32_t row) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    size_t i = home(hash);
    while (slots_[i].row >= 0)
        i = (i + 1) & (slots_.size() - 1);
    slots_[i] = Slot{hash, row};
    ++used_;
}

void LocationIndex::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(std::max<size_t>(16, 2 * old.size()), Slot{0, -1});
    used_ = 0;
    // The mask has changed, so each entry is placed anew from its stored hash. The doubled table
    // has room for them all, so insert does not call grow again here.
    for (const Slot& slot : old)
        if (slot.row >= 0) insert(slot.hash, slot.row);
}

void LocationIndex::addRow(const PlaylistEntry* rows, int32_t row) {
    if (!inStep() || rows[row].track == nullptr) return;
    insert(locationHash(rows[row].track->file), row);
}

void LocationIndex::removeRow(const PlaylistEntry* rows, int32_t row) {
    if (!inStep() || rows[row].track == nullptr) return;
    // The slot is found through the track's file, so this must run while the row still holds its
    // track and before that track can be deleted.
    const uint32_t hash = locationHash(rows[row].track->file);
    const size_t mask = slots_.size() - 1;
    size_t i = home(hash);
    while (slots_[i].row >= 0 && !(slots_[i].hash == hash && slots_[i].row == row))
        i = (i + 1) & mask;
    if (slots_[i].row < 0) {
        built_ = false; // not where it should be: build again rather than guess
        return;
    }
    // Linear probing: the entries after the hole that belong before it move up.
    for (size_t j = (i + 1) & mask; slots_[j].row >= 0; j = (j + 1) & mask) {
        size_t k = home(slots_[j].hash);
        // An entry stays when its home lies after the hole and up to its own slot, counted round
        // the end of the table. With the hole at 3 and an entry at 5, home 4 stays, but home 2
        // moves to 3, since a probe from 2 would stop at the hole.
        bool staysAfterHole = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (staysAfterHole) continue;
        slots_[i] = slots_[j];
        i = j;
    }
    slots_[i].row = -1;
    --used_;
}

void LocationIndex::rotateRows(int32_t first, int32_t middle, int32_t last) {
    if (!inStep() || first >= middle || middle >= last) return;
    // Only row numbers change; hashes and slots depend on the file alone.
    for (Slot& slot : slots_)
        if (slot.row >= 0) slot.row = rotated(slot.row, first, middle, last);
}
