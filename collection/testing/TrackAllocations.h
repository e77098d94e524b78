#pragma once
// Counts the Track records alive on the heap, for tests that prove records are freed exactly once. The
// test program's global operator new and delete count the blocks of a Track's size; they replace
// AddressSanitizer's, so only the programs that count records link them (collection_track_allocations).

#include <cstdint>

int64_t liveTrackRecords();
