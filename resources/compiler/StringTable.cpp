/*
 * Reads id and text pairs, resolves the escapes and checks the result as UTF-8. It works on a
 * line's full text rather than its split words, so that blanks inside the string survive. Loading
 * ends at the first bad line, with the strings before it already in the table.
 */
#include "resources/compiler/StringTable.h"

#include "resources/compiler/TextLines.h"

#include <set>

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII
            // characters.
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end of the
        // text is refused without reading past it.
        if (i + length > text.size()) return false;
        for (int k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = code << 6 | (next & 0x3F);
        }
        static constexpr uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses what the lead byte alone cannot rule out: overlong forms (E0 80 80 decodes to 0,
        // below 0x800), surrogates, and values past 0x10FFFF such as F4 90 80 80.
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

bool loadStringTable(const std::string& path, std::vector<StringEntry>& table, std::string& error) {
    std::vector<TextLine> lines;
    // Inline comments are off, so a '#' after a blank belongs to the string. A line that begins
    // with '#' is still a comment.
    if (!readTextLines(path, lines, error, false)) return false;
    table.clear();
    std::set<int32_t> ids;
    for (const TextLine& line : lines) {
        auto fail = [&](const std::string& message) {
            error = lineError(path, line.number, message);
            return false;
        };
        const size_t space = line.text.find_first_of(" \t");
        if (space == std::string::npos) return fail("expected \"<id> <text>\"");
        long long id = 0;
        if (!parseNumber(std::string_view(line.text).substr(0, space), 1, 65535, id))
            return fail("the id must be a number from 1 to 65535");
        if (!ids.insert(static_cast<int32_t>(id)).second)
            return fail("string " + std::to_string(id) + " is listed twice");
        // Some text must follow the blank, because readTextLines has trimmed the line's end; the
        // search therefore finds a character.
        const std::string raw = line.text.substr(line.text.find_first_not_of(" \t", space));
        StringEntry entry;
        entry.id = static_cast<int32_t>(id);
        entry.line = line.number;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\') {
                entry.text += raw[i];
                continue;
            }
            // A backslash at the end of the line gets '\0' here, matches no escape and is refused.
            const char next = i + 1 < raw.size() ? raw[i + 1] : '\0';
            if (next == 'n')
                entry.text += '\n';
            else if (next == 't')
                entry.text += '\t';
            else if (next == '\\')
                entry.text += '\\';
            else
                return fail("unknown escape; use \\n, \\t or \\\\");
            // Steps over the escape's second character, so the second half of "\\\\" does not
            // start a new escape.
            ++i;
        }
        if (!isValidUtf8(entry.text)) return fail("the text is not UTF-8");
        table.push_back(std::move(entry));
    }
    return true;
}
