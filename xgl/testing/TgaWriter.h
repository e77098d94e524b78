#pragma once
// Pictures as uncompressed 32-bit TGA images, the form PICTURE resources take: for fixtures and tools that
// make pictures by program. Pure functions.

#include <cstdint>
#include <vector>

class Picture;

// The picture's pixels (0xAARRGGBB) as a 32-bit TGA image, rows stored top-down or, with topDown false,
// bottom-up as most TGA writers store them.
std::vector<uint8_t> tgaBytes(const Picture& picture, bool topDown);
