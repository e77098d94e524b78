// Popup menus in a view's overlay: placement, scrolling, sub-menus, choosing with the mouse, closing, keys
// passed on, menus that go away while open, drawing and the record.

#include "support/RecordingWindow.h"
#include "support/ToolkitFixture.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/SwatchControl.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"
#include "xgl/src/FormView.h"
#include "xgl/src/PopupMenu.h"

#include "gp/src/Common/BinaryStream.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

#include <memory>
#include <vector>

namespace {

// Background of both forms. The drawing test reads it back wherever the menu must leave the form's
// pixels alone, such as a cut corner, and again after the menu has closed.
constexpr uint32_t panelColour = 0xFF2B4544;

// One notification, copied out of the event data so that it can be checked after the menu has
// closed. The menu pointer is there to be compared; in the test whose listener deletes its menu it
// no longer points to anything once the callback has run.
struct Heard {
    int32_t control;
    int32_t notification;
    int32_t sourceEvent;
    int32_t item;
    PopupMenu* menu;
    int32_t checkThen; // the chosen item's check state while the listener was told
};

// Collects what a menu reports to its listeners. The record is copied before the test's own
// callback runs, so a callback may delete the menu that is reporting.
class MenuListener : public ControlListener {
public:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override {
        const auto* record = static_cast<const PopupMenuEventData*>(data);
        int32_t check = -1;
        // Stays at -1 when the record names no menu, or an index for which item() gives null. The
        // state is read here and not after the press because the tests need to know what a
        // listener would see at this very moment.
        if (record->menu && record->menu->item(record->item)) check = record->menu->item(record->item)->check;
        heard.push_back(
            Heard{controlId, notification, record->sourceEvent, record->item, record->menu, check});
        // Has to come last: the callback may delete the menu, and after it neither the record nor
        // the menu is touched.
        if (onHeard) onHeard();
        return true;
    }
    // The notifications in the order they came, so one comparison checks both which were sent and
    // their sequence.
    std::vector<int32_t> notifications() const {
        std::vector<int32_t> ids;
        for (const Heard& h : heard)
            ids.push_back(h.notification);
        return ids;
    }
    std::vector<Heard> heard;
    std::function<void()> onHeard;
};

// A menu that records what reaches it, as the application's own menu classes would see it.
class RecordingMenu : public PopupMenu {
public:
    // The id is noted before the base class acts on it, so an event that closes the menu is on the
    // list as well. The base's answer goes back unchanged, since the view uses it to decide
    // whether the event was consumed.
    bool handleEvent(int32_t id, void* data) override {
        events.push_back(id);
        return PopupMenu::handleEvent(id, data);
    }
    std::vector<int32_t> events;
};

// Sets up a 320 by 240 view of two stacked forms: the header takes y 0 to 40 and the panel y 40 to
// 240. A point in the panel is therefore 40 lower in the view. Tests give popup() panel
// coordinates, while mouse() and the menu's rectangles use view coordinates.
class PopupMenuTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        // Set before a menu is made. The drawing test finds these four colours again as the frame,
        // the hovered row, the shadow, and the separator line and marks, in that order.
        PopupMenu::setDefaultStyle(1, 0xFFB0B0B0, 0xFFFFFFFF, 0xFF0F0F0F, 0xFFF0F0F0, false);
        site = std::make_unique<RecordingSite>(provider.get());
        site->shown = &window;
        view = site->view();
        header.setSize(Size{320, 40});
        panel.setSize(Size{320, 200});
        // The order of the list is the order of stacking, which is what puts the panel at y 40.
        // The provider has to be set before the resources are acquired from it.
        for (Form* form : {&header, &panel}) {
            form->setResourceProvider(provider.get());
            form->background().setColour(panelColour);
            form->acquireResources();
            view->appendForm(form, true);
        }
        // A control in the panel's corner that records its events. It shows whether something
        // offered to an open menu was also passed on to the form below.
        keys = new SwatchControl;
        keys->setBounds(Rect{0, 0, 10, 10});
        panel.addControl(keys);
        menu = std::make_unique<RecordingMenu>();
        menu->setId(5556);
        menu->addListener(&listener);
    }
    // The menu goes first, while the view it may still be open in exists; then the site with its
    // view, then the forms that were appended to that view, and the provider last. A test that has
    // already reset the site loses nothing, as a second reset does nothing.
    void TearDown() override {
        menu.reset();
        site.reset();
        headerForm.reset();
        panelForm.reset();
        ResourceTest::TearDown();
    }

    // Adds plain rows whose command ids start at 100, so row 3 has the text "Item 3" and the
    // command 103. Tests compare row indices, and the different range keeps a command id from
    // passing for one.
    void fill(PopupMenu& m, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            m.addItem(("Item " + std::to_string(i)).c_str(), nullptr, 100 + i);
    }
    // Sends one mouse event through the view, as the window would, and returns whether it was
    // consumed. Coordinates are the view's. For a move the button and action are ignored.
    bool mouse(int32_t id, int32_t x, int32_t y, int32_t button = MouseButtonLeft,
               int32_t action = MouseActionDown) {
        if (id == EventMouseMove) {
            MouseMoveEventData move{x, y, 0};
            return view->handleEvent(id, &move);
        }
        MouseButtonEventData data{x, y, 0, button, action};
        return view->handleEvent(id, &data);
    }
    bool press(int32_t x, int32_t y) { return mouse(EventMouseButton, x, y); }
    // The centre of item i of an open menu, in view coordinates.
    Point itemPoint(PopupMenu& m, int32_t i) {
        const Rect& items = m.itemsRect();
        // scrollY() is zero or negative, so adding it moves the rows up. With rows 20 high and the
        // items starting at 50, row 2 is hit at 50 + 0 + 40 + 10 = 100; scrolled by one row it is
        // hit at 80. The result can lie outside the items when the row is scrolled out of sight.
        return Point{items.left + 5, items.top + m.scrollY() + i * m.itemHeight() + m.itemHeight() / 2};
    }
    // Checks each trace that an open menu leaves: the root pointer, the overlay, the menu's form,
    // the focus and the mouse capture. It fits menus opened in the overlay only, because a menu
    // that is a control of a form keeps that form after closing.
    void expectClosed() {
        EXPECT_FALSE(menu->isOpen());
        EXPECT_EQ(PopupMenu::openRoot(), nullptr);
        EXPECT_FALSE(view->isOverlayShown());
        EXPECT_EQ(menu->form(), nullptr);
        EXPECT_EQ(view->focusForm(), nullptr);
        EXPECT_FALSE(window.recorder.captured);
    }

    // Declared before the site, which keeps a pointer to it, so that it is destroyed after the
    // site.
    RecordingWindow window;
    std::unique_ptr<RecordingSite> site;
    FormView* view = nullptr;
    // Gone before the provider, in TearDown.
    std::unique_ptr<Form> headerForm = std::make_unique<Form>();
    std::unique_ptr<Form> panelForm = std::make_unique<Form>();
    // Short names for the forms behind the pointers. They are valid only until TearDown resets
    // those pointers.
    Form& header = *headerForm;
    Form& panel = *panelForm;
    SwatchControl* keys = nullptr;
    // Declared before the menu that holds its address, so it is still there when the menu is
    // destroyed.
    MenuListener listener;
    std::unique_ptr<RecordingMenu> menu;
};

