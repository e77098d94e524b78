// Form windows on the headless window back-end: sizing from the forms, the owner as parent, the tick that
// renders and the paint that shows the back buffer, modal runs ended by a control, and a popup menu driven
// through the real window road.

#include "support/ToolkitFixture.h"
#include "uia/tests/support/HeadlessApp.h"

#include "xgl/testing/SwatchControl.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"
#include "xgl/src/FormView.h"
#include "xgl/src/FormWindow.h"
#include "xgl/src/PopupMenu.h"

#include "uia/src/Cursor.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/Timer.h"
#include "uia/src/WindowSystem.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

using platform::VideoEvent;
using platform::VideoEventType;

// Both colours are fully opaque because screenPixel forces the alpha byte to FF, so a lower alpha
// here could never compare equal.
constexpr uint32_t panelColour = 0xFF2B4544;
constexpr uint32_t swatchColour = 0xFF81BDB7;

// Consumes its own timer events and counts them. A test can hang a script on onTick, which runs
// inside whatever loop is pumping, including the modal one.
class TickCounter : public EventReceiver {
public:
    int ticks = 0;
    std::function<void()> onTick;
    bool handleEvent(int32_t id, void*) override {
        if (id != EventTimer) return false;
        // The count goes up before the callback, so onTick sees 1 on the first tick.
        ++ticks;
        if (onTick) onTick();
        return true;
    }
};

// A view whose paint hook tries to render, as a panel drawing over the buffer might.
class HookedView : public FormView {
public:
    // Counts a render only when render() returns true, so rendersInPaint staying at zero while
    // paints grows shows that the view refused each attempt.
    void paintHook(Painter*, void*) override {
        ++paints;
        if (render(backBuffer(), false)) ++rendersInPaint;
    }
    int paints = 0;
    int rendersInPaint = 0;
};

// Owns the provider, the owner site and the forms, while windows, menus and counters are locals of
// each test. Those locals are gone before TearDown runs, so the forms outlive the views that were
// given raw pointers to them.
class FormWindowTest : public HeadlessAppTest {
protected:
    // The order matters at the end: the owner site is handed a raw pointer to the provider, so the
    // provider must already exist and be initialised.
    void SetUp() override {
        HeadlessAppTest::SetUp();
        ASSERT_TRUE(acquireRegionPool());
        clearControlKinds();
        addFixtureResources(table);
        provider = std::make_unique<ResourceProvider>(table.module());
        ASSERT_TRUE(provider->init(1, 1));
        module = registerModule();
        loadCursors();
        owner = std::make_unique<OwnerSite>(provider.get());
    }
    void TearDown() override {
        // Forms and the owner site were both given the provider as a raw pointer, so they go
        // before it is reset.
        forms.clear();
        owner.reset();
        shutDownWindowSystem();
        releaseCursors();
        provider->exit();
        provider.reset();
        HeadlessAppTest::TearDown();
        releaseRegionPool();
    }

    // The site the dialogs are opened from: it hands them its provider and (when set) its window.
    class OwnerSite : public FormViewSite {
    public:
        explicit OwnerSite(ResourceProvider* p) : FormViewSite(nullptr, nullptr, true) { setProvider(p); }
        Window* window() override { return shown; }
        // Null until a test sets it, so by default this site offers no parent window.
        Window* shown = nullptr;
    };

