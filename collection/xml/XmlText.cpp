/*
 * Converts texts in both directions and writes the escaped form that the stream writer puts into
 * its buffer. Everything that reads UTF-8 here goes through decodeUtf8, whose length 0 means that
 * the bytes form no character; the converting functions then take one byte as Latin-1, while the
 * two keeping functions answer that the text would change. isXmlChar is the second gate, so both
 * directions out of UTF-8 put U+FFFD in the same places.
 */
#include "collection/xml/XmlText.h"

#include <cstdint>

static_assert(sizeof(XMLCh) == sizeof(char16_t), "the XML library's characters are 16 bits wide");

namespace {

constexpr char32_t replacement = 0xFFFD;

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// XML 1.0 Char: tab, line feed, carriage return, U+0020 to U+D7FF, U+E000 to U+FFFD, U+10000 and above.
bool isXmlChar(char32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// The code point of the well-formed UTF-8 sequence at text[i] and its length, or 0 when the bytes there
// do not form one (overlong forms, surrogates and values above U+10FFFF included).
size_t decodeUtf8(std::string_view text, size_t i, char32_t& c) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t length = lead < 0x80             ? 1
                    : (lead & 0xE0) == 0xC0 ? 2
                    : (lead & 0xF0) == 0xE0 ? 3
                    : (lead & 0xF8) == 0xF0 ? 4
                                            : 0;
    if (length == 0 || i + length > text.size()) return 0;
    if (length == 1) {
        c = lead;
        return 1;
    }
    // The shifted mask keeps the payload bits of the lead byte, 0x1F for two bytes. So C3 A9 gives
    // 3 from the lead, then (3 << 6) | 0x29 = 0xE9.
    c = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // The least value each length may carry, indexed by length. C0 80 decodes to 0, below 0x80,
    // and is refused as overlong; the first two entries are never used, as a single byte has
    // returned above.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    // U+1F600 leaves 0xF600 here: its upper bits 0x3D give D83D and its lower ten bits 0x200 give
    // DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

// The reference or entity the serialiser writes for an ASCII character, or null when it writes it as it is.
const char* escapeOf(unsigned char c, XmlEscapes escapes) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '\r':
        return "&#xD;";
    case '>':
        return escapes == XmlEscapes::Content ? "&gt;" : nullptr;
    case '"':
        return escapes == XmlEscapes::Attribute ? "&quot;" : nullptr;
    case '\n':
        return escapes == XmlEscapes::Attribute ? "&#xA;" : nullptr;
    case '\t':
        return escapes == XmlEscapes::Attribute ? "&#x9;" : nullptr;
    default:
        return nullptr;
    }
}

// Printable ASCII that neither kind of escaping touches: copied in runs.
bool isPlainAscii(unsigned char c) {
    // A character refused here is not changed by that alone; it just takes the slower path, where
    // '>' in an attribute value or 0x7F is still copied as it is.
    return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"';
}

} // namespace

void appendXmlEscaped(std::string& out, std::string_view text, XmlEscapes escapes) {
    for (size_t i = 0; i < text.size();) {
        size_t run = i;
        while (run < text.size() && isPlainAscii(static_cast<unsigned char>(text[run])))
            ++run;
        if (run > i) {
            out.append(text.data() + i, run - i);
            i = run;
            if (i == text.size()) break;
        }
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            char32_t c = 0;
            size_t length = decodeUtf8(text, i, c);
            if (length == 0) {
                c = byte; // a Latin-1 byte of an older text
                length = 1;
            }
            // Well-formed UTF-8 can still name a character XML cannot carry: EF BF BE decodes to
            // U+FFFE and becomes U+FFFD, with all three bytes consumed.
            appendUtf8(out, isXmlChar(c) ? c : replacement);
            i += length;
            continue;
        }
        if (const char* escape = escapeOf(byte, escapes))
            out += escape;
        else if (isXmlChar(byte))
            out += static_cast<char>(byte);
        else
            appendUtf8(out, replacement);
        ++i;
    }
}

void xmlToLocal(const XMLCh* text, std::string& out) {
    out.clear();
    if (text == nullptr) return;
    for (const XMLCh* p = text; *p != 0; ++p) {
        // Runs of ASCII, most of every text the program stores, are copied without the decoding below.
        const XMLCh* run = p;
        while (*run != 0 && *run < 0x80)
            ++run;
        if (run != p) {
            const size_t at = out.size();
            out.resize(at + static_cast<size_t>(run - p));
            for (char* to = out.data() + at; p != run; ++p, ++to)
                *to = static_cast<char>(*p);
            // The copying loop has moved p onto the terminator; without this break the outer loop
            // would step over it and read past the end.
            if (*p == 0) break;
        }
        char32_t c = *p;
        // Reading p[1] stays within the text: p is not at the terminator, so p[1] is the
        // terminator at worst, and that is no low surrogate.
        if (isHighSurrogate(c) && isLowSurrogate(p[1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(p[1]) - 0xDC00);
            ++p;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            c = replacement;
        }
        appendUtf8(out, c);
    }
}

std::string xmlToLocal(const XMLCh* text) {
    std::string out;
    xmlToLocal(text, out);
    return out;
}

std::u16string xmlFromLocal(std::string_view text) {
    std::u16string out;
    // Enough for any input, since no byte yields more than one 16-bit unit: four bytes of UTF-8
    // become two units, a Latin-1 byte one.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        size_t length = decodeUtf8(text, i, c);
        if (length == 0) {
            c = static_cast<unsigned char>(text[i]); // a Latin-1 byte of an older text
            length = 1;
        }
        appendUtf16(out, isXmlChar(c) ? c : replacement);
        i += length;
    }
    return out;
}

size_t xmlKeptCharacterLength(std::string_view text, size_t i) {
    if (i >= text.size()) return 0;
    char32_t c = 0;
    const size_t length = decodeUtf8(text, i, c);
    return length != 0 && isXmlChar(c) ? length : 0;
}

bool xmlKeepsText(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        // Plain ASCII, most of every text, needs no decoding.
        const auto byte = static_cast<unsigned char>(text[i]);
        // Control characters go on to the full test below, which lets tab, line feed and carriage
        // return pass and refuses the others.
        if (byte >= 0x20 && byte < 0x80) {
            ++i;
            continue;
        }
        const size_t length = xmlKeptCharacterLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
