#pragma once
// Writes a 0xAARRGGBB top-down screen as a binary PPM (P6) file, replacing the file only once it is
// complete.

#include <cstdint>
#include <string>
#include <vector>

bool writePpm(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);
