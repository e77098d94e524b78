// The popup menu's items, record, style, and how a menu tree opens, is placed and closes.

#include "xgl/src/PopupMenu.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/FontManager.h"
#include "xgl/src/Form.h"
#include "xgl/src/FormHost.h"
#include "xgl/src/TextStyle.h"

#include "gp/src/Common/BinaryStream.h"

#include <algorithm>

namespace {

// A function-local static is built on first use, so a menu constructed during static
// initialisation already finds the defaults.
PopupMenu::Style& libraryDefaults() {
    static PopupMenu::Style style;
    return style;
}

// The process-wide open tree: its root and the open menu last under the mouse.
PopupMenu* openRootMenu = nullptr;
PopupMenu* menuUnderMouse = nullptr;

// An empty rectangle counts as nothing, not as a point: {0,0,0,0} with {100,100,150,160} gives the
// second, where plain min and max would stretch it to the origin.
Rect unite(const Rect& a, const Rect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

} // namespace

// Defined here because PopupMenu is only forward-declared where the header declares the item, and
// deleting the sub-menu needs the complete type.
PopupMenuItem::PopupMenuItem() = default;
PopupMenuItem::~PopupMenuItem() = default;
PopupMenuItem::PopupMenuItem(PopupMenuItem&&) noexcept = default;
PopupMenuItem& PopupMenuItem::operator=(PopupMenuItem&&) noexcept = default;

PopupMenu::PopupMenu() {
    setLayer(topLayer);
    applyDefaultStyle();
}

// Closing comes before the items are cleared because closeTree reaches open sub-menus through
// items_. A copy of alive_ reads false from the first statement on, even in calls made while the
// tree closes.
PopupMenu::~PopupMenu() {
    *alive_ = false;
    if (open_) root()->closeTree();
    if (menuUnderMouse == this) menuUnderMouse = nullptr;
    // The sub-menus go with the items; none of them may stay the open tree's.
    items_.clear();
}

void PopupMenu::setDefaultStyle(int32_t textStyleId, uint32_t background, uint32_t highlight, uint32_t shadow,
                                uint32_t line, bool markHovered) {
    libraryDefaults() = Style{textStyleId, background, highlight, shadow, line, markHovered};
}

PopupMenu::Style PopupMenu::defaultStyle() {
    return libraryDefaults();
}

void PopupMenu::applyDefaultStyle() {
    style = libraryDefaults();
}

PopupMenu*& PopupMenu::lastUnderMouse() {
    return menuUnderMouse;
}

PopupMenu* PopupMenu::openRoot() {
    return openRootMenu;
}

PopupMenu* PopupMenu::root() {
    PopupMenu* menu = this;
    while (menu->parent_)
        menu = menu->parent_;
    return menu;
}

TextStyle* PopupMenu::textStyle() {
    return root()->textStyle_.object();
}

Form* PopupMenu::openForm() {
    return openForm_;
}

int32_t PopupMenu::addItemText(std::string text, std::string secondText, int32_t commandId) {
    PopupMenuItem item;
    item.text = std::move(text);
    item.secondText = std::move(secondText);
    item.commandId = commandId;
    items_.push_back(std::move(item));
    return static_cast<int32_t>(items_.size()) - 1;
}

int32_t PopupMenu::addItem(const char* text, const char* secondText, int32_t commandId) {
    std::string shown = text ? text : "";
    std::string second = secondText ? std::string(secondText) : shown;
    return addItemText(std::move(shown), std::move(second), commandId);
}

int32_t PopupMenu::addSeparator() {
    const int32_t index = addItemText(std::string(), std::string(), -1);
    items_.back().separator = true;
    return index;
}

// The pointer leads into items_, so adding items or clearing the menu can invalidate it.
PopupMenuItem* PopupMenu::item(int32_t index) {
    return index >= 0 && index < itemCount() ? &items_[static_cast<size_t>(index)] : nullptr;
}

bool PopupMenu::setItemText(int32_t index, const char* text) {
    PopupMenuItem* entry = item(index);
    if (!entry) return false;
    entry->text = text ? text : "";
    return true;
}

bool PopupMenu::setItemCommand(int32_t index, int32_t commandId) {
    PopupMenuItem* entry = item(index);
    if (!entry) return false;
    entry->commandId = commandId;
    return true;
}

bool PopupMenu::setSubMenu(int32_t index, std::unique_ptr<PopupMenu> subMenu) {
    PopupMenuItem* entry = item(index);
    if (!entry) return false;
    // root() climbs the parent links, so the link is set before the item takes ownership. The
    // assignment destroys an old sub-menu, and if that one is open its destructor closes the whole
    // tree.
    if (subMenu) subMenu->parent_ = this;
    entry->subMenu = std::move(subMenu);
    return true;
}

void PopupMenu::clear() {
    if (open_) root()->closeTree();
    items_.clear();
    hovered_ = -1;
    chosen_ = -1;
}

bool PopupMenu::anyCheckable() const {
    return std::any_of(items_.begin(), items_.end(), [](const PopupMenuItem& i) { return i.check != 0; });
}

int32_t PopupMenu::itemHeight() {
    const TextStyle* text = textStyle();
    return clamp32(int64_t{text ? text->height() : 10} + itemSpacing);
}

Size PopupMenu::contentSize() {
    const TextStyle* text = textStyle();
    int64_t widest = 0;
    for (const PopupMenuItem& entry : items_) {
        int64_t width = text ? text->measure(entry.text, -1) : 0;
        // With markSize 3 the arrow takes 2 * 3 + 4 = 10 and the check column 3 + 5 = 8, so a text
        // 50 wide with both needs 68. One checkable item reserves the column for the whole menu,
        // and separators count as full rows in the height.
        if (entry.subMenu) width += 2 * int64_t{markSize} + 4;
        widest = std::max(widest, width);
    }
    const int64_t checkColumn = anyCheckable() ? int64_t{markSize} + 5 : 0;
    return Size{clamp32(checkColumn + widest), clamp32(int64_t{itemCount()} * itemHeight())};
}

Rect PopupMenu::attachedRect() const {
    return attached_;
}

void PopupMenu::setForm(Form* form) {
    // The style goes back to the old form's font manager while form() still returns that form, so
    // this has to precede Control::setForm.
    if (Form* old = this->form()) textStyle_.release(old->fontManager());
    Control::setForm(form);
    attached_ = bounds();
    if (!form) return;
    textStyle_.setId(style.textStyleId, nullptr, false);
    textStyle_.attach(form->fontManager(), form->builtInPicturesOnly());
}

void PopupMenu::clearForm() {
    // Taken out of the form it is open in (its view going, another menu opening): the tree closes quietly.
    if (open_ && !closing_ && root() == this) {
        // closing_ stops a nested clearForm from starting the same closing again. closeMenu gets
        // true so that it does not ask the host to hide a menu that is already leaving.
        closing_ = true;
        closeSubMenus();
        if (openRootMenu == this) openRootMenu = menuUnderMouse = nullptr;
        closeMenu(true);
        closing_ = false;
    }
    if (Form* old = form()) textStyle_.release(old->fontManager());
    Control::clearForm();
}

// Placement in an area of areaWidth x areaHeight, starting at (x, y) and pushed back inside.
void PopupMenu::place(int32_t x, int32_t y, int32_t areaWidth, int32_t areaHeight) {
    const Size content = contentSize();
    int64_t width = int64_t{content.width} + 2 * int64_t{margin} + shadow;
    int64_t height = int64_t{content.height} + 2 * int64_t{margin} + shadow;
    scrollBar_ = false;
    // Five rows of 12 with margin 4 and shadow 1 need 60 + 8 + 1 = 69; a maxHeight of 50 cuts that
    // to 50 and adds 12 + 4 = 16 to the width for the bar. -1 means no limit.
    if (maxHeight != -1 && maxHeight < height) {
        width += int64_t{scrollBarWidth} + margin;
        height = maxHeight;
        scrollBar_ = true;
    }
    if (areaHeight < height) {
        // The bar's room is added once, however many limits cut the menu.
        if (!scrollBar_) width += int64_t{scrollBarWidth} + margin;
        height = areaHeight;
        scrollBar_ = true;
    }
    // fixedWidth replaces the computed width, the bar's room included, but the area still limits
    // it.
    if (fixedWidth != -1) width = fixedWidth;
    width = std::min<int64_t>(width, areaWidth);
    int64_t left = x;
    int64_t top = y;
    // The far edges are tested before the near ones, so zero wins. A menu 50 high opened at y 100
    // in an area 120 high moves up to 70.
    if (left + width > areaWidth) left = areaWidth - width;
    if (left < 0) left = 0;
    if (top + height > areaHeight) top = areaHeight - height;
    if (top < 0) top = 0;
    outer_ = Rect{clamp32(left), clamp32(top), clamp32(left + width), clamp32(top + height)};
    itemsRect_ = Rect{clamp32(left + margin), clamp32(top + margin), clamp32(left + width - margin),
                      clamp32(top + height - margin - shadow)};
    if (scrollBar_) itemsRect_.right = clamp32(int64_t{itemsRect_.right} - margin - scrollBarWidth);
    scrollX_ = 0;
    scrollY_ = 0;
}

void PopupMenu::widenAncestors() {
    for (PopupMenu* menu = parent_; menu; menu = menu->parent_)
        menu->setBounds(unite(menu->bounds(), outer_));
}

bool PopupMenu::popup(int32_t x, int32_t y, Form* form, bool useOverlay, bool grabFocus) {
    const bool subMenu = parent_ != nullptr;
    if (!subMenu) {
        // One tree at a time: whatever is open closes first, this menu too.
        if (openRootMenu) openRootMenu->closeTree();
        if (open_) closeTree();
    }
    inOverlay_ = false;
    if (!form) {
        form = subMenu ? root()->openForm() : this->form();
        useOverlay = false;
    }
    if (!form) return false;
    // A menu that is a control of a form stays in it: a control cannot be in the overlay as well.
    if (!subMenu && this->form()) {
        form = this->form();
        useOverlay = false;
    }
    if (useOverlay) {
        Point at{x, y};
        FormHost* host = form->host();
        // Once shown, the menu must be attached to a form, and that form replaces the caller's. x,
        // y and form change only when every step succeeded; otherwise a root menu that is not a
        // control of the given form is refused below.
        if (host && host->formPointToHost(form, at) && host->showPopupMenu(this) && this->form()) {
            inOverlay_ = true;
            form = this->form();
            x = at.x;
            y = at.y;
        }
    }
    // Without an overlay a root menu opens inside its own form, of which it must be a control.
    if (!subMenu && !inOverlay_ && form != this->form()) return false;
    const Size area = form->size();
    place(x, y, area.width, area.height);
    openForm_ = form;
    if (subMenu) {
        widenAncestors();
    } else {
        // The control's own bounds are saved before setBounds(outer_) overwrites them;
        // boundsMoved_ keeps the open tree's bounds from being saved in their place.
        if (!inOverlay_ && !boundsMoved_) {
            homeBounds_ = bounds();
            boundsMoved_ = true;
        }
        setBounds(outer_);
    }
    open_ = true;
    hovered_ = chosen_;
    draggingThumb_ = false;
    // A sub-menu finds its root already registered, so it neither replaces it nor takes the focus.
    if (!openRootMenu) {
        openRootMenu = this;
        if (grabFocus) setFocus();
    }
    root()->invalidate(0);
    return true;
}

void PopupMenu::invalidateArea(const Rect& rect) {
    if (openForm_) openForm_->invalidateRect(rect);
}

void PopupMenu::closeSubMenus() {
    for (PopupMenuItem& entry : items_) {
        PopupMenu* sub = entry.subMenu.get();
        if (!sub || !sub->open_) continue;
        sub->closeSubMenus();
        sub->closeMenu(false);
    }
}

// open_ drops first, so a nested call returns at once and a clearForm reached from here skips its
// own closing. The area is invalidated while openForm_ is still set, since invalidateArea does
// nothing without it. A sub-menu stops at the parent_ test: leaving the overlay and restoring the
// home bounds are the root's part.
void PopupMenu::closeMenu(bool leavingForm) {
    if (!open_) return;
    open_ = false;
    draggingThumb_ = false;
    if (menuUnderMouse == this) menuUnderMouse = nullptr;
    if (hasFocus()) killFormFocus();
    invalidateArea(outer_);
    Form* form = openForm_;
    openForm_ = nullptr;
    if (parent_) return;
    if (inOverlay_) {
        inOverlay_ = false;
        if (!leavingForm && form && form->host()) form->host()->hidePopupMenu();
        return;
    }
    if (boundsMoved_) {
        boundsMoved_ = false;
        setBounds(homeBounds_);
    }
}

// Works from any menu of the tree. The process-wide pointers to this tree are cleared before its
// menus close, so code reached during the closing already sees no open tree.
void PopupMenu::closeTree() {
    PopupMenu* top = root();
    if (openRootMenu == top) openRootMenu = menuUnderMouse = nullptr;
    top->closeSubMenus();
    top->closeMenu(false);
}

bool PopupMenu::read(BinaryStream& stream) {
    if (!Control::read(stream)) return false;
    stream.readInt32(); // the version, not checked
    const int32_t count = stream.readInt32();
    // Old items go, and an open tree closes, before new ones are added; a read that fails halfway
    // keeps the entries completed so far.
    clear();
    // Every entry takes at least a byte, so a hostile count ends with the stream.
    for (int32_t i = 0; i < count && stream.isGood(); ++i) {
        const bool separator = stream.readUInt8() != 0;
        if (!stream.isGood()) break;
        if (separator) {
            addSeparator();
            continue;
        }
        std::string text = stream.readString();
        const int32_t commandId = stream.readInt32();
        if (!stream.isGood()) break;
        std::string second = text;
        addItemText(std::move(text), std::move(second), commandId);
    }
    return stream.isGood();
}

// Sub-menus, check states and second texts are not written; read gives each item its text as
// second text. A separator takes one byte, an item with the text "Cut" 1 + 4 + 3 + 4 = 12.
bool PopupMenu::write(BinaryStream& stream) {
    if (!Control::write(stream)) return false;
    stream.writeInt32(recordVersion);
    stream.writeInt32(itemCount());
    for (const PopupMenuItem& entry : items_) {
        stream.writeUInt8(entry.separator ? 1 : 0);
        if (entry.separator) continue;
        stream.writeString(entry.text);
        stream.writeInt32(entry.commandId);
    }
    return stream.isGood();
}