TEST_F(PopupMenuTest, OpensInTheOverlayAtThePointAndReportsTheChosenItem) {
    menu->addItem("Alpha", "first", 1);
    menu->addItem("Beta", nullptr, 2);
    menu->addSeparator();
    menu->addItem("Gamma", nullptr, 3);
    EXPECT_EQ(menu->item(0)->secondText, "first");
    // Without a second text the item takes its first one for both.
    EXPECT_EQ(menu->item(1)->secondText, "Beta");
    // A separator occupies an index like other rows but has no command. That is why Gamma is item
    // 3 and index 4 is already past the end.
    EXPECT_EQ(menu->item(2)->commandId, -1);
    EXPECT_EQ(menu->item(4), nullptr);

    ASSERT_TRUE(menu->popup(20, 30, &panel, true, true));
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(PopupMenu::openRoot(), menu.get());
    EXPECT_TRUE(view->isOverlayShown());
    EXPECT_EQ(menu->form(), &view->overlay());
    EXPECT_EQ(view->focusForm(), &view->overlay());
    EXPECT_TRUE(window.recorder.captured);
    // The panel's point (20, 30) is (20, 70) in the view; the frame is the content plus margins and shadow.
    const int32_t h = menu->itemHeight();
    const Size content = menu->contentSize();
    // The separator is as high as a normal row. itemPoint() depends on this, because it multiplies
    // the row height by the index whatever the rows are.
    EXPECT_EQ(content.height, 4 * h);
    // The 9 is a margin of 4 on both sides plus 1 for the shadow. Downwards the items are exactly
    // as high as the content; across they are one pixel wider, from 24 to 20 + width + 5.
    EXPECT_EQ(menu->outerRect(), (Rect{20, 70, 20 + content.width + 9, 70 + content.height + 9}));
    EXPECT_EQ(menu->itemsRect(), (Rect{24, 74, 20 + content.width + 5, 74 + content.height}));
    // True as long as no sub-menu is open; with one open the bounds grow to cover it too.
    EXPECT_EQ(menu->bounds(), menu->outerRect());
    EXPECT_FALSE(menu->scrollBarShown());

    const Point beta = itemPoint(*menu, 1);
    EXPECT_TRUE(mouse(EventMouseMove, beta.x, beta.y));
    EXPECT_EQ(menu->hoveredItem(), 1);
    ASSERT_TRUE(press(beta.x, beta.y));
    // A choice gives two notifications: the first names the item and has no source event, and the
    // second follows with the mouse event that ended the menu. Closing without a choice gives the
    // second alone.
    ASSERT_EQ(listener.notifications(), (std::vector<int32_t>{NotifyActivated, NotifyItemMouse}));
    EXPECT_EQ(listener.heard[0].control, 5556);
    EXPECT_EQ(listener.heard[0].sourceEvent, 0);
    EXPECT_EQ(listener.heard[0].item, 1);
    EXPECT_EQ(listener.heard[0].menu, menu.get());
    EXPECT_EQ(listener.heard[1].sourceEvent, EventMouseButton);
    EXPECT_EQ(menu->chosenItem(), 1);
    EXPECT_EQ(menu->lastChosenItem(), 1);
    expectClosed();

    // Opened again, the last choice is hovered; clearing forgets it.
    menu->popup(20, 30, &panel, true, true);
    EXPECT_EQ(menu->hoveredItem(), 1);
    // Closing from code is no choice, so the remembered item 1 would still be hovered next time;
    // it takes clear() to make the following check give -1.
    menu->closeTree();
    menu->clear();
    menu->popup(20, 30, &panel, true, true);
    EXPECT_EQ(menu->hoveredItem(), -1);
    menu->closeTree();
    expectClosed();
}

