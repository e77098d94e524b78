#pragma once
// The ID3v1 genre list: 126 names, index 0 to 125, spelled exactly as tags and stored files carry them.
// Pure functions, any thread.

#include <cstdint>
#include <string_view>

// The name of the index taken as a signed 8-bit number; "" outside 0 to 125.
std::string_view id3GenreName(int32_t index);
// The index of the name that equals text exactly, or -1.
int32_t id3GenreIndex(std::string_view text);
