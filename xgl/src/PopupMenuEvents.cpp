// How a popup menu tree follows the mouse: hovering and sub-menus, choosing, the scroll bar's thumb, the
// wheel, clicks outside and a lost capture. The root menu (the control in the form) receives the events for
// the whole open tree, in its form's coordinates, which are every open menu's.

#include "xgl/src/Clamp32.h"
#include "xgl/src/PopupMenu.h"
#include "xgl/src/WheelNotch.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

#include <algorithm>

namespace {

// Right and bottom are exclusive, so two rectangles that share an edge never both claim a pixel
// and an empty one holds nothing.
bool holds(const Rect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A thumb shorter than 16 pixels is grabbed within 16 pixels centred on it.
Rect grabArea(const Rect& thumb) {
    Rect area = thumb;
    // A thumb at rows 10 to 14 gives bottom (10 + 14 + 16) / 2 = 20 and top 4, which is 16 rows
    // around row 12. The columns stay those of the thumb.
    if (int64_t{thumb.bottom} - thumb.top < 16) {
        area.bottom = clamp32((int64_t{thumb.top} + thumb.bottom + 16) / 2);
        area.top = clamp32(int64_t{area.bottom} - 16);
    }
    return area;
}

} // namespace

// Asks the open sub-menus first and this menu last, so where menus overlap the deepest one gets
// the point. A closed menu answers null at once, which also leaves out everything below it.
PopupMenu* PopupMenu::menuAt(int32_t x, int32_t y) {
    if (!open_) return nullptr;
    // Sub-menus lie above their parents.
    for (PopupMenuItem& entry : items_)
        if (entry.subMenu && entry.subMenu->open_)
            if (PopupMenu* hit = entry.subMenu->menuAt(x, y)) return hit;
    return holds(outer_, x, y) ? this : nullptr;
}

// Finds the menu in the open tree whose thumb is held. Closed sub-menus need no test in the loop
// because the call on them returns null straight away.
PopupMenu* PopupMenu::draggingMenu() {
    if (!open_) return nullptr;
    if (draggingThumb_) return this;
    for (PopupMenuItem& entry : items_)
        if (entry.subMenu)
            if (PopupMenu* dragging = entry.subMenu->draggingMenu()) return dragging;
    return nullptr;
}

int32_t PopupMenu::itemAt(int32_t x, int32_t y) {
    if (!open_ || !holds(itemsRect_, x, y)) return -1;
    const int64_t height = itemHeight();
    if (height <= 0) return -1;
    // scrollY_ is zero or negative, so subtracting it adds the rows scrolled off the top. With the
    // items at 100, scrollY_ -30 and rows of 20, y 115 gives 45 / 20, which is item 2. Space below
    // the last item fails the count test and gives -1.
    const int64_t index = (int64_t{y} - scrollY_ - itemsRect_.top) / height;
    return index >= 0 && index < itemCount() ? static_cast<int32_t>(index) : -1;
}

// Keeps scrollY_ between minus the hidden height and 0: content of 300 in a view of 200 allows
// -100 to 0. Content that fits leaves 0 as the one value. The code that changes scrollY_ calls
// this straight afterwards, since itemAt and thumbRect count on the range.
void PopupMenu::clampScroll() {
    const int64_t hidden = int64_t{contentSize().height} - (int64_t{itemsRect_.bottom} - itemsRect_.top);
    scrollY_ = clamp32(std::clamp<int64_t>(scrollY_, -std::max<int64_t>(hidden, 0), 0));
}

// Maps the scroll position to a thumb inside a track two pixels shorter than the view at each end.
// For a view of 200 and content of 400 the track is 196 and the thumb 196 * 196 / 400 = 96; at
// scrollY_ -100, half of the hidden 200, it sits 50 of the 100 free pixels down. Very long content
// still leaves a thumb of 4 pixels, if the track has them.
Rect PopupMenu::thumbRect() {
    if (!scrollBar_) return Rect{};
    const int64_t itemsHeight = int64_t{itemsRect_.bottom} - itemsRect_.top;
    const int64_t content = contentSize().height;
    const int64_t track = itemsHeight - 4;
    int64_t length = track;
    if (content > 0) length = std::min<int64_t>(track, std::max<int64_t>(4, track * track / content));
    int64_t offset = 0;
    if (content > itemsHeight)
        offset = static_cast<int64_t>(static_cast<double>(-int64_t{scrollY_}) /
                                      static_cast<double>(content - itemsHeight) *
                                      static_cast<double>(track - length));
    const int64_t left = int64_t{itemsRect_.right} + margin + 2;
    const int64_t top = int64_t{itemsRect_.top} + 2 + offset;
    return Rect{clamp32(left), clamp32(top), clamp32(left + scrollBarWidth - 4), clamp32(top + length)};
}

bool PopupMenu::handleEvent(int32_t id, void* data) {
    switch (id) {
    case EventMouseWheel:
        return data && wheel(*static_cast<const MouseWheelEventData*>(data));
    case EventMouseMove:
        if (!data || !open_) return false;
        return move(static_cast<const MouseMoveEventData*>(data)->x,
                    static_cast<const MouseMoveEventData*>(data)->y);
    case EventMouseButton: {
        if (!data) return false;
        const auto& button = *static_cast<const MouseButtonEventData*>(data);
        if (button.action == MouseActionDown) return press(button, data);
        if (button.action == MouseActionUp) return release(button, data);
        return false;
    }
    case NotifyActivated:
        // The form lost the mouse capture.
        if (open_) {
            // The tree closes before listeners hear of it, the same order as for a click outside.
            closeTree();
            notifyClosed(NotifyActivated, data);
        }
        return true;
    default:
        return false;
    }
}

bool PopupMenu::wheel(const MouseWheelEventData& event) {
    if (!open_) return false;
    PopupMenu* menu = menuAt(event.x, event.y);
    if (!menu) {
        PopupMenu* last = lastUnderMouse();
        // With the pointer outside the open menus, the wheel goes to the menu last hovered,
        // provided it belongs to this tree, and otherwise to the root.
        menu = last && last->root() == this ? last : this;
    }
    const int64_t step = (event.modifiers & KeyShift)
                             ? int64_t{menu->itemsRect_.bottom} - menu->itemsRect_.top
                             : menu->itemHeight();
    // Multiplying before dividing keeps part notches: half a notch over rows of 20 moves 10
    // pixels. With Shift a whole notch moves one view height. A positive delta raises scrollY_ and
    // so brings back earlier items.
    menu->scrollY_ = clamp32(int64_t{menu->scrollY_} + int64_t{event.delta} * step / wheelNotchDelta());
    menu->clampScroll();
    invalidate(0);
    return true;
}

bool PopupMenu::move(int32_t x, int32_t y) {
    PopupMenu* under = menuAt(x, y);
    if (under) lastUnderMouse() = under;
    // A held thumb takes the movement wherever the pointer is, so hovering does not change and no
    // sub-menu opens during a drag.
    if (PopupMenu* dragging = draggingMenu()) {
        const int64_t itemsHeight = int64_t{dragging->itemsRect_.bottom} - dragging->itemsRect_.top;
        // The offset is worked out from the position where the drag began, not from the last move,
        // so rounding does not add up. Pulling the thumb down 10 pixels with content of 400 in a
        // view of 200 changes scrollY_ by -10 * 400 / 200 = -20.
        if (itemsHeight > 0)
            dragging->scrollY_ =
                clamp32(int64_t{dragging->dragStartScrollY_} +
                        (int64_t{dragging->dragStartY_} - y) * dragging->contentSize().height / itemsHeight);
        dragging->clampScroll();
        invalidate(0);
        return true;
    }
    // Leaving the menus, or crossing a frame, keeps the hovered item and its open sub-menu as they
    // are.
    if (!under) return false;
    const int32_t index = under->itemAt(x, y);
    if (index < 0) return false;
    if (index == under->hovered_) return true;
    // This has to come before hovered_ changes, because the open sub-menu is found through the old
    // hovered item.
    if (PopupMenuItem* old = under->item(under->hovered_); old && old->subMenu && old->subMenu->open_) {
        old->subMenu->closeSubMenus();
        old->subMenu->closeMenu(false);
    }
    under->hovered_ = index;
    PopupMenu* sub = under->items_[static_cast<size_t>(index)].subMenu.get();
    if (sub && !sub->open_) {
        sub->parent_ = under;
        const int64_t top = int64_t{under->outer_.top} + under->margin + int64_t{under->itemHeight()} * index;
        sub->popup(clamp32(int64_t{under->outer_.right} + 1), clamp32(top), nullptr, false, false);
    }
    invalidate(0);
    return true;
}

bool PopupMenu::press(const MouseButtonEventData& button, const void* data) {
    if (!open_) {
        const bool opens =
            button.button == MouseButtonLeft
                ? (openOn == OpenOnLeft || openOn == OpenOnEither)
                : button.button == MouseButtonRight && (openOn == OpenOnRight || openOn == OpenOnEither);
        // A menu that is a control of a form opens inside that form.
        return opens && popup(button.x, button.y, form(), false, true);
    }
    // While the tree is open, other buttons are left unhandled and do not close it.
    if (button.button != MouseButtonLeft) return false;
    PopupMenu* under = menuAt(button.x, button.y);
    if (under && under->scrollBar_ && holds(grabArea(under->thumbRect()), button.x, button.y)) {
        // move() measures the drag from these two start values, so both are stored together with
        // the flag.
        under->draggingThumb_ = true;
        under->dragStartY_ = button.y;
        under->dragStartScrollY_ = under->scrollY_;
        return true;
    }
    // A press inside a menu counts as handled even if it chooses nothing, as on a separator or the
    // frame, and the tree then stays open.
    if (under) {
        chooseAt(button.x, button.y, 0, data);
        return true;
    }
    closeTree();
    notifyClosed(EventMouseButton, data);
    return true;
}

bool PopupMenu::release(const MouseButtonEventData& button, const void* data) {
    if (!open_) return false;
    // A thumb drag ends wherever the button comes up.
    if (PopupMenu* dragging = draggingMenu()) {
        // Returning here keeps the release that ends a drag from choosing the item under the
        // pointer.
        dragging->draggingThumb_ = false;
        return true;
    }
    if (holds(bounds(), button.x, button.y)) chooseAt(button.x, button.y, 0, data);
    return true;
}

bool PopupMenu::chooseAt(int32_t x, int32_t y, int32_t sourceEvent, const void* sourceData) {
    PopupMenu* menu = menuAt(x, y);
    if (!menu) menu = this;
    const int32_t index = menu->itemAt(x, y);
    PopupMenuItem* entry = menu->item(index);
    // Points off the rows, separators and items that lead to a sub-menu cannot be chosen; nothing
    // has been changed yet at this point.
    if (!entry || entry->separator || entry->subMenu) return false;
    // Clears the earlier choice in each menu along the open path, which runs from one hovered item
    // to the next. It must run before closeTree, while the sub-menus are still open.
    for (PopupMenu* open = this; open;) {
        open->chosen_ = -1;
        PopupMenuItem* hovered = open->item(open->hovered_);
        open = hovered && hovered->subMenu && hovered->subMenu->open_ ? hovered->subMenu.get() : nullptr;
    }
    menu->chosen_ = menu->lastChosen_ = index;
    // Values 1 and 2 swap, and the diamond is drawn for 1. Other values stay as they are.
    if (entry->check == 1)
        entry->check = 2;
    else if (entry->check == 2)
        entry->check = 1;
    invalidate(0);
    PopupMenu* top = root();
    // A listener may destroy the menu, so the flag is held by a shared pointer of its own and can
    // still be read after the call. The closing notice goes out only if it is still true.
    const std::shared_ptr<bool> alive = top->alive_;
    top->closeTree();
    const PopupMenuEventData chosen{sourceEvent, sourceData, index, menu};
    top->notifyListeners(NotifyActivated, &chosen, false);
    if (*alive) top->notifyClosed(EventMouseButton, sourceData);
    return true;
}

void PopupMenu::notifyClosed(int32_t sourceEvent, const void* sourceData) {
    // Index -1 and a null menu mark a notice that carries no chosen item.
    const PopupMenuEventData closed{sourceEvent, sourceData, -1, nullptr};
    root()->notifyListeners(NotifyItemMouse, &closed, false);
}
