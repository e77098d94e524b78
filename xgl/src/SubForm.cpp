// The scrolling base's layout, clamping and drawing of the bars.

#include "xgl/src/SubForm.h"

#include "xgl/src/Clamp32.h"

#include "uia/src/Picture.h"

#include <algorithm>

SubForm::~SubForm() = default;

int32_t SubForm::lineHeight() {
    return 1;
}

bool SubForm::dragHorizontalRelative(float) {
    return false;
}

bool SubForm::dragVerticalRelative(float) {
    return false;
}

void SubForm::endRelativeDrag() {}

void SubForm::setForm(Form* form) {
    Control::setForm(form);
    updateLayout();
}

// Recomputes the content rectangle and which bars are shown, from the bounds, the margin and
// contentSize. Call it after any of these change. The sums run in 64 bits so that extreme
// coordinates cannot overflow.
void SubForm::updateLayout() {
    const Rect& r = bounds();
    content_ = Rect{clamp32(int64_t{r.left} + margin_), clamp32(int64_t{r.top} + margin_),
                    clamp32(int64_t{r.right} - margin_), clamp32(int64_t{r.bottom} - margin_)};
    int32_t w = 0;
    int32_t h = 0;
    contentSize(w, h);
    const int64_t available = int64_t{r.right} - r.left - 2 * int64_t{margin_};
    const int64_t availableHeight = int64_t{r.bottom} - r.top - 2 * int64_t{margin_};
    const int64_t space = scrollBarSpace();
    verticalShown_ = availableHeight < h;
    // A vertical bar takes width from the content: with 100 x 100 available, 10 for a bar and
    // content of 95 x 120, only 90 remain for 95, so both bars appear.
    horizontalShown_ = (verticalShown_ ? available - space : available) < w;
    // The horizontal bar's room may be what makes the content too high.
    if (horizontalShown_ && availableHeight - space < h) verticalShown_ = true;
    if (horizontalShown_) content_.bottom = clamp32(int64_t{content_.bottom} - space);
    if (verticalShown_) content_.right = clamp32(int64_t{content_.right} - space);
    // The window may have grown or shrunk, so the old scroll offsets are brought back into their
    // new limits.
    scrollTo(scrollX_, scrollY_);
}

// Offsets are 0 or negative: a window of 90 over content of 120 allows -30 to 0, so -50 becomes
// -30 and 10 becomes 0. The limit of 0 comes last because content smaller than the window gives a
// positive lower limit. Nothing is redrawn here.
void SubForm::scrollTo(int32_t x, int32_t y) {
    int32_t w = 0;
    int32_t h = 0;
    contentSize(w, h);
    int64_t sy = std::max<int64_t>(y, int64_t{content_.bottom} - content_.top - h);
    sy = std::min<int64_t>(sy, 0);
    int64_t sx = std::max<int64_t>(x, int64_t{content_.right} - content_.left - w);
    sx = std::min<int64_t>(sx, 0);
    scrollX_ = clamp32(sx);
    scrollY_ = clamp32(sy);
}

namespace {

// Rectangles come from form resources: their arithmetic is done in 64 bits and clamped.
int32_t span(int32_t from, int32_t to) {
    return clamp32(int64_t{to} - from);
}

// Toward zero, kept inside the 32-bit range.
int32_t truncate(double value) {
    // The clamp comes before the cast because converting a double too large for the integer type
    // is undefined.
    return clamp32(static_cast<int64_t>(std::clamp(value, -2147483648.0, 2147483647.0)));
}

Rect inset(const Rect& r, int32_t by) {
    return Rect{clamp32(int64_t{r.left} + by), clamp32(int64_t{r.top} + by), clamp32(int64_t{r.right} - by),
                clamp32(int64_t{r.bottom} - by)};
}

// Thumb length and offset along a track of length track, for content of length total shown through a
// window of length shown, scrolled by scroll (<= 0).
void thumbGeometry(int32_t track, int32_t shown, int32_t total, int32_t scroll, int32_t& length,
                   int32_t& offset) {
    // With track 86, shown 90, total 120 and scroll -15, the length is 0.75 x 86 = 64 and the
    // offset 15 / 30 x 22 = 11. At the scroll limit of -30 the thumb ends flush with the track.
    const double ratio = total > 0 ? static_cast<double>(shown) / total : 1.0;
    length = truncate(ratio * track);
    if (length < 4) length = 4;
    // The track is the content window less 2 pixels at each end, so this keeps the thumb inside
    // it. It follows the minimum of 4 because a tiny track must win over that minimum.
    if (int64_t{length} > int64_t{shown} - 4) length = clamp32(int64_t{shown} - 4);
    offset = 0;
    if (total != shown)
        offset =
            truncate(static_cast<double>(-int64_t{scroll}) / static_cast<double>(int64_t{total} - shown) *
                     static_cast<double>(int64_t{track} - length));
}

} // namespace

