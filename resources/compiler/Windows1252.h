#pragma once
// The program's 8-bit character set (Windows-1252) as glyph strips lay it out: the Unicode character of each
// byte. Pure functions; any thread.

#include <cstdint>
#include <string>
#include <string_view>

// The character of a byte, or 0 for the codes that have none (the controls below 0x20, 0x7F, and the five
// unassigned codes 0x81, 0x8D, 0x8F, 0x90 and 0x9D).
uint32_t windows1252Character(unsigned char code);

// UTF-8 text in the 8-bit set; characters it lacks become '?'.
std::string toWindows1252(std::string_view utf8);
