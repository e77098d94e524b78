#pragma once
// Memory for track records made in bulk, as a collection read from its file makes them (new (bulkTrack)
// Track): they come from blocks of 4 MB that the system is asked to back with large pages, so that a record
// costs no page fault of its own. Where first touching memory is dear, the faults of 100,000 records of the
// heap cost more than all the rest of reading their file. A block goes back to the system when its last
// record is deleted; a record deleted before then leaves its room unused. Records made with plain new come
// from the heap as always, and Track's operator delete tells the two apart.
// Any thread (one lock, held for a few instructions). Under AddressSanitizer or ThreadSanitizer every
// record comes from the heap, so that the sanitizers see each one.

#include <cstddef>

struct BulkTrack {};
inline constexpr BulkTrack bulkTrack{};

// Room for one record of size bytes; throws std::bad_alloc.
void* allocateBulkTrack(size_t size);
// Gives back a record's room when it came from allocateBulkTrack; false (and nothing done) otherwise.
bool releaseBulkTrack(void* record) noexcept;
// The bytes the blocks hold now, for benchmarks that weigh a read.
size_t bulkTrackBytes() noexcept;
