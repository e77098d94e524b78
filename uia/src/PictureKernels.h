#pragma once
// The pixel loops under every fill and copy of a Picture, in a plain and a vector (SSE2) road that give the
// same pixels. A Picture picks its road once, at construction, from the processor's features. Pure functions
// over caller-owned memory; any thread.

#include <cstddef>
#include <cstdint>

// Runs shorter than this take the plain loop on every road.
constexpr size_t vectorRunPixels = 32;

// Fills count pixels with colour by the fill rule: alpha 255 stores the colour, alpha 0 leaves the pixels,
// any other alpha A gives each colour channel (colour x A + pixel x (256 - A)) >> 8 and alpha 0.
using FillKernel = void (*)(uint32_t* pixels, size_t count, uint32_t colour);

// Blends count source pixels over the destination by the copy rule: source alpha 255 copies the pixel, 0
// leaves the destination, any other A gives (source x A + destination x (255 - A)) >> 8 and alpha 0.
// The two runs are either the same or do not overlap.
using BlendKernel = void (*)(uint32_t* destination, const uint32_t* source, size_t count);

struct PictureKernels {
    FillKernel fill;
    BlendKernel blend;
};

const PictureKernels& plainPictureKernels();
// The SSE2 road; the plain one on processors (builds) without it.
const PictureKernels& vectorPictureKernels();
// The road for the general library's CpuFeature bits: the vector one when MMX and SSE are both reported.
const PictureKernels& selectPictureKernels(uint32_t cpuFeatures);

// One pixel by each rule; the kernels agree with these.
inline uint32_t fillPixel(uint32_t pixel, uint32_t colour) {
    const uint32_t alpha = colour >> 24;
    if (alpha == 255) return colour;
    if (alpha == 0) return pixel;
    const uint32_t keep = 256 - alpha;
    // Red and blue share one multiply: each product stays below 65536, inside its own 16-bit field.
    const uint32_t redBlue = ((colour & 0xFF00FF) * alpha + (pixel & 0xFF00FF) * keep) >> 8;
    const uint32_t green = ((colour & 0xFF00) * alpha + (pixel & 0xFF00) * keep) >> 8;
    return (redBlue & 0xFF00FF) | (green & 0xFF00);
}

inline uint32_t blendPixel(uint32_t destination, uint32_t source) {
    const uint32_t alpha = source >> 24;
    if (alpha == 255) return source;
    if (alpha == 0) return destination;
    const uint32_t keep = 255 - alpha;
    const uint32_t redBlue = ((source & 0xFF00FF) * alpha + (destination & 0xFF00FF) * keep) >> 8;
    const uint32_t green = ((source & 0xFF00) * alpha + (destination & 0xFF00) * keep) >> 8;
    return (redBlue & 0xFF00FF) | (green & 0xFF00);
}

void fillRunPlain(uint32_t* pixels, size_t count, uint32_t colour);
void blendRunPlain(uint32_t* destination, const uint32_t* source, size_t count);