TEST_F(PopupMenuTest, SeparatorsAndSubMenuItemsChooseNothingAndAClickOutsideClosesQuietly) {
    fill(*menu, 2);
    menu->addSeparator();
    auto sub = std::make_unique<PopupMenu>();
    fill(*sub, 2);
    // addItem() returns the index of the new row, here 3, as the separator counts too.
    const int32_t opener = menu->addItem("More", nullptr, 9);
    menu->setSubMenu(opener, std::move(sub));
    menu->popup(10, 10, &panel, true, true);

    // The press is consumed in both cases, so it does not reach the panel below, yet the menu
    // stays open and the listener hears nothing.
    for (int32_t i : {2, opener}) {
        const Point at = itemPoint(*menu, i);
        EXPECT_TRUE(press(at.x, at.y)) << i;
        EXPECT_TRUE(menu->isOpen()) << i;
        EXPECT_TRUE(listener.heard.empty()) << i;
    }
    // The frame's margin holds no item either.
    EXPECT_TRUE(press(menu->outerRect().left + 1, menu->outerRect().top + 1));
    EXPECT_TRUE(menu->isOpen());

    // Well clear of the menu, whose corner is at (10, 50) in the view. The press is consumed by
    // closing the menu, and the listener is told of the closing but of no item.
    EXPECT_TRUE(press(300, 220));
    EXPECT_EQ(listener.notifications(), std::vector<int32_t>{NotifyItemMouse});
    EXPECT_EQ(listener.heard[0].sourceEvent, EventMouseButton);
    expectClosed();
    EXPECT_EQ(menu->chosenItem(), -1);
}

