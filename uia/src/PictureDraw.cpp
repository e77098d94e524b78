// Fills, copies and lines of Picture: the unclipped primitives, their clipped forms and the line stepper.

#include "uia/src/Picture.h"
#include "uia/src/PictureCoordinates.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

// Whether width x height pixels at (x, y) of the pixel grid lie inside a picture of that size.
[[maybe_unused]] bool insidePicture(int64_t x, int64_t y, int64_t width, int64_t height,
                                    const Picture& picture) {
    // The sums are 64-bit, so a large width added to a large x cannot wrap and pass the test.
    // Called only from asserts, with the origin already added to x and y.
    return x >= 0 && y >= 0 && x + width <= picture.width() && y + height <= picture.height();
}

// The far edges saturate instead of wrapping: x = 2147483000 with width 1000 gives right =
// 2147483647, a rectangle 647 wide. A negative width or height gives an empty rectangle.
Rect areaRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    return Rect{x, y, addClamped(x, width), addClamped(y, height)};
}

} // namespace

// Takes coordinates relative to the origin. The caller must make sure that the area, once the
// origin is added, lies inside the picture: only an assert checks it.
void Picture::fillAreaUC(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    if (width <= 0 || height <= 0) return;
    const int64_t px = int64_t{x} + origin_.x;
    const int64_t py = int64_t{y} + origin_.y;
    assert(insidePicture(px, py, width, height, *this));
    uint32_t* start = pixels_ + py * width_ + px;
    // Rows as wide as the picture follow each other in memory, so the whole area is a single run.
    // An 8 x 8 fill of a picture 8 wide becomes one run of 64 pixels, long enough for the vector
    // loop, where eight runs of 8 would each be below vectorRunPixels.
    if (height == 1 || static_cast<uint32_t>(width) == width_) {
        kernels_->fill(start, size_t(width) * size_t(height), colour);
        return;
    }
    for (int32_t row = 0; row < height; ++row)
        kernels_->fill(start + size_t(row) * width_, size_t(width), colour);
}

// Each picture applies its own origin, and both areas must lie inside their pictures. Whether
// pixels are blended or stored as they are is decided by the source's transparency, not by this
// picture's.
void Picture::copyAreaUC(int32_t x, int32_t y, int32_t width, int32_t height, const Picture& source,
                         int32_t sx, int32_t sy) {
    if (width <= 0 || height <= 0) return;
    const int64_t px = int64_t{x} + origin_.x;
    const int64_t py = int64_t{y} + origin_.y;
    const int64_t spx = int64_t{sx} + source.origin_.x;
    const int64_t spy = int64_t{sy} + source.origin_.y;
    assert(insidePicture(px, py, width, height, *this));
    assert(insidePicture(spx, spy, width, height, source));
    uint32_t* to = pixels_ + py * width_ + px;
    const uint32_t* from = source.pixels_ + spy * source.width_ + spx;
    const bool transparent = source.isTransparent();
    // Within one picture an area moved downwards is copied from the bottom up, so no row is overwritten
    // before it has been read.
    if (&source == this && py > spy) {
        for (int32_t row = height - 1; row >= 0; --row)
            copyRow(to + size_t(row) * width_, from + size_t(row) * width_, size_t(width), transparent);
        return;
    }
    // Top down also serves a move upwards within one picture. In a purely sideways move (py ==
    // spy) each row overlaps only itself, and copyRow deals with that.
    for (int32_t row = 0; row < height; ++row)
        copyRow(to + size_t(row) * width_, from + size_t(row) * source.width_, size_t(width), transparent);
}

void Picture::copyRow(uint32_t* destination, const uint32_t* source, size_t count, bool transparent) const {
    if (!transparent) {
        std::memmove(destination, source, count * sizeof(uint32_t));
        return;
    }
    // The blend kernel accepts runs that are identical or disjoint, nothing between. With count 10
    // and destination = source + 3 neither holds, so the row goes through the buffer; the opaque
    // road needs no such test because memmove allows overlap.
    const bool apart = destination + count <= source || source + count <= destination;
    if (apart || destination == source)
        kernels_->blend(destination, source, count);
    else
        copyRowThroughBuffer(destination, source, count);
}

// A row blended onto itself, shifted: each piece of the source is set aside before its destination is
// written, and the pieces go in the order that reads every source pixel before it is overwritten.
void Picture::copyRowThroughBuffer(uint32_t* destination, const uint32_t* source, size_t count) const {
    constexpr size_t piece = 64;
    uint32_t saved[piece];
    // A destination to the right of its source would overwrite source pixels still to be read, so
    // the pieces then run from the end of the row.
    const bool backwards = destination > source;
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(piece, count - done);
        // For count 150 the pieces start at 86, 22 and 0 when going backwards, and at 0, 64 and
        // 128 when going forwards; the last piece has 22 pixels either way.
        const size_t at = backwards ? count - done - n : done;
        std::memcpy(saved, source + at, n * sizeof(uint32_t));
        kernels_->blend(destination + at, saved, n);
        done += n;
    }
}

