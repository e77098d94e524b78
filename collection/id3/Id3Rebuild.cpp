#include "collection/id3/Id3Rebuild.h"

#include "collection/id3/Id3RawTag.h"

#include "collection/id3/Id3Text.h"

#include <cstddef>
#include <string>
#include <string_view>

#include <zlib.h>

namespace {

constexpr size_t headerSize = 10;

uint32_t syncSafe(const uint8_t* p) {
    return (uint32_t{p[0]} << 21) | (uint32_t{p[1]} << 14) | (uint32_t{p[2]} << 7) | p[3];
}

void appendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

std::vector<uint8_t> resynchronised(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(data[i]);
        if (data[i] == 0xFF && i + 1 < size && data[i + 1] == 0x00) ++i;
    }
    return out;
}

// One text from i, which moves past its terminator; a UTF-16 text may open with its byte-order mark.
std::string decodeText(uint8_t encoding, const uint8_t* p, size_t size, size_t& i) {
    if (encoding == 0 || encoding == 3) {
        std::string bytes;
        for (; i < size && p[i] != 0; ++i)
            bytes += static_cast<char>(p[i]);
        ++i;
        return encoding == 3 ? sanitizeUtf8(bytes) : latin1ToUtf8(bytes);
    }
    bool bigEndian = encoding == 2;
    if (encoding == 1 && i + 1 < size &&
        ((p[i] == 0xFF && p[i + 1] == 0xFE) || (p[i] == 0xFE && p[i + 1] == 0xFF))) {
        bigEndian = p[i] == 0xFE;
        i += 2;
    }
    std::u16string units;
    for (; i + 1 < size; i += 2) {
        char16_t unit = static_cast<char16_t>(bigEndian ? (p[i] << 8) | p[i + 1] : (p[i + 1] << 8) | p[i]);
        if (unit == 0) break;
        units += unit;
    }
    i += 2;
    return utf16ToUtf8(units.data(), units.size());
}

// The texts of a frame, split at their terminators, as UTF-8.
std::vector<std::string> decodeTexts(uint8_t encoding, const uint8_t* p, size_t size) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < size;)
        texts.push_back(decodeText(encoding, p, size, i));
    return texts;
}

// The texts again, ISO-8859-1 when every one fits, else UTF-16 little-endian with a mark each.
void encodeTexts(const std::vector<std::string>& texts, std::vector<uint8_t>& out, size_t encodingAt) {
    std::vector<std::string> latin1(texts.size());
    bool fits = true;
    for (size_t i = 0; i < texts.size(); ++i)
        fits = fits && utf8ToLatin1(texts[i], latin1[i]);
    out[encodingAt] = fits ? 0 : 1;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out.insert(out.end(), fits ? 1 : 2, 0);
        if (fits) {
            out.insert(out.end(), latin1[i].begin(), latin1[i].end());
            continue;
        }
        out.push_back(0xFF);
        out.push_back(0xFE);
        for (char16_t unit : utf8ToUtf16(texts[i])) {
            out.push_back(static_cast<uint8_t>(unit & 0xFF));
            out.push_back(static_cast<uint8_t>(unit >> 8));
        }
    }
}

// Frame data as v2.3 keeps it: text frames (and comments, after their language) re-encoded, several
// values of a text frame joined by "/", the recording time cut to its year.
std::vector<uint8_t> convertData(std::string& id, const std::vector<uint8_t>& data) {
    bool text = id[0] == 'T';
    bool comment = id == "COMM" || id == "USLT";
    size_t prefix = comment ? 4 : 1;
    if ((!text && !comment) || data.size() < prefix || data[0] > 3) return data;
    std::vector<std::string> texts = decodeTexts(data[0], data.data() + prefix, data.size() - prefix);
    if (text && id != "TXXX" && texts.size() > 1) {
        std::string joined = texts[0];
        for (size_t i = 1; i < texts.size(); ++i)
            joined += "/" + texts[i];
        texts = {joined};
    }
    if (id == "TDRC" || id == "TDOR") {
        id = id == "TDRC" ? "TYER" : "TORY";
        if (!texts.empty()) texts = {texts[0].substr(0, 4)};
    }
    std::vector<uint8_t> out(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(prefix));
    encodeTexts(texts, out, 0);
    return out;
}

