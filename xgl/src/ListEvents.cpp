// How the list answers the mouse, drags and its timer: selection by click, Shift, Ctrl and rubber band,
// activation, sorting and column resizing on the header, drag start, drop marker and automatic scroll.
//
// Listeners may remove rows or delete the list while they are told: every walk checks its row against the
// current row count, and the list stops as soon as it has died.

#include "xgl/src/List.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/ControlEvents.h"

#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

#include <algorithm>
#include <limits>

// SubForm sees the event first, and what it handles goes no further. A button event becomes a Hit,
// is reported to the listeners and then goes to press() or release().
bool List::handleEvent(int32_t id, void* data) {
    if (SubForm::handleEvent(id, data)) return true;
    switch (id) {
    case NotifyActivated: // the window lost the mouse capture
        endBandAndResize();
        killFormFocus();
        dragPending_ = false;
        return true;
    case EventTimer:
        // dragOver() only sets the step; the scrolling is done here on each timer event, so it
        // goes on while the pointer rests near an edge.
        if (autoScrollStep_ != 0) {
            scrollTo(scrollX(), clamp32(int64_t{scrollY()} + autoScrollStep_));
            invalidate(0);
        }
        return false;
    case EventMouseButton: {
        if (!data) return false;
        const auto& event = *static_cast<const MouseButtonEventData*>(data);
        Hit hit = hitTest(event.x, event.y);
        if (resizeColumn_ < 0 && !bandActive_) {
            const ListNotification record{EventMouseButton,
                                          data,
                                          hit.row,
                                          hit.column,
                                          hit.onHeader ? uint8_t{1} : uint8_t{0},
                                          hit.onIcon ? uint8_t{1} : uint8_t{0}};
            if (!send(NotifyItemMouse, record, false)) return true;
        }
        if (event.button != MouseButtonLeft) return false;
        if (hit.row >= rowCount()) hit.row = -1; // the listener removed rows
        if (event.action == MouseActionUp) return release(event, hit);
        return press(event, data, hit);
    }
    case EventMouseMove: {
        if (!data) return false;
        const auto& event = *static_cast<const MouseMoveEventData*>(data);
        return move(event.x, event.y, event.modifiers, data);
    }
    case EventMouseLeave:
        dragPending_ = false;
        if (dropMarkerRow_ != -1) {
            dropMarkerRow_ = -1;
            invalidate(0);
        }
        autoScrollStep_ = 0;
        // The form puts the window's cursor back when the mouse leaves.
        cursorKind_ = CursorWindow;
        return false;
    case EventDragOver:
        return dragOver(data);
    case EventDrop:
        // The row reported is the marker's, as the last dragOver() left it: -1 if that drag was
        // not accepted or was over no row. EventDragFinished takes the marker away.
        send(NotifyItemDrop, ListNotification{EventDrop, data, dropMarkerRow_, -1, 0, 0}, false);
        return true;
    case EventDragFinished:
        if (dropMarkerRow_ != -1) {
            dropMarkerRow_ = -1;
            invalidate(0);
        }
        autoScrollStep_ = 0;
        return true;
    default:
        return false;
    }
}

void List::endBandAndResize() {
    if (bandActive_) invalidate(0);
    bandActive_ = false;
    resizeColumn_ = -1;
}

// Ends a band or a resize, or else completes a plain click. With rows 2, 3 and 5 selected, press()
// on row 3 leaves all three selected and the release here deselects 2 and 5, so that 3 remains and
// becomes currentRow_.
bool List::release(const MouseButtonEventData& event, const Hit& hit) {
    // The button is up: a later move must not start a drag.
    dragPending_ = false;
    if (bandActive_ || resizeColumn_ >= 0) {
        endBandAndResize();
        killFormFocus();
        return true;
    }
    const bool multiple = selectionMode_ == SelectMultiple;
    const bool modified = multiple && (event.modifiers & (KeyShift | KeyCtrl));
    // With Shift or Ctrl held, press() has already settled the selection, and dropping the other
    // rows here would undo it.
    if (!validRow(hit.row) || modified) return true;
    if (!rows_[static_cast<size_t>(hit.row)].selected_ && selectionMode_ != SelectNone) return true;
    // A press on a selected row kept the selection for a drag; a release without one leaves the row alone.
    const std::shared_ptr<const bool> alive = aliveFlag();
    for (int32_t i = 0; i < rowCount() && selectedCount_ > 0; ++i) {
        if (i == hit.row || !rows_[static_cast<size_t>(i)].selected_) continue;
        selectRow(i, false, true, false);
        // The flag is a shared pointer copied before the walk, so it can still be read after a
        // listener has deleted the list; the members cannot.
        if (!*alive) return true;
    }
    // The row clicked is the whole selection now, and a Shift+click reaches from it; the last row selected
    // before may just have been dropped, which left no row to reach from.
    if (validRow(hit.row) && rows_[static_cast<size_t>(hit.row)].selected_) currentRow_ = hit.row;
    invalidate(0);
    return true;
}