void Picture::drawVerticalLineUC(int32_t x, int32_t y, int32_t length, uint32_t colour) {
    if (length <= 0 || (colour >> 24) == 0) return;
    const int64_t px = int64_t{x} + origin_.x;
    const int64_t py = int64_t{y} + origin_.y;
    assert(insidePicture(px, py, 1, length, *this));
    uint32_t* pixel = pixels_ + py * width_ + px;
    // Pixels of a column lie width_ apart, so there is no run to give to the fill kernel;
    // fillPixel applies the same rule one pixel at a time.
    for (int32_t i = 0; i < length; ++i, pixel += width_)
        *pixel = fillPixel(*pixel, colour);
}

void Picture::drawHorizontalLineUC(int32_t x, int32_t y, int32_t length, uint32_t colour) {
    if (length <= 0) return;
    const int64_t px = int64_t{x} + origin_.x;
    const int64_t py = int64_t{y} + origin_.y;
    assert(insidePicture(px, py, length, 1, *this));
    kernels_->fill(pixels_ + py * width_ + px, size_t(length), colour);
}

void Picture::fillArea(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    if (!clipping_) {
        fillAreaUC(x, y, width, height, colour);
        return;
    }
    Rect area = areaRect(x, y, width, height);
    int32_t dx = 0;
    int32_t dy = 0;
    // A false result means nothing is left to draw. The shifts dx and dy matter only to copies,
    // since a fill looks the same wherever it starts.
    if (clipToArea(area, dx, dy)) fillAreaUC(area.left, area.top, area.width(), area.height(), colour);
}

void Picture::copyArea(int32_t x, int32_t y, int32_t width, int32_t height, const Picture& source, int32_t sx,
                       int32_t sy) {
    if (!clipping_) {
        copyAreaUC(x, y, width, height, source, sx, sy);
        return;
    }
    Rect area = areaRect(x, y, width, height);
    int32_t dx = 0;
    int32_t dy = 0;
    // The source start moves by -dx and -dy to stay in step with the trimmed corner: if the left
    // edge goes from -5 to 0, dx has to be -5 so that copying starts five columns further into the
    // source.
    if (clipToArea(area, dx, dy))
        copyAreaUC(area.left, area.top, area.width(), area.height(), source, addClamped(sx, -int64_t{dx}),
                   addClamped(sy, -int64_t{dy}));
}

void Picture::drawVerticalLine(int32_t x, int32_t y, int32_t length, uint32_t colour) {
    if (!clipping_) {
        drawVerticalLineUC(x, y, length, colour);
        return;
    }
    Rect area = areaRect(x, y, 1, length);
    int32_t dx = 0;
    int32_t dy = 0;
    if (clipToArea(area, dx, dy)) drawVerticalLineUC(area.left, area.top, area.height(), colour);
}

void Picture::drawHorizontalLine(int32_t x, int32_t y, int32_t length, uint32_t colour) {
    if (!clipping_) {
        drawHorizontalLineUC(x, y, length, colour);
        return;
    }
    Rect area = areaRect(x, y, length, 1);
    int32_t dx = 0;
    int32_t dy = 0;
    if (clipToArea(area, dx, dy)) drawHorizontalLineUC(area.left, area.top, area.width(), colour);
}

// Needs no clipped form of its own, because plot tests each pixel against the clip rectangle.
void Picture::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    drawLineUC(x0, y0, x1, y1, colour);
}

// Steps one pixel at a time along the longer axis and adds a fraction along the other, in extended
// precision, truncating towards zero.
void Picture::drawLineUC(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    // The loops below step before they plot, so the start pixel is drawn here, once; drawing it
    // twice would blend a translucent colour twice.
    plot(x0, y0, colour);
    if (x0 == x1 && y0 == y1) return;
    const int64_t dx = x1 > x0 ? int64_t{x1} - x0 : int64_t{x0} - x1;
    const int64_t dy = y1 > y0 ? int64_t{y1} - y0 : int64_t{y0} - y1;
    // Exact diagonals take the else branch. The points differ by now, so the divisor is at least 1
    // in both branches.
    if (dy < dx) {
        // From (0, 0) to (4, 2) the step is 0.5, and y runs 0.5, 1, 1.5, 2, which plots rows 0, 1,
        // 1, 2.
        const long double step = static_cast<long double>(int64_t{y1} - y0) / static_cast<long double>(dx);
        const int64_t direction = x1 > x0 ? 1 : -1;
        long double y = y0;
        for (int64_t x = x0; x != x1;) {
            x += direction;
            y += step;
            plot(x, static_cast<int64_t>(y), colour);
        }
    } else {
        const long double step = static_cast<long double>(int64_t{x1} - x0) / static_cast<long double>(dy);
        const int64_t direction = y1 > y0 ? 1 : -1;
        long double x = x0;
        for (int64_t y = y0; y != y1;) {
            y += direction;
            x += step;
            plot(static_cast<int64_t>(x), y, colour);
        }
    }
}

void Picture::plot(int64_t x, int64_t y, uint32_t colour) {
    // Tested before the origin is added, as the clip rectangle is in the same coordinates as x and
    // y; right and bottom are exclusive.
    if (x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom) return;
    // With clipping off the clip rectangle ignores the origin; the pixel itself must still be inside.
    const int64_t px = x + origin_.x;
    const int64_t py = y + origin_.y;
    if (px < 0 || py < 0 || px >= int64_t{width_} || py >= int64_t{height_}) return;
    uint32_t& pixel = pixels_[py * width_ + px];
    pixel = fillPixel(pixel, colour);
}
