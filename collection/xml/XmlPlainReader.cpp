#include "collection/xml/XmlPlainReader.h"

#include "collection/xml/XmlStreamReader.h"
#include "collection/xml/XmlText.h"
#include "gp/src/Common/ByteStream.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// More attributes than this on one element are left to the library (its duplicate check is hashed).
constexpr size_t mostAttributes = 64;

enum ByteClass : uint8_t {
    NameStart = 1,  // ASCII letters and '_'
    NameChar = 2,   // and digits, '.' and '-'
    Space = 4,      // space, tab, line feed, carriage return
    ValueQuiet = 8, // taken as it is inside an attribute value
    TextQuiet = 16, // taken as it is inside text content
};

constexpr std::array<uint8_t, 256> makeClasses() {
    std::array<uint8_t, 256> classes{};
    for (int c = 0x20; c < 0x7F; ++c) {
        if (c != '<' && c != '&' && c != '"' && c != '\'') classes[c] |= ValueQuiet;
        if (c != '<' && c != '&' && c != ']') classes[c] |= TextQuiet;
    }
    classes['\t'] |= TextQuiet;
    classes['\n'] |= TextQuiet;
    for (int c : {' ', '\t', '\n', '\r'})
        classes[c] |= Space;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] |= NameStart | NameChar;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] |= NameStart | NameChar;
    classes['_'] |= NameStart | NameChar;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] |= NameChar;
    classes['.'] |= NameChar;
    classes['-'] |= NameChar;
    return classes;
}

constexpr std::array<uint8_t, 256> classes = makeClasses();

bool is(char c, ByteClass kind) {
    return (classes[static_cast<unsigned char>(c)] & kind) != 0;
}

// Eight bytes at a time: whether any of them is no ValueQuiet byte (below 0x20, above 0x7E, '<', '&' or a
// quotation mark). Attribute values are most of a collection file, and most of them plain ASCII.
constexpr uint64_t ones = 0x0101010101010101u;
constexpr uint64_t highs = 0x8080808080808080u;

bool anyBelow(uint64_t x, uint64_t n) {
    return ((x - ones * n) & ~x & highs) != 0;
}
bool anyAbove(uint64_t x, uint64_t n) {
    return (((x + ones * (127 - n)) | x) & highs) != 0;
}
bool anyEqual(uint64_t x, uint64_t n) {
    const uint64_t y = x ^ (ones * n);
    return ((y - ones) & ~y & highs) != 0;
}
bool anyNotValueQuiet(uint64_t x) {
    return anyBelow(x, 0x20) || anyAbove(x, 0x7E) || anyEqual(x, '<') || anyEqual(x, '&') ||
           anyEqual(x, '"') || anyEqual(x, '\'');
}

// A character of the plain form above ASCII: XML 1.0 carries it and it is none of the rare ones left to
// the library.
bool plainAboveAscii(char32_t c) {
    if (c < 0xA0 || c > 0x10FFFF) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c >= 0xFDD0 && c <= 0xFDEF) return false;
    return c != 0xFFFE && c != 0xFFFF;
}

