/*
 * Turns images into 32-bit TGA bytes and back, and moves bytes to and from disk. Encoder and
 * decoder share one layout, an 18-byte header followed by four bytes a pixel with the lowest byte
 * first, so an encoded picture decodes to the same pixels. The file writer compares with the
 * existing content first and otherwise replaces it through a temporary neighbour.
 */
#include "resources/compiler/Tga.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

constexpr unsigned char typeTrueColour = 2;
constexpr unsigned char alphaBits = 8;
constexpr unsigned char topLeftOrigin = 0x20;

void put16(std::vector<unsigned char>& out, uint32_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8 & 0xFF));
}

} // namespace

std::vector<unsigned char> encodeTga(const Image& image) {
    std::vector<unsigned char> out;
    // The exact final size, so the vector does not grow on the way: a 2 by 3 picture takes 18 + 24
    // = 42 bytes.
    out.reserve(18 + image.pixels.size() * 4);
    out.push_back(0); // no image id
    out.push_back(0); // no colour map
    out.push_back(typeTrueColour);
    for (int i = 0; i < 5; ++i)
        out.push_back(0); // colour map fields (no colour map)
    put16(out, 0);        // x origin
    put16(out, 0);        // y origin
    // put16 drops everything above 16 bits, so both sides must be at most 65535; checkPicture
    // ensures this for drawn pictures.
    put16(out, image.width);
    put16(out, image.height);
    out.push_back(32);
    out.push_back(alphaBits | topLeftOrigin);
    for (uint32_t pixel : image.pixels)
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<unsigned char>(pixel >> shift & 0xFF));
    return out;
}

bool decodeTga(const std::vector<unsigned char>& bytes, Image& image) {
    if (bytes.size() < 18) return false;
    const uint32_t idLength = bytes[0];
    const uint32_t width = bytes[12] | bytes[13] << 8;
    const uint32_t height = bytes[14] | bytes[15] << 8;
    if (bytes[1] != 0 || bytes[2] != typeTrueColour || bytes[16] != 32 || width == 0 || height == 0)
        return false;
    const size_t start = 18 + idLength;
    // The size_t product keeps large sides from wrapping in 32 bits. Bytes after the last pixel
    // are accepted.
    if (bytes.size() < start + size_t{width} * height * 4) return false;
    image = Image(width, height);
    const bool topDown = (bytes[17] & topLeftOrigin) != 0;
    for (uint32_t y = 0; y < height; ++y) {
        // A bottom-up file stores the last row first: with height 3, y = 0 reads stored row 2.
        const unsigned char* row = &bytes[start + size_t{topDown ? y : height - 1 - y} * width * 4];
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row + size_t{x} * 4;
            image.at(x, y) =
                uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        }
    }
    return true;
}

bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFileIfChanged(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::vector<unsigned char> old;
    if (readWholeFile(path, old) && old == bytes) return true;
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a late write error shows in the stream state before the
        // rename.
        out.close();
        if (!out) {
            std::fprintf(stderr, "resource-compiler: cannot write %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "resource-compiler: cannot replace %s\n", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
