/*
 * Converts text between UTF-8, ISO-8859-1 and UTF-16 one code point at a time: decodeUtf8 takes
 * UTF-8 input apart, appendUtf8 builds UTF-8 output, and the conversions loop over one or both.
 * The byte-swapped forms wrap the plain UTF-16 ones, so surrogates are handled in one place.
 * Nothing is kept between calls.
 */
#include "collection/id3/Id3Text.h"

#include <bit>

// The tag library's unit order is that of this machine's bytes read the other way round.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr char32_t replacement = 0xFFFD;

// Its own inverse, so it serves both directions: 0x0041 becomes 0x4100 and back.
uint16_t swapUnit(uint16_t unit) {
    return static_cast<uint16_t>((unit >> 8) | (unit << 8));
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one character at i and moves i past it; a byte that starts no valid sequence is taken alone as
// its own value.
char32_t decodeUtf8(std::string_view text, size_t& i) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // Bytes 80 to C1 and F5 to FF can start no valid sequence and get length 0.
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    // A sequence cut off by the end of the text is refused here, before the loop below could read
    // past it.
    if (length <= 1 || i + length > text.size()) {
        ++i;
        return lead;
    }
    // Keeps the lead's payload bits: for length 3 the mask is 0x0F, so E2 82 AC gives 2, then
    // 0x82, then 0x20AC.
    char32_t code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        if (!isContinuation(next)) {
            // Only the lead is consumed, so a valid character among the bytes after it is still
            // decoded.
            ++i;
            return lead;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Two-byte forms need no test, since leads C0 and C1 were refused above; E0 80 80 would give 0
    // and is caught here.
    bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++i;
        return lead;
    }
    i += length;
    return code;
}

// Checks nothing itself: the code must be no surrogate and at most 0x10FFFF, which the callers
// here see to.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Up to four digits from i; -1 when there are none.
int32_t readDigits(std::string_view text, size_t& i) {
    int32_t value = 0;
    size_t start = i;
    // Stopping at four digits keeps the value at 9999 or below; a fifth digit stays unread at i.
    while (i < text.size() && i - start < 4 && isDigit(text[i]))
        value = value * 10 + (text[i++] - '0');
    return i > start ? value : -1;
}

} // namespace

std::string latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (char c : latin1)
        appendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

bool utf8ToLatin1(std::string_view utf8, std::string& latin1) {
    latin1.clear();
    for (size_t i = 0; i < utf8.size();) {
        char32_t code = decodeUtf8(utf8, i);
        // On false, latin1 holds only the characters before this one.
        if (code > 0xFF) return false;
        latin1 += static_cast<char>(code);
    }
    return true;
}

std::string utf8ToLatin1Lossy(std::string_view utf8) {
    std::string latin1;
    for (size_t i = 0; i < utf8.size();) {
        char32_t code = decodeUtf8(utf8, i);
        latin1 += code > 0xFF ? '?' : static_cast<char>(code);
    }
    return latin1;
}

std::string utf16ToUtf8(const char16_t* units, size_t count) {
    std::string out;
    for (size_t i = 0; units != nullptr && i < count; ++i) {
        char32_t unit = units[i];
        if (unit == 0) break;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
            char32_t low = units[i + 1];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A high surrogate without its low one ends up here too; the unit after it is then read on
        // its own.
        appendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? replacement : unit);
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string units;
    for (size_t i = 0; i < utf8.size();) {
        char32_t code = decodeUtf8(utf8, i);
        if (code >= 0x10000) {
            code -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (code >> 10));
            units += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
    }
    return units;
}

std::string libraryUnitsToUtf8(const uint16_t* units, size_t count) {
    std::u16string swapped;
    // Zero is the same in either byte order, so the end can be found before swapping.
    for (size_t i = 0; units != nullptr && i < count && units[i] != 0; ++i)
        swapped += static_cast<char16_t>(swapUnit(units[i]));
    return utf16ToUtf8(swapped.data(), swapped.size());
}

std::u16string utf8ToLibraryUnits(std::string_view utf8) {
    std::u16string units = utf8ToUtf16(utf8);
    for (char16_t& unit : units)
        unit = static_cast<char16_t>(swapUnit(unit));
    return units;
}

std::string sanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        appendUtf8(out, decodeUtf8(text, i));
    return out;
}

void cleanTagText(std::string& text) {
    bool onlyBlanks = true;
    for (char& c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // text would be blanked.
        if (static_cast<unsigned char>(c) < 0x21) c = ' ';
        if (c != ' ') onlyBlanks = false;
    }
    if (onlyBlanks) text.clear();
}

void parseTagDate(std::string_view text, int32_t& year, uint8_t& month, uint8_t& day) {
    size_t i = 0;
    year = readDigits(text, i);
    month = day = 0;
    if (year < 0) return;
    if (i++ >= text.size()) return;
    int32_t value = readDigits(text, i);
    month = static_cast<uint8_t>(value < 0 ? 0 : value);
    // An empty month still lets the day be read: "2004//7" gives month 0 and day 7.
    if (i++ >= text.size()) return;
    value = readDigits(text, i);
    day = static_cast<uint8_t>(value < 0 ? 0 : value);
}
