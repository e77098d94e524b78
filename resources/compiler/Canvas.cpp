/*
 * Wraps a cairo ARGB32 surface with its context and converts between cairo's premultiplied pixels
 * and the straight alpha of Image. Painters draw through cr() and image() then copies the result
 * out; surfaceFromImage goes the other way, so that a finished picture can serve as a cairo
 * source. Colours are packed as 0xAARRGGBB.
 */
#include "resources/compiler/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

Canvas::Canvas(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), cr_(cairo_create(surface_)),
      width_(width), height_(height) {}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

Image Canvas::image() const {
    // Cairo may hold back drawing; without the flush the direct read below could miss the last
    // strokes.
    cairo_surface_flush(surface_);
    Image out(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_));
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        // The stride counts bytes and may exceed width * 4, so the row is found on the byte
        // pointer before the cast.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width_; ++x)
            out.at(x, y) = unpremultiply(row[x]);
    }
    return out;
}

cairo_surface_t* surfaceFromImage(const Image& image) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width),
                                                          static_cast<int>(image.height));
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (uint32_t y = 0; y < image.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (uint32_t x = 0; x < image.width; ++x)
            row[x] = premultiply(image.at(x, y));
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

void setColour(cairo_t* cr, uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
}

uint32_t mix(uint32_t a, uint32_t b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double ca = (a >> shift) & 0xFF;
        const double cb = (b >> shift) & 0xFF;
        // Channels round to the nearest value: 0xFF000000 and 0xFFFFFFFF at t = 0.5 give 127.5 for
        // each colour, so 0xFF808080.
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

uint32_t withAlpha(uint32_t argb, double alpha) {
    return static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)) << 24 | (argb & 0xFFFFFF);
}

void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius) {
    // Corners wider than half a side would overlap: 20 x 10 with radius 8 is drawn with 5.
    radius = std::min({radius, width / 2, height / 2});
    // Without a new sub-path a line would join the first arc to a point left by earlier drawing.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + height - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}
