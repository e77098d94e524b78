/*
 * Shared reading for the text tables: it strips comments and outer blanks, drops empty lines and
 * splits the rest into words, keeping line numbers for messages. parseNumber and lineError give
 * the loaders one strict number format and one error format.
 */
#include "resources/compiler/TextLines.h"

#include <charconv>
#include <fstream>

namespace {

bool isBlank(char c) {
    // '\r' counts as blank, so files with CRLF line ends read the same.
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

bool readTextLines(const std::string& path, std::vector<TextLine>& lines, std::string& error,
                   bool inlineComments) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    lines.clear();
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before anything is skipped, so messages give the line as an editor shows it.
        ++number;
        size_t lead = 0;
        while (lead < raw.size() && isBlank(raw[lead]))
            ++lead;
        std::string text;
        for (size_t i = 0; i < raw.size(); ++i) {
            // In "a#b" the '#' is kept; in "a #b" it starts a comment if inline comments are on. A
            // '#' at index 0 is also at lead, so raw[i - 1] is not evaluated there.
            if (raw[i] == '#' && (i == lead || (inlineComments && isBlank(raw[i - 1])))) break;
            text += raw[i];
        }
        while (!text.empty() && isBlank(text.back()))
            text.pop_back();
        size_t first = 0;
        while (first < text.size() && isBlank(text[first]))
            ++first;
        text.erase(0, first);
        if (text.empty()) continue;
        TextLine line;
        line.number = number;
        line.text = text;
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && isBlank(text[i]))
                ++i;
            size_t end = i;
            while (end < text.size() && !isBlank(text[end]))
                ++end;
            if (end > i) line.words.push_back(text.substr(i, end - i));
            i = end;
        }
        lines.push_back(std::move(line));
    }
    // getline ends the loop both at the end of the file and on a failure; bad() tells a read error
    // apart.
    if (in.bad()) {
        error = path + ": read error";
        return false;
    }
    return true;
}

std::string lineError(const std::string& path, int line, std::string_view message) {
    return path + ":" + std::to_string(line) + ": " + std::string(message);
}

bool parseNumber(std::string_view text, long long low, long long high, long long& value) {
    if (text.empty()) return false;
    long long parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be used up, so "12x", " 12" and "+12" fail, as does a number too large
    // for long long. The caller's value is left untouched on failure.
    if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}
