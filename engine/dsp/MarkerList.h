#pragma once
// The onset markers of one deck, in ascending position: the OnsetAnalyzer appends them, the
// MarkerStretcher reads and trims them, both on the deck's rendering thread (no locks).
// Storage is set up once by allocate (or adopt) and has a fixed capacity from then on, so appending on
// the audio thread never allocates; a list that was never allocated grows on demand instead.

#include "engine/dsp/DspObject.h"

#include <cstdint>
#include <memory>

struct Marker {
    int32_t position; // frame index in the analysed stream since the analyser's last reset
    int32_t reserved; // always 0
    float strength;   // onset strength, 0 for the marker at 0 and for grid markers
};

class MarkerList final : public DspObject {
public:
    DspResult clear();
    // Keeps the last n entries (clamped to the count), moved to the front in order.
    DspResult keepLast(int n);
    // Fixed storage of n entries; the entries already listed are kept as far as they fit.
    DspResult allocate(int n);
    // Stores the entries pointer in *out (when out is not null) and answers the capacity.
    int storage(Marker** out);
    int count() const { return count_; }
    int capacity() const { return capacity_; }
    // Takes a copy of n entries as the storage; the count is left as it was.
    DspResult adopt(const Marker* source, int n);

    // DSP_PARAM_OUT_OF_RANGE when position does not lie beyond the last entry; DSP_NO_MEMORY when the
    // storage is full (allocated lists) or cannot grow. Nothing is stored in either case.
    DspResult append(int32_t position, int32_t reserved, float strength);
    DspResult dropLast();

    // The marker nearest to target, scanning forward from index from; -1 while the distance still
    // shrinks at the end of the list (the nearest marker may not have been placed yet).
    int findNearest(int from, int target) const;
    // Moves *index to the first marker more than span frames beyond it and answers the distance, or
    // answers -1 and leaves *index alone.
    int advance(int* index, int span) const;

    float strength(int i) const;
    int interval(int i) const;
    int position(int i) const;
    int lastPosition() const;

private:
    template <class T, class... Args> friend DspResult makeDspObject(T**, Args&&...);
    MarkerList() = default;
    DspResult setUp() { return DSP_OK; }
    bool grow();

    std::unique_ptr<Marker[]> entries_;
    int capacity_ = 0;
    int count_ = 0;
    bool allocated_ = false;
};

// An empty list: no storage, capacity 0.
DspResult createMarkerList(MarkerList** out);
