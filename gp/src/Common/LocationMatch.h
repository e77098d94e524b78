#pragma once
// Whether two locations in the program's form (full path texts) name one file, as the file system tells
// names apart: byte for byte, letters in their case, so that ZED.wav and zed.wav stay two files. Only the
// drive letter, the program's own name of a root, counts in either case. The comparisons without case are
// for what people read and search, never for locations. Pure functions, any thread.

#include <cstdint>
#include <string_view>

bool sameLocation(std::string_view a, std::string_view b);
// Equal for locations that are sameLocation.
uint32_t locationHash(std::string_view location);
