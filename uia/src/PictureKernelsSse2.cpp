// The SSE2 road of the picture kernels: four pixels a step in 16-bit lanes, bit for bit the plain results.

#include "uia/src/PictureKernels.h"

#if defined(__SSE2__)

#include <emmintrin.h>

namespace {

// Aligned 128-bit stores that stay in the cache: a picture is read back (blits, copies) right after it is
// drawn, and stores that bypass the cache measured at less than half the speed for back-buffer sizes.
void fillOpaqueSse2(uint32_t* pixels, size_t count, uint32_t colour) {
    size_t i = 0;
    for (; i < count && (reinterpret_cast<uintptr_t>(pixels + i) & 15) != 0; ++i)
        pixels[i] = colour;
    const __m128i value = _mm_set1_epi32(static_cast<int>(colour));
    for (; i + 4 <= count; i += 4)
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + i), value);
    for (; i < count; ++i)
        pixels[i] = colour;
}

// Four pixels by the fill rule; colourTimesAlpha holds colour x A per channel (alpha lane 0), keep 256 - A.
inline __m128i fillFour(__m128i pixels, __m128i colourTimesAlpha, __m128i keep, __m128i rgbMask) {
    const __m128i zero = _mm_setzero_si128();
    __m128i low = _mm_unpacklo_epi8(pixels, zero);
    __m128i high = _mm_unpackhi_epi8(pixels, zero);
    low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(low, keep), colourTimesAlpha), 8);
    high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(high, keep), colourTimesAlpha), 8);
    return _mm_and_si128(_mm_packus_epi16(low, high), rgbMask);
}

void fillBlendSse2(uint32_t* pixels, size_t count, uint32_t colour) {
    const uint32_t alpha = colour >> 24;
    const __m128i rgb =
        _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour & 0xFFFFFF)), _mm_setzero_si128());
    const __m128i colourTimesAlpha = _mm_mullo_epi16(rgb, _mm_set1_epi16(static_cast<short>(alpha)));
    const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - alpha));
    const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(pixels + i);
        _mm_storeu_si128(at, fillFour(_mm_loadu_si128(at), colourTimesAlpha, keep, rgbMask));
    }
    fillRunPlain(pixels + i, count - i, colour);
}

void fillRunSse2(uint32_t* pixels, size_t count, uint32_t colour) {
    const uint32_t alpha = colour >> 24;
    if (count < vectorRunPixels || alpha == 0) {
        fillRunPlain(pixels, count, colour);
    } else if (alpha == 255) {
        fillOpaqueSse2(pixels, count, colour);
    } else {
        fillBlendSse2(pixels, count, colour);
    }
}

// Each pixel's alpha in all four of its 16-bit lanes.
inline __m128i spreadAlpha(__m128i lanes) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xFF), 0xFF);
}

inline __m128i blendHalf(__m128i source, __m128i destination) {
    const __m128i alpha = spreadAlpha(source);
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(source, alpha), _mm_mullo_epi16(destination, keep));
    return _mm_srli_epi16(sum, 8);
}

inline __m128i blendFour(__m128i source, __m128i destination) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i low = blendHalf(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(destination, zero));
    const __m128i high = blendHalf(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(destination, zero));
    __m128i mixed = _mm_andnot_si128(alphaMask, _mm_packus_epi16(low, high));
    // Opaque source pixels are taken whole and clear ones leave the destination, alpha included.
    const __m128i sourceAlpha = _mm_and_si128(source, alphaMask);
    const __m128i opaque = _mm_cmpeq_epi32(sourceAlpha, alphaMask);
    const __m128i clear = _mm_cmpeq_epi32(sourceAlpha, zero);
    mixed = _mm_or_si128(_mm_and_si128(opaque, source), _mm_andnot_si128(opaque, mixed));
    return _mm_or_si128(_mm_and_si128(clear, destination), _mm_andnot_si128(clear, mixed));
}

void blendRunSse2(uint32_t* destination, const uint32_t* source, size_t count) {
    if (count < vectorRunPixels) {
        blendRunPlain(destination, source, count);
        return;
    }
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* to = reinterpret_cast<__m128i*>(destination + i);
        const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        _mm_storeu_si128(to, blendFour(from, _mm_loadu_si128(to)));
    }
    blendRunPlain(destination + i, source + i, count - i);
}

} // namespace

const PictureKernels& vectorPictureKernels() {
    static const PictureKernels kernels{fillRunSse2, blendRunSse2};
    return kernels;
}

#else

const PictureKernels& vectorPictureKernels() {
    return plainPictureKernels();
}

#endif
