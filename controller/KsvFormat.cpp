#include "controller/KsvFormat.h"

#include "controller/ControllerMapping.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// The conversions of the scanf formats the files were always read with, over a text in memory. Every step
// stays inside the text; a number that does not fit an int32 is refused (C leaves that undefined).
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    size_t position() const { return pos_; }
    void moveTo(size_t position) { pos_ = position < text_.size() ? position : text_.size(); }
    bool atEnd() const { return pos_ >= text_.size(); }
    bool overflowed() const { return overflow_; }

    // A white-space directive: any amount, none included.
    void skipSpace() {
        while (pos_ < text_.size() && isSpace(text_[pos_]))
            ++pos_;
    }
    // Ordinary characters match one by one, without skipping white space.
    bool literal(std::string_view expected) {
        for (char c : expected) {
            if (pos_ >= text_.size() || text_[pos_] != c) return false;
            ++pos_;
        }
        return true;
    }
    // %i: white space, a sign, then hexadecimal after "0x", octal after "0", else decimal.
    bool integer(int32_t& out) {
        skipSpace();
        size_t p = pos_;
        bool negative = false;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
        int base = 10;
        if (p < text_.size() && text_[p] == '0') {
            base = 8;
            if (p + 2 < text_.size() && (text_[p + 1] == 'x' || text_[p + 1] == 'X') &&
                digitValue(text_[p + 2]) < 16) {
                base = 16;
                p += 2;
            }
        }
        size_t first = p;
        int64_t magnitude = 0;
        while (p < text_.size() && digitValue(text_[p]) < base) {
            magnitude = magnitude * base + digitValue(text_[p++]);
            if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
                overflow_ = true;
                return false;
            }
        }
        if (p == first) return false;
        int64_t v = negative ? -magnitude : magnitude;
        if (v > std::numeric_limits<int32_t>::max()) {
            overflow_ = true;
            return false;
        }
        out = static_cast<int32_t>(v);
        pos_ = p;
        return true;
    }
    // %s: white space, then the run of other characters (empty at the end of the text).
    std::string_view token() {
        skipSpace();
        size_t start = pos_;
        while (pos_ < text_.size() && !isSpace(text_[pos_]))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
    bool overflow_ = false;
};

// The file's version: 4 from "Version=4", 5 from "<KSV Version=5>", 0 for anything else.
int readVersion(Scanner& scan) {
    int32_t version = 0;
    if (scan.literal("Version=") && scan.integer(version) && version == 4) {
        scan.skipSpace();
        return 4;
    }
    scan.moveTo(0);
    version = 0;
    if (!scan.literal("<KSV")) return 0;
    scan.skipSpace();
    if (!scan.literal("Version=") || !scan.integer(version) || !scan.literal(">") || version != 5) return 0;
    scan.skipSpace();
    return 5;
}

// After "<Description>": the raw text from the start of the next line to the end of the last token before
// "</Description>" (or before the end of the file), spaces and line ends inside kept.
std::string_view readDescription(Scanner& scan, std::string_view text) {
    size_t start = scan.position();
    // Whatever line end the file has: CR LF, LF or CR.
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
    scan.moveTo(start);
    size_t end = start;
    for (;;) {
        std::string_view word = scan.token();
        if (word.empty() || word == "</Description>") break;
        end = scan.position();
    }
    return text.substr(start, end - start);
}

struct LineFields {
    int32_t numbers[11];
    int count = 0;
};

// The numbers of an entry's value token, "%i,%i,..." up to the first that does not convert. False for a
// number out of the int32 range: the line is then refused as a whole.
bool readNumbers(std::string_view token, int wanted, LineFields& fields) {
    Scanner scan(token);
    for (int i = 0; i < wanted; ++i) {
        if (i > 0 && !scan.literal(",")) break;
        if (!scan.integer(fields.numbers[i])) break;
        fields.count = i + 1;
    }
    return !scan.overflowed();
}

