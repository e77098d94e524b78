#pragma once
// The name comparisons of the whole program. Without case, both characters go through an ASCII upper-case
// mapping (bytes of 0x80 and above compare as they are, never as negative values). A null text counts as
// empty. Pure functions, any thread.

#include <string>
#include <string_view>

// Case-sensitive: -1, 0 or 1 by unsigned bytes. Without case: the difference of the first differing pair of
// upper-cased bytes, 0 when both texts end together.
int compareStrings(std::string_view a, std::string_view b, bool caseSensitive);
int compareStrings(const char* a, const char* b, bool caseSensitive);

int compareNoCase(const char* a, const char* b);
int compareNoCase(const char* a, const std::string& b);
int compareNoCase(std::string_view a, std::string_view b);
