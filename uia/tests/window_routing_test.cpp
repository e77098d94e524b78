/*
 * Checks which window hears an input event and what framework events follow from it: hover
 * crossings, key and mouse routing, closing by Alt+F4, raising, minimising and the wheel. Windows
 * and module write to one shared log, so the order between receivers can be compared as well as
 * the events themselves. Posting only queues an event; drain() has to run before the log is read.
 * Tests clear the log after their set-up where earlier entries would disturb the result.
 */
#include "support/RecordingWindows.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/WindowSystem.h"

#include <SDL2/SDL_events.h>

#include <new>

namespace {

using platform::VideoEventType;

constexpr int virtualKeyA = 65, scanKeyA = 30;
constexpr int virtualKeyF4 = 115, scanKeyF4 = 62;

// Keeps only the enter and leave entries, in log order, so a test can compare the exact sequence
// of crossings without listing the moves and paints between them.
std::vector<LoggedEvent> crossings(const std::vector<LoggedEvent>& log) {
    std::vector<LoggedEvent> result;
    for (const LoggedEvent& e : log)
        if (e.id == EventMouseEnter || e.id == EventMouseLeave) result.push_back(e);
    return result;
}

TEST_F(RoutingTest, MouseEnterAndLeaveFollowThePointerAcrossChildrenAndOutOfTheWindow) {
    LoggingWindow frame("frame", log), left("left", log), right("right", log);
    ASSERT_TRUE(createFrame(frame));
    // The two children meet at x 100 and end at y 50. Points below that belong to the frame
    // itself.
    ASSERT_TRUE(createChild(left, frame, {0, 0, 100, 50}));
    ASSERT_TRUE(createChild(right, frame, {100, 0, 200, 50}));
    drain();
    log.clear();

    // Positions are posted in the frame's coordinates, but each window hears its own: (150, 20)
    // reaches the right child, whose corner is at (100, 0), as (50, 20). The window being left is
    // told before the one being entered.
    postMouse(VideoEventType::MouseMove, frame.handle(), 10, 10);
    postMouse(VideoEventType::MouseMove, frame.handle(), 20, 12); // no crossing
    postMouse(VideoEventType::MouseMove, frame.handle(), 150, 20);
    postMouse(VideoEventType::MouseMove, frame.handle(), 150, 80);
    // The pointer leaves the whole window here, so the hover ends with no successor and the next
    // move enters the left child afresh.
    postMouse(VideoEventType::MouseLeave, frame.handle(), 0, 0);
    postMouse(VideoEventType::MouseMove, frame.handle(), 30, 40);
    drain();

    struct Expected {
        const char* who;
        int32_t id;
        int32_t x, y;
    } expected[] = {
        {"left", EventMouseEnter, 10, 10},   {"left", EventMouseLeave, 0, 0},
        {"right", EventMouseEnter, 50, 20},  {"right", EventMouseLeave, 0, 0},
        {"frame", EventMouseEnter, 150, 80}, {"frame", EventMouseLeave, 0, 0},
        {"left", EventMouseEnter, 30, 40},
    };
    std::vector<LoggedEvent> seen = crossings(log);
    // The loop below indexes expected by the number of events seen, so a wrong count must stop the
    // test here.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].who, expected[i].who) << i;
        EXPECT_EQ(seen[i].id, expected[i].id) << i;
        // Only an entry has a position to compare; the zeros in the leave rows are never checked.
        if (expected[i].id == EventMouseEnter) {
            EXPECT_EQ(seen[i].x, expected[i].x) << i;
            EXPECT_EQ(seen[i].y, expected[i].y) << i;
        }
    }
}

// A modal run stops input to the other windows: the window under the pointer hears at once that the pointer
// has left, so a button's hover look does not outlast the dialog it opened.
TEST_F(RoutingTest, AModalRunEndsTheHoverOfTheWindowsItDisables) {
    LoggingWindow frame("frame", log), child("child", log);
    ASSERT_TRUE(createFrame(frame));
    ASSERT_TRUE(createChild(child, frame, {0, 0, 100, 50}));
    postMouse(VideoEventType::MouseMove, frame.handle(), 10, 10);
    drain();
    log.clear();
    // Null names no window to spare, so the frame is disabled as well. The returned list is what
    // enableWindows() needs to undo exactly this step.
    const std::vector<SystemWindow*> disabled = disableOtherWindows(nullptr);
    // No mouse event was posted since the log was cleared, so the leave seen below comes from the
    // disabling itself.
    drain();
    std::vector<LoggedEvent> seen = crossings(log);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].who, "child");
    EXPECT_EQ(seen[0].id, EventMouseLeave);
    enableWindows(disabled);
    log.clear();
    // The pointer is still over the same child, but its hover was ended, so this move counts as a
    // new entry.
    postMouse(VideoEventType::MouseMove, frame.handle(), 12, 10);
    drain();
    seen = crossings(log);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].who, "child");
    EXPECT_EQ(seen[0].id, EventMouseEnter);
}

