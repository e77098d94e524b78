#pragma once
// A disc's table of contents as the CD layer keeps it, and the reading of a drive's READ TOC answer into it.
// Addresses and lengths are packed as minute + 256 × second + 65536 × frame (75 frames a second). The answer
// comes from outside (a drive, a disc image), so every count, length and address is checked. Pure functions;
// any thread.

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr int32_t cdMaxTracks = 99;
constexpr uint32_t cdRawSectorSize = 2352;
// Two seconds of lead-in come before sector 0.
constexpr int32_t cdLeadInFrames = 150;
// The longest READ TOC answer: the header and 100 descriptors (99 tracks and the lead-out).
constexpr uint32_t maxTocAnswerSize = 804;

struct CdTrackTable {
    int32_t count = 0;
    int32_t start[cdMaxTracks] = {};  // packed
    int32_t length[cdMaxTracks] = {}; // packed; 0 for a data track
};

int32_t packMsf(int32_t frames);
int32_t unpackMsf(int32_t packed);

// Reads a READ TOC answer (format 0, MSF addresses): the 4-byte header (data length, first and last track),
// then one 8-byte descriptor per track and the lead-out. Tracks are numbered by their place in the answer.
// False (table emptied) when the answer is shorter than its header, names more than 99 tracks or tracks in
// the wrong order, lacks a descriptor, or holds an address that is no time on a disc or runs backwards. A
// disc of one data track has no tracks.
bool parseToc(const uint8_t* answer, size_t size, CdTrackTable& table);

} // namespace platform
