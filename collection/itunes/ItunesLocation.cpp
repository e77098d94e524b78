/*
 * Turns the text values of an iTunes library into paths and numbers. A location passes through
 * three stages: the URL prefix is cut off, percent escapes become bytes that are then repaired to
 * valid UTF-8, and the result is taken as a drive path or handed to fromNative. Integers are
 * parsed separately, with clamping instead of overflow. The functions keep no state between calls.
 */
#include "collection/itunes/ItunesLocation.h"

#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Path.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Length of the UTF-8 character that starts at i, or 0 when the bytes there are not a valid one
// (overlong forms, surrogates and values above U+10FFFF included).
size_t utf8Length(const std::string& text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    // Leads 0x80 to 0xC1 give 0: they are continuation bytes or could only start overlong two-byte
    // forms.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    unsigned char second = byte(i + 1);
    if (lead == 0xE0 && second < 0xA0) return 0;
    if (lead == 0xED && second >= 0xA0) return 0;
    if (lead == 0xF0 && second < 0x90) return 0;
    if (lead == 0xF4 && second >= 0x90) return 0;
    return length;
}

void makeValidUtf8(std::string& text) {
    for (size_t i = 0; i < text.size();) {
        size_t length = utf8Length(text, i);
        if (length == 0) {
            // Only the one bad byte is replaced, and the scan resumes right after it, so the text
            // keeps its length: "caf" followed by a lone 0xE9 becomes "caf" and a space.
            text[i] = ' ';
            length = 1;
        }
        i += length;
    }
}

// The path part of a local file URL with its leading '/', or false for another form.
bool localPart(std::string_view url, std::string_view& out) {
    constexpr std::string_view hosts[] = {"file://localhost/", "file:///"};
    for (std::string_view prefix : hosts) {
        if (url.size() > prefix.size() && url.substr(0, prefix.size()) == prefix) {
            out = url.substr(prefix.size() - 1);
            return true;
        }
    }
    return false;
}

bool isDriveForm(const std::string& text) {
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return text.size() >= 3 && text[0] == '/' && isLetter(text[1]) && text[2] == ':';
}

} // namespace

bool unescapeItunesText(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it stays as plain text, so "100%" is unchanged, while
        // "%20" gives 2 * 16 + 0 = 32, a space.
        int high = text[i] == '%' && i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low < 0) {
            out += text[i];
            continue;
        }
        // An escaped zero byte rejects the whole text; out then holds only what was decoded before
        // it.
        if (high == 0 && low == 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Repair has to wait until all escapes are decoded, because one character may span several:
    // "%C3%A9" is a single two-byte character.
    makeValidUtf8(out);
    return true;
}

bool decodeItunesLocation(std::string_view url, Path& out) {
    out.clear();
    std::string_view local;
    if (!localPart(url, local)) return false;
    if (local.size() > 1 && local.back() == '/') local.remove_suffix(1);
    std::string decoded;
    if (!unescapeItunesText(local, decoded) || decoded.size() < 2) return false;
    if (isDriveForm(decoded)) {
        out = Path(decoded.substr(1));
        return true;
    }
    return fromNative(decoded, out);
}

int32_t parseItunesInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // One above the largest int32_t, which is the magnitude of the smallest. Capping at each digit
    // keeps the product far inside int64_t: "-4294967295" ends as -2147483648, and "4294967295" as
    // 2147483647 after the last line takes one off. Text without digits gives 0.
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), limit);
    if (negative) return static_cast<int32_t>(-value);
    return static_cast<int32_t>(std::min<int64_t>(value, limit - 1));
}
