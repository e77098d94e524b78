/*
 * Runs framework windows, main frames and dialogs on the headless backend and checks their
 * lifetime, closing, modal runs, focus, invalidation and geometry. The fixture registers a module
 * and keeps a timer running, so the virtual clock advances while a test pumps the loop. Tests act
 * either by posting events with due times or, during a modal run that holds up the test body, from
 * inside timer ticks. Handlers set through onEvent run inside the dispatch, which is where the
 * tests of destruction and refusal do their work.
 */
#include "support/HeadlessApp.h"

#include "uia/src/DialogWindow.h"
#include "uia/src/FrameWindow.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/MainFrame.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/RegionView.h"
#include "uia/src/Timer.h"
#include "uia/src/WindowSystem.h"

namespace {

using platform::VideoEvent;
using platform::VideoEventType;

// Needs no handler of its own: only the timer it owns matters.
class Ticker : public EventReceiver {};

// Notes each event before anyone can take it. When onEvent returns true the normal MainFrame
// handling is skipped; otherwise it runs as usual.
class RecordingFrame : public MainFrame {
public:
    std::vector<int32_t> events;
    std::function<bool(int32_t, void*)> onEvent;
    bool handleEvent(int32_t id, void* data) override {
        events.push_back(id);
        if (onEvent && onEvent(id, data)) return true;
        return MainFrame::handleEvent(id, data);
    }
};

class WindowTest : public HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        module = registerModule();
        ticker.startTimer(0, 0); // keeps the virtual clock moving while nothing else happens
    }
    // Undoes SetUp in reverse order: the window system goes down while the base fixture is still
    // set up.
    void TearDown() override {
        shutDownWindowSystem();
        HeadlessAppTest::TearDown();
    }
    WindowSpec frameSpec() {
        WindowSpec spec;
        spec.flags = SpecSize | SpecClientSize;
        spec.right = 200;
        spec.bottom = 100;
        return spec;
    }
    // The time is absolute on the virtual clock; the default of 0 makes the event due at once.
    void post(VideoEventType type, platform::WindowHandle window, uint64_t at = 0) {
        VideoEvent event;
        event.type = type;
        event.window = window;
        video->post(event, at);
    }
    // Also stops when the module is asked to quit, so a test that ends the program need not know
    // at what time that happens.
    void pumpUntil(uint64_t ms) {
        while (video->nowMs() < ms && !module->quitRequested())
            module->messageLoop().pumpOnce();
    }
    TestModule* module = nullptr;
    Ticker ticker;
};

TEST_F(WindowTest, WindowDestroyedInsideItsOwnHandlerGoesAfterTheDispatch) {
    // The frame deletes itself together with its system window, so the test must neither delete it
    // nor touch it after pumping.
    auto* frame = new RecordingFrame;
    frame->setDeleteWithSystemWindow(true);
    ASSERT_TRUE(frame->create(frameSpec()));
    frame->show();
    // Taken beforehand because frame->impl() is null once destroy() has run, while the test still
    // has to look at the object behind it.
    WindowImpl* impl = frame->impl();
    bool implAliveInHandler = false;
    frame->onEvent = [&](int32_t id, void*) {
        if (id != EventMouseButton) return false;
        frame->destroy();
        // Reading both objects after destroy() works only because their deletion waits until the
        // dispatch that is still running has finished.
        implAliveInHandler = frame->impl() == nullptr && impl->busy() > 0; // unbound, not yet deleted
        return true;
    };
    platform::WindowHandle handle = frame->handle();
    VideoEvent click;
    click.type = VideoEventType::MouseDown;
    click.window = handle;
    click.button = platform::MouseLeft;
    video->post(click);
    pumpUntil(100);
    EXPECT_TRUE(implAliveInHandler);
    EXPECT_EQ(video->windowCount(), 0u);
    EXPECT_TRUE(module->quitRequested()); // it was the main window
}

TEST_F(WindowTest, CloseRefusedByTheModuleKeepsTheMainFrame) {
    bool allow = false;
    // The module answers through the data pointer, and returning true makes that answer count. The
    // handler reads allow by reference, so the second half of the test changes the answer without
    // setting a new handler.
    module->onEvent = [&](int32_t id, void* data) {
        if (id != EventQueryQuit) return false;
        *static_cast<bool*>(data) = allow;
        return true;
    };
    RecordingFrame frame;
    ASSERT_TRUE(frame.create(frameSpec()));
    frame.show();
    post(VideoEventType::Close, frame.handle(), 10);
    pumpUntil(50);
    EXPECT_TRUE(frame.isCreated());
    EXPECT_FALSE(module->quitRequested());

    allow = true;
    // Due at 60, after the first pump has stopped at about 50, so the two close requests are
    // answered separately.
    post(VideoEventType::Close, frame.handle(), 60);
    pumpUntil(200);
    // The frame is a local object and outlives its system window, so it can still be asked.
    EXPECT_FALSE(frame.isCreated());
    EXPECT_TRUE(module->quitRequested());
}

