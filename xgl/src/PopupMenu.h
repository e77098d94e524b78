#pragma once
// The toolkit's context menu: a list of items (text, command id, optional check mark, optional sub-menu,
// separators) drawn by the menu itself in a frame with a shadow, opened at a point, tracked with the mouse,
// scrolled with a scroll bar and the wheel when it is taller than its room, and closed when an item is
// chosen, the user clicks elsewhere or the window loses the mouse capture.
//
// A menu is a Control on the top layer but not a registered kind: the application makes menus in code and
// opens them with popup, normally in the overlay of the form's view (FormView::showPopupMenu), which covers
// the whole view so a menu can reach beyond the form that opened it. A sub-menu (owned by its item) opens
// beside its item and is drawn and driven by the root menu, whose bounds grow to cover the whole open tree.
// Only one menu tree is open at a time in the process.
//
// Choosing an item closes the tree and notifies NotifyActivated with a PopupMenuEventData {0, the event's
// record, the item, the menu holding it}, then NotifyItemMouse {1000, the event's record}; a click outside
// every open menu closes the tree and notifies only NotifyItemMouse {1000, ...}; a lost capture notifies
// NotifyItemMouse {100001, ...}. Listeners are the root menu's. Keys are not handled. A menu that is deleted,
// or taken out of its form, while open closes its tree first.
//
// The record (not carried by any form): the common Control part, int32 version 1, int32 item count, then per
// item uint8 separator and, for the others, the text (int32 length and bytes) and the int32 command id.
// GUI thread only.

#include "xgl/src/Control.h"
#include "xgl/src/ResourceHandles.h"
#include "xgl/src/Size.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PopupMenu;
class TextStyle;
struct MouseButtonEventData;
struct MouseWheelEventData;

struct PopupMenuItem {
    std::string text;
    std::string secondText; // kept for the application, not drawn
    int32_t commandId = -1;
    bool separator = false;
    // 0 not checkable, 1 checked (drawn with a diamond), 2 unchecked; choosing the item flips 1 and 2.
    int32_t check = 0;
    std::unique_ptr<PopupMenu> subMenu;

    PopupMenuItem();
    ~PopupMenuItem();
    PopupMenuItem(PopupMenuItem&&) noexcept;
    PopupMenuItem& operator=(PopupMenuItem&&) noexcept;
};

// The record of the menu's notifications.
struct PopupMenuEventData {
    int32_t sourceEvent = 0;
    const void* sourceData = nullptr;
    int32_t item = -1;
    PopupMenu* menu = nullptr;
};

class PopupMenu : public Control {
public:
    static constexpr int32_t recordVersion = 1;
    enum OpenOn : int32_t { OpenOnRight = 1, OpenOnLeft = 2, OpenOnEither = 3 };

    struct Style {
        int32_t textStyleId = 1;
        uint32_t background = 0xFFB0B0B0;
        uint32_t highlight = 0xFFFFFFFF;
        uint32_t shadow = 0xFF0F0F0F;
        uint32_t line = 0xFFF0F0F0;
        bool markHovered = false;
    };

    // Layer 7, the library-wide default style, closed, opened by the right button.
    PopupMenu();
    // Closes the open tree when this menu is part of it; deletes the items and their sub-menus.
    ~PopupMenu() override;

    // The mouse (see the header comment) and the form's NotifyActivated (the capture was lost). The base
    // Control handling is not run.
    bool handleEvent(int32_t id, void* data) override;
    // Acquires the text style through the form and keeps the rectangle the control has now.
    void setForm(Form* form) override;
    // A menu taken out of its form while open closes its tree first; the style is given back.
    void clearForm() override;
    // The open menu and its open sub-menus.
    void paint(Picture& picture) override;
    bool read(BinaryStream& stream) override;
    bool write(BinaryStream& stream) override;

    // The rectangle the control had when it was attached to its form.
    virtual Rect attachedRect() const;
    // Content width and height: the widest item (with the check column and the sub-menu arrow) and the
    // items' total height.
    virtual Size contentSize();
    virtual bool isPopupMenu() const { return true; }

    // Appends an item (secondText null: the text) and returns its index.
    int32_t addItem(const char* text, const char* secondText, int32_t commandId);
    int32_t addSeparator();
    // Out of range: false.
    bool setItemText(int32_t index, const char* text);
    bool setItemCommand(int32_t index, int32_t commandId);
    // Gives item index the sub-menu (replacing and deleting an old one); false when out of range.
    bool setSubMenu(int32_t index, std::unique_ptr<PopupMenu> subMenu);
    void clear();
    int32_t itemCount() const { return static_cast<int32_t>(items_.size()); }
    PopupMenuItem* item(int32_t index);

