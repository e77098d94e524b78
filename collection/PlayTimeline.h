#pragma once
// The tracks of a playlist or of a recorded mix laid out on one time axis in ms: each entry is one playlist
// entry id with its start and length, and a flag that alternates from entry to entry. A playlist that has
// a timeline tells it of every row it adds or removes; whatever draws it reads the entries and clears
// dirty. Owned by whoever attaches it; GUI thread only (or a job thread while the GUI waits).
// Times are 32-bit and wrap like the stored values rather than overflow.

#include <cstdint>
#include <vector>

struct TimelineEntry {
    int32_t alternate = 0;
    int32_t trackId = 0;
    int32_t start = 0;
    int32_t knownLength = 0; // the length given, 0 when none was
    int32_t length = 0;      // the length used for the layout

    bool operator==(const TimelineEntry&) const = default;
};

class PlayTimeline {
public:
    static constexpr int32_t defaultLengthMs = 170000;
    static constexpr int32_t sourceMix = 0;
    static constexpr int32_t sourcePlaylist = 1;

    // Adds an entry after the last one, starting where it ends; with renumber every start and flag is
    // redone from entry 0.
    void append(int32_t trackId, int32_t lengthMs, bool renumber);
    bool insertAndRenumber(int32_t index, int32_t trackId, int32_t lengthMs);
    // Keeps the entries ordered by start (then by known length), both compared as unsigned numbers.
    bool insertByStart(int32_t alternate, int32_t trackId, int32_t start, int32_t lengthMs);
    // False for an index outside 0 to count.
    bool insertAt(int32_t index, int32_t alternate, int32_t trackId, int32_t start, int32_t lengthMs);
    // False for an index outside the entries. With shiftLater the later entries close the gap and current
    // keeps naming the same entry.
    bool removeAt(int32_t index, bool shiftLater);
    // Removes every entry of that id; always true.
    bool removeTrack(int32_t trackId, bool shiftLater);
    void clear();
    // Null for an index outside the entries.
    TimelineEntry* entry(int32_t index);
    const TimelineEntry* entry(int32_t index) const;
    // Exactly n entries, keeping the first ones; new ones are zero. A negative n is ignored.
    void resize(int32_t n);

    int32_t count() const { return static_cast<int32_t>(entries_.size()); }

    int32_t current = 0;
    int32_t source = sourceMix;
    uint8_t dirty = 1;

private:
    void realternate(int32_t from, int32_t to);

    std::vector<TimelineEntry> entries_;
};