// Counts before calling onTick, so the callback sees the number of the tick it is in: ticks == 3
// holds during the third.
class TickCounter : public EventReceiver {
public:
    int ticks = 0;
    std::function<void()> onTick;
    bool handleEvent(int32_t id, void*) override {
        if (id != EventTimer) return false;
        ++ticks;
        if (onTick) onTick();
        return true;
    }
};

TEST_F(WindowTest, ModalDialogBlocksItsOwnerWhileTimersKeepFiring) {
    RecordingFrame frame;
    ASSERT_TRUE(frame.create(frameSpec()));
    frame.show();
    TickCounter counter;
    counter.startTimer(0, 0);
    DialogWindow dialog;
    dialog.setResult(7);
    // open() does not return while the modal dialog runs, so the steps happen inside ticks: the
    // third posts a click on the owner and the tenth closes the dialog. If timers stopped during a
    // modal run, the test would never get past open().
    counter.onTick = [&] {
        if (counter.ticks == 3) {
            VideoEvent click;
            click.type = VideoEventType::MouseDown;
            click.window = frame.handle();
            click.button = platform::MouseLeft;
            video->post(click);
        }
        if (counter.ticks == 10) dialog.close();
    };
    WindowSpec spec;
    spec.flags = SpecSize | SpecParent;
    spec.parent = &frame;
    spec.right = 100;
    spec.bottom = 50;
    // The result was set before opening and comes back when the dialog closes.
    EXPECT_EQ(dialog.open(spec, DialogModal), 7);
    EXPECT_GE(counter.ticks, 10);
    // The click posted at tick 3 had seven more ticks to arrive. It is dropped, not kept until the
    // owner is enabled again.
    EXPECT_EQ(std::count(frame.events.begin(), frame.events.end(), EventMouseButton), 0);
    EXPECT_FALSE(dialog.isCreated());
    EXPECT_TRUE(frame.hwnd()->enabled);
}

// A dialog whose window takes the keyboard focus as it is made (as the toolkit's form windows do).
class FocusTakingDialog : public DialogWindow {
public:
    bool handleEvent(int32_t id, void* data) override {
        // Taken while the window is being created, so the focus has already moved away from the
        // owner by the time the ticks look at it. The base class still handles the event
        // afterwards.
        if (id == EventWindowCreated) setFocusWindow(hwnd());
        return DialogWindow::handleEvent(id, data);
    }
};

TEST_F(WindowTest, AModalDialogGivesTheFocusBackToTheWindowThatHadItBeforeIt) {
    RecordingFrame frame;
    ASSERT_TRUE(frame.create(frameSpec()));
    frame.show();
    setFocusWindow(frame.hwnd());
    TickCounter counter;
    counter.startTimer(0, 0);
    FocusTakingDialog dialog;
    SystemWindow* focusInside = nullptr;
    counter.onTick = [&] {
        if (counter.ticks != 3) return;
        // Noted during the run, because the dialog's window is gone afterwards. The pointer is
        // later only compared, never followed.
        focusInside = focusWindow();
        dialog.close();
    };
    WindowSpec spec;
    spec.flags = SpecSize | SpecParent;
    spec.parent = &frame;
    spec.right = 100;
    spec.bottom = 50;
    dialog.open(spec, DialogModal);
    // Shows that the focus had really moved; without this the next check would pass even if
    // nothing were given back.
    EXPECT_NE(focusInside, frame.hwnd());
    EXPECT_EQ(focusWindow(), frame.hwnd());
}

TEST_F(WindowTest, EscAndCloseBoxFollowThePermissions) {
    // Bit 1 of the permissions lets the close box end the dialog and bit 2 lets Esc do so; 3
    // allows both.
    struct Case {
        uint32_t permissions;
        bool escEnds;
        bool closeEnds;
    } cases[] = {{3, true, true}, {1, false, true}, {2, true, false}};
    for (const Case& c : cases) {
        for (bool esc : {true, false}) {
            // Each try gets a new dialog, since a successful one has ended it.
            DialogWindow dialog;
            dialog.setPermissions(c.permissions);
            WindowSpec spec;
            // A modeless run returns at once, leaving the test to pump the loop itself.
            ASSERT_TRUE(dialog.run(spec, DialogModeless));
            VideoEvent event;
            event.window = dialog.handle();
            event.type = esc ? VideoEventType::KeyDown : VideoEventType::Close;
            event.virtualKey = 27;
            event.scanCode = 1;
            video->post(event);
            module->messageLoop().pumpOnce();
            bool ended = !dialog.isCreated();
            EXPECT_EQ(ended, esc ? c.escEnds : c.closeEnds) << c.permissions << (esc ? " esc" : " close");
        }
    }
}

