#pragma once
// Text as ID3 tags carry it and as the program holds it. Program text is UTF-8; tags hold ISO-8859-1 or
// UTF-16. The tag library keeps UTF-16 code units with their two bytes swapped on this little-endian
// machine, in both directions; the conversions here take and give units in that order, so the rest of
// the ID3 code never sees it. Also the small text rules of tag reading. Pure functions, any thread.

#include <cstdint>
#include <string>
#include <string_view>

// ISO-8859-1 bytes as UTF-8.
std::string latin1ToUtf8(std::string_view latin1);
// True, with the ISO-8859-1 bytes, when every character of the UTF-8 text has a code below 256.
// A byte that starts no valid UTF-8 sequence stands for itself (text from older 8-bit collections).
bool utf8ToLatin1(std::string_view utf8, std::string& latin1);
// The UTF-8 text in ISO-8859-1, every character outside it as '?'; invalid bytes as utf8ToLatin1 takes them.
std::string utf8ToLatin1Lossy(std::string_view utf8);
// The tag library's UTF-16 units (up to the first zero unit or count) as UTF-8; unpaired surrogates
// become U+FFFD.
std::string libraryUnitsToUtf8(const uint16_t* units, size_t count);
// UTF-8 as the tag library's UTF-16 units, zero-terminated.
std::u16string utf8ToLibraryUnits(std::string_view utf8);
// UTF-16 code units in their true values (up to the first zero unit or count) as UTF-8.
std::string utf16ToUtf8(const char16_t* units, size_t count);
// UTF-8 as UTF-16 code units in their true values.
std::u16string utf8ToUtf16(std::string_view utf8);
// Valid UTF-8 kept, every invalid byte taken as an ISO-8859-1 character (v2.4 UTF-8 text).
std::string sanitizeUtf8(std::string_view text);

// Every byte below 0x21 becomes a blank; a text of blanks only becomes empty. Bytes from 0x80 up stay.
void cleanTagText(std::string& text);

// "year?month?day": up to four digits each, any one character between the parts. No digits at the
// start: year -1, month 0, day 0. A missing or empty later part is 0; month and day are stored as bytes.
void parseTagDate(std::string_view text, int32_t& year, uint8_t& month, uint8_t& day);
