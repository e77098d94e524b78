#pragma once
// The ID3v1 genre list: 126 names, index 0 to 125, spelled exactly as tags and stored files carry them.
// Pure functions, any thread.

#include <cstdint>
#include <string>
#include <string_view>

// The name of the index taken as a signed 8-bit number; "" outside 0 to 125.
std::string_view id3GenreName(int32_t index);
// The index of the name that equals text exactly, or -1.
int32_t id3GenreIndex(std::string_view text);
// The number n of a text that starts "(n)", capped at 255; 255 for any other text.
int32_t id3GenreReference(std::string_view text);
// The genre a genre frame's text stands for: the name of its "(n)" reference when that names one, else the
// text cleaned as tag texts are (Id3Text.h).
std::string id3GenreOfText(std::string_view text);
