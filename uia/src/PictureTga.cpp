// Reading a Picture from an uncompressed TGA image (the PICTURE resources).

#include "uia/src/Picture.h"
#include "uia/src/TgaHeader.h"

namespace {

// Bytes from the stream's position to its end, or -1 when the stream cannot tell.
int64_t bytesLeft(ByteStream& stream) {
    const int64_t position = stream.tell();
    if (position < 0 || !stream.seek(0, SeekFromEnd)) return -1;
    const int64_t end = stream.tell();
    if (end < position || !stream.seek(position, SeekFromBegin)) return -1;
    return end - position;
}

uint32_t pixelFrom16(uint32_t value) {
    if (value == 0) return 0;
    return 0xFF000000u | (value & 0x1F) << 3 | (value & 0x3E0) << 6 | (value & 0x7C00) << 9;
}

uint32_t valueAt(const unsigned char* bytes, int byteCount, bool littleEndian) {
    uint32_t value = 0;
    for (int i = 0; i < byteCount; ++i)
        value |= uint32_t{bytes[i]} << (littleEndian ? 8 * i : 8 * (byteCount - 1 - i));
    return value;
}

} // namespace

bool Picture::readTga(BinaryStream& stream, bool detectTransparency) {
    TgaHeader header;
    if (!readTgaHeader(stream, header) || !isReadableTga(header)) return false;
    // The header's sizes are believed only as far as the data is really there: a few hostile bytes must
    // not make us allocate gigabytes.
    const uint64_t skip = tgaBytesBeforePixels(header);
    const int64_t left = bytesLeft(stream.byteStream());
    if (left < 0 || uint64_t(left) < skip + tgaPixelBytes(header)) return false;
    if (skip != 0 && !stream.byteStream().seek(static_cast<int64_t>(skip), SeekFromCurrent)) return false;
    if (!setSize(header.width, header.height, true)) return false;
    if (detectTransparency) setTransparent(false);
    if (!readTgaPixels(stream, header.depth, detectTransparency)) return false;
    if ((header.descriptor & TgaHeader::topLeftOrigin) == 0) flipVertical();
    return true;
}

// The stored pixels are read into the top of the pixel block and widened in place from the first pixel on:
// pixel i is written only after the source bytes it covers have been read.
bool Picture::readTgaPixels(BinaryStream& stream, uint32_t depth, bool detectTransparency) {
    const size_t count = size_t{width_} * height_;
    const size_t stored = count * (depth / 8);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(pixels_);
    const unsigned char* from = bytes + (count * 4 - stored);
    if (stream.read(bytes + (count * 4 - stored), stored) != stored) return false;
    const bool littleEndian = stream.byteOrder() == BinaryStream::littleEndian;
    bool transparent = false;
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel = 0;
        if (depth == 16) {
            pixel = pixelFrom16(valueAt(from + 2 * i, 2, littleEndian));
            transparent = transparent || pixel == 0;
        } else if (depth == 24) {
            pixel = 0xFF000000u | valueAt(from + 3 * i, 3, true);
        } else {
            pixel = valueAt(from + 4 * i, 4, littleEndian);
            transparent = transparent || (pixel >> 24) < 255;
        }
        pixels_[i] = pixel;
    }
    if (detectTransparency && transparent) setTransparent(true);
    return true;
}
