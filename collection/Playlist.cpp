// Construction, the row array and the per-row lookups and selection.
#include "collection/Playlist.h"

#include "collection/EntryIds.h"
#include "collection/PlayTimeline.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"

#include <limits>
#include <new>

// Manages the row array, whose vector holds spare capacity beyond count_, so access by index is
// checked against count_ and not the vector's size. Rows appear and vanish through resize, which
// gives new rows their ids, keeps the location index in step and passes dropped rows to release,
// where the shared records are counted down. The selection calls mark just the rows that change
// and flag the timeline for redrawing.
Playlist::Playlist() : search_(std::make_unique<TrackSearch>(this)) {}

Playlist::~Playlist() {
    // The search was built on this list, so it goes first, while the rows and records still exist.
    // The rows must then be released by hand, as destroying the vector would not lower any
    // useCount.
    search_.reset();
    resize(0);
}

void Playlist::setName(const char* text) {
    name_ = text != nullptr ? text : "";
}

Track* Playlist::track(int32_t index) const {
    return validRow(index) ? entries_[index].track : nullptr;
}

const PlaylistEntry* Playlist::entry(int32_t index) const {
    return validRow(index) ? &entries_[index] : nullptr;
}

// The capacity doubles past the count asked for, so appending one row at a time is amortised constant.
void Playlist::reserveFor(int32_t newCount) {
    // Asking for 1, 2 and 4 rows in turn gives capacities 2, 4 and 8. Growth can move the rows, so
    // a pointer from entry() must not be kept across it.
    if (static_cast<size_t>(newCount) < entries_.size()) return;
    // Keeps the doubled capacity within int32.
    if (newCount > std::numeric_limits<int32_t>::max() / 2) throw std::bad_alloc();
    entries_.resize(2 * static_cast<size_t>(newCount));
}

void Playlist::release(PlaylistEntry& row) {
    if (Track* track = row.track) {
        if (track->useCount > 0) --track->useCount;
        // The list that drops the last use deletes the record; other lists sharing it keep it
        // alive until then.
        if (track->useCount == 0) delete track;
    }
    // Leaves no pointer to the record behind in what becomes a spare row.
    row = PlaylistEntry();
}

void Playlist::resize(int32_t newCount) {
    if (newCount < 0 || newCount == count_) return;
    if (newCount > count_) {
        if (newCount > 0) reserveFor(newCount);
        for (int32_t i = count_; i < newCount; ++i) {
            entries_[i] = PlaylistEntry();
            // Ids are drawn for new rows only, so rows already in the list keep theirs.
            entries_[i].id = nextEntryId();
        }
    } else if (newCount == 0) {
        // With every row going, dropping the whole index costs less than taking rows out one by
        // one.
        locations_.invalidate();
        for (int32_t i = count_ - 1; i >= 0; --i)
            release(entries_[i]);
    } else {
        for (int32_t i = count_ - 1; i >= newCount; --i) {
            // Must come before release: removeRow reads the file of the row's track, which release
            // may delete.
            locations_.removeRow(entries_.data(), i);
            release(entries_[i]);
        }
    }
    count_ = newCount;
}

int32_t Playlist::findEntryById(int32_t id) const {
    if (id == 0) return -1;
    for (int32_t i = 0; i < count_; ++i)
        if (entries_[i].id == id) return i;
    return -1;
}

bool Playlist::isTrackPresent(int32_t index) const {
    return validRow(index) && entries_[index].track->present != 0;
}

bool Playlist::isLocked(int32_t index) const {
    return validRow(index) && entries_[index].locked != 0;
}

void Playlist::setLocked(int32_t index, bool locked) {
    if (validRow(index)) entries_[index].locked = locked ? 1 : 0;
}

int32_t Playlist::entryId(int32_t index) const {
    return validRow(index) ? entries_[index].id : 0;
}

void Playlist::setEntryId(int32_t index, int32_t id) {
    if (!validRow(index) || id == 0) return;
    entries_[index].id = id;
    // Keeps later ids clear of this one: storing 40 while the counter stands at 12 makes the next
    // new id 41.
    raiseEntryIdCounter(id);
}

bool Playlist::isRowChanged(int32_t index) const {
    return validRow(index) && entries_[index].rowChanged != 0;
}

void Playlist::markRowChanged(int32_t index) {
    if (validRow(index)) entries_[index].rowChanged = 1;
}

void Playlist::clearRowChanged(int32_t index) {
    if (validRow(index)) entries_[index].rowChanged = 0;
}

bool Playlist::isSelected(int32_t index) const {
    return validRow(index) && entries_[index].selected != 0;
}

void Playlist::setSelected(int32_t index, bool selected) {
    // An unchanged state returns early, so neither the row nor the timeline is marked for a
    // needless redraw.
    if (!validRow(index) || (entries_[index].selected != 0) == selected) return;
    entries_[index].selected = selected ? 1 : 0;
    entries_[index].rowChanged = 1;
    if (timeline != nullptr) timeline->dirty = 1;
}

namespace {

// Gives every row the state; returns whether one changed.
bool selectRows(std::vector<PlaylistEntry>& rows, int32_t count, uint8_t state) {
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        // Compares the stored byte itself, so state must be 0 or 1, the values setSelected writes.
        if (rows[i].selected == state) continue;
        rows[i].selected = state;
        rows[i].rowChanged = 1;
        any = true;
    }
    return any;
}

} // namespace

void Playlist::selectAll() {
    // selectRows has to stand first: behind the timeline test it would be skipped, and nothing
    // selected, in a list without a timeline.
    if (selectRows(entries_, count_, 1) && timeline != nullptr) timeline->dirty = 1;
}

void Playlist::deselectAll() {
    if (selectRows(entries_, count_, 0) && timeline != nullptr) timeline->dirty = 1;
}

int32_t Playlist::firstSelected() const {
    return nextSelected(-1);
}

int32_t Playlist::nextSelected(int32_t index) const {
    // Also keeps index + 1 below from overflowing.
    if (index >= count_) return -1;
    // The search starts after index, so passing each result back in walks the selection until -1;
    // -1 itself starts at row 0.
    for (int32_t i = index < -1 ? 0 : index + 1; i < count_; ++i)
        if (entries_[i].selected != 0) return i;
    return -1;
}