TEST_F(RoutingTest, HiddenOrDestroyedHoverWindowHearsNoMoreAndTheNextOneEnters) {
    LoggingWindow frame("frame", log);
    // Held by pointer so that it can be destroyed before the frame, while the pointer still rests
    // on it.
    auto child = std::make_unique<LoggingWindow>("child", log);
    ASSERT_TRUE(createFrame(frame));
    ASSERT_TRUE(createChild(*child, frame, {0, 0, 100, 50}));
    postMouse(VideoEventType::MouseMove, frame.handle(), 10, 10);
    drain();
    child.reset();
    // Cleared after the child has gone, so whatever it logged on its way out is not counted.
    log.clear();
    postMouse(VideoEventType::MouseMove, frame.handle(), 12, 10);
    postMouse(VideoEventType::MouseLeave, frame.handle(), 0, 0);
    drain();
    std::vector<LoggedEvent> seen = crossings(log);
    // Exactly two: the move enters the frame at the place the child used to cover, and no late
    // leave is sent for the destroyed child.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].who, "frame");
    EXPECT_EQ(seen[0].id, EventMouseEnter);
    EXPECT_EQ(seen[1].id, EventMouseLeave);
}

TEST_F(RoutingTest, KeysGoToTheFocusedWindowThenTheModuleAndMouseOnlyToTheWindow) {
    LoggingWindow frame("frame", log), child("child", log);
    ASSERT_TRUE(createFrame(frame));
    ASSERT_TRUE(createChild(child, frame, {0, 0, 100, 50}));
    drain();

    struct Case {
        Window* focus;
        const char* who;
    } cases[] = {{&frame, "frame"}, {&child, "child"}};
    for (const Case& c : cases) {
        // The key follows the focus, while the click follows its position. Clearing the log
        // afterwards keeps the focus change itself out of the comparison.
        c.focus->setFocus();
        log.clear();
        postKey(frame.handle(), virtualKeyA, scanKeyA);
        // (10, 10) lies in the child and (150, 80) outside it, so the click lands on the same
        // window that has the focus in each case.
        postMouse(VideoEventType::MouseDown, frame.handle(), c.focus == &child ? 10 : 150,
                  c.focus == &child ? 10 : 80, platform::MouseLeft);
        drain();
        std::vector<std::pair<std::string, int32_t>> routed;
        for (const LoggedEvent& e : log)
            if (e.id == EventKeyDown || e.id == EventMouseButton) routed.emplace_back(e.who, e.id);
        // The module hears the key after the window has left it unhandled. The click has no module
        // entry, and the comparison of the whole list would show one.
        std::vector<std::pair<std::string, int32_t>> expected = {
            {c.who, EventKeyDown}, {"module", EventKeyDown}, {c.who, EventMouseButton}};
        EXPECT_EQ(routed, expected) << c.who;
    }
}

TEST_F(RoutingTest, AltF4AsksTheWindowToCloseUnlessTheKeyWasTaken) {
    LoggingWindow frame("frame", log);
    ASSERT_TRUE(createFrame(frame));
    bool allowClose = false;
    bool moduleTakesKey = true;
    // The answer goes back through the data pointer. It is written only after the id check, since
    // data points to a bool for this event and may be something else for others.
    frame.onEvent = [&](int32_t id, void* data) {
        if (id != EventCloseRequest) return false;
        *static_cast<bool*>(data) = allowClose;
        return true;
    };
    module->onEvent = [&](int32_t id, void*) {
        log.push_back({"module", id});
        // While moduleTakesKey is set the key counts as handled, and the close request that would
        // otherwise follow Alt+F4 is not made.
        return id == EventKeyDown && moduleTakesKey;
    };
    postKey(frame.handle(), virtualKeyF4, scanKeyF4, platform::ModAlt);
    drain();
    EXPECT_FALSE(heard("frame", EventCloseRequest));

    moduleTakesKey = false;
    postKey(frame.handle(), virtualKeyF4, scanKeyF4); // F4 alone closes nothing
    drain();
    EXPECT_FALSE(heard("frame", EventCloseRequest));

    postKey(frame.handle(), virtualKeyF4, scanKeyF4, platform::ModAlt);
    drain();
    EXPECT_TRUE(heard("frame", EventCloseRequest));
    EXPECT_TRUE(frame.isCreated()); // refused

    allowClose = true;
    // An earlier request is already in the log, so heard() could not tell this round apart. The
    // test looks at whether the window is gone instead.
    postKey(frame.handle(), virtualKeyF4, scanKeyF4, platform::ModAlt);
    drain();
    EXPECT_FALSE(frame.isCreated());
}

