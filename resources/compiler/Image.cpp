/*
 * Helpers on 32-bit pixels with the alpha in the top byte. joinFrames packs equal-sized frames
 * into one picture and frameOf cuts one out again, so both must be given the same layout: 2 sets
 * frames side by side, any other value stacks them.
 */
#include "resources/compiler/Image.h"

#include <algorithm>

bool Image::hasAlpha() const {
    return std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0xFF; });
}

// Three frames of 10 by 8 give 30 by 8 in layout 2 and 10 by 24 otherwise. No frames, or frames of
// unequal size, give an empty image.
Image joinFrames(const std::vector<Image>& frames, int32_t layout) {
    if (frames.empty()) return {};
    const uint32_t w = frames[0].width;
    const uint32_t h = frames[0].height;
    for (const Image& f : frames)
        if (f.width != w || f.height != h) return {};
    const uint32_t n = static_cast<uint32_t>(frames.size());
    Image out(layout == 2 ? w * n : w, layout == 2 ? h : h * n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t ox = layout == 2 ? i * w : 0;
        const uint32_t oy = layout == 2 ? 0 : i * h;
        for (uint32_t y = 0; y < h; ++y)
            std::copy_n(&frames[i].pixels[size_t{y} * w], w, &out.at(ox, oy + y));
    }
    return out;
}

Image frameOf(const Image& picture, int32_t layout, int32_t frameCount, int32_t n) {
    if (frameCount < 1) frameCount = 1;
    const uint32_t w = layout == 2 ? picture.width / frameCount : picture.width;
    const uint32_t h = layout == 2 ? picture.height : picture.height / frameCount;
    Image out(w, h);
    const uint32_t ox = layout == 2 ? n * w : 0;
    const uint32_t oy = layout == 2 ? 0 : n * h;
    for (uint32_t y = 0; y < h; ++y)
        std::copy_n(&picture.pixels[size_t{oy + y} * picture.width + ox], w, &out.at(0, y));
    return out;
}

// Rounds to nearest: alpha 128 and channel 64 give (16320 + 64) / 128 = 128. Alpha 0 returns
// early, as it cannot be divided by, and a channel above its alpha is capped at 255.
uint32_t unpremultiply(uint32_t pixel) {
    const uint32_t a = pixel >> 24;
    if (a == 0) return 0;
    if (a == 255) return pixel;
    auto channel = [&](int shift) {
        const uint32_t c = (pixel >> shift) & 0xFF;
        return std::min<uint32_t>(255, (c * 255 + a / 2) / a) << shift;
    };
    return a << 24 | channel(16) | channel(8) | channel(0);
}

uint32_t premultiply(uint32_t pixel) {
    const uint32_t a = pixel >> 24;
    if (a == 255) return pixel;
    auto channel = [&](int shift) { return ((((pixel >> shift) & 0xFF) * a + 127) / 255) << shift; };
    return a << 24 | channel(16) | channel(8) | channel(0);
}
