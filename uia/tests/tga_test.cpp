/*
 * Checks the TGA reader by building image files in memory, reading them through a binary stream
 * and comparing the resulting pixels. Every generated pixel encodes its position in the file, so a
 * wrong row order, offset or byte order shows up as a wrong colour. The accepting tests cover
 * depths, row order, byte order, image ids and program resources; the last one checks that a
 * refused file leaves the picture as it was.
 */
#include "uia/src/Picture.h"
#include "uia/src/TgaHeader.h"

#include "gp/src/Common/BinaryStream.h"
#include "gp/src/Common/MemoryFile.h"
#include "gp/src/Common/ResourceStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// An uncompressed true-colour TGA image as our resource tool writes one: 18-byte header, then the pixels.
struct TgaImage {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 32;
    uint8_t descriptor = 0;
    uint8_t imageType = 2;
    std::vector<unsigned char> id;
    std::vector<unsigned char> pixelBytes;

    // The first 12 bytes are the id length, a zero, the image type and nine more zeros; width,
    // height, depth and descriptor make up the 18. Width and height go low byte first, so 0x0100
    // is written as 00 01. The id length has one byte, so an id may hold 255 bytes at most.
    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> out{
            static_cast<unsigned char>(id.size()), 0, imageType, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (uint16_t v : {width, height}) {
            out.push_back(static_cast<unsigned char>(v & 0xFF));
            out.push_back(static_cast<unsigned char>(v >> 8));
        }
        out.push_back(depth);
        out.push_back(descriptor);
        out.insert(out.end(), id.begin(), id.end());
        out.insert(out.end(), pixelBytes.begin(), pixelBytes.end());
        return out;
    }
};

// Stored pixel i of an image: a different colour for every place, with alpha when asked.
uint32_t storedPixel(uint32_t i, bool withAlpha) {
    // Pixel 0 is 0xFF104080; pixel 1 with alpha is 0x40114181. Keep i below 128: from there on
    // 0x80 + i no longer fits its byte and spills into the green one.
    return (withAlpha && i % 2 ? 0x40000000u : 0xFF000000u) | (0x10 + i) << 16 | (0x40 + i) << 8 | (0x80 + i);
}

// The image of width x height pixels whose stored row r (in file order) holds storedPixel(r * width + x).
TgaImage makeImage(uint16_t width, uint16_t height, uint8_t depth, bool topDown, bool withAlpha) {
    TgaImage image;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.descriptor = topDown ? TgaHeader::topLeftOrigin : 0;
    // Widening before the multiplication keeps two 16-bit sizes from overflowing a signed int.
    for (uint32_t i = 0; i < uint32_t{width} * height; ++i) {
        const uint32_t pixel = storedPixel(i, withAlpha);
        // Writes the low depth / 8 bytes, lowest first: at 24 bits pixel 0 becomes 80 40 10 and
        // its alpha is dropped. At 16 bits this is just the lower half of the 32-bit value, not a
        // converted colour, so such images serve only where the file is to be refused.
        for (int b = 0; b < depth / 8; ++b)
            image.pixelBytes.push_back(static_cast<unsigned char>(pixel >> (8 * b)));
    }
    return image;
}

bool readInto(Picture& picture, const std::vector<unsigned char>& bytes, bool detect,
              int32_t order = BinaryStream::littleEndian) {
    MemoryFile file;
    // An empty vector may give a null pointer with size 0, and opening that must still succeed for
    // the refusal to come from readTga.
    EXPECT_TRUE(file.open(bytes.data(), static_cast<int32_t>(bytes.size())));
    BinaryStream stream(file);
    stream.setByteOrder(order);
    return picture.readTga(stream, detect);
}

