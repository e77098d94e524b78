/*
 * Reads the fixed fields of a TGA header and derives from them where the pixels start and how many
 * bytes they fill. The byte counts mean something only for a header that was read in full.
 */
#include "uia/src/TgaHeader.h"

bool readTgaHeader(BinaryStream& stream, TgaHeader& header) {
    header.idLength = stream.readUInt8();
    header.colourMapType = stream.readUInt8();
    header.imageType = stream.readUInt8();
    header.colourMapFirst = stream.readUInt16();
    header.colourMapLength = stream.readUInt16();
    header.colourMapEntryBits = stream.readUInt8();
    header.xOrigin = stream.readUInt16();
    header.yOrigin = stream.readUInt16();
    header.width = stream.readUInt16();
    header.height = stream.readUInt16();
    header.depth = stream.readUInt8();
    header.descriptor = stream.readUInt8();
    return stream.isGood();
}

bool isReadableTga(const TgaHeader& header) {
    const bool depthKnown = header.depth == 16 || header.depth == 24 || header.depth == 32;
    return depthKnown && header.width != 0 && header.height != 0 &&
           (header.imageType & TgaHeader::runLengthEncoded) == 0;
}

uint64_t tgaBytesBeforePixels(const TgaHeader& header) {
    uint64_t bytes = header.idLength;
    if (header.colourMapType == 1)
        bytes += uint64_t{header.colourMapLength} * ((header.colourMapEntryBits + 7u) / 8u);
    return bytes;
}

uint64_t tgaPixelBytes(const TgaHeader& header) {
    // Widening the first factor keeps the whole product in 64 bits.
    return uint64_t{header.width} * header.height * (header.depth / 8u);
}