TEST_F(RoutingTest, RightButtonDownRaisesTheWindowItLandsOn) {
    LoggingWindow first("first", log), second("second", log), under("under", log), over("over", log);
    ASSERT_TRUE(createFrame(first));
    ASSERT_TRUE(createFrame(second));
    ASSERT_TRUE(createChild(under, first, {0, 0, 100, 100}));
    ASSERT_TRUE(createChild(over, first, {50, 0, 150, 100}));
    // The frame created last starts on top, so raising the first one is a visible change.
    ASSERT_EQ(video->topWindow(), second.handle());

    // x 160 is beyond both children, which end at 100 and 150, so the click lands on the frame
    // itself.
    postMouse(VideoEventType::MouseDown, first.handle(), 160, 10, platform::MouseLeft);
    drain();
    EXPECT_EQ(video->topWindow(), second.handle()); // the left button raises nothing of ours

    postMouse(VideoEventType::MouseDown, first.handle(), 160, 10, platform::MouseRight);
    drain();
    EXPECT_EQ(video->topWindow(), first.handle());
    EXPECT_TRUE(heard("first", EventBroughtToTop));

    // A child comes above its overlapping sibling: the next click in the overlap lands on it.
    postMouse(VideoEventType::MouseDown, first.handle(), 10, 10, platform::MouseRight);
    drain();
    EXPECT_TRUE(heard("under", EventBroughtToTop));
    log.clear();
    // x 60 lies in the overlap from 50 to 100. The right click before it was at x 10, where only
    // the lower child lies, so the order between the siblings must have changed for that child to
    // hear this one.
    postMouse(VideoEventType::MouseDown, first.handle(), 60, 10, platform::MouseLeft);
    drain();
    EXPECT_TRUE(heard("under", EventMouseButton));
    EXPECT_FALSE(heard("over", EventMouseButton));
}

TEST_F(RoutingTest, AMinimisedWindowHearsNoResize) {
    LoggingWindow frame("frame", log);
    ASSERT_TRUE(createFrame(frame));
    drain();
    // Counts over the whole log, which is never cleared here, so the expected values are running
    // totals: the restore adds one and the later size report another.
    auto resizes = [&] {
        std::vector<int32_t> ids = idsOf("frame");
        return std::count(ids.begin(), ids.end(), EventResized);
    };
    auto postSize = [&](VideoEventType type) {
        platform::VideoEvent event;
        event.type = type;
        event.window = frame.handle();
        event.x = 200;
        event.y = 100;
        video->post(event);
        drain();
    };
    frame.minimize();
    postSize(VideoEventType::Minimized);
    EXPECT_EQ(resizes(), 0);
    postSize(VideoEventType::Resized); // a size report that arrives while the window is still minimised
    EXPECT_EQ(resizes(), 0);
    frame.restore();
    postSize(VideoEventType::Restored);
    EXPECT_EQ(resizes(), 1);
    postSize(VideoEventType::Resized);
    EXPECT_EQ(resizes(), 2);
}

TEST_F(RoutingTest, WheelNotchesBecomeSignedDeltasTowardsTheUserNegative) {
    LoggingWindow frame("frame", log);
    ASSERT_TRUE(createFrame(frame));
    std::vector<int32_t> deltas;
    frame.onEvent = [&](int32_t id, void* data) {
        // The cast is valid only for wheel events, hence the id check first. Handling the event
        // also keeps it from the module, as the last check of this test confirms.
        if (id == EventMouseWheel) deltas.push_back(static_cast<MouseWheelEventData*>(data)->delta);
        return id == EventMouseWheel;
    };
    // One notch is 120 and the flipped direction reverses the sign: -2 flipped gives -2 * 120 * -1
    // = 240.
    struct Case {
        int y;
        uint32_t direction;
        int32_t delta;
    } cases[] = {{-1, SDL_MOUSEWHEEL_NORMAL, -120},
                 {1, SDL_MOUSEWHEEL_NORMAL, 120},
                 {1, SDL_MOUSEWHEEL_FLIPPED, -120},
                 {-2, SDL_MOUSEWHEEL_FLIPPED, 240}};
    for (const Case& c : cases) {
        // Built as an SDL event, so the translation from SDL is tested along with the routing. The
        // braces zero the fields not set below.
        SDL_Event wheel{};
        wheel.wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.windowID = frame.handle();
        wheel.wheel.y = c.y;
        wheel.wheel.direction = c.direction;
        wheel.wheel.mouseX = 10;
        wheel.wheel.mouseY = 10;
        ASSERT_TRUE(video->postSdl(wheel));
    }
    // All four events wait in the queue before the first is handled. They must arrive one by one
    // and in order, not merged into a single delta.
    drain();
    std::vector<int32_t> expected;
    for (const Case& c : cases)
        expected.push_back(c.delta);
    EXPECT_EQ(deltas, expected);
    EXPECT_FALSE(heard("module", EventMouseWheel));
}

TEST_F(RoutingTest, OutOfMemoryInAHandlerIsReportedAndCountsAsNotHandled) {
    MessageCapture messages;
    LoggingWindow frame("frame", log);
    ASSERT_TRUE(createFrame(frame));
    frame.onEvent = [&](int32_t id, void*) -> bool {
        // Thrown from inside the dispatch. It has to be caught there and turned into a message,
        // since nothing in this test catches it.
        if (id == EventKeyDown) throw std::bad_alloc();
        return false;
    };
    postKey(frame.handle(), virtualKeyA, scanKeyA);
    drain();
    // Stops the test before texts[0] is read from an empty list.
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_NE(messages.texts[0].find("Cannot process GUI event!"), std::string::npos);
    EXPECT_TRUE(frame.isCreated()); // the program goes on
}

} // namespace