    // Takes the provider from the window's site, so it also exercises the provider lookup. It is
    // set before acquireResources is called. The returned reference stays valid when more forms
    // are added, because the vector holds pointers and the forms themselves don't move.
    Form& makeForm(FormWindow& window, int32_t width, int32_t height) {
        forms.push_back(std::make_unique<Form>());
        Form& form = *forms.back();
        form.setResourceProvider(window.site().provider());
        form.setSize(Size{width, height});
        form.background().setColour(panelColour);
        form.acquireResources();
        window.view()->appendForm(&form, true);
        return form;
    }
    // The rectangle holds edges in form coordinates, not a width and height: {100, 60, 150, 90} is
    // 50 wide and 30 high. Each swatch gets id 1, so findControl(1) is unambiguous only with one
    // swatch per form.
    SwatchControl* addSwatch(Form& form, Rect rect) {
        auto* control = new SwatchControl;
        control->setId(1);
        control->setBounds(rect);
        control->setColour(swatchColour);
        form.addControl(control);
        return control;
    }
    // Queues a mouse event with a click count of 1. The at argument is an absolute time on the
    // virtual clock, not a delay, so callers wanting a delay add it to nowMs().
    void post(VideoEventType type, platform::WindowHandle window, int x, int y, uint32_t button = 0,
              uint64_t at = 0) {
        VideoEvent event;
        event.type = type;
        event.window = window;
        event.x = x;
        event.y = y;
        event.button = button;
        event.clicks = 1;
        video->post(event, at);
    }
    // Waits in virtual milliseconds, not real ones. The loop ends only when the clock reaches the
    // target or a quit is requested, so tests start a TickCounter before calling it.
    void pumpFor(uint64_t ms) {
        const uint64_t until = video->nowMs() + ms;
        while (video->nowMs() < until && !module->quitRequested())
            module->messageLoop().pumpOnce();
    }
    // Returns 0 when the window can't be read or the point is past the right or bottom edge. A
    // real pixel has its alpha forced to FF, so 0 can't be mistaken for a colour. Coordinates must
    // not be negative.
    uint32_t screenPixel(const Window& window, int x, int y) {
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        if (!video->readWindowPixels(window.handle(), pixels, width, height) || x >= width || y >= height)
            return 0;
        // Rows are stored one after another: in a buffer 200 wide, (5, 140) is index 140 * 200 + 5
        // = 28005.
        return pixels[static_cast<size_t>(y) * width + x] | 0xFF000000u;
    }

    ResourceTable table;
    std::unique_ptr<ResourceProvider> provider;
    TestModule* module = nullptr;
    std::unique_ptr<OwnerSite> owner;
    std::vector<std::unique_ptr<Form>> forms;
};

TEST_F(FormWindowTest, AWindowGivenOnlyAPositionFitsItsFormsAndShowsThem) {
    FormWindow window(owner.get(), nullptr, true);
    EXPECT_EQ(window.view()->site(), &window.clientSite());
    EXPECT_EQ(window.site().provider(), provider.get());
    EXPECT_EQ(window.clientSite().provider(), provider.get());
    Form& form = makeForm(window, 200, 120);
    addSwatch(form, Rect{20, 30, 60, 50});
    makeForm(window, 150, 40);
    TickCounter counter;
    counter.startTimer(0, 0); // keeps the virtual clock moving

    WindowSpec spec;
    // Only the position is flagged, which leaves the size to come from the forms.
    spec.flags = SpecPosition;
    spec.left = 50;
    spec.top = 60;
    ASSERT_EQ(window.open(spec, DialogModeless), 1);
    // The width is that of the widest form, max(200, 150) = 200, and the heights add up, 120 + 40
    // = 160.
    EXPECT_EQ(window.getSize(true), (WindowSize{200, 160}));
    EXPECT_EQ(window.getPosition(true), (Point{50, 60}));
    ASSERT_TRUE(window.clientWindow().isCreated());
    EXPECT_EQ(window.clientWindow().getSize(true), (WindowSize{200, 160}));
    EXPECT_EQ(window.clientWindow().parent(), &window);
    EXPECT_NE(window.clientWindow().timer(), nullptr);
    EXPECT_EQ(window.clientWindow().timer()->priority(), FormClientWindow::timerPriority);
    EXPECT_EQ(focusWindow(), window.clientWindow().hwnd()); // keys go to the forms

    pumpFor(200);
    EXPECT_EQ(screenPixel(window, 5, 5), panelColour);
    EXPECT_EQ(screenPixel(window, 30, 40), swatchColour);
    // The second form starts at y = 120, below the first, so this point is 20 pixels into it.
    EXPECT_EQ(screenPixel(window, 5, 140), panelColour);

    // A change shows on the next tick.
    static_cast<SwatchControl*>(form.findControl(1))->setColour(0xFFDAC981);
    pumpFor(100);
    EXPECT_EQ(screenPixel(window, 30, 40), 0xFFDAC981u);

    // A form growing grows the client window with it.
    window.view()->setFormSize(&form, 200, 150);
    // The first form is now 150 high, so the total is 150 + 40 = 190.
    EXPECT_EQ(window.clientWindow().getSize(true), (WindowSize{200, 190}));
    window.close();
    EXPECT_FALSE(window.isCreated());
    EXPECT_EQ(FormWindow::wheelNotchDelta(), 120);
}