// Tries in turn a column edge, a header title, a row and the empty area. hit is a copy, because a
// header press that neither resizes nor sorts becomes a press on no row.
bool List::press(const MouseButtonEventData& event, void* data, Hit hit) {
    const std::shared_ptr<const bool> alive = aliveFlag();
    const bool multiple = selectionMode_ == SelectMultiple;
    const bool shift = multiple && (event.modifiers & KeyShift);
    const bool ctrl = multiple && (event.modifiers & KeyCtrl);
    const uint8_t onIcon = hit.onIcon ? 1 : 0;
    if (hit.onHeader) {
        // Near an edge hitTest() can set both edgeColumn and column, so the resize is tried first;
        // otherwise grabbing an edge would sort.
        if (hit.edgeColumn >= 0) {
            resizeColumn_ = hit.edgeColumn;
            resizeStartWidth_ = columns_[static_cast<size_t>(hit.edgeColumn)].width;
            resizeStartX_ = event.x;
            setFocus();
            return true;
        }
        if (sortable_ && hit.column >= 0) {
            int32_t& direction = columns_[static_cast<size_t>(hit.column)].sortDirection;
            // A press turns 1 into -1 and back. The smallest int32 has no positive counterpart and
            // negating it would overflow, so it becomes 1.
            direction = direction == std::numeric_limits<int32_t>::min() ? 1 : -direction;
            sortByColumn(hit.column);
            send(NotifySortColumnChanged, ListNotification{EventMouseButton, data, -1, hit.column, 1, onIcon},
                 false);
            return true;
        }
        hit.row = -1; // otherwise a press on no row
    }
    if (validRow(hit.row)) {
        const bool selected = rows_[static_cast<size_t>(hit.row)].selected_;
        if (shift || ctrl || (!selected && selectionMode_ != SelectNone)) {
            if (shift) {
                // Shift selects from currentRow_ to the row pressed, in either direction: from 7
                // to 4 it takes 4, 5, 6 and 7. With no valid current row only the pressed one is
                // taken. Both ends are fixed before the listeners run.
                const int32_t anchor = validRow(currentRow_) ? currentRow_ : hit.row;
                const int32_t last = std::max(anchor, hit.row);
                for (int32_t i = std::min(anchor, hit.row); i <= last && i < rowCount(); ++i) {
                    selectRow(i, true, true, hit.onIcon);
                    if (!*alive) return true;
                }
            } else if (ctrl) {
                selectRow(hit.row, !selected, true, hit.onIcon);
                if (!*alive) return true;
            } else {
                if (!deselectAll(true)) return true;
                selectRow(hit.row, true, true, hit.onIcon);
                if (!*alive) return true;
                if (dragSource_) dragPending_ = true;
            }
        } else {
            // The row is already selected, or the mode is SelectNone. For a drag source a single
            // press may be the start of a drag, so only a double click activates; a press on the
            // icon does not activate.
            if (!hit.onIcon && (!dragSource_ || event.action == MouseActionDoubleClick)) {
                if (!send(NotifyItemActivated,
                          ListNotification{EventMouseButton, data, hit.row, hit.column, 0, 0}, false))
                    return true;
            }
            if (dragSource_) dragPending_ = true;
        }
    } else if (multiple) {
        if (!shift) {
            if (!deselectAll(false)) return true;
            if (!send(NotifyItemDeselected, ListNotification{EventMouseButton, data, -1, -1, 0, onIcon},
                      false))
                return true;
        }
        if (!hit.onHeader) {
            bandActive_ = true;
            // The corners are kept relative to the content, so scrolling does not shift them. With
            // rowsTop() at -10 a press at y 50 is stored as 60, which at a row height of 20 is the
            // top of row 3.
            bandX0_ = bandX1_ = int64_t{event.x} - contentRect().left - scrollX();
            bandY0_ = bandY1_ = int64_t{event.y} - rowsTop();
            setFocus();
        }
    }
    if (event.action == MouseActionDoubleClick) dragPending_ = false;
    invalidate(0);
    return true;
}

bool List::move(int32_t x, int32_t y, int32_t modifiers, void* data) {
    if (bandActive_) {
        const bool stillHere = moveBand(x, y, (modifiers & KeyShift) != 0);
        if (stillHere) showCursor(CursorBand);
        return true;
    }
    if (resizeColumn_ >= 0) {
        const int32_t column = resizeColumn_;
        ListColumn& c = columns_[static_cast<size_t>(column)];
        // Never below the minimum, nor below nothing: a negative width would hide the column for good.
        const int64_t width = int64_t{x} + resizeStartWidth_ - resizeStartX_;
        // Starting from width 80 at x 200, a move to 230 gives 110; a move to 100 gives -20, which
        // is raised to the minimum or 0, whichever is larger.
        c.width = clamp32(std::max<int64_t>({width, c.minimumWidth, 0}));
        if (!send(NotifyColumnResizing, ListNotification{0, nullptr, -1, column, 0, 0}, false)) return true;
        updateLayout();
        invalidate(0);
        showCursor(CursorSizing);
        return true;
    }
    if (dragPending_) {
        // Cleared before the listeners run, so that a move arriving while they work does not start
        // the drag again.
        dragPending_ = false;
        if (!send(NotifyItemDragStart, ListNotification{EventMouseMove, data, -1, -1, 0, 0}, false))
            return true;
        showCursor(CursorWindow);
        return true;
    }
    const Hit hit = hitTest(x, y);
    showCursor(!hit.onHeader ? CursorWindow : hit.edgeColumn >= 0 ? CursorSizing : CursorArrow);
    return false;
}