TEST(TgaReading, TrueColourTopDownAndBottomUp) {
    struct Case {
        uint8_t depth;
        bool topDown;
        bool withAlpha;
        bool transparent;
    };
    const Case cases[] = {
        {24, true, false, false},  {24, false, false, false}, {32, true, false, false},
        {32, false, false, false}, {32, true, true, true},    {32, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.depth) << " bits, top-down " << c.topDown << ", alpha " << c.withAlpha);
        const uint16_t width = 5;
        const uint16_t height = 3;
        Picture picture;
        // The flag starts as the opposite of what is expected, so the check below passes only if
        // the reader sets it itself.
        picture.setTransparent(!c.transparent);
        ASSERT_TRUE(
            readInto(picture, makeImage(width, height, c.depth, c.topDown, c.withAlpha).bytes(), true));
        ASSERT_EQ(picture.width(), width);
        ASSERT_EQ(picture.height(), height);
        EXPECT_EQ(picture.isTransparent(), c.transparent);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                // With height 3 and a bottom-up file, y 0 comes from stored row 2, so the top left
                // pixel is storedPixel(10).
                const uint32_t storedRow = c.topDown ? y : height - 1 - y;
                uint32_t expected = storedPixel(storedRow * width + x, c.withAlpha);
                if (c.depth == 24) expected |= 0xFF000000;
                ASSERT_EQ(picture.pixels()[y * width + x], expected) << x << "," << y;
            }
    }
}

TEST(TgaReading, SixteenBitPixelsAndTransparentBlack) {
    TgaImage image;
    image.width = 3;
    image.height = 1;
    image.depth = 16;
    image.descriptor = TgaHeader::topLeftOrigin;
    image.pixelBytes = {0xFF, 0x7F, 0x00, 0x00, 0x1F, 0x80}; // 0x7FFF, 0, 0x801F (bit 15 ignored)
    Picture picture;
    ASSERT_TRUE(readInto(picture, image.bytes(), true));
    // Each five-bit channel is shifted up by three, so 31 becomes 0xF8 and not 0xFF. A value of 0
    // becomes a fully transparent pixel, while the others get alpha 0xFF.
    EXPECT_EQ(picture.pixels()[0], 0xFFF8F8F8u);
    EXPECT_EQ(picture.pixels()[1], 0u);
    EXPECT_EQ(picture.pixels()[2], 0xFF0000F8u);
    EXPECT_TRUE(picture.isTransparent());

    Picture undetected;
    // With detection off, the same transparent pixel leaves the flag unset.
    ASSERT_TRUE(readInto(undetected, image.bytes(), false));
    EXPECT_FALSE(undetected.isTransparent());
}

TEST(TgaReading, StreamByteOrderSwapsWideValues) {
    // A big-endian stream reads header fields and 16-/32-bit pixels swapped; 24-bit triples stay.
    TgaImage image;
    image.width = 0x0100; // read swapped: 1
    image.height = 0x0100;
    image.depth = 32;
    image.descriptor = TgaHeader::topLeftOrigin;
    // Four bytes are enough for the 1 x 1 image of the swapped reading; unswapped, the header
    // would ask for 256 x 256 pixels and the read would run out of data.
    image.pixelBytes = {0xFF, 0x11, 0x22, 0x33};
    Picture picture;
    ASSERT_TRUE(readInto(picture, image.bytes(), true, BinaryStream::bigEndian));
    ASSERT_EQ(picture.width(), 1u);
    EXPECT_EQ(picture.pixels()[0], 0xFF112233u);
    EXPECT_FALSE(picture.isTransparent());
}

TEST(TgaReading, ImageIdIsSkipped) {
    TgaImage image = makeImage(2, 2, 24, true, false);
    image.id = {'s', 'k', 'i', 'p'};
    Picture picture;
    ASSERT_TRUE(readInto(picture, image.bytes(), false));
    EXPECT_EQ(picture.pixels()[0], storedPixel(0, false));
    // The last pixel shows that the whole image is shifted by the four id bytes, not just its
    // start.
    EXPECT_EQ(picture.pixels()[3], storedPixel(3, false));
}

