/*
 * Paints a waveform with its markers from data that the setters hand in. The columns fall into a
 * blank part, drawn by paintLeadIn, and the track part after it; layers, beat lines and markers
 * count from the start of the track part, while the fill and the needle count from the left edge.
 * The painting order sets what covers what: lead-in, layers, beat lines, markers, fill, needle.
 * The layer and beat arrays are kept by pointer, so the caller must keep them alive until they are
 * replaced.
 */
#include "kinds/WaveDisplay.h"

#include "kinds/MouseRelay.h"

#include "xgl/src/Form.h"

#include "uia/src/Cursor.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/Picture.h"
#include "uia/src/PictureStateSaver.h"

#include <algorithm>
#include <new>

namespace {

bool validLayer(int32_t layer) {
    return layer >= 0 && layer < WaveDisplay::layerCount;
}

} // namespace

WaveDisplay::WaveDisplay() = default;

WaveDisplay::~WaveDisplay() = default;

bool WaveDisplay::handleEvent(int32_t id, void* data) {
    switch (id) {
    case EventMouseButton:
        return relayMouseButton(*this, id, data);
    case EventMouseMove:
        return relayMouseMove(*this, id, data);
    case EventMouseEnter:
        if (hoverCursorEnabled) setCursor(hoverCursor_);
        return true;
    case EventMouseLeave:
        if (hoverCursorEnabled) resetCursor();
        return true;
    default:
        return false;
    }
}

void WaveDisplay::setForm(Form* form) {
    // The picture goes back to the old form's manager first; after Control::setForm that manager
    // can no longer be reached from here.
    if (this->form()) picture_.release(this->form()->pictureManager());
    Control::setForm(form);
    picture_.attach(form ? form->pictureManager() : nullptr, form && form->builtInPicturesOnly());
    hoverCursor_ = systemCursor(CursorKind::Hand);
}

void WaveDisplay::clearForm() {
    if (form()) picture_.release(form()->pictureManager());
    Control::clearForm();
}

void WaveDisplay::paint(Picture& picture) {
    const Rect& r = bounds();
    const int32_t width = r.right - r.left;
    const int32_t height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return;
    // Nothing of the display reaches past its rectangle: a tall needle or an odd height would otherwise
    // draw over the neighbours.
    PictureStateSaver saver(picture);
    Rect clip = r;
    if (picture.isClipping() && !intersectRects(r, picture.clipRect(), clip)) return;
    picture.setClipRect(clip);

    const int32_t centre = r.top + height / 2;
    const int32_t blank = std::max(blankColumns_, 0);
    if (blank > 0) paintLeadIn(picture, r, width, height);

    const Picture* needle = picture_.object();
    if (blank < width) {
        const int32_t x0 = r.left + blank;
        const int32_t columns = width - blank;
        // Samples run from -128 to 127 and are scaled by span / 256. With a height of 101, span is
        // 100 and the extremes become -50 and 49, which stay inside the rectangle around the
        // centre.
        const int32_t span = height - 1;
        for (int32_t layer = 0; layer < layerCount; ++layer) {
            const int8_t* data = layers_[layer];
            if (!data) continue;
            const uint32_t colour = layerColours_[layer];
            for (int32_t k = 0; k < columns; ++k) {
                // Each column takes two samples, so a layer needs at least 2 * columns values.
                const int32_t a = (span * data[2 * k]) >> 8;
                const int32_t q = (span * data[2 * k + 1]) >> 8;
                picture.drawVerticalLine(x0 + k, centre + std::min(a, q), std::abs(a - q) + 1, colour);
            }
        }
        // Beat positions are not checked against the width; the clip cuts off those outside the
        // display.
        if (beats_)
            for (int32_t n = 0; n < beatCount_; ++n)
                picture.drawVerticalLine(x0 + beats_[n], r.top, height, beatColour_);
        if (needle) {
            const int32_t frameWidth = static_cast<int32_t>(needle->frameWidth());
            const int32_t frameTop = centre - static_cast<int32_t>(needle->frameHeight()) / 2;
            for (const Marker& marker : markers_) {
                if (marker.position < 0) continue;
                const int64_t at = int64_t{marker.position} + marker.offset;
                // Markers are drawn whole or not at all: with 100 columns and a frame 10 wide, 90
                // is the last place that fits.
                if (at < 0 || at + frameWidth > columns) continue;
                picture.drawFrame(x0 + static_cast<int32_t>(at), frameTop, *needle, marker.frame, nullptr);
            }
        }
    }

    if (fillColour_ != 0 && needleColumn_ > 0)
        picture.fillArea(r.left, r.top, needleColumn_, height, fillColour_);

    if (needle && needleColumn_ >= 0) {
        const int64_t at = int64_t{needleColumn_} + needleOffset_;
        // There is no test at the right edge; the clip cuts off a frame that reaches past it.
        if (at >= 0)
            picture.drawFrame(r.left + static_cast<int32_t>(at),
                              centre - static_cast<int32_t>(needle->frameHeight()) / 2, *needle, 0, nullptr);
    }
}

