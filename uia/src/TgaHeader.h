#pragma once
// The 18-byte header of a TGA image as PICTURE resources carry it, and what it says about the bytes that
// follow. Plain values; any thread.

#include "gp/src/Common/BinaryStream.h"

#include <cstdint>

struct TgaHeader {
    static constexpr uint8_t topLeftOrigin = 0x20;    // image descriptor: rows stored top-down
    static constexpr uint8_t runLengthEncoded = 0x08; // image type bit of the compressed forms

    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint8_t imageType = 0;
    uint16_t colourMapFirst = 0;
    uint16_t colourMapLength = 0;
    uint8_t colourMapEntryBits = 0;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 0;
    uint8_t descriptor = 0;
};

// Reads the header field by field in the stream's byte order; false when the stream ran short.
bool readTgaHeader(BinaryStream& stream, TgaHeader& header);

// Whether a Picture can take the image: a non-empty uncompressed image of 16, 24 or 32 bits a pixel.
bool isReadableTga(const TgaHeader& header);

// Bytes between the header and the pixels (image id and colour map).
uint64_t tgaBytesBeforePixels(const TgaHeader& header);
uint64_t tgaPixelBytes(const TgaHeader& header);