TEST_F(FormWindowTest, TheOwnerSitesWindowBecomesTheParent) {
    FormWindow first(owner.get(), nullptr, true);
    makeForm(first, 100, 100);
    WindowSpec spec;
    ASSERT_EQ(first.open(spec, DialogModeless), 1);
    owner->shown = &first;

    FormWindow second(&first.site(), nullptr, true);
    makeForm(second, 80, 60);
    EXPECT_EQ(second.site().provider(), provider.get());
    // The spec carries no flags, so the parent can only come from the site passed to the
    // constructor.
    ASSERT_EQ(second.open(spec, DialogModeless), 1);
    EXPECT_EQ(second.parent(), &first);

    // A parent in the spec wins.
    FormWindow third(&second.site(), nullptr, true);
    makeForm(third, 80, 60);
    WindowSpec parented;
    parented.flags = SpecParent;
    parented.parent = &first;
    ASSERT_EQ(third.open(parented, DialogModeless), 1);
    EXPECT_EQ(third.parent(), &first);
}

TEST_F(FormWindowTest, APaintWhileTheBufferIsShownRendersNothing) {
    auto* hooked = new HookedView;
    FormWindow window(owner.get(), hooked, true);
    EXPECT_EQ(window.view(), hooked);
    Form& form = makeForm(window, 100, 100);
    SwatchControl* swatch = addSwatch(form, Rect{0, 0, 50, 50});
    TickCounter counter;
    counter.startTimer(0, 0);
    WindowSpec spec;
    ASSERT_EQ(window.open(spec, DialogModeless), 1);
    // Changing the colour after opening leaves something new to draw during the pumped ticks.
    swatch->setColour(0xFF101010);
    pumpFor(200);
    // Without at least one paint, the zero expected below would prove nothing.
    EXPECT_GT(hooked->paints, 0);
    EXPECT_EQ(hooked->rendersInPaint, 0);
    EXPECT_EQ(hooked->layoutDepth(), 0);
}

TEST_F(FormWindowTest, AModalRunKeepsTickingAndEndsWithTheResultAControlSets) {
    FormWindow window(owner.get(), nullptr, true);
    Form& form = makeForm(window, 160, 100);
    SwatchControl* ok = addSwatch(form, Rect{100, 60, 150, 90});
    std::vector<int32_t> keys;
    // Only key presses are reported as handled. The data pointer is cast after the id is checked,
    // since its type depends on the event.
    ok->answer = [&](int32_t id, void* data) {
        if (id == EventKeyDown) keys.push_back(static_cast<KeyDownEventData*>(data)->keyCode);
        if (id == EventMouseButton && static_cast<MouseButtonEventData*>(data)->action == MouseActionDown) {
            // The result is set before closing, and open() then returns it as 7.
            window.setResult(7);
            window.close();
        }
        return id == EventKeyDown;
    };
    TickCounter counter;
    uint32_t seen = 0;
    // open() doesn't return until the dialog ends, so the input has to be scripted from a tick
    // that the modal loop itself delivers.
    counter.onTick = [&] {
        // Testing for exactly 10 runs the script once and gives the window earlier ticks in which
        // to draw.
        if (counter.ticks != 10) return;
        // Sampled here because the window no longer exists once open() returns.
        seen = screenPixel(window, 120, 70);
        // Built by hand because post() doesn't fill in the key fields.
        VideoEvent key;
        key.type = VideoEventType::KeyDown;
        key.window = window.handle();
        key.virtualKey = 'A';
        key.scanCode = 0x1E;
        video->post(key);
        // The click comes 40 virtual milliseconds later, so the key arrives before the dialog is
        // closed.
        post(VideoEventType::MouseDown, window.handle(), 120, 70, platform::MouseLeft, video->nowMs() + 40);
    };
    counter.startTimer(0, 0);
    WindowSpec spec;
    spec.setTitle("Modal");
    EXPECT_EQ(window.open(spec, DialogModal), 7);
    EXPECT_GE(counter.ticks, 10);
    EXPECT_EQ(seen, swatchColour);
    EXPECT_EQ(keys, std::vector<int32_t>{'A'});
    EXPECT_FALSE(window.isCreated());
    EXPECT_FALSE(window.clientWindow().isCreated());
}