// Puts the numbers of a line into the entry. Missing numbers count as 0, except the MIDI control and channel
// (none) and the mode (kept).
void applyLine(ControllerEntry& entry, const LineFields& fields, int version) {
    // Version 4 has no MIDI channel: its numbers move one place up from the second.
    static constexpr int v5Order[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    static constexpr int v4Order[11] = {0, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const int* order = version == 4 ? v4Order : v5Order;
    auto number = [&](int field, int32_t missing) {
        int at = order[field];
        return at >= 0 && at < fields.count ? fields.numbers[at] : missing;
    };
    entry.midiControl = number(0, -1);
    entry.midiChannel = number(1, -1);
    entry.mode = number(2, entry.mode);
    entry.sensitivity = static_cast<uint8_t>(number(3, 0) & 0xFF);
    entry.acceleration = static_cast<uint8_t>(number(4, 0) & 0xFF);
    entry.key = number(5, 0);
    entry.setAlt(number(6, 0) != 0);
    entry.setCtrl(number(7, 0) != 0);
    // number(8) is the reserved modifier, always 0.
    entry.tabLayer = number(9, 0) != 0 ? 1 : 0;
    entry.toggle = number(10, 0) != 0 ? 1 : 0;
}

// One entry line; false once the list has ended.
bool readEntryLine(ControllerMapping& mapping, std::string_view line, int version) {
    Scanner scan(line);
    int32_t command = -1, target = -1, step = -1;
    bool identity = scan.integer(command) && scan.literal(",") && scan.integer(target) && scan.literal(",") &&
                    scan.integer(step) && scan.literal("=");
    std::string_view token = scan.token();
    if (token == "</Controller>") return false;
    if (!identity || scan.overflowed() || token.empty() || token.size() > ksvTokenLimit) return true;
    ControllerEntry* entry = mapping.find(command, target, step);
    if (!entry) return true;
    LineFields fields;
    if (!readNumbers(token, version == 4 ? 10 : 11, fields)) return true;
    applyLine(*entry, fields, version);
    return true;
}

void appendNumber(std::string& out, int32_t value) {
    char buffer[16];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

} // namespace

std::string ksvText(const ControllerMapping& mapping) {
    std::string out = "<KSV Version=5>\r\n<Description>\r\n";
    out += mapping.description();
    out += "\r\n</Description>\r\n<Controller>\r\n";
    for (uint32_t i = 0; i < mapping.count(); ++i) {
        const ControllerEntry& e = mapping.entry(i);
        const int32_t identity[3] = {e.command, e.target, e.step};
        const int32_t values[11] = {
            e.midiControl, e.midiChannel, e.mode, e.sensitivity, e.acceleration, e.key,
            e.hasAlt(),    e.hasCtrl(),   0,      e.tabLayer,    e.toggle};
        for (int n = 0; n < 3; ++n) {
            appendNumber(out, identity[n]);
            out += n < 2 ? ',' : '=';
        }
        for (int n = 0; n < 11; ++n) {
            if (n > 0) out += ',';
            appendNumber(out, values[n]);
        }
        out += "\r\n";
    }
    out += "</Controller>\r\n</KSV>\r\n";
    return out;
}

bool readKsvText(ControllerMapping& mapping, std::string_view text) {
    // Several editors put a UTF-8 byte-order mark in front of the text they save.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Scanner scan(text);
    int version = readVersion(scan);
    if (version == 0) return false;

    std::string_view description;
    std::string_view first = scan.token();
    if (first == "<Description>") description = readDescription(scan, text);
    mapping.setDescription(description);

    if (version == 5 && scan.token() != "<Controller>") return false;

    // Entry lines, each up to its line end: CR LF as written, LF, or CR alone as old editors save it.
    size_t pos = scan.position();
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        if (!readEntryLine(mapping, text.substr(pos, end - pos), version)) break;
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    return true;
}