// The band over the columns before the track's start, i columns before it: a thin line until the lead-in
// begins (i = lead-in width), growing to the full height at five seconds before the start (i = five-second
// width), then shrinking in steps to nothing at the start; each step starts with a darker column.
void WaveDisplay::paintLeadIn(Picture& picture, const Rect& r, int32_t width, int32_t height) {
    const int64_t half = (height - 1) / 2;
    const int64_t blank = blankColumns_;
    const int64_t leadIn = leadInWidth_;
    const int64_t five = fiveSecondWidth_;
    const int32_t columns = static_cast<int32_t>(std::min<int64_t>(width, blank));
    // The steps only run where five > 0 (i <= five with i >= 1).
    int64_t previous = five > 0 ? (half * blank + half) / five : 0;
    // i counts down to the start: with blank at 300, column 0 has i = 300. As columns is at most
    // blank, i stays at 1 or more.
    for (int32_t j = 0; j < columns; ++j) {
        const int64_t i = blank - j;
        int64_t extent = 0;
        uint32_t colour = leadInColour;
        if (i > five) {
            // A lead-in no longer than five seconds has no growing part: every column this far out lies
            // before the lead-in begins, where the band is the thin line.
            if (leadIn > five) {
                // With half 50, five 200 and leadIn 600: i = 600 gives t = 50 and extent 0, i =
                // 400 gives 25 and 25, and i = 201 gives 0 and the full 50.
                const int64_t t = (half * i - five * half) / (leadIn - five);
                extent = t < half ? half - t : 0;
            }
        } else {
            // With half 50 and five 200, i = 200 gives 50, i = 199 to 196 give 49 and i = 195
            // gives 48. A column where the value changes gets stepChangedColour, the others
            // stepSameColour.
            extent = half * i / five;
            colour = extent == previous ? stepSameColour : stepChangedColour;
            previous = extent;
        }
        picture.drawVerticalLine(r.left + j, static_cast<int32_t>(r.top + half + 1 - extent),
                                 static_cast<int32_t>(2 * extent + 1), colour);
    }
}

void WaveDisplay::setNeedle(int32_t column, int32_t offset) {
    const int32_t width = bounds().right - bounds().left;
    // A column at or past the right edge becomes -1, which hides both the needle and the fill.
    // Nothing is invalidated here, so the change shows at the next paint.
    needleColumn_ = column < width ? column : -1;
    needleOffset_ = offset;
}

void WaveDisplay::setFillColour(uint32_t argb) {
    if (argb == fillColour_) return;
    fillColour_ = argb;
    invalidate(0);
}

void WaveDisplay::setLayerColour(int32_t layer, uint32_t argb) {
    if (!validLayer(layer)) return;
    layerColours_[layer] = argb;
    invalidate(0);
}

void WaveDisplay::setBeatColour(uint32_t argb) {
    beatColour_ = argb;
    invalidate(0);
}

void WaveDisplay::setLayerData(int32_t layer, const int8_t* columns) {
    // A null pointer switches the layer off, as paint skips it.
    if (validLayer(layer)) layers_[layer] = columns;
}

void WaveDisplay::setBeatLines(const int32_t* columns, int32_t count) {
    beats_ = columns;
    beatCount_ = count;
}

void WaveDisplay::setBlankColumns(int32_t columns) {
    blankColumns_ = columns;
}

void WaveDisplay::setLeadInWidth(int32_t columns) {
    leadInWidth_ = columns;
}

void WaveDisplay::setFiveSecondWidth(int32_t columns) {
    fiveSecondWidth_ = columns;
}

void WaveDisplay::setPicture(int32_t pictureId) {
    // Before the display has a form only the id can be set; setForm then attaches the picture.
    picture_.setId(pictureId, form() ? form()->pictureManager() : nullptr,
                   form() && form()->builtInPicturesOnly());
}

void WaveDisplay::setMarker(int32_t index, int32_t frame, int32_t position, int32_t offset) {
    if (index < 0 || index >= markerCount) return;
    markers_[index] = Marker{frame, position, offset};
    invalidate(0);
}

uint32_t WaveDisplay::layerColour(int32_t layer) const {
    return validLayer(layer) ? layerColours_[layer] : 0;
}

const char* waveDisplayKindName() {
    return WaveDisplay::kind;
}

Control* createWaveDisplay() {
    return new (std::nothrow) WaveDisplay;
}