TEST_F(FormWindowTest, APopupMenuOpensFromAControlAndIsDrivenByTheMouse) {
    FormWindow window(owner.get(), nullptr, true);
    Form& form = makeForm(window, 240, 160);
    SwatchControl* opener = addSwatch(form, Rect{10, 10, 60, 40});
    PopupMenu menu;
    menu.setId(5555);
    menu.addItem("First", nullptr, 1);
    menu.addItem("Second", nullptr, 2);
    struct Chosen : ControlListener {
        std::vector<int32_t> notifications;
        int32_t item = -1;
        bool onControlEvent(int32_t, int32_t notification, const void* data) override {
            notifications.push_back(notification);
            // The data is read as menu data only for an activation; other notifications are just
            // recorded.
            if (notification == NotifyActivated) item = static_cast<const PopupMenuEventData*>(data)->item;
            return true;
        }
    } chosen;
    menu.addListener(&chosen);
    opener->answer = [&](int32_t id, void* data) {
        // The cast comes before the id check, but the pointer is not dereferenced unless the id
        // matches, because the condition below stops at its first true term.
        const auto* button = static_cast<MouseButtonEventData*>(data);
        if (id != EventMouseButton || button->button != MouseButtonRight || button->action != MouseActionDown)
            return false;
        return menu.popup(button->x, button->y, &form, true, true);
    };
    TickCounter counter;
    counter.startTimer(0, 0);
    WindowSpec spec;
    ASSERT_EQ(window.open(spec, DialogModeless), 1);
    const platform::WindowHandle top = window.handle();

    post(VideoEventType::MouseDown, top, 20, 20, platform::MouseRight);
    post(VideoEventType::MouseUp, top, 20, 20, platform::MouseRight);
    pumpFor(100);
    ASSERT_TRUE(menu.isOpen());
    EXPECT_EQ(captureWindow(), window.clientWindow().hwnd());
    const Rect items = menu.itemsRect();
    // One row down plus 2 pixels lands inside the second item.
    const int32_t secondY = items.top + menu.itemHeight() + 2;
    EXPECT_EQ(screenPixel(window, items.left + 1, items.top + 1), 0xFFB0B0B0u); // on screen
    const Point corner{menu.outerRect().right - 3, menu.outerRect().bottom - 3};
    // The opener ends at x = 60, so this corner lies over bare panel. That is why panelColour is
    // expected here once the menu closes, while the first item's corner goes back to the swatch.
    ASSERT_GE(corner.x, 60); // beside the opener
    EXPECT_EQ(screenPixel(window, corner.x, corner.y), 0xFFB0B0B0u);

    post(VideoEventType::MouseMove, top, items.left + 4, secondY);
    pumpFor(100);
    // Items are numbered from zero, so 1 is "Second", not the value 2 passed to addItem.
    EXPECT_EQ(menu.hoveredItem(), 1);
    EXPECT_EQ(screenPixel(window, items.left + 1, secondY), 0xFFFFFFFFu);
    post(VideoEventType::MouseDown, top, items.left + 4, secondY, platform::MouseLeft);
    pumpFor(100);
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(chosen.item, 1);
    // The order counts too: the activation is reported before the mouse notification.
    EXPECT_EQ(chosen.notifications, (std::vector<int32_t>{NotifyActivated, NotifyItemMouse}));
    EXPECT_EQ(captureWindow(), nullptr);
    EXPECT_EQ(screenPixel(window, corner.x, corner.y), panelColour); // gone from the screen
    EXPECT_EQ(screenPixel(window, items.left + 1, items.top + 1), swatchColour);

    // Another window taking the capture closes an open menu.
    chosen.notifications.clear();
    post(VideoEventType::MouseDown, top, 20, 20, platform::MouseRight);
    pumpFor(100);
    ASSERT_TRUE(menu.isOpen());
    FormWindow other(owner.get(), nullptr, true);
    makeForm(other, 50, 50);
    ASSERT_EQ(other.open(spec, DialogModeless), 1);
    other.captureMouse();
    // Checked without pumping, so the menu must close during captureMouse() itself.
    EXPECT_FALSE(menu.isOpen());
    // No activation this time, so a menu closed by losing the capture chooses nothing.
    EXPECT_EQ(chosen.notifications, std::vector<int32_t>{NotifyItemMouse});
    EXPECT_EQ(captureWindow(), other.hwnd()); // the menu's view did not take it from the other window
    other.releaseMouse();
}

} // namespace
