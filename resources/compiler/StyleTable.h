#pragma once
// The text-style table (resources/styles.txt): one row per FNT resource, all listed in the font map FM 1.
// Loaded once; read only afterwards.

#include <cstdint>
#include <string>
#include <vector>

struct StyleSpec {
    int32_t id = 0;
    std::string name;
    int32_t glyphPicture = 0;
    int32_t selectionPicture = 0; // 0: none
    int32_t caretPicture = 0;     // 0: none
    uint32_t fillColour = 0;
    uint32_t caretColour = 0;
    int line = 0;
};

// False, with error set ("file:line: ..."), for a malformed row, an id outside 1 to 65535 or a name given
// twice, or a glyph picture of 0.
bool loadStyleTable(const std::string& path, std::vector<StyleSpec>& table, std::string& error);

// The 40-byte FNT record of a style (kind 0: glyph strips), little-endian.
std::vector<unsigned char> styleRecord(const StyleSpec& style);
// The font map FM 1: version 3, the count, and per style its id and 0.
std::vector<unsigned char> fontMapRecord(const std::vector<StyleSpec>& table);
