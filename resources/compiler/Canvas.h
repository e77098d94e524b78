#pragma once
// A cairo surface of one frame, and the small colour and path helpers every painter uses. Coordinates are
// cairo's: pixel centres at .5, so a 1 px line on the grid is stroked at x + 0.5. One thread.

#include "resources/compiler/Image.h"

#include <cairo/cairo.h>

#include <cstdint>

class Canvas {
public:
    Canvas(int width, int height); // cleared to transparent
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixels drawn so far, straight alpha.
    Image image() const;

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
    int width_;
    int height_;
};

// A cairo image surface holding the picture (premultiplied); the caller destroys it.
cairo_surface_t* surfaceFromImage(const Image& image);

void setColour(cairo_t* cr, uint32_t argb);
// a at t = 0, b at t = 1, every channel (alpha too) in between.
uint32_t mix(uint32_t a, uint32_t b, double t);
uint32_t withAlpha(uint32_t argb, double alpha);
void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius);
