/*
 * Converts between UTF-8 and Windows-1252 one character at a time. Text going to bytes passes
 * through decodeOne, which checks the sequence, and then windows1252FromCodePoint; the way back
 * encodes a single byte directly. Both directions share one table for 0x80 to 0x9F, the range
 * where byte and code point differ.
 */
#include "platform/video/Windows1252.h"

namespace platform {

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 where the byte is unassigned.
constexpr uint16_t highBlock[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Sequence length by lead byte, 0 for a byte that cannot start one. C0 and C1 would only begin
// overlong forms, and F5 upwards would pass U+10FFFF.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Decodes one character at utf8[i]; returns its length (at least 1) and sets ok when it is well formed.
size_t decodeOne(std::string_view utf8, size_t i, uint32_t& codePoint, bool& ok) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    int length = sequenceLength(lead);
    ok = false;
    if (length == 0) return 1;
    if (length == 1) {
        codePoint = lead;
        ok = true;
        return 1;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    codePoint = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if (i + k >= utf8.size()) return k;
        auto next = static_cast<unsigned char>(utf8[i + k]);
        // Only the bytes before the offending one are consumed, so that one is read again as a new
        // character: E2 41 gives '?' and then 'A'.
        if ((next & 0xC0) != 0x80) return k;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    static constexpr uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Catches what the lead byte lets through: overlong forms such as E0 80 80, surrogates, and F4
    // sequences above U+10FFFF.
    ok = codePoint >= smallest[length] && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
    return length;
}

} // namespace

char windows1252FromCodePoint(uint32_t codePoint) {
    // Code points 0x80 to 0x9F are control characters, not the bytes of the same value; they fall
    // through to the table, match nothing and give '?'.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (highBlock[i] != 0 && highBlock[i] == codePoint) return static_cast<char>(0x80 + i);
    return '?';
}

std::string utf8FromWindows1252(uint8_t byte) {
    const uint32_t codePoint = byte >= 0x80 && byte < 0xA0 ? highBlock[byte - 0x80] : byte;
    std::string out;
    if (codePoint < 0x80) {
        // An unassigned byte also has code point 0 here. Testing the byte keeps it from becoming a
        // NUL character, while byte 0 itself does give one.
        if (byte < 0x80) out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        // Table values fit in 16 bits, so three bytes are enough: 0x20AC becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    return out;
}

char nextWindows1252(std::string_view utf8, size_t& position) {
    uint32_t codePoint = 0;
    bool ok = false;
    position += decodeOne(utf8, position, codePoint, ok);
    return ok ? windows1252FromCodePoint(codePoint) : '?';
}

std::string windows1252FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // Ends on malformed input too, because decodeOne moves on by at least one byte.
    for (size_t i = 0; i < utf8.size();)
        out.push_back(nextWindows1252(utf8, i));
    return out;
}

} // namespace platform
