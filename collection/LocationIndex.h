#pragma once
// The rows of one playlist by the file of their track, behind TrackSearch::findByLocation: a lookup costs
// one hash instead of a scan of the list, and files compare as the file system tells them apart
// (sameLocation: byte for byte, only the drive letter in either case). The playlist keeps it in step as its
// rows come, go and move.
// A record whose file changes in place while rows point to it (Track::setFile, setLocation, assignment)
// moves the process-wide location epoch on; every index built before then is built again at its next
// lookup. Belongs to its playlist; one thread, as the playlist.

#include "collection/PlaylistEntry.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Told by the track record when the file of a record that rows point to changed; any thread.
void noteLocationChanged();
uint64_t locationEpoch();

class LocationIndex {
public:
    // Forget every row; the next lookup builds the index from the rows.
    void invalidate() { built_ = false; }
    // The first row at or after from whose track's file is file, or -1. Builds the index first when it is
    // not in step with the rows any more.
    int32_t find(int32_t from, std::string_view file, const PlaylistEntry* rows, int32_t count);

    // The row's track and file are those now in the row; rows beyond count are never asked for.
    void addRow(const PlaylistEntry* rows, int32_t row);
    void removeRow(const PlaylistEntry* rows, int32_t row);
    // The rows moved as std::rotate(first, middle, last) moves them.
    void rotateRows(int32_t first, int32_t middle, int32_t last);

private:
    struct Slot {
        uint32_t hash;
        int32_t row; // -1: empty
    };

    bool inStep() const { return built_ && epoch_ == locationEpoch(); }
    void build(const PlaylistEntry* rows, int32_t count);
    void insert(uint32_t hash, int32_t row);
    void grow();
    size_t home(uint32_t hash) const { return static_cast<size_t>(hash) & (slots_.size() - 1); }

    std::vector<Slot> slots_; // open addressing with linear probing; a power of two, at most half used
    size_t used_ = 0;
    bool built_ = false;
    uint64_t epoch_ = 0;
};
