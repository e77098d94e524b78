/*
 * Searches byte by byte for the first frame header, takes its bit rate as the answer, then
 * replaces that with an average if a VBR header inside the frame yields both a frame count and a
 * byte count.
 */
#include "engine/sources/Mp3StreamInfo.h"

#include "engine/sources/Mp3FrameHeader.h"

#include <cstring>

namespace {

uint32_t bigEndian32(const uint8_t* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// Unlike the Xing position, this one does not vary with version or channel mode.
constexpr size_t vbriOffset = 4 + 32;

} // namespace

bool Mp3StreamInfo::prime(const uint8_t* bytes, size_t size, int64_t fileLength) {
    bitRate = -1;
    frames = 0;
    Mp3FrameHeader header;
    size_t start = 0;
    while (start + 4 <= size && !parseFrameHeader(bigEndian32(bytes + start), header))
        ++start;
    if (start + 4 > size) return false;
    bitRate = header.bitRate();
    const uint8_t* frame = bytes + start;
    size_t available = size - start;
    uint64_t streamBytes = 0;
    size_t xing = 4 + size_t(header.sideInfoLength()); // after the side information
    // An "Info" header marks a constant-rate stream, whose frame header already says it all.
    if (available >= xing + 16 && std::memcmp(frame + xing, "Xing", 4) == 0) {
        uint32_t flags = bigEndian32(frame + xing + 4);
        size_t field = xing + 8;
        // Fields are present only when flagged, so the byte count sits at xing + 12 after a frame
        // count, else at xing + 8; the size check above covers both.
        if (flags & 1) {
            frames = int32_t(bigEndian32(frame + field) & 0x7FFFFFFF);
            field += 4;
        }
        streamBytes = (flags & 2) ? bigEndian32(frame + field) : 0;
    } else if (available >= vbriOffset + 18 && std::memcmp(frame + vbriOffset, "VBRI", 4) == 0) {
        streamBytes = bigEndian32(frame + vbriOffset + 10);
        frames = int32_t(bigEndian32(frame + vbriOffset + 14) & 0x7FFFFFFF);
    } else {
        return true;
    }
    if (streamBytes == 0 && fileLength > int64_t(start)) streamBytes = uint64_t(fileLength) - start;
    if (frames > 0 && streamBytes > 0) {
        double seconds = double(frames) * header.samplesPerFrame() / header.sampleRate();
        double average = double(streamBytes) * 8.0 / seconds;
        // 1000 frames of 1152 samples at 44100 Hz in 500000 bytes average about 153125 bits per
        // second; a result outside int32_t keeps the first frame's rate.
        if (average >= 1.0 && average < 2147483647.0) bitRate = int32_t(average);
    }
    return true;
}
