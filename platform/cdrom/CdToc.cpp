/*
 * Turns a READ TOC answer into a table of track starts and lengths, and converts between frame
 * counts and packed minute, second and frame. The parser checks the header, the size and the order
 * of the addresses while filling a table of its own, so the caller gets either a complete table or
 * an empty one.
 */
#include "platform/cdrom/CdToc.h"

namespace platform {

namespace {

constexpr size_t headerSize = 4;
constexpr size_t descriptorSize = 8;
constexpr uint8_t dataTrackBit = 0x04;

// The frames of a descriptor's MSF address; -1 when the bytes are no time on a disc.
int32_t descriptorFrames(const uint8_t* d) {
    int32_t minute = d[5], second = d[6], frame = d[7];
    if (second >= 60 || frame >= 75) return -1;
    return (minute * 60 + second) * 75 + frame;
}

} // namespace

// Minute in the low byte, then second, then frame: 150 frames, or 0:02:00, give 512.
int32_t packMsf(int32_t frames) {
    int32_t minute = frames / (60 * 75);
    int32_t second = frames / 75 % 60;
    int32_t frame = frames % 75;
    return minute + 256 * second + 65536 * frame;
}

int32_t unpackMsf(int32_t packed) {
    int32_t minute = packed & 0xFF;
    int32_t second = (packed >> 8) & 0xFF;
    int32_t frame = (packed >> 16) & 0xFF;
    return (minute * 60 + second) * 75 + frame;
}

bool parseToc(const uint8_t* answer, size_t size, CdTrackTable& table) {
    table = CdTrackTable();
    if (answer == nullptr || size < headerSize) return false;
    // The data length counts the bytes after its own two.
    size_t stated = (size_t{answer[0]} << 8 | answer[1]) + 2;
    size_t usable = stated < size ? stated : size;
    int32_t first = answer[2], last = answer[3];
    if (first < 1 || last < first || last - first + 1 > cdMaxTracks) return false;
    int32_t count = last - first + 1;
    // Each track and the lead-out.
    if (headerSize + size_t(count + 1) * descriptorSize > usable) return false;

    CdTrackTable parsed;
    const uint8_t* d = answer + headerSize;
    int32_t start = descriptorFrames(d);
    for (int32_t i = 0; i < count; ++i, d += descriptorSize) {
        int32_t next = descriptorFrames(d + descriptorSize);
        // The -1 of a bad time fails here too: as start it lies before the lead-in, as next it
        // lies before start.
        if (start < cdLeadInFrames || next < start) return false;
        parsed.start[i] = packMsf(start);
        parsed.length[i] = (d[1] & dataTrackBit) ? 0 : packMsf(next - start);
        start = next;
    }
    // A disc whose single track has length 0, as a data track does, counts as having no tracks,
    // yet the parse succeeds.
    parsed.count = (count == 1 && parsed.length[0] == 0) ? 0 : count;
    table = parsed;
    return true;
}

} // namespace platform