// Selects the rows the band covers, deselects the others unless Shift is held, then scrolls if the
// pointer is above or below the rows. False means the list is gone.
bool List::moveBand(int32_t x, int32_t y, bool shift) {
    const std::shared_ptr<const bool> alive = aliveFlag();
    bandX1_ = int64_t{x} - contentRect().left - scrollX();
    bandY1_ = int64_t{y} - rowsTop();
    // Rows span the band's height whatever its width.
    const int64_t height = rowHeight();
    const int64_t top = std::min(bandY0_, bandY1_);
    const int64_t bottom = std::max(bandY0_, bandY1_);
    // Division rounds toward zero, so a band lying wholly above the rows would otherwise catch row
    // 0; last becomes -1 and no row matches. At height 20, a band from 35 to 70 covers rows 1 to
    // 3.
    const int64_t first = top >= 0 ? top / height : 0;
    const int64_t last = bottom >= 0 ? bottom / height : -1;
    int32_t selectedSeen = 0;
    for (int32_t i = 0; i < rowCount(); ++i) {
        if (i >= first && i <= last)
            selectRow(i, true, true, false);
        else if (!shift && rows_[static_cast<size_t>(i)].selected_)
            selectRow(i, false, true, false);
        if (!*alive) return false;
        if (i < rowCount() && rows_[static_cast<size_t>(i)].selected_) ++selectedSeen;
        // Below the band nothing changes once no selected row is left further down.
        if (i >= last && (shift || selectedSeen >= selectedCount_)) break;
    }
    // Keep the point in the rows area; the band's corners move with the content.
    const int64_t rowsAreaTop = int64_t{contentRect().top} + headerHeight();
    // The scroll is as long as the pointer's distance from the area. bottom is the first line
    // outside it, hence the + 1: a pointer right on bottom scrolls by 1.
    if (y < rowsAreaTop)
        scrollTo(scrollX(), clamp32(int64_t{scrollY()} + (rowsAreaTop - y)));
    else if (y >= contentRect().bottom)
        scrollTo(scrollX(), clamp32(int64_t{scrollY()} - (int64_t{y} - contentRect().bottom + 1)));
    invalidate(0);
    return true;
}

bool List::dragOver(void* data) {
    if (!dropTarget_ || !data) return true;
    auto* drop = static_cast<DropState*>(data);
    const Hit hit = hitTest(drop->x, drop->y);
    bool accepted = false;
    if (!send(NotifyItemDragOver, ListNotification{EventDragOver, data, hit.row, -1, 0, 0}, true, &accepted))
        return true;
    int32_t row = hit.row;
    if (accepted)
        drop->target = this;
    else
        row = -1;
    if (!validRow(row)) row = -1;
    const Rect& content = contentRect();
    const int64_t rowsAreaTop = int64_t{content.top} + headerHeight();
    int64_t step = 0;
    // The nearer the pointer is to the top or bottom edge, the further step moves in that
    // direction. In an area so low that both zones overlap, the bottom one wins; outside the area
    // the step is 0 and scrolling stops.
    if (drop->x >= content.left && drop->x < content.right && drop->y >= rowsAreaTop &&
        drop->y < content.bottom) {
        if (drop->y < rowsAreaTop + autoScrollZone) step = rowsAreaTop + autoScrollReach - drop->y;
        if (drop->y > int64_t{content.bottom} - autoScrollZone)
            step = int64_t{content.bottom} - (int64_t{drop->y} + autoScrollReach);
    }
    autoScrollStep_ = clamp32(step);
    if (row != dropMarkerRow_) {
        dropMarkerRow_ = row;
        invalidate(0);
    }
    return true;
}

// cursorKind_ remembers the cursor last chosen, so the many moves over one area do not set it
// again.
void List::showCursor(int32_t kind) {
    if (kind == cursorKind_) return;
    cursorKind_ = kind;
    switch (kind) {
    case CursorArrow:
        setCursor(arrowCursor_);
        break;
    case CursorSizing:
        setCursor(sizingCursor_);
        break;
    case CursorBand:
        setCursor(bandCursor_);
        break;
    default:
        resetCursor();
        break;
    }
}