    // Opens the menu at (x, y) of form: with useOverlay in the form's view's overlay (the point is mapped
    // there), else inside form itself (the menu must be one of its controls). Without form: the root menu's
    // form for a sub-menu, the menu's own form otherwise. A menu that is a control of a form always opens in
    // that form. grabFocus makes the menu the form's focus control, which receives every mouse event. False
    // when there is no form to open in.
    bool popup(int32_t x, int32_t y, Form* form, bool useOverlay, bool grabFocus);
    // Closes every open sub-menu, then the root, and forgets the open tree.
    void closeTree();

    // The library-wide defaults copied into every new menu (applyDefaultStyle).
    static void setDefaultStyle(int32_t textStyleId, uint32_t background, uint32_t highlight, uint32_t shadow,
                                uint32_t line, bool markHovered);
    static Style defaultStyle();
    void applyDefaultStyle();
    // The root of the open tree (null while no menu is open).
    static PopupMenu* openRoot();

    bool isOpen() const { return open_; }
    PopupMenu* parentMenu() const { return parent_; }
    int32_t hoveredItem() const { return hovered_; }
    int32_t chosenItem() const { return chosen_; }
    int32_t lastChosenItem() const { return lastChosen_; }
    const Rect& outerRect() const { return outer_; }
    const Rect& itemsRect() const { return itemsRect_; }
    int32_t scrollY() const { return scrollY_; }
    bool scrollBarShown() const { return scrollBar_; }
    // The thumb of the last placement or scroll, in the menu's coordinates; empty without a scroll bar.
    Rect thumbRect();
    int32_t itemHeight();

    // Attributes, read and written freely (the open menu uses them at its next placement and paint).
    Style style;
    int32_t itemSpacing = 2;
    int32_t margin = 4;
    int32_t markSize = 3;
    int32_t shadow = 1;
    int32_t fixedWidth = -1;
    int32_t maxHeight = -1;
    int32_t scrollBarWidth = 12;
    int32_t openOn = OpenOnRight;

private:
    // The open menu of the open tree last under the mouse (null when none).
    static PopupMenu*& lastUnderMouse();
    PopupMenu* root();
    // The style the items are drawn and measured with: the root's.
    TextStyle* textStyle();
    Form* openForm();
    void place(int32_t x, int32_t y, int32_t areaWidth, int32_t areaHeight);
    void widenAncestors();
    void closeMenu(bool leavingForm);
    void closeSubMenus();
    void invalidateArea(const Rect& rect);
    // The deepest open menu of this tree whose outer rectangle holds the point, or null.
    PopupMenu* menuAt(int32_t x, int32_t y);
    // The item under the point in this open menu, or -1.
    int32_t itemAt(int32_t x, int32_t y);
    void clampScroll();
    bool chooseAt(int32_t x, int32_t y, int32_t sourceEvent, const void* sourceData);
    bool press(const MouseButtonEventData& button, const void* data);
    bool release(const MouseButtonEventData& button, const void* data);
    bool move(int32_t x, int32_t y);
    bool wheel(const MouseWheelEventData& wheel);
    PopupMenu* draggingMenu();
    bool anyCheckable() const;
    int32_t addItemText(std::string text, std::string secondText, int32_t commandId);
    void notifyClosed(int32_t sourceEvent, const void* sourceData);
    void paintMenu(Picture& picture);
    void paintFrame(Picture& picture);
    void paintScrollBar(Picture& picture);
    void paintItems(Picture& picture);

    std::vector<PopupMenuItem> items_;
    PopupMenu* parent_ = nullptr;
    bool open_ = false;
    bool inOverlay_ = false;
    bool closing_ = false;
    Form* openForm_ = nullptr; // the form the menu was opened in (the overlay, or its own form)
    int32_t hovered_ = -1;
    int32_t chosen_ = -1;
    int32_t lastChosen_ = -1;
    Rect outer_;
    Rect itemsRect_;
    int32_t scrollX_ = 0;
    int32_t scrollY_ = 0;
    bool scrollBar_ = false;
    bool draggingThumb_ = false;
    int32_t dragStartY_ = 0;
    int32_t dragStartScrollY_ = 0;
    Rect attached_;
    bool boundsMoved_ = false; // the bounds are the open tree's, not the control's own
    Rect homeBounds_;          // the bounds to go back to when a menu opened in its own form closes
    FontHandle textStyle_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