TEST_F(WindowTest, OpenWhileOpenAndBothModesAreRefused) {
    DialogWindow dialog;
    WindowSpec spec;
    // A mode of 3 is refused with -1 and leaves the dialog closed, so the next call can still open
    // it. That one returns 1 without waiting, and the last is refused because the dialog is still
    // open.
    EXPECT_EQ(dialog.open(spec, 3), -1);
    EXPECT_EQ(dialog.open(spec, DialogModeless), 1);
    EXPECT_EQ(dialog.open(spec, DialogModeless), -1);
}

// A node is a pointer into rects, so the vector must not change during a walk. An empty list gives
// null at once, and the step after the last rectangle gives null as well.
struct FakeRegion : RegionView {
    Rect bounds;
    std::vector<Rect> rects;
    Rect viewBounds() const override { return bounds; }
    const void* viewFirst() const override { return rects.empty() ? nullptr : &rects[0]; }
    const void* viewNext(const void* node) const override {
        auto* r = static_cast<const Rect*>(node) + 1;
        return r == rects.data() + rects.size() ? nullptr : r;
    }
    Rect viewRect(const void* node) const override { return *static_cast<const Rect*>(node); }
};

TEST_F(WindowTest, InvalidateRegionReadsRectanglesOrBounds) {
    FrameWindow frame;
    ASSERT_TRUE(frame.create(frameSpec()));
    frame.show();
    // Waits only one millisecond past the present time, so a window with nothing to paint gives an
    // empty rectangle.
    auto paintRect = [&] {
        VideoEvent event;
        return video->waitEvent(event, video->nowMs() + 1) == platform::WaitResult::Event
                   ? event.paintRect
                   : platform::VideoRect{};
    };
    // The paint owed since show() covers the whole window and would swallow the small areas tested
    // below, so it is taken and ended first.
    paintRect(); // the first show
    video->endPaint(frame.handle());
    FakeRegion region;
    // Both rectangles join into {1, 2, 20, 14}: left comes from the first and bottom from the
    // second.
    region.rects = {{1, 2, 3, 4}, {10, 12, 20, 14}};
    frame.invalidateRegion(region);
    platform::VideoRect r = paintRect();
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 14);
    // With no rectangles to walk, the bounds are used instead. When those are empty too, nothing
    // is invalidated, not the whole window.
    region.rects.clear();
    region.bounds = {5, 5, 6, 6};
    frame.invalidateRegion(region);
    EXPECT_EQ(paintRect().left, 5);
    region.bounds = {};
    frame.invalidateRegion(region);
    EXPECT_TRUE(paintRect().empty());
}

TEST_F(WindowTest, OperationsWithoutASystemWindowGiveEmptyValues) {
    FrameWindow frame;
    // Starts out non-empty to show that a failed getRect() clears its output.
    Rect rect{1, 1, 1, 1};
    EXPECT_FALSE(frame.getRect(rect, false));
    EXPECT_EQ(rect, Rect{});
    EXPECT_EQ(frame.getPosition(false), (Point{-1, -1}));
    EXPECT_EQ(frame.getSize(true), WindowSize{});
    EXPECT_FALSE(frame.releaseMouse());
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(WindowTest, GeometryFollowsWorkAreaAndNormalRectangle) {
    video->setFrameInsets({4, 20, 4, 4});
    video->setWorkArea({0, 0, 800, 600});
    FrameWindow frame;
    ASSERT_TRUE(frame.create(frameSpec()));
    // x 5000 is pulled back to 796, which leaves a strip of 800 - 796 = 4 inside the work area.
    frame.setPosition(Point{5000, 100}, false);
    EXPECT_EQ(frame.getPosition(false).x, 796);
    frame.maximize();
    Rect rect;
    ASSERT_TRUE(frame.getRect(rect, false));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    // While the window is maximised a new size goes to its normal rectangle only. It shows on
    // screen after restore().
    frame.setSize(WindowSize{300, 200}, false);
    EXPECT_TRUE(frame.isMaximized());
    Rect normal;
    ASSERT_TRUE(frame.getNormalRect(normal, false));
    EXPECT_EQ(normal.width(), 300);
    EXPECT_EQ(normal.height(), 200);
    frame.restore();
    EXPECT_EQ(frame.getSize(false), (WindowSize{300, 200}));
}

} // namespace