// A character a reference may stand for in the plain form.
bool plainCharacter(char32_t c) {
    if (c < 0x7F) return c >= 0x20 || c == '\t' || c == '\n' || c == '\r';
    return plainAboveAscii(c);
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

class PlainReader {
public:
    PlainReader(ByteStream& input, XmlStreamHandler& handler, size_t bufferSize)
        : input_(input), handler_(handler), buffer_(bufferSize > 0 ? bufferSize : 1) {}

    bool read();

private:
    // What reading one token gave: the token was read (and told), the buffer ended inside it, or the file
    // is not of the plain form (or not well-formed) there.
    enum class Step { Done, More, Stop };

    bool fill();
    bool declaration();
    Step token();
    Step startTag();
    Step endTag();
    Step text();
    Step name(size_t& at) const;
    Step value(size_t& at, char quote, size_t index);
    Step reference(size_t& at, char32_t& c) const;
    Step character(size_t& at, size_t limit, char32_t& c) const;

    const char* at(size_t offset) const { return buffer_.data() + offset; }

    ByteStream& input_;
    XmlStreamHandler& handler_;
    std::vector<char> buffer_;
    size_t pos_ = 0; // the next token
    size_t end_ = 0; // the end of the bytes read
    bool rootDone_ = false;
    // The names of the open elements, one after the other, and where each begins.
    std::string open_;
    std::vector<size_t> openAt_;
    // The element being read: its attributes, the values that needed decoding (index, offset, length in
    // decoded_) and the text of a text node.
    std::vector<XmlStreamAttribute> attributes_;
    std::vector<std::array<size_t, 3>> decodedValues_;
    std::string decoded_;
    std::u16string text_;
};

// Keeps the bytes from pos_ on, and reads more behind them (into a larger buffer when they fill it).
bool PlainReader::fill() {
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    const size_t got = input_.read(buffer_.data() + end_, buffer_.size() - end_);
    end_ += got;
    return got > 0;
}

bool PlainReader::read() {
    // Enough for any declaration of the plain form.
    while (end_ < 256 && fill()) {
    }
    if (end_ >= 3 && std::memcmp(at(0), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
    if (!declaration()) return false;
    for (;;) {
        const Step step = token();
        if (step == Step::Stop) return false;
        if (step == Step::More && !fill()) return false; // the file ends inside the document
        if (rootDone_) break;
    }
    // Only white space may follow the document element.
    for (;;) {
        while (pos_ < end_ && is(*at(pos_), Space))
            ++pos_;
        if (pos_ < end_) return false;
        if (!fill()) return true;
    }
}

// The XML declaration, when there is one, and the white space up to the document element. False for any
// other declaration than version 1.0 in UTF-8, and for anything else before the document element.
bool PlainReader::declaration() {
    size_t p = pos_;
    auto literal = [&](std::string_view word) {
        if (end_ - p < word.size() || std::memcmp(at(p), word.data(), word.size()) != 0) return false;
        p += word.size();
        return true;
    };
    auto spaces = [&]() {
        const size_t from = p;
        while (p < end_ && is(*at(p), Space))
            ++p;
        return p > from;
    };
    auto quoted = [&](std::string_view& out) {
        if (p >= end_ || (*at(p) != '"' && *at(p) != '\'')) return false;
        const char quote = *at(p++);
        const size_t from = p;
        while (p < end_ && *at(p) != quote)
            ++p;
        if (p >= end_) return false;
        out = std::string_view(at(from), p - from);
        ++p;
        return true;
    };
    auto equals = [&]() {
        spaces();
        if (!literal("=")) return false;
        spaces();
        return true;
    };
    auto isUtf8 = [](std::string_view name) {
        if (name.size() != 5) return false;
        for (size_t i = 0; i < 5; ++i) {
            char c = name[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != "UTF-8"[i]) return false;
        }
        return true;
    };

    if (literal("<?xml")) {
        std::string_view text;
        if (!spaces() || !literal("version") || !equals() || !quoted(text) || text != "1.0") return false;
        bool spaced = spaces();
        if (spaced && literal("encoding")) {
            if (!equals() || !quoted(text) || !isUtf8(text)) return false;
            spaced = spaces();
        }
        if (spaced && literal("standalone")) {
            if (!equals() || !quoted(text) || (text != "yes" && text != "no")) return false;
            spaces();
        }
        if (!literal("?>")) return false;
    }
    for (;;) {
        spaces();
        pos_ = p;
        if (p < end_) break;
        if (!fill()) return false;
        p = pos_;
    }
    // The document element; '<' followed by anything else (a comment, a document type) is left to the
    // library, as is text.
    if (*at(p) != '<') return false;
    while (end_ - pos_ < 2)
        if (!fill()) return false;
    return is(*at(pos_ + 1), NameStart);
}

PlainReader::Step PlainReader::token() {
    if (pos_ >= end_) return Step::More;
    if (*at(pos_) != '<') return text();
    if (pos_ + 1 >= end_) return Step::More;
    const char next = *at(pos_ + 1);
    if (next == '/') return endTag();
    if (is(next, NameStart)) return startTag();
    return Step::Stop; // a comment, an instruction, a CDATA section, a name left to the library
}

// A name of the plain form at `at`; it ends at a byte that is no name character, which is in the buffer.
PlainReader::Step PlainReader::name(size_t& p) const {
    if (p >= end_) return Step::More;
    if (!is(*at(p), NameStart)) return Step::Stop;
    ++p;
    while (p < end_ && is(*at(p), NameChar))
        ++p;
    return p < end_ ? Step::Done : Step::More;
}

PlainReader::Step PlainReader::startTag() {
    size_t p = pos_ + 1;
    Step step = name(p);
    if (step != Step::Done) return step;
    const std::string_view elementName(at(pos_ + 1), p - pos_ - 1);
    attributes_.clear();
    decodedValues_.clear();
    decoded_.clear();
    bool empty = false;
    for (;;) {
        const size_t before = p;
        while (p < end_ && is(*at(p), Space))
            ++p;
        if (p >= end_) return Step::More;
        const char c = *at(p);
        if (c == '>') {
            ++p;
            break;
        }
        if (c == '/') {
            if (p + 1 >= end_) return Step::More;
            if (*at(p + 1) != '>') return Step::Stop;
            p += 2;
            empty = true;
            break;
        }
        // An attribute, after white space.
        if (p == before || attributes_.size() == mostAttributes) return Step::Stop;
        const size_t nameAt = p;
        step = name(p);
        if (step != Step::Done) return step;
        const std::string_view attributeName(at(nameAt), p - nameAt);
        for (const XmlStreamAttribute& other : attributes_)
            if (other.name == attributeName) return Step::Stop; // not well-formed
        while (p < end_ && is(*at(p), Space))
            ++p;
        if (p >= end_) return Step::More;
        if (*at(p) != '=') return Step::Stop;
        ++p;
        while (p < end_ && is(*at(p), Space))
            ++p;
        if (p >= end_) return Step::More;
        const char quote = *at(p);
        if (quote != '"' && quote != '\'') return Step::Stop;
        ++p;
        attributes_.push_back({attributeName, {}});
        step = value(p, quote, attributes_.size() - 1);
        if (step != Step::Done) return step;
    }
    for (const auto& [index, offset, length] : decodedValues_)
        attributes_[index].value = std::string_view(decoded_).substr(offset, length);

    handler_.startElement(XmlStreamElement(elementName, attributes_.data(), attributes_.size()));
    if (empty) {
        handler_.endElement();
        if (openAt_.empty()) rootDone_ = true;
    } else {
        openAt_.push_back(open_.size());
        open_.append(elementName);
    }
    pos_ = p;
    return Step::Done;
}

// The value of an attribute from after its opening quote to after its closing one. A value without
// references and white space other than spaces stays in the buffer; any other is decoded by the rules of
// attribute-value normalisation: references replaced, each tab, line end and line feed a space (a
// carriage return and line feed one space).
PlainReader::Step PlainReader::value(size_t& p, char quote, size_t index) {
    const size_t from = p;
    bool decoding = false;
    size_t offset = 0;
    for (;;) {
        size_t run = p;
        for (uint64_t eight = 0; run + 8 <= end_; run += 8) {
            std::memcpy(&eight, at(run), 8);
            if (anyNotValueQuiet(eight)) break;
        }
        while (run < end_ && is(*at(run), ValueQuiet))
            ++run;
        if (decoding) decoded_.append(at(p), run - p);
        p = run;
        if (p >= end_) return Step::More;
        const char c = *at(p);
        if (c == quote) break;
        if (c == '"' || c == '\'') {
            if (decoding) decoded_ += c;
            ++p;
            continue;
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
            const size_t start = p;
            char32_t ignored = 0;
            const Step step = character(p, end_, ignored);
            if (step != Step::Done) return step;
            if (decoding) decoded_.append(at(start), p - start);
            continue;
        }
        if (c != '\t' && c != '\n' && c != '\r' && c != '&') return Step::Stop; // '<' or a control
        if (!decoding) {
            decoding = true;
            offset = decoded_.size();
            decoded_.append(at(from), p - from);
        }
        if (c == '&') {
            char32_t referenced = 0;
            const Step step = reference(p, referenced);
            if (step != Step::Done) return step;
            appendUtf8(decoded_, referenced);
        } else if (c == '\r') {
            if (p + 1 >= end_) return Step::More;
            decoded_ += ' ';
            p += *at(p + 1) == '\n' ? 2 : 1;
        } else {
            decoded_ += ' ';
            ++p;
        }
    }
    if (decoding)
        decodedValues_.push_back({index, offset, decoded_.size() - offset});
    else
        attributes_[index].value = std::string_view(at(from), p - from);
    ++p; // the closing quote
    return Step::Done;
}

// The character of the reference at p ('&'), and p after its ';'.
PlainReader::Step PlainReader::reference(size_t& p, char32_t& c) const {
    size_t q = p + 1;
    if (q >= end_) return Step::More;
    if (*at(q) == '#') {
        ++q;
        if (q >= end_) return Step::More;
        const bool hex = *at(q) == 'x';
        if (hex) ++q;
        uint32_t number = 0;
        size_t digits = 0;
        for (;; ++q) {
            if (q >= end_) return Step::More;
            const char d = *at(q);
            int digit = -1;
            if (d >= '0' && d <= '9')
                digit = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                digit = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                digit = d - 'A' + 10;
            if (digit < 0) break;
            number = number * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
            if (number > 0x10FFFF) return Step::Stop;
            ++digits;
        }
        if (digits == 0 || *at(q) != ';' || !plainCharacter(number)) return Step::Stop;
        c = number;
        p = q + 1;
        return Step::Done;
    }
    const size_t from = q;
    while (q < end_ && q - from < 5 && *at(q) >= 'a' && *at(q) <= 'z')
        ++q;
    if (q >= end_) return Step::More;
    if (*at(q) != ';') return Step::Stop;
    static constexpr std::pair<std::string_view, char> predefined[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    const std::string_view entity(at(from), q - from);
    for (const auto& [entityName, character] : predefined) {
        if (entity != entityName) continue;
        c = static_cast<char32_t>(character);
        p = q + 1;
        return Step::Done;
    }
    return Step::Stop; // an entity the document would have to declare
}

// The UTF-8 sequence at p (above ASCII) as a character of the plain form, and p after it; limit is where
// the bytes that may belong to it end.
PlainReader::Step PlainReader::character(size_t& p, size_t limit, char32_t& c) const {
    const auto lead = static_cast<unsigned char>(*at(p));
    const size_t length = (lead & 0xE0) == 0xC0   ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 0;
    if (length == 0) return Step::Stop;
    if (p + length > limit) return limit == end_ ? Step::More : Step::Stop;
    char32_t code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(*at(p + k));
        if ((byte & 0xC0) != 0x80) return Step::Stop;
        code = (code << 6) | (byte & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || !plainAboveAscii(code)) return Step::Stop;
    c = code;
    p += length;
    return Step::Done;
}

// Character data up to the next '<', told as one text node: line ends as line feeds, references replaced.
PlainReader::Step PlainReader::text() {
    const void* found = std::memchr(at(pos_), '<', end_ - pos_);
    if (found == nullptr) return Step::More;
    const size_t limit = static_cast<size_t>(static_cast<const char*>(found) - buffer_.data());
    text_.clear();
    size_t p = pos_;
    while (p < limit) {
        const size_t run = p;
        while (p < limit && is(*at(p), TextQuiet))
            ++p;
        for (size_t k = run; k < p; ++k)
            text_ += static_cast<char16_t>(*at(k));
        if (p >= limit) break;
        const char c = *at(p);
        char32_t code = 0;
        if (static_cast<unsigned char>(c) >= 0x80) {
            if (character(p, limit, code) != Step::Done) return Step::Stop;
            appendUtf16(text_, code);
        } else if (c == '&') {
            // A reference ends at its ';', before the '<' found.
            if (reference(p, code) != Step::Done) return Step::Stop;
            appendUtf16(text_, code);
        } else if (c == '\r') {
            text_ += u'\n';
            p += p + 1 < limit && *at(p + 1) == '\n' ? 2 : 1;
        } else if (c == ']') {
            if (p + 2 < limit && *at(p + 1) == ']' && *at(p + 2) == '>') return Step::Stop;
            text_ += u']';
            ++p;
        } else {
            return Step::Stop; // a control character
        }
    }
    if (!text_.empty()) handler_.characters(text_.data(), text_.size());
    pos_ = limit;
    return Step::Done;
}

PlainReader::Step PlainReader::endTag() {
    size_t p = pos_ + 2;
    const Step step = name(p);
    if (step != Step::Done) return step;
    const std::string_view elementName(at(pos_ + 2), p - pos_ - 2);
    if (openAt_.empty() || std::string_view(open_).substr(openAt_.back()) != elementName) return Step::Stop;
    while (p < end_ && is(*at(p), Space))
        ++p;
    if (p >= end_) return Step::More;
    if (*at(p) != '>') return Step::Stop;
    open_.resize(openAt_.back());
    openAt_.pop_back();
    handler_.endElement();
    if (openAt_.empty()) rootDone_ = true;
    pos_ = p + 1;
    return Step::Done;
}

} // namespace

bool readPlainXml(ByteStream& input, XmlStreamHandler& handler, size_t bufferSize) {
    PlainReader reader(input, handler, bufferSize);
    return reader.read();
}
