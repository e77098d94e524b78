/*
 * Compares the vector pixel kernels with the plain ones and both formulas with arithmetic written
 * out in the test. Random runs go through both versions from identical buffers, which must end up
 * equal. A second check takes every alpha value through the vector version alone, and a last one
 * covers the choice between the versions by processor flags. The seeds are fixed, so a failing run
 * repeats with the same data.
 */
#include "uia/src/PictureKernels.h"

#include "gp/src/Common/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Random pixels whose alphas favour the values the kernels treat apart (0, 255) and their neighbours.
uint32_t randomPixel(std::mt19937& random) {
    static const uint32_t alphas[] = {0, 1, 127, 128, 254, 255};
    uint32_t pixel = random();
    // About half of the pixels get an alpha from the table while their colour bits stay random.
    if (random() % 2 == 0) pixel = (pixel & 0xFFFFFF) | alphas[random() % 6] << 24;
    return pixel;
}

std::vector<uint32_t> randomPixels(std::mt19937& random, size_t count) {
    std::vector<uint32_t> pixels(count);
    for (uint32_t& pixel : pixels)
        pixel = randomPixel(random);
    return pixels;
}

// Run lengths around the vector threshold and odd starts, so that heads, tails and alignment all show.
const size_t lengths[] = {0, 1, 3, 4, 5, 31, 32, 33, 35, 64, 67, 1000, 4099};
// A pixel has 4 bytes, so these starts reach each pixel position within a 16-byte block.
const size_t offsets[] = {0, 1, 2, 3};

TEST(PictureKernels, VectorFillGivesThePlainPixels) {
    std::mt19937 random(12345);
    const PictureKernels& plain = plainPictureKernels();
    const PictureKernels& vector = vectorPictureKernels();
    for (size_t length : lengths)
        for (size_t offset : offsets)
            for (int round = 0; round < 20; ++round) {
                // The 4 pixels after the run and the ones before the offset must stay as they
                // were. Comparing whole buffers therefore also catches a kernel that writes
                // outside its range.
                const std::vector<uint32_t> original = randomPixels(random, length + offset + 4);
                const uint32_t colour = randomPixel(random);
                std::vector<uint32_t> byPlain = original;
                std::vector<uint32_t> byVector = original;
                plain.fill(byPlain.data() + offset, length, colour);
                vector.fill(byVector.data() + offset, length, colour);
                ASSERT_EQ(byPlain, byVector)
                    << "length " << length << " offset " << offset << " colour " << std::hex << colour;
            }
}

TEST(PictureKernels, VectorBlendGivesThePlainPixels) {
    std::mt19937 random(54321);
    const PictureKernels& plain = plainPictureKernels();
    const PictureKernels& vector = vectorPictureKernels();
    for (size_t length : lengths)
        for (size_t offset : offsets)
            for (int round = 0; round < 20; ++round) {
                // The source needs no spare pixels, since it is only read, and it ends exactly
                // where the run ends.
                const std::vector<uint32_t> source = randomPixels(random, length + offset);
                const std::vector<uint32_t> original = randomPixels(random, length + offset + 4);
                std::vector<uint32_t> byPlain = original;
                std::vector<uint32_t> byVector = original;
                plain.blend(byPlain.data() + offset, source.data() + offset, length);
                vector.blend(byVector.data() + offset, source.data() + offset, length);
                ASSERT_EQ(byPlain, byVector) << "length " << length << " offset " << offset;
            }
}

// Every alpha against every kind of pixel, one at a time, checked against the written-out rules.
TEST(PictureKernels, EveryAlphaFollowsTheRules) {
    const uint32_t unders[] = {0x00000000, 0xFFFFFFFF, 0x80123456, 0xFF0000FF};
    for (uint32_t alpha = 0; alpha < 256; ++alpha)
        for (uint32_t under : unders) {
            const uint32_t colour = alpha << 24 | 0xA0B0C0;
            std::vector<uint32_t> filled(40, under);
            std::vector<uint32_t> blended(40, under);
            const std::vector<uint32_t> source(40, colour);
            vectorPictureKernels().fill(filled.data(), filled.size(), colour);
            vectorPictureKernels().blend(blended.data(), source.data(), blended.size());
            uint32_t fillExpected = under;
            uint32_t blendExpected = under;
            if (alpha == 255) {
                fillExpected = blendExpected = colour;
            } else if (alpha != 0) {
                // Only the three colour bytes are computed, so a blended pixel ends with alpha 0,
                // whatever the alpha underneath was.
                fillExpected = blendExpected = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t c = (colour >> shift) & 0xFF;
                    const uint32_t p = (under >> shift) & 0xFF;
                    // Fill weights add up to 256 and blend weights to 255, so blend can come out
                    // one lower. For blue 0xC0 over 0xFF at alpha 128, fill gives (192 * 128 + 255
                    // * 128) >> 8 = 223 and blend gives (192 * 128 + 255 * 127) >> 8 = 222.
                    fillExpected |= ((c * alpha + p * (256 - alpha)) >> 8) << shift;
                    blendExpected |= ((c * alpha + p * (255 - alpha)) >> 8) << shift;
                }
            }
            // The last of the 40 pixels is checked, so the kernel must have gone through to the
            // end of the run.
            ASSERT_EQ(filled.back(), fillExpected) << "alpha " << alpha << " under " << std::hex << under;
            ASSERT_EQ(blended.back(), blendExpected) << "alpha " << alpha << " under " << std::hex << under;
        }
}

TEST(PictureKernels, RoadFollowsTheProcessorFlags) {
    struct Case {
        uint32_t flags;
        bool vector;
    };
    // The vector version needs both MMX and SSE. Either alone is not enough, SSE2 changes nothing,
    // and 3DNow does not stand in for SSE.
    const Case cases[] = {
        {0, false},
        {CpuFeatureMmx, false},
        {CpuFeatureSse, false},
        {CpuFeatureMmx | CpuFeatureSse, true},
        {CpuFeatureMmx | CpuFeatureSse | CpuFeatureSse2, true},
        {CpuFeatureMmx | CpuFeature3DNow, false},
    };
    // Addresses are compared, so the selection must return the very same object as the accessor
    // functions, not an equal copy.
    for (const Case& c : cases)
        EXPECT_EQ(&selectPictureKernels(c.flags), c.vector ? &vectorPictureKernels() : &plainPictureKernels())
            << c.flags;
}

} // namespace
