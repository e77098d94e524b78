/*
 * Applies the per-pixel rules in simple loops and chooses between these and the vector kernels.
 * The vector kernels call the same loops for short runs and leftover pixels.
 */
#include "uia/src/PictureKernels.h"

#include "gp/src/Common/SystemInfo.h"

#include <algorithm>

void fillRunPlain(uint32_t* pixels, size_t count, uint32_t colour) {
    const uint32_t alpha = colour >> 24;
    if (alpha == 0) return;
    if (alpha == 255) {
        std::fill(pixels, pixels + count, colour);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        pixels[i] = fillPixel(pixels[i], colour);
}

// Each destination pixel is read before it is written, so both runs may be the same memory.
void blendRunPlain(uint32_t* destination, const uint32_t* source, size_t count) {
    for (size_t i = 0; i < count; ++i)
        destination[i] = blendPixel(destination[i], source[i]);
}

const PictureKernels& plainPictureKernels() {
    static const PictureKernels kernels{fillRunPlain, blendRunPlain};
    return kernels;
}

const PictureKernels& selectPictureKernels(uint32_t cpuFeatures) {
    const uint32_t needed = CpuFeatureMmx | CpuFeatureSse;
    // Both bits must be set; either one alone selects the plain kernels.
    return (cpuFeatures & needed) == needed ? vectorPictureKernels() : plainPictureKernels();
}
