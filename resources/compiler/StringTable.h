#pragma once
// resources/strings.txt, the program's string table: "<id> <text>" a line, the text UTF-8 up to the end of
// the line, with \n, \t and \\ for a line break, a tab and a backslash. Loaded once; read only afterwards.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct StringEntry {
    int32_t id = 0;
    std::string text; // UTF-8, escapes resolved
    int line = 0;
};

// False, with error set, for a line without id or text, an id outside 1 to 65535 or given twice, an unknown
// escape, or text that is not valid UTF-8.
bool loadStringTable(const std::string& path, std::vector<StringEntry>& table, std::string& error);

bool isValidUtf8(std::string_view text);