TEST_F(PopupMenuTest, ACheckedItemFlipsBeforeItIsReported) {
    menu->addItem("Checked", nullptr, 1);
    menu->addItem("Unchecked", nullptr, 2);
    menu->addItem("Plain", nullptr, 3);
    // 1 and 2 are the two states of an item that can be checked, and choosing it swaps them. An
    // item left at 0 has no check state and stays at 0.
    menu->item(0)->check = 1;
    menu->item(1)->check = 2;
    for (int32_t i : {0, 1, 2}) {
        listener.heard.clear();
        menu->popup(10, 10, &panel, true, true);
        const Point at = itemPoint(*menu, i);
        // A press and a release on an item: the release after the choice finds the menu closed.
        mouse(EventMouseButton, at.x, at.y);
        mouse(EventMouseButton, at.x, at.y, MouseButtonLeft, MouseActionUp);
        // Exactly two, both from the press. A release that still found the menu open would have
        // added more.
        ASSERT_EQ(listener.heard.size(), 2u) << i;
        // Item 0 goes from 1 to 2, item 1 from 2 to 1, and item 2 stays 0. The listener's copy
        // holds the new value, so the flip comes before the notification.
        const int32_t expected[] = {2, 1, 0};
        EXPECT_EQ(listener.heard[0].checkThen, expected[i]) << i;
    }
    // The new states outlast the closing and the later openings for the other items.
    EXPECT_EQ(menu->item(0)->check, 2);
    EXPECT_EQ(menu->item(1)->check, 1);
}

TEST_F(PopupMenuTest, AReleaseOnAnItemChoosesAndALostCaptureCloses) {
    fill(*menu, 3);
    // Pressed elsewhere (the application opens on a press), released over an item.
    menu->popup(10, 10, &panel, true, true);
    const Point at = itemPoint(*menu, 2);
    mouse(EventMouseMove, at.x, at.y);
    // The right button's release chooses just as the left one's does, which suits a menu opened by
    // a right press and held.
    EXPECT_TRUE(mouse(EventMouseButton, at.x, at.y, MouseButtonRight, MouseActionUp));
    ASSERT_EQ(listener.notifications(), (std::vector<int32_t>{NotifyActivated, NotifyItemMouse}));
    EXPECT_EQ(listener.heard[0].item, 2);

    listener.heard.clear();
    menu->popup(10, 10, &panel, true, true);
    EXPECT_TRUE(view->handleEvent(EventCaptureLost, nullptr));
    EXPECT_EQ(listener.notifications(), std::vector<int32_t>{NotifyItemMouse});
    // This closing was not caused by a mouse event, and the source field holds the constant
    // NotifyActivated instead. A listener can tell a lost capture from a click outside by it.
    EXPECT_EQ(listener.heard[0].sourceEvent, NotifyActivated);
    expectClosed();

    // A double click means nothing to an open menu; a right press with a menu open is not its business.
    menu->popup(10, 10, &panel, true, true);
    // The point was worked out for the first opening and still fits, because the menu is opened at
    // the same place again. False means that the event was left for others to handle.
    EXPECT_FALSE(mouse(EventMouseButton, at.x, at.y, MouseButtonLeft, MouseActionDoubleClick));
    EXPECT_FALSE(mouse(EventMouseButton, 300, 220, MouseButtonRight, MouseActionDown));
    EXPECT_TRUE(menu->isOpen());
    menu->closeTree();
}

TEST_F(PopupMenuTest, KeysAreOfferedToTheOpenMenuFirstAndPassedOn) {
    fill(*menu, 2);
    menu->popup(10, 10, &panel, true, true);
    // Drops whatever opening the menu sent it, so that the key alone is on the list below.
    menu->events.clear();
    KeyDownEventData key{13, -1, true};
    // The menu sees the key first but does not consume it. The view then offers it to the panel's
    // control, although the focus is with the overlay while the menu is open.
    EXPECT_FALSE(view->handleEvent(EventKeyDown, &key));
    EXPECT_EQ(menu->events, std::vector<int32_t>{EventKeyDown});
    EXPECT_EQ(keys->events.back(), EventKeyDown);
    EXPECT_TRUE(menu->isOpen());
    menu->closeTree();
}