uint32_t bigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The expanded data of a compressed v2.3 frame; false when it does not expand to at most its stated size,
// or when that size is more than is left of the tag's budget. The stated size is what the frame costs the
// budget, expanded or not: it is what was set aside for it.
bool expand(const uint8_t* data, size_t size, uint32_t stated, size_t& budget, std::vector<uint8_t>& out) {
    if (stated > maxId3FrameExpansion || stated > budget) return false;
    budget -= stated;
    out.resize(stated);
    uLongf length = stated;
    if (::uncompress(out.data(), &length, data, static_cast<uLong>(size)) != Z_OK) return false;
    out.resize(length);
    return true;
}

// The data of a v2.3 frame without its extra bytes; false for a frame that is left out.
bool version3Data(const uint8_t* p, uint32_t size, size_t& budget, std::vector<uint8_t>& data) {
    uint8_t format = p[9];
    const uint8_t* body = p + headerSize;
    size_t extra = ((format & 0x80) ? 4 : 0) + ((format & 0x40) ? 1 : 0) + ((format & 0x20) ? 1 : 0);
    if ((format & 0x40) || extra > size) return false;
    if (format & 0x80) return expand(body + extra, size - extra, bigEndian(body), budget, data);
    data.assign(body + extra, body + size);
    return true;
}

// The data of a v2.4 frame without its extra bytes and unsynchronisation; false for a frame left out.
bool version4Data(const uint8_t* p, uint32_t size, bool tagUnsync, std::vector<uint8_t>& data) {
    uint8_t format = p[9];
    if (format & 0x0C) return false; // compressed or encrypted
    size_t skip = ((format & 0x40) ? 1 : 0) + ((format & 0x01) ? 4 : 0);
    if (skip > size) return false;
    const uint8_t* body = p + headerSize + skip;
    if ((format & 0x02) || tagUnsync)
        data = resynchronised(body, size - skip);
    else
        data.assign(body, body + (size - skip));
    return true;
}

// One frame from pos into out; false at the end of the frames. budget is what compressed frames may still
// expand to.
bool nextFrame(const std::vector<uint8_t>& body, size_t& pos, uint8_t major, bool tagUnsync, size_t& budget,
               std::vector<uint8_t>& out) {
    if (pos + headerSize > body.size() || body[pos] == 0) return false;
    const uint8_t* p = body.data() + pos;
    uint32_t size = major == 4 ? syncSafe(p + 4) : bigEndian(p + 4);
    if (size > body.size() - pos - headerSize) return false;
    pos += headerSize + size;
    std::string id(reinterpret_cast<const char*>(p), 4);
    std::vector<uint8_t> data;
    bool kept = major == 4 ? version4Data(p, size, tagUnsync, data) : version3Data(p, size, budget, data);
    if (!kept) return true;
    if (major == 4) data = convertData(id, data);
    if (id == "IPLS" && isEndlessPeopleList(data.data(), data.size())) return true;
    out.insert(out.end(), id.begin(), id.end());
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), data.begin(), data.end());
    return true;
}

} // namespace

bool rebuildId3Tag(const std::vector<uint8_t>& tag, std::vector<uint8_t>& v23) {
    if (tag.size() < headerSize || tag[0] != 'I' || tag[1] != 'D' || tag[2] != '3') return false;
    uint8_t major = tag[3];
    uint8_t flags = tag[5];
    size_t end = headerSize + syncSafe(tag.data() + 6);
    if ((major != 3 && major != 4) || end > tag.size()) return false;
    std::vector<uint8_t> body(tag.begin() + headerSize, tag.begin() + static_cast<std::ptrdiff_t>(end));
    // v2.3 unsynchronises the whole tag; v2.4 each frame (the tag flag then stands for all of them).
    if (major == 3 && (flags & 0x80)) body = resynchronised(body.data(), body.size());
    size_t pos = 0;
    if ((flags & 0x40) && body.size() >= 4)
        pos = major == 4 ? syncSafe(body.data()) : size_t{bigEndian(body.data())} + 4;
    std::vector<uint8_t> frames;
    size_t budget = maxId3TagExpansion;
    while (pos < body.size() && nextFrame(body, pos, major, major == 4 && (flags & 0x80), budget, frames)) {
    }
    if (frames.size() >= (1u << 28)) return false;
    v23 = {'I', 'D', '3', 3, 0, 0};
    uint32_t size = static_cast<uint32_t>(frames.size());
    for (int shift = 21; shift >= 0; shift -= 7)
        v23.push_back(static_cast<uint8_t>((size >> shift) & 0x7F));
    v23.insert(v23.end(), frames.begin(), frames.end());
    return true;
}
