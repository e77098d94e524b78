// The list's geometry: row and column measures, the paint (header, the rows in view, the rubber band), the
// hit test and scrolling to a row.

#include "xgl/src/List.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/TextFit.h"
#include "xgl/src/TextStyle.h"

#include "uia/src/Picture.h"
#include "uia/src/PictureStateSaver.h"

#include <algorithm>

namespace {

// Spacing values come from form records; a few screens' worth is the most any of them can mean.
constexpr int64_t maximumSpacing = 1 << 16;
// Row positions are products of a row index and this height: an int32 count times 2^20 stays below
// 2^51, well within int64.
constexpr int64_t maximumRowHeight = 1 << 20;

int64_t spacing(uint32_t pixels) {
    return std::min<int64_t>(pixels, maximumSpacing);
}

int64_t frameWidth(const Picture* picture) {
    return picture ? std::min<int64_t>(picture->frameWidth(), maximumSpacing) : 0;
}

int64_t frameHeight(const Picture* picture) {
    return picture ? std::min<int64_t>(picture->frameHeight(), maximumSpacing) : 0;
}

// Rounds toward minus infinity.
int64_t floorDivide(int64_t a, int64_t b) {
    const int64_t q = a / b;
    // -5 / 20 is 0 with remainder -5; the signs differ, so the result is -1. A point just above
    // the first row thus falls on row -1 and not on row 0.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

int32_t List::iconHeight() {
    return clamp32(std::max(frameHeight(icon_.picture), frameHeight(marker_.picture)));
}

// With an icon 16 wide, a gap of 4 and a marker 10 wide this is 34. drawRow() puts the marker at
// 16 + 4 = 20, which leaves 4 before the text; with an icon alone it is 20.
int32_t List::iconAreaWidth() {
    int64_t width = 0;
    if (icon_.picture) width += frameWidth(icon_.picture) + spacing(iconGap_);
    if (marker_.picture) width += spacing(iconGap_) + frameWidth(marker_.picture);
    return clamp32(width);
}

// The distance from one row to the next, spacing included. It is at least 1 because paint(),
// hitTest(), visibleRowCount() and moveBand() divide by it.
int32_t List::rowHeight() {
    const int64_t height = std::max<int64_t>(cellBox_.preferredHeight(), iconHeight()) + spacing(rowSpacing_);
    return clamp32(std::clamp<int64_t>(height, 1, maximumRowHeight));
}

int32_t List::headerHeight() {
    return headerHidden_ ? 0 : rowHeight();
}

// Row i begins at rowsTop() + i * rowHeight(). scrollY() falls as the list is scrolled down, so
// this may lie far above the content area.
int64_t List::rowsTop() {
    return int64_t{contentRect().top} + scrollY() + headerHeight();
}

// A negative width marks a hidden column, which takes no gap either; a column of width 0 still
// takes its gap.
int32_t List::totalWidth() {
    int64_t width = 0;
    for (const ListColumn& column : columns_)
        if (column.width >= 0) width += int64_t{column.width} + spacing(columnGap_);
    return clamp32(width);
}

void List::contentSize(int32_t& width, int32_t& height) {
    width = totalWidth();
    height = clamp32(int64_t{rowCount()} * rowHeight() + headerHeight());
}

int32_t List::lineHeight() {
    return rowHeight();
}

// Counts whole rows, the header taking the place of one: 110 pixels at a row height of 20 give 5 -
// 1 = 4.
int32_t List::visibleRowCount() {
    const int64_t contentHeight = int64_t{contentRect().bottom} - contentRect().top;
    return clamp32(contentHeight / rowHeight() - (headerHidden_ ? 0 : 1));
}

// Moves only as far as needed, unless centre is set. With header and rows 20 high, a content
// height of 200 and no scrolling, row 10 has top 220 and ends at 240, so y becomes -40; centred,
// its upper edge goes to the middle with -120.
bool List::scrollToRow(int32_t row, bool centre) {
    if (!validRow(row)) return false;
    updateLayout();
    const int64_t height = rowHeight();
    const int64_t top = headerHeight() + int64_t{row} * height;
    const int64_t contentHeight = int64_t{contentRect().bottom} - contentRect().top;
    int64_t y = scrollY();
    if (centre) {
        y = contentHeight / 2 - top;
    } else if (y + top < headerHeight()) {
        y = -int64_t{row} * height;
    } else if (y + top + height > contentHeight) {
        y = contentHeight - (top + height);
    }
    scrollTo(scrollX(), clamp32(y));
    invalidate(0);
    return true;
}

void List::paint(Picture& picture) {
    const Rect& b = bounds();
    // A colour whose top byte is 0 is not filled. The fill comes before SubForm::paint() so that
    // it lies beneath.
    if ((scrollAreaColour() >> 24) != 0)
        picture.fillArea(b.left, b.top, clamp32(int64_t{b.right} - b.left),
                         clamp32(int64_t{b.bottom} - b.top), scrollAreaColour());
    SubForm::paint(picture);
    PictureStateSaver saver(picture);
    Rect clip = contentRect();
    if (picture.isClipping() && !intersectRects(clip, picture.clipRect(), clip)) return;
    if (clip.isEmpty()) return;
    picture.setClipRect(clip);
    const int64_t height = rowHeight();
    Rect rowsClip = clip;
    if (!headerHidden_) {
        drawHeader(picture, clip);
        // Rows scrolled partly behind the header are cut off here; otherwise they would paint over
        // it.
        rowsClip.top = clamp32(std::max<int64_t>(clip.top, int64_t{contentRect().top} + height));
        if (rowsClip.isEmpty()) return;
        picture.setClipRect(rowsClip);
    }
    const int64_t top = rowsTop();
    const int32_t x = clamp32(int64_t{contentRect().left} + scrollX());
    // Only the rows in view: the first is found by division, not by walking the rows above it.
    for (int64_t i = std::max<int64_t>(0, floorDivide(int64_t{rowsClip.top} - top, height)); i < rowCount();
         ++i) {
        // With top at -25, height 20 and rowsClip.top 30 the walk begins at 55 / 20 = 2: row 2
        // runs from 15 to 35 and is partly in view.
        const int64_t y = top + i * height;
        if (y >= rowsClip.bottom) break;
        drawRow(picture, x, clamp32(y), static_cast<int32_t>(i), rowsClip);
    }
    if (bandActive_) drawBand(picture);
}

void List::drawHeader(Picture& picture, const Rect& clip) {
    const TextStyle* style = headerBox_.style().object();
    // scrollY() is left out: the header moves sideways with the columns but stays at the top.
    const int64_t top = contentRect().top;
    const int64_t bottom = top + headerBox_.preferredHeight();
    int64_t x = int64_t{contentRect().left} + scrollX();
    for (const ListColumn& column : columns_) {
        if (column.width < 0) continue;
        if (x >= clip.right) break;
        if (column.width > 0 && x + column.width > clip.left) {
            const Rect cell{clamp32(x), clamp32(top), clamp32(x + column.width), clamp32(bottom)};
            const std::string title = fitText(style, column.title, column.width);
            headerBox_.draw(picture, cell, 0, cell, title.c_str(), false);
        }
        x += int64_t{column.width} + spacing(columnGap_);
    }
}

void List::drawRow(Picture& picture, int32_t x, int32_t y, int32_t index, const Rect& clip) {
    if (!validRow(index)) return;
    // What the row shows besides its texts, kept here: a derived drawCell may change the rows.
    const ListRow& row = rows_[static_cast<size_t>(index)];
    const bool selected = row.selected_;
    const bool highlighted = row.highlighted_;
    const int32_t iconFrame = row.style_;
    const int32_t markerFrame = row.marker_;
    const int64_t spacingY = spacing(rowSpacing_);
    const int32_t h = clamp32(std::max<int64_t>(0, rowHeight() - spacingY));
    const int32_t width = totalWidth();
    const bool marked = selected || highlighted;
    // fillUnderText_ decides whether the colours go beneath the texts here or over texts and icons
    // at the end. The selection is drawn after the highlight, so on a row with both it lies on
    // top.
    if (fillUnderText_) {
        if (highlighted) picture.fillArea(x, y, width, h, highlightColour_);
        if (selected) picture.fillArea(x, y, width, h, selectionColour_);
    }
    const TextStyle* style = cellBox_.style().object();
    const int64_t gap = spacing(columnGap_);
    // The icon area is taken from the first column shown: width 100 less 34 leaves 66 for the
    // text. Later columns have their full width.
    int64_t allowance = iconAreaWidth();
    int64_t cx = x;
    for (int32_t c = 0; c < columnCount; ++c) {
        const int64_t w = columns_[static_cast<size_t>(c)].width;
        if (w < 0) continue;
        if (cx >= clip.right) break;
        if (cx + w + gap >= clip.left) {
            if (w - allowance > 0) {
                // rows_ is indexed again for each cell, because the reference row may no longer
                // hold once drawCell() has changed the rows.
                const std::string text =
                    fitText(style, rows_[static_cast<size_t>(index)].cell(c), clamp32(w - allowance));
                drawCell(picture, index, c, Rect{clamp32(cx), y, clamp32(cx + w), clamp32(int64_t{y} + h)},
                         text, marked);
                // A derived list may have changed the rows while it drew.
                if (!validRow(index)) return;
            }
            if (gridLines_) picture.fillArea(clamp32(cx + w), y, clamp32(gap), h, gridColour_);
        }
        allowance = 0;
        cx += w + gap;
    }
    if (gridLines_) picture.fillArea(x, clamp32(int64_t{y} + h), width, clamp32(spacingY), gridColour_);
    if (iconFrame != -1 && icon_.picture) picture.drawFrame(x, y, *icon_.picture, iconFrame, nullptr);
    if (markerFrame != -1 && marker_.picture)
        picture.drawFrame(clamp32(int64_t{x} + spacing(iconGap_) + frameWidth(icon_.picture)), y,
                          *marker_.picture, markerFrame, nullptr);
    if (!fillUnderText_) {
        if (highlighted) picture.fillArea(x, y, width, h, highlightColour_);
        if (selected) picture.fillArea(x, y, width, h, selectionColour_);
    }
    // Drawn last so that neither fills nor texts cover it; it lies along the row's upper edge.
    if (index == dropMarkerRow_) picture.fillArea(x, y, width, dropMarkerHeight, dropMarkerColour);
}

// cellBox_ serves all the cells, so its kind and margin are changed for this one and then put
// back. Otherwise a margin of 4 with an icon area of 34 would grow to 38, then to 72 on the next
// row.
void List::drawCell(Picture& picture, int32_t, int32_t column, const Rect& cell, const std::string& text,
                    bool marked) {
    const int32_t kind = cellBox_.kind();
    const int32_t margin = cellBox_.leftMargin();
    if (marked && fillUnderText_) cellBox_.setKind(Background::KindNone);
    if (column == 0) cellBox_.setLeftMargin(clamp32(int64_t{margin} + iconAreaWidth()));
    cellBox_.draw(picture, cell, 0, cell, text.c_str(), marked);
    cellBox_.setKind(kind);
    cellBox_.setLeftMargin(margin);
}

void List::drawBand(Picture& picture) {
    const int64_t originX = int64_t{contentRect().left} + scrollX();
    const int64_t originY = rowsTop();
    const int32_t left = clamp32(originX + std::min(bandX0_, bandX1_));
    const int32_t right = clamp32(originX + std::max(bandX0_, bandX1_));
    const int32_t top = clamp32(originY + std::min(bandY0_, bandY1_));
    const int32_t bottom = clamp32(originY + std::max(bandY0_, bandY1_));
    // Both edge lines belong to the band: from 10 to 14 is 5 pixels, hence the + 1.
    const int32_t width = clamp32(int64_t{right} - left + 1);
    const int32_t height = clamp32(int64_t{bottom} - top + 1);
    picture.drawHorizontalLine(left, top, width, bandColour_);
    picture.drawHorizontalLine(left, bottom, width, bandColour_);
    picture.drawVerticalLine(left, top, height, bandColour_);
    picture.drawVerticalLine(right, top, height, bandColour_);
}

List::Hit List::hitTest(int32_t x, int32_t y) {
    Hit hit;
    const Rect& content = contentRect();
    if (x < content.left || x >= content.right || y < content.top || y >= content.bottom) return hit;
    const int64_t height = rowHeight();
    const int64_t gap = spacing(columnGap_);
    const int64_t left = int64_t{content.left} + scrollX();
    if (!headerHidden_ && y < int64_t{content.top} + height) {
        hit.onHeader = true;
        int64_t cx = left;
        for (int32_t c = 0; c < columnCount; ++c) {
            const int64_t w = columns_[static_cast<size_t>(c)].width;
            if (w < 0) continue;
            if (hit.column < 0 && x >= cx && x < cx + w + gap) hit.column = c;
            const int64_t edge = cx + w;
            // The grip reaches from 1 pixel before the column's right edge to 1 past the gap: with
            // the edge at 50 and a gap of 2, x from 49 to 52. Where grips overlap, the column
            // further left wins.
            if (hit.edgeColumn < 0 && x >= edge - 1 && x < edge + gap + 1) hit.edgeColumn = c;
            cx += w + gap;
        }
        return hit;
    }
    const int64_t index = floorDivide(int64_t{y} - rowsTop(), height);
    if (index < 0 || index >= rowCount()) return hit;
    // To the right of the last column there is no row, so in multiple mode press() can start a
    // band there.
    if (x < left || x >= left + totalWidth()) return hit;
    hit.row = static_cast<int32_t>(index);
    hit.onIcon = columns_[0].width > 0 && x < left + iconAreaWidth();
    int64_t cx = left;
    for (int32_t c = 0; c < columnCount; ++c) {
        const int64_t w = columns_[static_cast<size_t>(c)].width;
        if (w < 0) continue;
        if (x >= cx && x < cx + w + gap) {
            hit.column = c;
            break;
        }
        cx += w + gap;
    }
    return hit;
}
