// How a popup menu draws itself: a frame with cut corners and a shadow, the scroll bar, and the items with
// their separators, sub-menu arrows and check diamonds. Open sub-menus draw after their parents.

#include "xgl/src/Clamp32.h"
#include "xgl/src/PopupMenu.h"
#include "xgl/src/TextStyle.h"

#include "uia/src/Picture.h"
#include "uia/src/PictureStateSaver.h"

namespace {

int32_t span(int32_t from, int32_t to) {
    return clamp32(int64_t{to} - from);
}

} // namespace

void PopupMenu::paint(Picture& picture) {
    if (open_) paintMenu(picture);
}

void PopupMenu::paintMenu(Picture& picture) {
    paintFrame(picture);
    // Comes after the frame, which fills the strip right of the items and would cover the bar.
    if (scrollBar_) paintScrollBar(picture);
    paintItems(picture);
    for (PopupMenuItem& entry : items_)
        if (entry.subMenu && entry.subMenu->open_) entry.subMenu->paintMenu(picture);
}

void PopupMenu::paintFrame(Picture& picture) {
    const Rect& o = outer_;
    const int32_t bottom = clamp32(int64_t{o.bottom} - shadow); // rows of the frame end here
    const int32_t right = clamp32(int64_t{o.right} - shadow);
    const uint32_t colour = style.background;
    for (int32_t y = o.top; y < bottom; ++y) {
        if (y == o.top || y == bottom - 1) {
            // The first and last rows are one pixel short at each end, which cuts the corners:
            // from left 10 to right 50 the line starts at 11 and is 38 long, ending at 48.
            picture.drawHorizontalLine(clamp32(int64_t{o.left} + 1), y, span(o.left, right) - 2, colour);
        } else if (y >= itemsRect_.top && y < itemsRect_.bottom) {
            // The items paint their own rows.
            picture.drawHorizontalLine(o.left, y, span(o.left, itemsRect_.left), colour);
            picture.drawHorizontalLine(itemsRect_.right, y, span(itemsRect_.right, right), colour);
        } else {
            picture.drawHorizontalLine(o.left, y, span(o.left, right), colour);
        }
    }
    if (shadow <= 0) return;
    const int32_t shadowTop = clamp32(int64_t{o.top} + shadow);
    // The two strips meet without overlapping. For an outer size of 100 by 60 and a shadow of 3,
    // this one covers columns 97 to 99 in rows 3 to 56, and the one below covers columns 3 to 99
    // in rows 57 to 59, including the corner.
    picture.fillArea(right, shadowTop, shadow, span(shadowTop, bottom), style.shadow);
    const int32_t shadowLeft = clamp32(int64_t{o.left} + shadow);
    picture.fillArea(shadowLeft, bottom, span(shadowLeft, o.right), shadow, style.shadow);
}

void PopupMenu::paintScrollBar(Picture& picture) {
    const int32_t left = clamp32(int64_t{itemsRect_.right} + margin);
    const int32_t top = itemsRect_.top;
    const int32_t width = scrollBarWidth;
    const int32_t height = span(itemsRect_.top, itemsRect_.bottom);
    // The outline leaves out its four corner pixels, so each line is two shorter than its side.
    // The test keeps those lengths from going negative.
    if (width >= 2 && height >= 2) {
        const uint32_t line = style.line;
        picture.drawHorizontalLine(left + 1, top, width - 2, line);
        picture.drawHorizontalLine(left + 1, clamp32(int64_t{top} + height - 1), width - 2, line);
        picture.drawVerticalLine(left, top + 1, height - 2, line);
        picture.drawVerticalLine(clamp32(int64_t{left} + width - 1), top + 1, height - 2, line);
    }
    // thumbRect insets the thumb by two pixels, which leaves one clear pixel between it and the
    // outline.
    const Rect thumb = thumbRect();
    if (!thumb.isEmpty())
        picture.fillArea(thumb.left, thumb.top, span(thumb.left, thumb.right), span(thumb.top, thumb.bottom),
                         style.line);
}

void PopupMenu::paintItems(Picture& picture) {
    PictureStateSaver saver(picture);
    Rect clip = itemsRect_;
    // The items' clip is narrowed to the one already set, so a partial repaint cannot draw outside
    // the caller's area. If the two do not meet there is nothing to draw.
    if (picture.isClipping() && !intersectRects(itemsRect_, picture.clipRect(), clip)) return;
    if (clip.isEmpty()) return;
    picture.setClipRect(clip);

    const TextStyle* text = textStyle();
    const int32_t height = itemHeight();
    const int32_t width = span(itemsRect_.left, itemsRect_.right);
    // One checkable item reserves the column in all rows, so that the texts line up.
    const int32_t checkColumn = anyCheckable() ? markSize + 5 : 0;
    for (int32_t i = 0; i < itemCount(); ++i) {
        // With the items at 100, rows of 20 and scrollY_ -30, row 0 covers 70 to 90 and is
        // skipped, while row 1 begins at 90 and is drawn, its upper half cut off by the clip. The
        // first row that starts below the view ends the loop, as later ones lie lower still.
        const int64_t rowTop = int64_t{itemsRect_.top} + scrollY_ + int64_t{i} * height;
        if (rowTop >= itemsRect_.bottom) break;
        if (rowTop + height <= itemsRect_.top) continue;
        const int32_t top = clamp32(rowTop);
        const PopupMenuItem& entry = items_[static_cast<size_t>(i)];
        const bool hovered = i == hovered_;
        picture.fillArea(itemsRect_.left, top, width, height, hovered ? style.highlight : style.background);
        const int32_t middle = static_cast<int32_t>(static_cast<double>(rowTop) + height * 0.5);
        // A separator that has text is painted as an ordinary row, without the line.
        if (entry.separator && entry.text.empty()) {
            picture.drawHorizontalLine(itemsRect_.left, clamp32(rowTop + height / 2), width, style.line);
            continue;
        }
        if (text) {
            const int32_t x = clamp32(int64_t{itemsRect_.left} + checkColumn);
            const int32_t y = clamp32(rowTop + itemSpacing / 2);
            if (hovered && style.markHovered)
                text->drawFilled(picture, x, y, 0, 0, text->measure(entry.text, -1), text->height(),
                                 entry.text, false);
            else
                text->draw(picture, x, y, 0, 0, span(x, itemsRect_.right), text->height(), entry.text, false);
        }
        if (entry.subMenu) {
            // The arrow is 7 pixels tall, so 3.5 above the centre is its top: a row at 100 with
            // height 21 puts it at 107. Its columns are 7, 5, 3 and 1 long and each starts one
            // pixel lower, which makes it point right.
            const int32_t arrowTop = static_cast<int32_t>(static_cast<double>(rowTop) + height * 0.5 - 3.5);
            for (int32_t j = 0; j < 4; ++j)
                picture.drawVerticalLine(clamp32(int64_t{itemsRect_.right} - markSize - 4 + j), arrowTop + j,
                                         7 - 2 * j, style.line);
        }
        if (entry.check == 1) {
            // Column heights of a diamond centred on middle: around row 50 the columns cover 50,
            // 49 to 51, 48 to 52, and back again. A value of 2 leaves the column blank.
            static constexpr int32_t lengths[] = {1, 3, 5, 3, 1};
            for (int32_t k = 0; k < 5; ++k)
                picture.drawVerticalLine(itemsRect_.left + 1 + k, middle - lengths[k] / 2, lengths[k],
                                         style.line);
        }
    }
}