TEST_F(PopupMenuTest, ATallMenuIsCutToTheViewAndScrolls) {
    const int32_t count = 100; // far taller than the 240-pixel view
    fill(*menu, count);
    // The point is y 140 in the view, with only 100 pixels below it. The menu is moved up as far
    // as the top edge first, and the height that still does not fit is cut.
    menu->popup(10, 100, &panel, true, true);
    const int32_t h = menu->itemHeight();
    EXPECT_TRUE(menu->scrollBarShown());
    EXPECT_EQ(menu->outerRect().top, 0);
    EXPECT_EQ(menu->outerRect().bottom, 240);
    // The scroll bar adds its own width of 12 and a gap of 4 to the usual 9. Seen from the right
    // edge, the items end after the margin of 4, the bar and the gap, which makes 20 in all.
    EXPECT_EQ(menu->outerRect().width(), menu->contentSize().width + 9 + 12 + 4);
    EXPECT_EQ(menu->itemsRect().bottom, 240 - 5);
    EXPECT_EQ(menu->itemsRect().right, menu->outerRect().right - 4 - 4 - 12);
    EXPECT_EQ(menu->scrollY(), 0);
    const int32_t itemsHeight = menu->itemsRect().height();
    // How far the content can travel: scrollY() runs from 0 down to minus this. The items are 240
    // - 4 - 5 = 231 high, so rows of 20 would give 2000 - 231 = 1769.
    const int32_t range = count * h - itemsHeight;

    // The first item is there at offset 0; the wheel moves a line a notch, with Shift a page.
    Point first = itemPoint(*menu, 0);
    mouse(EventMouseMove, first.x, first.y);
    EXPECT_EQ(menu->hoveredItem(), 0);
    // One notch towards the user, which moves the content up by one row and makes the offset
    // negative.
    MouseWheelEventData wheel{first.x, first.y, 0, -120};
    EXPECT_TRUE(view->handleEvent(EventMouseWheel, &wheel));
    EXPECT_EQ(menu->scrollY(), -h);
    wheel.modifiers = KeyShift;
    view->handleEvent(EventMouseWheel, &wheel);
    EXPECT_EQ(menu->scrollY(), -h - itemsHeight);
    // Shift is still set, so this asks for a hundred pages down. The offset has to stop at the end
    // of the range, and on the way back at 0.
    wheel.delta = -120 * 100;
    view->handleEvent(EventMouseWheel, &wheel);
    EXPECT_EQ(menu->scrollY(), -range);
    wheel.delta = 120 * 100;
    view->handleEvent(EventMouseWheel, &wheel);
    EXPECT_EQ(menu->scrollY(), 0);

    // The thumb drags the content by content height / items height per pixel, within the range.
    const Rect thumb = menu->thumbRect();
    ASSERT_FALSE(thumb.isEmpty());
    EXPECT_EQ(thumb.top, menu->itemsRect().top + 2);
    const int32_t x = (thumb.left + thumb.right) / 2;
    // Takes hold of the thumb one pixel below its top. The move that follows ends 10 pixels lower,
    // and only that distance counts, not where on the thumb it was held.
    EXPECT_TRUE(press(x, thumb.top + 1));
    EXPECT_TRUE(mouse(EventMouseMove, x, thumb.top + 11));
    // Whole-number division, which drops the fraction towards zero. Rows of 20 would give -10 *
    // 2000 / 231 = -86.
    EXPECT_EQ(menu->scrollY(), -10 * count * h / itemsHeight);
    // Far below the view, but the drag goes on there and holds at the end of the range. The thumb
    // then stops 2 pixels above the items' lower edge, as it began 2 below the upper one.
    EXPECT_TRUE(mouse(EventMouseMove, x, 10000));
    EXPECT_EQ(menu->scrollY(), -range);
    EXPECT_EQ(menu->thumbRect().bottom, menu->itemsRect().bottom - 2);
    // This release ends the drag. It must be taken neither as a click outside, which would close
    // the menu, nor as a choice.
    EXPECT_TRUE(mouse(EventMouseButton, x, 10000, MouseButtonLeft, MouseActionUp));
    EXPECT_TRUE(menu->isOpen());
    EXPECT_TRUE(listener.heard.empty());

    // Scrolled to the end, the last item is under its row.
    const Point last = itemPoint(*menu, count - 1);
    press(last.x, last.y);
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(listener.heard[0].item, count - 1);

    // A maximum height cuts it as well; a fixed width replaces the width.
    menu->maxHeight = 100;
    menu->fixedWidth = 90;
    menu->popup(10, 10, &panel, true, true);
    // Both limits apply to the whole frame, scroll bar included: from (10, 50) in the view, 90
    // across gives 100 and 100 down gives 150.
    EXPECT_EQ(menu->outerRect(), (Rect{10, 50, 100, 150}));
    EXPECT_TRUE(menu->scrollBarShown());
    menu->closeTree();
}