// The outline without its four corner pixels.
void SubForm::drawOutline(Picture& picture, const Rect& o) {
    const int32_t width = span(o.left, o.right);
    const int32_t height = span(o.top, o.bottom);
    if (width < 2 || height < 2) return; // only where coordinates ran into the 32-bit limits
    const int32_t left = clamp32(int64_t{o.left} + 1);
    const int32_t top = clamp32(int64_t{o.top} + 1);
    // Each line starts one pixel in and is 2 shorter than the side. The right and bottom edges are
    // exclusive, hence the 1 taken off for those lines.
    picture.drawHorizontalLine(left, o.top, width - 2, scrollBarColour_);
    picture.drawHorizontalLine(left, clamp32(int64_t{o.bottom} - 1), width - 2, scrollBarColour_);
    picture.drawVerticalLine(o.left, top, height - 2, scrollBarColour_);
    picture.drawVerticalLine(clamp32(int64_t{o.right} - 1), top, height - 2, scrollBarColour_);
}

// Uses the strip that updateLayout cut off the content. The track and thumb are stored while
// drawing, so they describe the bar as last painted.
void SubForm::drawVerticalBar(Picture& picture, int32_t contentHeight) {
    const int64_t left = int64_t{content_.right} + margin_;
    const Rect outline{clamp32(left), content_.top, clamp32(left + barThickness_), content_.bottom};
    drawOutline(picture, outline);
    // One pixel is the outline itself and the second a gap between it and the thumb.
    verticalTrack_ = inset(outline, 2);
    int32_t length = 0;
    int32_t offset = 0;
    thumbGeometry(span(verticalTrack_.top, verticalTrack_.bottom), span(content_.top, content_.bottom),
                  contentHeight, scrollY_, length, offset);
    const int64_t top = int64_t{verticalTrack_.top} + offset;
    verticalThumb_ = Rect{verticalTrack_.left, clamp32(top), verticalTrack_.right, clamp32(top + length)};
    picture.fillArea(verticalThumb_.left, verticalThumb_.top, span(verticalThumb_.left, verticalThumb_.right),
                     length, scrollBarColour_);
}

// The bar ends at the content's right edge, so with both bars shown the corner between them stays
// empty.
void SubForm::drawHorizontalBar(Picture& picture, int32_t contentWidth) {
    const int64_t top = int64_t{content_.bottom} + margin_;
    const Rect outline{content_.left, clamp32(top), content_.right, clamp32(top + barThickness_)};
    drawOutline(picture, outline);
    horizontalTrack_ = inset(outline, 2);
    int32_t length = 0;
    int32_t offset = 0;
    thumbGeometry(span(horizontalTrack_.left, horizontalTrack_.right), span(content_.left, content_.right),
                  contentWidth, scrollX_, length, offset);
    const int64_t left = int64_t{horizontalTrack_.left} + offset;
    horizontalThumb_ =
        Rect{clamp32(left), horizontalTrack_.top, clamp32(left + length), horizontalTrack_.bottom};
    picture.fillArea(horizontalThumb_.left, horizontalThumb_.top, length,
                     span(horizontalThumb_.top, horizontalThumb_.bottom), scrollBarColour_);
}

void SubForm::paint(Picture& picture) {
    int32_t w = 0;
    int32_t h = 0;
    contentSize(w, h);
    // The content may have changed size since the last layout, so bars and offsets are settled
    // again before drawing.
    updateLayout();
    // Too small to hold a bar: the rectangles of the last paint stay for the mouse.
    if (int64_t{content_.right} - content_.left <= 4 || int64_t{content_.bottom} - content_.top <= 4) return;
    // Emptied first so that a bar no longer shown leaves no old rectangle behind.
    verticalTrack_ = horizontalTrack_ = verticalThumb_ = horizontalThumb_ = Rect{};
    if (verticalShown_) drawVerticalBar(picture, h);
    if (horizontalShown_) drawHorizontalBar(picture, w);
}
