#pragma once
// The file named by a track's "Location" in an iTunes library, a file URL with %XX escapes:
// "file://localhost/C:/Music/Caf%C3%A4.mp3" is "C:\Music\Cafä.mp3", and "file:///home/ana/Music/a.mp3" (or
// with the host localhost) is the native file /home/ana/Music/a.mp3 in the program's form. Escaped bytes are
// UTF-8 like the program's own texts; a byte that does not belong to a valid UTF-8 character becomes a blank.
// Pure functions; any thread.

#include <cstdint>
#include <string>
#include <string_view>

class Path;

// False (out cleared) for anything but a local file URL, an escaped zero byte, or a native file that no
// drive of the program holds.
bool decodeItunesLocation(std::string_view url, Path& out);

// The escapes of text decoded (upper- or lower-case hex digits; a "%" without two digits stays as it is),
// then made valid UTF-8. False for an escaped zero byte.
bool unescapeItunesText(std::string_view text, std::string& out);

// A decimal number as the library writes it, read like atoi but clamped to the int32 range instead of
// overflowing ("3000000000" gives 2147483647); text that is not a number gives 0.
int32_t parseItunesInteger(std::string_view text);
