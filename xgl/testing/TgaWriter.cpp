/*
 * Writes an 18-byte TGA header and then the pixels, four bytes each, into one byte vector.
 */
#include "xgl/testing/TgaWriter.h"

#include "uia/src/Picture.h"

namespace {

// Low byte first: 300 becomes 0x2C, 0x01. Bits above the sixteenth are dropped.
void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

} // namespace

std::vector<uint8_t> tgaBytes(const Picture& picture, bool topDown) {
    std::vector<uint8_t> out;
    const uint32_t width = picture.width();
    const uint32_t height = picture.height();
    out.reserve(18 + size_t{width} * height * 4);
    out.push_back(0); // no image id
    out.push_back(0); // no colour map
    out.push_back(2); // uncompressed true colour
    // The colour map specification, unused without a colour map.
    for (int i = 0; i < 5; ++i)
        out.push_back(0);
    put16(out, 0);
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    out.push_back(32);
    // The low bits give 8 bits of alpha; 0x20 says that the first stored row is the top one.
    out.push_back(static_cast<uint8_t>(8 | (topDown ? 0x20 : 0)));
    for (uint32_t row = 0; row < height; ++row) {
        // Bottom-up, a picture 24 high starts with row 23.
        const uint32_t y = topDown ? row : height - 1 - row;
        const uint32_t* pixels = picture.pixels() + size_t{y} * width;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[x];
            // Blue, green, red, alpha.
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(p >> 8));
            out.push_back(static_cast<uint8_t>(p >> 16));
            out.push_back(static_cast<uint8_t>(p >> 24));
        }
    }
    return out;
}
