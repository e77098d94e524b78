#pragma once
// PICTURE files: uncompressed 32-bit TGA (image type 2) with 8 alpha bits and the top-left origin bit, pixels
// little-endian 0xAARRGGBB, exactly what the program's picture reader takes. Any thread.

#include "resources/compiler/Image.h"

#include <string>
#include <vector>

std::vector<unsigned char> encodeTga(const Image& image);
// Reads what encodeTga writes (and bottom-up 32-bit files); false for anything else.
bool decodeTga(const std::vector<unsigned char>& bytes, Image& image);

// Writes the file only when its bytes differ from what is there, so that unchanged pictures keep their time
// stamps and nothing downstream rebuilds. False (with a message on stderr) when it cannot be written.
bool writeFileIfChanged(const std::string& path, const std::vector<unsigned char>& bytes);
bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes);
