#include "collection/xml/XmlBase64.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

// The text the XML library's encoder gives, without its line breaks and without the padding: older writers
// cut two characters whatever the length; cutting the padding itself gives the same text for 256 bytes and
// a decodable one for every other length. Encoded here, a save of a large collection makes no text for each
// fingerprint twice.
std::string base64Encode(const uint8_t* bytes, size_t length) {
    if (bytes == nullptr || length == 0) return {};
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t group = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        text += alphabet[group >> 18];
        text += alphabet[(group >> 12) & 0x3F];
        text += alphabet[(group >> 6) & 0x3F];
        text += alphabet[group & 0x3F];
    }
    if (i < length) {
        const bool two = i + 1 < length;
        const uint32_t group = uint32_t{bytes[i]} << 16 | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
        text += alphabet[group >> 18];
        text += alphabet[(group >> 12) & 0x3F];
        if (two) text += alphabet[(group >> 6) & 0x3F];
    }
    return text;
}

namespace {

// The value of each Base64 character, -1 for every other byte.
constexpr std::array<int8_t, 256> sextets = [] {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    return table;
}();

bool isXmlWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// Decodes as the XML library's decoder does with its RFC 2045 conformance, which every stored fingerprint
// was read with: white space anywhere is dropped, the rest must be whole groups of four characters, and only
// the last group may end in one or two "=" (with the bits they leave unused at zero). Done here, each
// fingerprint of a large collection costs no allocation.
bool base64Decode(const char* text, uint8_t* buffer, size_t size) {
    if (text == nullptr || buffer == nullptr) return false;
    std::string_view given(text);
    while (!given.empty() && given.back() == '=')
        given.remove_suffix(1);
    // Each four characters give three bytes: a text that cannot fit is refused before anything is made.
    if (given.size() / 4 > size / 3 + 1) return false;

    // The characters without white space, then the padding put back as the length with white space asks.
    char kept[4 * 90];
    std::string heap; // for texts longer than kept holds
    char* chars = kept;
    if (given.size() + 3 > sizeof kept) {
        heap.resize(given.size() + 3);
        chars = heap.data();
    }
    size_t count = 0;
    for (char c : given)
        if (!isXmlWhiteSpace(c)) chars[count++] = c;
    for (size_t padding = (4 - given.size() % 4) % 4; padding > 0; --padding)
        chars[count++] = '=';
    if (count == 0 || count % 4 != 0) return false;

    uint8_t bytes[3 * 90];
    std::string decoded;
    uint8_t* out = bytes;
    if (count / 4 * 3 > sizeof bytes) {
        decoded.resize(count / 4 * 3);
        out = reinterpret_cast<uint8_t*>(decoded.data());
    }
    size_t length = 0;
    for (size_t i = 0; i < count; i += 4) {
        const unsigned char* q = reinterpret_cast<const unsigned char*>(chars + i);
        const int a = sextets[q[0]], b = sextets[q[1]], c = sextets[q[2]], d = sextets[q[3]];
        if (a < 0 || b < 0) return false;
        if (c >= 0 && d >= 0) {
            out[length++] = static_cast<uint8_t>(a << 2 | b >> 4);
            out[length++] = static_cast<uint8_t>((b & 0xF) << 4 | c >> 2);
            out[length++] = static_cast<uint8_t>((c & 0x3) << 6 | d);
            continue;
        }
        // Only the last group may end in "=": one for two bytes, two for one, the unused bits zero.
        if (i + 4 != count || q[3] != '=') return false;
        if (q[2] == '=') {
            if ((b & 0xF) != 0) return false;
            out[length++] = static_cast<uint8_t>(a << 2 | b >> 4);
        } else {
            if (c < 0 || (c & 0x3) != 0) return false;
            out[length++] = static_cast<uint8_t>(a << 2 | b >> 4);
            out[length++] = static_cast<uint8_t>((b & 0xF) << 4 | c >> 2);
        }
    }
    if (length > size) return false;
    std::memcpy(buffer, out, length);
    return true;
}
