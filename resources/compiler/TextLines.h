#pragma once
// The line reader shared by the resource compiler's text sources (palette, picture table, manifest, string
// table): lines split into words, "#" comments and blank lines dropped. Any thread.

#include <string>
#include <string_view>
#include <vector>

struct TextLine {
    int number = 0;   // 1-based
    std::string text; // the whole line, comment removed, trimmed
    std::vector<std::string> words;
};

// False, with error set, when the file cannot be read. A "#" at the start of a line starts a comment, and
// with inlineComments also one after a blank (a "#" inside a word stays).
bool readTextLines(const std::string& path, std::vector<TextLine>& lines, std::string& error,
                   bool inlineComments = true);

// "path:line: message"
std::string lineError(const std::string& path, int line, std::string_view message);

// A whole decimal number in [low, high]; false for anything else.
bool parseNumber(std::string_view text, long long low, long long high, long long& value);
