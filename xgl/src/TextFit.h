#pragma once
// Cutting a line of text to a width, as lists show cells and titles that do not fit: the longest leading
// part that fits together with a "~" after it, or the whole text when it fits. Texts are UTF-8 and are cut
// between characters, never inside one. Pure function over a text style; GUI thread (styles are).

#include <cstdint>
#include <string>
#include <string_view>

class TextStyle;

// The text when it fits into width pixels in style (always without a style); otherwise its longest
// prefix of whole characters followed by "~" that fits, and "~" alone when no prefix does.
std::string fitText(const TextStyle* style, std::string_view text, int32_t width);
