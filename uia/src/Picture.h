#pragma once
// The drawing surface of the user interface: 32-bit pixels 0xAARRGGBB, rows top-down, with a drawing origin,
// an optional clip rectangle and optional frames (equal images stacked or side by side). Controls draw into
// Pictures, bitmaps are loaded into them from TGA resources, and the Painter shows them in a window.
// A Picture owns its pixels; it belongs to one thread at a time (in practice the GUI thread).
//
// The ...UC primitives check nothing (debug builds assert): the caller keeps coordinates and non-negative
// sizes inside the picture. The clipped ones check against the clip rectangle while clipping is on and are
// the ...UC ones while it is off. Source rectangles of copies are never clipped: callers keep them inside.

#include "uia/src/PictureGeometry.h"
#include "uia/src/PictureInfo.h"
#include "uia/src/PictureKernels.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class Picture : public PictureInfo {
public:
    Picture();
    ~Picture() override;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Makes room for width x height pixels and takes that size; the pixels keep whatever they held.
    // False when the size is too large or memory is short: the picture then has no pixels.
    bool setSize(uint32_t width, uint32_t height, bool shrink);
    // Keeps the block when it has exactly the bytes needed, or more and shrink is false; otherwise frees it
    // (size 0 x 0) and makes a new one. Does not set the size.
    virtual bool allocate(uint32_t width, uint32_t height, bool shrink);

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t* pixels() { return pixels_; }
    const uint32_t* pixels() const { return pixels_; }
    size_t allocationSize() const { return allocationSize_; }
    uint32_t frameWidth() const;
    uint32_t frameHeight() const;

    // Reads an uncompressed TGA image of 16, 24 or 32 bits, rows top-down whatever order the file keeps.
    // With detectTransparency the transparent property tells afterwards whether any pixel carries alpha.
    // False, with the picture untouched, for an unusable header or data shorter than the header promises;
    // false after resizing when the stream fails while the pixels are read.
    bool readTga(BinaryStream& stream, bool detectTransparency);
    void flipVertical();

    void setOrigin(Point origin);
    void clearOrigin() { setOrigin(Point{}); }
    Point origin() const { return origin_; }
    // Turns clipping on; the clip never reaches outside the picture.
    void setClipRect(const Rect& rect);
    void resetClip();
    bool isClipping() const { return clipping_; }
    const Rect& clipRect() const { return clip_; }
    // Cuts rect down to the clip rectangle. dx and dy tell how far its left and top edges moved (zero or
    // negative). False, with rect empty, when nothing of it is left.
    bool clipToArea(Rect& rect, int32_t& dx, int32_t& dy) const;

    void fillAreaUC(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
    void copyAreaUC(int32_t x, int32_t y, int32_t width, int32_t height, const Picture& source, int32_t sx,
                    int32_t sy);
    void drawVerticalLineUC(int32_t x, int32_t y, int32_t length, uint32_t colour);
    void drawHorizontalLineUC(int32_t x, int32_t y, int32_t length, uint32_t colour);

    void fillArea(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
    void copyArea(int32_t x, int32_t y, int32_t width, int32_t height, const Picture& source, int32_t sx,
                  int32_t sy);
    void drawVerticalLine(int32_t x, int32_t y, int32_t length, uint32_t colour);
    void drawHorizontalLine(int32_t x, int32_t y, int32_t length, uint32_t colour);
    // Both end points are drawn; every pixel is tested against the clip rectangle, clipping on or off.
    void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
    void drawLineUC(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);

    // Frame n of source (or the part srcRect of it) at (x, y).
    void drawFrame(int32_t x, int32_t y, const Picture& source, int32_t n, const Rect* srcRect);
    // Frame n of source stretched over dest: border strips kept, the middle repeated. clip, when given,
    // limits the drawing further.
    void drawTiled(const Rect& dest, const Picture& source, int32_t n, const Rect* clip);

private:
    void freePixels();
    void plot(int64_t x, int64_t y, uint32_t colour);
    void copyRow(uint32_t* destination, const uint32_t* source, size_t count, bool transparent) const;
    void copyRowThroughBuffer(uint32_t* destination, const uint32_t* source, size_t count) const;
    Point frameOrigin(const Picture& source, int32_t& n) const;
    void tileBand(const Rect& dest, int32_t y, int32_t height, const Picture& source, Point sourceAt,
                  const int32_t (&columns)[3]);
    bool readTgaPixels(BinaryStream& stream, uint32_t depth, bool detectTransparency);

    const PictureKernels* kernels_;
    std::unique_ptr<uint32_t[]> block_;
    uint32_t* pixels_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    size_t allocationSize_ = 0;
    bool clipping_ = false;
    Rect clip_;
    Point origin_;
};
