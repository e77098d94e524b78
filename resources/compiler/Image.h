#pragma once
// A picture as the resource compiler builds it: 32-bit pixels 0xAARRGGBB with straight (not premultiplied)
// alpha, rows top-down, exactly what a PICTURE resource holds. A plain value; one thread at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(uint32_t w, uint32_t h, uint32_t fill = 0) : width(w), height(h), pixels(size_t{w} * h, fill) {}

    uint32_t& at(uint32_t x, uint32_t y) { return pixels[size_t{y} * width + x]; }
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
    bool empty() const { return width == 0 || height == 0; }
    bool hasAlpha() const;
};

// Frames of one size put together: layout 1 stacks them top to bottom, layout 2 side by side. Empty when
// there are none or their sizes differ.
Image joinFrames(const std::vector<Image>& frames, int32_t layout);
// Frame n of a picture of frameCount frames in that layout.
Image frameOf(const Image& picture, int32_t layout, int32_t frameCount, int32_t n);

// Straight alpha from premultiplied pixels (cairo's ARGB32) and back.
uint32_t unpremultiply(uint32_t pixel);
uint32_t premultiply(uint32_t pixel);
