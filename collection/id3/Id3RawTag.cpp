#include "collection/id3/Id3RawTag.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t headerSize = 10;

// Four bytes of seven bits each; false when a byte has its top bit set.
bool syncSafe(const uint8_t* p, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] & 0x80) return false;
        value = (value << 7) | p[i];
    }
    return true;
}

uint32_t bigEndian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

bool frameIdChar(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whole-tag unsynchronisation of v2.2 and v2.3: every 0xFF 0x00 stands for 0xFF.
void resynchronise(std::vector<uint8_t>& body) {
    size_t out = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        body[out++] = body[i];
        if (body[i] == 0xFF && i + 1 < body.size() && body[i + 1] == 0x00) ++i;
    }
    body.resize(out);
}

// Where the frames begin after an extended header; false when it does not fit.
bool skipExtendedHeader(const std::vector<uint8_t>& body, uint8_t major, size_t& pos) {
    if (body.size() < 4) return false;
    uint32_t size = 0;
    if (major == 4) {
        if (!syncSafe(body.data(), size) || size < 6) return false;
        pos = size;
    } else {
        pos = static_cast<size_t>(bigEndian(body.data(), 4)) + 4;
    }
    return pos <= body.size();
}

// v2.2 frames reach the tag library as they are: a compressed meta frame (it expands those itself and
// loops for ever on some) and a people list it cannot finish are refused with the tag.
bool version2Refused(const uint8_t* id, const uint8_t* data, uint32_t size) {
    if (std::memcmp(id, "CDM", 3) == 0) return true;
    return std::memcmp(id, "IPL", 3) == 0 && isEndlessPeopleList(data, size);
}

// Walks the frame headers; false when one is malformed or runs past the tag.
bool walkFrames(const std::vector<uint8_t>& body, uint8_t major, size_t pos, Id3RawTag& out) {
    const size_t idLength = major == 2 ? 3 : 4;
    const size_t frameHeader = major == 2 ? 6 : 10;
    while (pos + frameHeader <= body.size() && body[pos] != 0) {
        const uint8_t* p = body.data() + pos;
        for (size_t i = 0; i < idLength; ++i)
            if (!frameIdChar(p[i])) return false;
        uint32_t size = 0;
        if (major == 2)
            size = bigEndian(p + 3, 3);
        else if (major == 3)
            size = bigEndian(p + 4, 4);
        else if (!syncSafe(p + 4, size))
            return false;
        if (size > body.size() - pos - frameHeader) return false;
        if (major == 2 && version2Refused(p, p + frameHeader, size)) return false;
        // A compressed v2.3 frame names the size it expands to; the library allocates it at once.
        bool compressed = major == 3 && (p[9] & 0x80) != 0;
        if (compressed && (size < 4 || bigEndian(p + frameHeader, 4) > maxId3FrameExpansion)) return false;
        if (major == 3 && ((p[9] & 0xE0) != 0 ||
                           (std::memcmp(p, "IPLS", 4) == 0 && isEndlessPeopleList(p + frameHeader, size))))
            ++out.specialFrames;
        pos += frameHeader + size;
        ++out.frameCount;
    }
    return true;
}

bool knownFlags(uint8_t major, uint8_t flags) {
    const uint8_t allowed = major == 2 ? 0xC0 : major == 3 ? 0xE0 : 0xF0;
    return (flags & ~allowed) == 0;
}

} // namespace

bool isEndlessPeopleList(const uint8_t* data, size_t size) {
    return size > 0 && data[0] != 0 && (size - 1) % 2 == 1;
}

bool scanId3v2(int fd, uint64_t fileSize, Id3RawTag& out) {
    out = Id3RawTag{};
    out.wellFormed = true;
    uint8_t header[headerSize];
    if (fileSize < headerSize) return true;
    if (!readId3Bytes(fd, header, headerSize, 0)) return false;
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3') return true;
    out.present = true;
    out.wellFormed = false;
    out.major = header[3];
    uint32_t bodySize = 0;
    if (out.major < 2 || out.major > 4 || header[4] == 0xFF || !syncSafe(header + 6, bodySize)) return true;
    uint8_t flags = header[5];
    out.totalSize = uint64_t{headerSize} + bodySize + (out.major == 4 && (flags & 0x10) ? headerSize : 0);
    if (!knownFlags(out.major, flags) || out.totalSize > fileSize || bodySize > maxId3TagBytes) return true;
    uint8_t next[3];
    if (out.totalSize + sizeof next <= fileSize) {
        if (!readId3Bytes(fd, next, sizeof next, out.totalSize)) return false;
        out.followedByTag = next[0] == 'I' && next[1] == 'D' && next[2] == '3';
    }
    std::vector<uint8_t> body(bodySize);
    if (!readId3Bytes(fd, body.data(), body.size(), headerSize)) return false;
    // v2.2 compression was never defined; such a tag cannot be read.
    if (out.major == 2 && (flags & 0x40)) return true;
    if (out.major != 4 && (flags & 0x80)) resynchronise(body);
    size_t pos = 0;
    if (out.major != 2 && (flags & 0x40) && !skipExtendedHeader(body, out.major, pos)) return true;
    out.wellFormed = walkFrames(body, out.major, pos, out);
    return true;
}

bool readId3Bytes(int fd, uint8_t* buffer, size_t length, uint64_t offset) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(fd, buffer + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