TEST_F(PopupMenuTest, MenusStayInsideTheViewAndSubMenusOpenBesideTheirItems) {
    fill(*menu, 3);
    auto owned = std::make_unique<PopupMenu>();
    // The menu becomes the owner in setSubMenu(), so a plain pointer is kept to look at the
    // sub-menu later.
    PopupMenu* sub = owned.get();
    fill(*sub, 2);
    menu->setSubMenu(1, std::move(owned));

    // Near the right edge the menu is moved left to end at the edge.
    menu->popup(310, 10, &panel, true, true);
    EXPECT_EQ(menu->outerRect().right, 320);
    // Hovering the sub-menu's item opens it; it does not fit to the right and overlaps its parent.
    const Point opener = itemPoint(*menu, 1);
    mouse(EventMouseMove, opener.x, opener.y);
    ASSERT_TRUE(sub->isOpen());
    EXPECT_EQ(sub->parentMenu(), menu.get());
    // The parent already ends at 320, so beside it there is no room at all. The sub-menu is moved
    // left until it ends at the view's edge, over its parent.
    EXPECT_EQ(sub->outerRect().right, 320);
    EXPECT_LT(sub->outerRect().left, menu->outerRect().right);
    // The sub-menu's frame starts level with the top of row 1.
    EXPECT_EQ(sub->outerRect().top, menu->outerRect().top + menu->margin + menu->itemHeight());
    // The root control covers the whole tree.
    const Rect& b = menu->bounds();
    EXPECT_TRUE(b.left <= sub->outerRect().left && b.bottom >= sub->outerRect().bottom);
    // Hovering another item closes it.
    const Point other = itemPoint(*menu, 0);
    mouse(EventMouseMove, other.x, other.y);
    EXPECT_FALSE(sub->isOpen());
    menu->closeTree();

    // With room to the right it lies just beside its parent; an item chosen in it is reported with it.
    menu->popup(10, 10, &panel, true, true);
    mouse(EventMouseMove, itemPoint(*menu, 1).x, itemPoint(*menu, 1).y);
    ASSERT_TRUE(sub->isOpen());
    EXPECT_EQ(sub->outerRect().left, menu->outerRect().right + 1);
    const Point inSub = itemPoint(*sub, 1);
    mouse(EventMouseMove, inSub.x, inSub.y);
    EXPECT_EQ(sub->hoveredItem(), 1);
    EXPECT_TRUE(menu->isOpen()); // moving into the sub-menu keeps its parent's hover
    press(inSub.x, inSub.y);
    ASSERT_EQ(listener.notifications(), (std::vector<int32_t>{NotifyActivated, NotifyItemMouse}));
    // The listener was added to the root alone and still hears of choices in the sub-menu. The
    // index counts within the menu named in the record, so the two must be read together.
    EXPECT_EQ(listener.heard[0].menu, sub);
    EXPECT_EQ(listener.heard[0].item, 1);
    // Checked separately, since expectClosed() looks at the root menu only.
    EXPECT_FALSE(sub->isOpen());
    expectClosed();
}

TEST_F(PopupMenuTest, OnlyOneTreeIsOpenAndMenusThatGoAwayCloseIt) {
    fill(*menu, 2);
    PopupMenu other;
    fill(other, 2);
    menu->popup(10, 10, &panel, true, true);
    // Opening a second root closes the first and takes its control out of the overlay, leaving one
    // control there.
    other.popup(50, 50, &panel, true, true);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(menu->form(), nullptr);
    EXPECT_EQ(PopupMenu::openRoot(), &other);
    EXPECT_EQ(view->overlay().controls().size(), 1u);

    // Deleted while open.
    auto doomed = std::make_unique<PopupMenu>();
    fill(*doomed, 2);
    auto sub = std::make_unique<PopupMenu>();
    fill(*sub, 1);
    doomed->setSubMenu(0, std::move(sub));
    doomed->popup(10, 10, &panel, true, true);
    // Hovering opens the sub-menu, so that a tree of two levels is open when its root is deleted.
    mouse(EventMouseMove, itemPoint(*doomed, 0).x, itemPoint(*doomed, 0).y);
    doomed.reset();
    EXPECT_EQ(PopupMenu::openRoot(), nullptr);
    EXPECT_FALSE(view->isOverlayShown());
    EXPECT_TRUE(view->overlay().controls().empty());
    EXPECT_EQ(view->focusForm(), nullptr);
    // Nothing is asserted here. A press and a drawing pass after the deletion would run into a
    // pointer to the menu if the view or the overlay had kept one.
    press(20, 20);
    view->tickForms(nullptr);

    // A listener that deletes the menu when told of the choice.
    auto* chosen = new PopupMenu;
    fill(*chosen, 2);
    MenuListener deleter;
    deleter.onHeard = [&] { delete chosen; };
    chosen->addListener(&deleter);
    chosen->popup(10, 10, &panel, true, true);
    press(itemPoint(*chosen, 0).x, itemPoint(*chosen, 0).y);
    // One and not the usual two: the menu is gone after the first notification, so the one for the
    // closing is not sent.
    EXPECT_EQ(deleter.heard.size(), 1u);
    EXPECT_EQ(PopupMenu::openRoot(), nullptr);

    // The view going while a menu is open.
    menu->popup(10, 10, &panel, true, true);
    // Destroys the view while the menu lives on. The menu has to let go of its form and of the
    // root pointer, because the overlay it was in no longer exists.
    site.reset();
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(PopupMenu::openRoot(), nullptr);
    EXPECT_EQ(menu->form(), nullptr);
}

