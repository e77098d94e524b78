// Drawing one frame of a picture, whole or tiled over a larger rectangle with its borders kept.

#include "uia/src/Picture.h"
#include "uia/src/PictureCoordinates.h"
#include "uia/src/PictureStateSaver.h"

#include <algorithm>

namespace {

enum TileColumn { LeftColumn = 0, MiddleColumn = 1, RightColumn = 2 };

// The first multiple of step past start that may reach first, so that pieces wholly before the clip are
// skipped without being visited.
int64_t firstPieceNear(int64_t start, int64_t first, int64_t step) {
    return first > start ? start + (first - start) / step * step : start;
}

} // namespace

// Frame n's top-left in source; n is brought into the frames the source has.
Point Picture::frameOrigin(const Picture& source, int32_t& n) const {
    if (source.frameCount() < 2) return Point{};
    n = std::clamp(n, 0, source.frameCount() - 1);
    if (source.frameLayout() == verticalFrames)
        return Point{0, clampToInt32(int64_t{n} * source.frameHeight())};
    return Point{clampToInt32(int64_t{n} * source.frameWidth()), 0};
}

void Picture::drawFrame(int32_t x, int32_t y, const Picture& source, int32_t n, const Rect* srcRect) {
    Point from = srcRect ? Point{srcRect->left, srcRect->top} : Point{};
    int32_t width = srcRect ? srcRect->width() : static_cast<int32_t>(source.width());
    int32_t height = srcRect ? srcRect->height() : static_cast<int32_t>(source.height());
    if (source.frameCount() >= 2) {
        const Point frame = frameOrigin(source, n);
        from.x = addClamped(from.x, frame.x);
        from.y = addClamped(from.y, frame.y);
        if (!srcRect) {
            width = static_cast<int32_t>(source.frameWidth());
            height = static_cast<int32_t>(source.frameHeight());
        }
    }
    if (from.x >= int64_t{source.width()} || from.y >= int64_t{source.height()}) return;
    copyArea(x, y, width, height, source, from.x, from.y);
}

void Picture::drawTiled(const Rect& dest, const Picture& source, int32_t n, const Rect* clip) {
    const int32_t flags = source.borderFlags();
    if ((flags & (topBottomBorders | leftRightBorders)) == 0) {
        if (!clip) {
            drawFrame(dest.left, dest.top, source, n, nullptr);
            return;
        }
        PictureStateSaver saver(*this);
        Rect limit = *clip;
        if (clipping_ && !intersectRects(limit, clip_, limit)) limit = Rect{};
        setClipRect(limit);
        drawFrame(dest.left, dest.top, source, n, nullptr);
        return;
    }
    const bool sides = (flags & leftRightBorders) != 0;
    const bool ends = (flags & topBottomBorders) != 0;
    const int32_t left = sides ? source.leftBorder() : 0;
    const int32_t right = sides ? source.rightBorder() : 0;
    const int32_t top = ends ? source.topBorder() : 0;
    const int32_t bottom = ends ? source.bottomBorder() : 0;
    // Border sizes come from picture-map records: negative ones would take pixels from outside the frame.
    if (left < 0 || right < 0 || top < 0 || bottom < 0) return;
    const int64_t middleWidth = int64_t{source.frameWidth()} - left - right;
    const int64_t middleHeight = int64_t{source.frameHeight()} - top - bottom;
    if (middleWidth <= 0 || middleHeight <= 0) return;
    const Point frame = frameOrigin(source, n);

    PictureStateSaver saver(*this);
    Rect limit = clip ? *clip : dest;
    if (clipping_ && !intersectRects(limit, clip_, limit)) limit = Rect{};
    setClipRect(limit);
    if (clip_.isEmpty()) return;

    const int32_t columns[3] = {left, static_cast<int32_t>(middleWidth), right};
    const int64_t yEnd = int64_t{dest.bottom} - bottom;
    int64_t y = dest.top;
    if (top > 0) {
        tileBand(dest, clampToInt32(y), top, source, frame, columns);
        y += top;
    }
    const int64_t middleTop = y;
    const int32_t middleRow = addClamped(frame.y, top);
    for (y = firstPieceNear(y, clip_.top, middleHeight); y < yEnd && y < clip_.bottom; y += middleHeight) {
        const int32_t height = static_cast<int32_t>(std::min(yEnd - y, middleHeight));
        tileBand(dest, clampToInt32(y), height, source, Point{frame.x, middleRow}, columns);
    }
    y = std::max(middleTop, yEnd);
    if (bottom > 0)
        tileBand(dest, clampToInt32(y), bottom, source, Point{frame.x, addClamped(middleRow, middleHeight)},
                 columns);
}

// One band of a tiled drawing: the left border piece, the middle repeated up to the right border, then the
// right border piece, all height rows tall and taken from the source row at from.y.
void Picture::tileBand(const Rect& dest, int32_t y, int32_t height, const Picture& source, Point from,
                       const int32_t (&columns)[3]) {
    const int32_t left = columns[LeftColumn];
    const int32_t middle = columns[MiddleColumn];
    const int32_t right = columns[RightColumn];
    int64_t x = dest.left;
    if (left > 0) {
        copyArea(clampToInt32(x), y, left, height, source, from.x, from.y);
        x += left;
    }
    const int64_t xEnd = int64_t{dest.right} - right;
    const int32_t middleColumn = addClamped(from.x, left);
    for (int64_t piece = firstPieceNear(x, clip_.left, middle); piece < xEnd && piece < clip_.right;
         piece += middle) {
        const int32_t width = static_cast<int32_t>(std::min<int64_t>(xEnd - piece, middle));
        copyArea(clampToInt32(piece), y, width, height, source, middleColumn, from.y);
    }
    x = std::max(x, xEnd);
    if (right > 0)
        copyArea(clampToInt32(x), y, right, height, source, addClamped(middleColumn, middle), from.y);
}
