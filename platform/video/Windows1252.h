#pragma once
// The program's 8-bit character set (Windows-1252), in which typed characters reach the window layer and
// bitmap fonts are laid out. Pure functions, any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Windows-1252 byte of a code point, or '?' when the set has none.
char windows1252FromCodePoint(uint32_t codePoint);

// Each character of the UTF-8 text as one Windows-1252 byte; characters outside the set and malformed
// sequences become '?'.
std::string windows1252FromUtf8(std::string_view utf8);

// The character a Windows-1252 byte stands for, as UTF-8 (a typed character on its way into a text); empty
// for the five bytes the set leaves unassigned.
std::string utf8FromWindows1252(uint8_t byte);

// The Windows-1252 byte of the character that starts at utf8[position], moving position past it: the way
// to walk a text one character at a time without building a converted copy. A malformed sequence counts
// as one character and gives '?'. position must be below utf8.size().
char nextWindows1252(std::string_view utf8, size_t& position);

} // namespace platform