TEST_F(PopupMenuTest, AMenuThatIsAControlOpensInItsOwnFormOnItsButton) {
    auto* control = new PopupMenu;
    fill(*control, 2);
    control->openOn = PopupMenu::OpenOnLeft;
    control->setBounds(Rect{100, 20, 140, 40});
    panel.addControl(control);
    // While closed, the menu's bounds are the area that opens it, in the panel's coordinates. The
    // press at (110, 70) in the view is (110, 30) there and falls inside.
    EXPECT_EQ(control->attachedRect(), (Rect{100, 20, 140, 40}));
    EXPECT_FALSE(mouse(EventMouseButton, 110, 70, MouseButtonRight)); // the panel lies at y 40
    EXPECT_FALSE(control->isOpen());
    EXPECT_TRUE(mouse(EventMouseButton, 110, 70));
    EXPECT_TRUE(control->isOpen());
    EXPECT_EQ(control->outerRect().left, 110);
    EXPECT_EQ(panel.focusControl(), control);
    // The menu opened with its corner at the press, so the same point lies in the margin of 4.
    // Without that, an ordinary click would open the menu and choose an item at once.
    mouse(EventMouseButton, 110, 70, MouseButtonLeft, MouseActionUp); // on the frame: nothing chosen
    EXPECT_TRUE(control->isOpen());
    press(5, 45);
    EXPECT_FALSE(control->isOpen());
    // The bounds cover the open menu while it is shown and must return to the button's area, or
    // later presses would open it from the wrong place.
    EXPECT_EQ(control->bounds(), (Rect{100, 20, 140, 40}));
    EXPECT_EQ(panel.focusControl(), nullptr);

    // Asked to open in the overlay, it still opens in its form: a control is in one form only.
    EXPECT_TRUE(control->popup(10, 10, &header, true, true));
    EXPECT_EQ(control->form(), &panel);
    EXPECT_FALSE(view->isOverlayShown());
    EXPECT_TRUE(view->overlay().controls().empty());
    control->closeTree();
    EXPECT_EQ(control->bounds(), (Rect{100, 20, 140, 40}));
}