// Bitmaps come from the program's PICTURE resources: the reader works on that stream as on any other.
TEST(TgaReading, ReadsFromAProgramResource) {
    const std::vector<unsigned char> bytes = makeImage(3, 2, 24, false, false).bytes();
    // The entry is built from a bare pointer, so bytes has to stay in scope for as long as the
    // stream reads.
    const ResourceEntry entries[] = {{"PICTURE", 7, bytes.data(), static_cast<uint32_t>(bytes.size())}};
    const ResourceModule module{entries, 1};
    ResourceStream stream;
    ASSERT_TRUE(stream.open(&module, 7, "PICTURE"));
    Picture picture;
    ASSERT_TRUE(picture.readTga(stream, true));
    EXPECT_EQ(picture.pixels()[0], storedPixel(3, false)); // bottom-up: the last stored row is the top
    // Picture pixel 5 is x 2 in the lower row, which is stored row 0 of the file, hence stored
    // pixel 2.
    EXPECT_EQ(picture.pixels()[5], storedPixel(2, false));
}

TEST(TgaReading, HostileHeadersAreRefusedAndThePictureKept) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    auto image = [](uint16_t width, uint16_t height, uint8_t depth) {
        return makeImage(width, height, depth, true, false);
    };
    auto bytesOf = [](TgaImage i) { return i.bytes(); };
    auto cut = [](std::vector<unsigned char> bytes, size_t count) {
        // count must not exceed the size, or the subtraction wraps. The header case cuts 16 pixel
        // bytes and 3 more from 34, leaving 15 of the 18 header bytes.
        bytes.resize(bytes.size() - count);
        return bytes;
    };
    TgaImage huge = image(1, 1, 32);
    // The size is raised after the image is built, so only four pixel bytes exist. 65535 x 65535 x
    // 4 does not fit in 32 bits, so a size computed there would wrap.
    huge.width = 65535;
    huge.height = 65535;
    TgaImage rle = image(2, 2, 32);
    // The pixel data is complete for an uncompressed image, which leaves the type as the only
    // reason to refuse.
    rle.imageType = 10;
    TgaImage longId = image(2, 2, 32);
    longId.id.assign(255, 0);
    // The body holds 255 + 8 bytes while the pixels need 16. Comparing the pixel size with
    // everything after the header would let this pass; the id has to be taken off first.
    longId.pixelBytes.resize(8);
    TgaImage fifteen = image(4, 4, 16);
    // Set afterwards so that the file keeps its full 16-bit data and the depth alone is at fault.
    fifteen.depth = 15;
    const Case cases[] = {
        {"empty stream", {}},
        {"header cut short", cut(bytesOf(image(2, 2, 32)), 16 + 3)},
        {"65535 x 65535 with four bytes of data", bytesOf(huge)},
        {"one byte missing (32 bits)", cut(bytesOf(image(7, 5, 32)), 1)},
        {"one byte missing (24 bits)", cut(bytesOf(image(7, 5, 24)), 1)},
        {"one byte missing (16 bits)", cut(bytesOf(image(7, 5, 16)), 1)},
        {"8 bits a pixel", bytesOf(image(4, 4, 8))},
        {"15 bits a pixel", bytesOf(fifteen)},
        {"zero width", bytesOf(image(0, 4, 32))},
        {"zero height", bytesOf(image(4, 0, 32))},
        {"run-length encoded", bytesOf(rle)},
        {"image id eats the pixels", bytesOf(longId)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture picture;
        ASSERT_TRUE(picture.setSize(2, 2, true));
        // A marker pixel, the size and the flag together show whether a refused read touched the
        // picture; 2 x 2 pixels of four bytes give the 16 checked below.
        picture.pixels()[0] = 0x12345678;
        picture.setTransparent(true);
        EXPECT_FALSE(readInto(picture, c.bytes, true));
        EXPECT_EQ(picture.width(), 2u);
        EXPECT_EQ(picture.allocationSize(), 16u);
        EXPECT_EQ(picture.pixels()[0], 0x12345678u);
        EXPECT_TRUE(picture.isTransparent());
    }
}

} // namespace