TEST_F(PopupMenuTest, DrawsFrameShadowHighlightArrowAndCheckMark) {
    // The hovered row gets its own colour only with this set, and it is needed for the check on
    // the row's pixel below.
    menu->style.markHovered = true;
    menu->addItem("Alpha", nullptr, 1);
    menu->addSeparator();
    auto sub = std::make_unique<PopupMenu>();
    fill(*sub, 1);
    menu->addItem("More", nullptr, 2);
    menu->setSubMenu(2, std::move(sub));
    menu->item(0)->check = 1;
    menu->popup(20, 30, &panel, true, true);
    mouse(EventMouseMove, itemPoint(*menu, 0).x, itemPoint(*menu, 0).y);
    // Draws the forms and the overlay into the back buffer, from which the pixels are read.
    view->tickForms(nullptr);
    const Picture& shown = view->backBuffer();
    const Rect o = menu->outerRect();
    const Rect items = menu->itemsRect();
    const int32_t h = menu->itemHeight();
    EXPECT_EQ(pixelAt(shown, o.left, o.top), panelColour); // a cut corner
    EXPECT_EQ(pixelAt(shown, o.left + 1, o.top), 0xFFB0B0B0u);
    EXPECT_EQ(pixelAt(shown, o.left, o.top + 1), 0xFFB0B0B0u);
    // The shadow is one pixel wide and shifted by one to the right and down. Its top right and
    // bottom left pixels are therefore left to the panel.
    EXPECT_EQ(pixelAt(shown, o.right - 1, o.top), panelColour); // the shadow starts a row down
    EXPECT_EQ(pixelAt(shown, o.right - 1, o.top + 1), 0xFF0F0F0Fu);
    EXPECT_EQ(pixelAt(shown, o.left, o.bottom - 1), panelColour);
    EXPECT_EQ(pixelAt(shown, o.left + 1, o.bottom - 1), 0xFF0F0F0Fu);
    EXPECT_EQ(pixelAt(shown, items.left, items.top + 1), 0xFFFFFFFFu);              // the hovered row
    // The separator is a line at half of row 1's height, and the pixel just below it has the
    // menu's own colour again.
    EXPECT_EQ(pixelAt(shown, items.right - 1, items.top + h + h / 2), 0xFFF0F0F0u); // the separator
    EXPECT_EQ(pixelAt(shown, items.right - 1, items.top + h + h / 2 + 1), 0xFFB0B0B0u);
    const int32_t middle = items.top + h / 2;
    // The diamond of the checked item spans at least two rows up and down in its middle column.
    // Two columns to the left it is narrower, so the hovered row shows through.
    EXPECT_EQ(pixelAt(shown, items.left + 3, middle - 2), 0xFFF0F0F0u); // the diamond's middle column
    EXPECT_EQ(pixelAt(shown, items.left + 3, middle + 2), 0xFFF0F0F0u);
    EXPECT_EQ(pixelAt(shown, items.left + 1, middle - 1), 0xFFFFFFFFu);
    // The arrow is centred in row 2 and the half pixel is dropped. With the items at 74 and rows
    // of 20 it is 74 + 40 + 10 - 3.5 = 120.5, so 120.
    const int32_t arrowTop = static_cast<int32_t>(items.top + 2 * h + h * 0.5 - 3.5);
    const int32_t arrowX = items.right - menu->markSize - 4;
    EXPECT_EQ(pixelAt(shown, arrowX, arrowTop + 6), 0xFFF0F0F0u);
    // The arrow points right: three columns in, only the middle row is still covered, while its
    // first column reaches down to row 6.
    EXPECT_EQ(pixelAt(shown, arrowX + 3, arrowTop + 3), 0xFFF0F0F0u);
    EXPECT_EQ(pixelAt(shown, arrowX + 3, arrowTop + 4), 0xFFB0B0B0u);

    // Closed, the panel shows again where the menu was.
    menu->closeTree();
    // The buffer is read after another drawing pass, which is what puts the panel's colour back
    // where the menu was.
    view->tickForms(nullptr);
    EXPECT_EQ(pixelAt(view->backBuffer(), o.left + 5, o.top + 5), panelColour);
}

TEST_F(PopupMenuTest, TheRecordKeepsTextsCommandsAndSeparatorsAndSurvivesHostileCounts) {
    menu->setBounds(Rect{1, 2, 3, 4});
    menu->addItem("Open", "ignored", 7);
    menu->addSeparator();
    menu->addItem("Close", nullptr, 8);
    const std::vector<uint8_t> bytes = recordBytes([&](BinaryStream& s) { return menu->write(s); });
    PopupMenu copy;
    // Reading must replace this item and not add to it, so the count below is 3 and not 4.
    copy.addItem("old", nullptr, 1);
    {
        ByteBuffer buffer(bytes);
        BinaryStream stream(buffer);
        ASSERT_TRUE(copy.read(stream));
    }
    ASSERT_EQ(copy.itemCount(), 3);
    EXPECT_EQ(copy.item(0)->text, "Open");
    EXPECT_EQ(copy.item(0)->commandId, 7);
    EXPECT_TRUE(copy.item(1)->separator);
    EXPECT_EQ(copy.item(2)->text, "Close");
    EXPECT_EQ(copy.bounds(), (Rect{1, 2, 3, 4}));

    // A count far above what follows, and one below zero: the read stops with the stream.
    for (int32_t count : {1 << 30, -5}) {
        std::vector<uint8_t> hostile = recordBytes([&](BinaryStream& s) {
            // The record starts with what a plain control writes, followed by the menu's own part:
            // a number, the item count, and then a byte, a text and a command for each item.
            Control plain;
            plain.write(s);
            s.writeInt32(1);
            s.writeInt32(count);
            s.writeUInt8(0);
            s.writeString("One");
            s.writeInt32(1);
            return true;
        });
        ByteBuffer buffer(hostile);
        BinaryStream stream(buffer);
        PopupMenu read;
        // With the huge count, the one complete item is read and kept, then the stream runs out
        // and the read fails. A negative count is taken as no items and the read succeeds.
        EXPECT_EQ(read.read(stream), count < 0) << count;
        EXPECT_EQ(read.itemCount(), count < 0 ? 0 : 1) << count;
    }
}

} // namespace
