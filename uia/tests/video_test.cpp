/*
 * Drives the headless video backend through its event queue, painting, presenting and window
 * creation, then the message loop above it and the clipping arithmetic alone. Most cases post or
 * invalidate something and read the result back through next(), which waits up to a point on a
 * virtual clock. A wait that finds nothing leaves the clock at its deadline, so the cases can
 * check exact times. Paint is not posted like other events: it arises from a visible window's
 * pending area once no queued event is due.
 */
#include "support/HeadlessApp.h"

#include "uia/src/MessageLoop.h"
#include "uia/src/Window.h"
#include "uia/src/WindowEventSink.h"

#include "platform/video/WindowPaintState.h"

namespace {

using platform::VideoEvent;
using platform::VideoEventType;
using platform::VideoRect;
using platform::WaitResult;

class HeadlessVideoTest : public HeadlessAppTest {
protected:
    // Shows the window at once because a hidden one gets no Paint. The first paint then covers the
    // whole client area, so 64 by 32 gives right 64 and bottom 32.
    platform::WindowHandle openWindow(int width, int height) {
        platform::WindowDesc desc;
        desc.width = width;
        desc.height = height;
        platform::WindowHandle window = video->createWindow(desc);
        video->showWindow(window, true);
        return window;
    }
    // The deadline is a point on the virtual clock, not a length of time: with the clock at 40,
    // next(200) waits at most until 200. A wait that reaches it is turned into type None, so a
    // test compares one value instead of two.
    VideoEvent next(uint64_t deadline = 1000) {
        VideoEvent event;
        if (video->waitEvent(event, deadline) == WaitResult::Deadline) event.type = VideoEventType::None;
        return event;
    }
};

TEST_F(HeadlessVideoTest, PaintComesOnlyWhenNothingElseWaits) {
    platform::WindowHandle window = openWindow(64, 32);
    // The window already owes a paint from being shown, yet the key posted after that comes out
    // first.
    VideoEvent key;
    key.type = VideoEventType::KeyDown;
    key.window = window;
    video->post(key);
    EXPECT_EQ(next().type, VideoEventType::KeyDown);
    VideoEvent paint = next();
    EXPECT_EQ(paint.type, VideoEventType::Paint);
    EXPECT_EQ(paint.paintRect.right, 64);
    EXPECT_EQ(paint.paintRect.bottom, 32);
    // One beginPaint and endPaint pair settles the pending area, so the second beginPaint gets an
    // empty rectangle and no further Paint is due.
    EXPECT_EQ(video->beginPaint(window).width(), 64);
    video->endPaint(window);
    EXPECT_TRUE(video->beginPaint(window).empty());
    EXPECT_EQ(next(40).type, VideoEventType::None); // nothing left: the clock runs to the deadline
    EXPECT_EQ(video->nowMs(), 40u);

    // Pending areas join into one bounding rectangle: left is min(2, 10), top min(2, 1), right
    // max(4, 12) and bottom max(4, 3). The third lies beyond the 64 by 32 client area and must add
    // nothing, or right would grow past 12.
    VideoRect a{2, 2, 4, 4}, b{10, 1, 12, 3}, outside{100, 100, 120, 120};
    video->invalidate(window, &a);
    video->invalidate(window, &b);
    video->invalidate(window, &outside);
    paint = next();
    EXPECT_EQ(paint.paintRect.left, 2);
    EXPECT_EQ(paint.paintRect.top, 1);
    EXPECT_EQ(paint.paintRect.right, 12);
    EXPECT_EQ(paint.paintRect.bottom, 4);
}

TEST_F(HeadlessVideoTest, HiddenWindowsAreNotPainted) {
    platform::WindowDesc desc;
    platform::WindowHandle window = video->createWindow(desc);
    // An invalidated area alone is not enough: while the window is hidden, the wait runs out at 10
    // without a Paint.
    video->invalidate(window, nullptr);
    EXPECT_EQ(next(10).type, VideoEventType::None);
    video->showWindow(window, true);
    EXPECT_EQ(next(20).type, VideoEventType::Paint);
}

TEST_F(HeadlessVideoTest, DeadlineComesFirstEvenWhileEventsWait) {
    VideoEvent late;
    late.type = VideoEventType::MouseMove;
    // The second argument is the time the event falls due. A wait until 40 cannot see it, and the
    // wait until 200 stops the clock at 100, where the event lies.
    video->post(late, 100);
    EXPECT_EQ(next(40).type, VideoEventType::None);
    EXPECT_EQ(video->nowMs(), 40u);
    EXPECT_EQ(next(200).type, VideoEventType::MouseMove);
    EXPECT_EQ(video->nowMs(), 100u);
    video->post(late);
    video->advanceClock(500);
    EXPECT_EQ(next(200).type, VideoEventType::None); // the tick is overdue: it goes first
    // Giving way to the deadline does not lose the event: it stays queued for the next wait.
    EXPECT_EQ(next(2000).type, VideoEventType::MouseMove);
}

TEST_F(HeadlessVideoTest, PresentCopiesTheClippedPicture) {
    platform::WindowHandle window = openWindow(8, 4);
    // Pixel i holds (i + 1) << 16, so the 18 pixels all differ and none equals the cleared colour.
    // A pixel taken from the wrong place therefore shows up.
    std::vector<uint32_t> picture(6 * 3);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = 0x00010000u * static_cast<uint32_t>(i + 1);
    struct Case {
        VideoRect src;
        int destX, destY;
        // The first number is x + y * 8 in the client, the second x + y * 6 in the picture. In the
        // second case the source {4, 2, 9, 9} is cut to x 4 and 5 in row 2, giving indexes 16 and
        // 17. In the fourth, picture pixel 0 lies two right and one down from the source corner,
        // so it lands at 2 + 8.
        std::vector<std::pair<int, int>> changed; // client pixel (x, y) -> picture index at [1]
    };
    // Each case paints into a cleared window and checks every client pixel.
    const Case cases[] = {
        {{0, 0, 2, 1}, 0, 0, {{0, 0}, {1, 1}}},
        {{4, 2, 9, 9}, 6, 3, {{6 + 3 * 8, 16}, {7 + 3 * 8, 17}}}, // cut by the picture and the client
        {{0, 0, 6, 3}, -5, -2, {{0, 17}}},                        // only the last pixel lands
        {{-2, -1, 1, 1}, 0, 0, {{2 + 8, 0}}},                     // source corner outside the picture
        {{3, 0, 2, 1}, 0, 0, {}},                                 // empty source
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> clear(8 * 4, 0);
        video->present(window, clear.data(), 8, 4, 8, 0, 0, VideoRect{0, 0, 8, 4});
        video->present(window, picture.data(), 6, 3, 6, c.destX, c.destY, c.src);
        std::vector<uint32_t> shown;
        int width = 0, height = 0;
        ASSERT_TRUE(video->readWindowPixels(window, shown, width, height));
        // Pixels read back are expected to be opaque, though both the cleared window and the
        // picture were presented with a zero top byte.
        std::vector<uint32_t> expected(8 * 4, 0xFF000000u);
        for (auto& [at, index] : c.changed)
            expected[at] = picture[index] | 0xFF000000u;
        EXPECT_EQ(shown, expected) << c.src.left << "," << c.src.top << " at " << c.destX << "," << c.destY;
    }
    // Nothing is checked after these three calls: a null picture, too short a stride and an
    // unknown handle only have to return.
    video->present(window, nullptr, 6, 3, 6, 0, 0, VideoRect{0, 0, 6, 3});
    video->present(window, picture.data(), 6, 3, 5, 0, 0, VideoRect{0, 0, 6, 3}); // stride below width
    video->present(99, picture.data(), 6, 3, 6, 0, 0, VideoRect{0, 0, 6, 3});
}

TEST_F(HeadlessVideoTest, RefusesUnusableWindowSizes) {
    platform::WindowDesc desc;
    desc.width = 0;
    EXPECT_EQ(video->createWindow(desc), platform::kNoWindow);
    // The product is 10,000,000,000 pixels, more than a 32-bit count can hold.
    desc.width = 100000;
    desc.height = 100000;
    EXPECT_EQ(video->createWindow(desc), platform::kNoWindow);
}

// Claims every event except Quit. Returning false for Quit leaves it to the loop, without which
// run() would not end here.
class RecordingSink : public WindowEventSink {
public:
    std::vector<VideoEventType> seen;
    bool handleVideoEvent(const VideoEvent& event) override {
        seen.push_back(event.type);
        return event.type != VideoEventType::Quit;
    }
};

TEST_F(HeadlessVideoTest, LoopHandsEventsToTheWindowLayer) {
    TestModule* module = registerModule();
    RecordingSink sink;
    // The sink is shared by the whole window layer and this one is a local object, so the previous
    // sink is put back before the test ends.
    WindowEventSink* previous = setWindowEventSink(&sink);
    Window window;
    ASSERT_TRUE(window.create(platform::WindowDesc{}));
    window.show();
    VideoEvent event;
    event.type = VideoEventType::MouseDown;
    // Due at 10, so the paint owed since show() comes before it in the recorded order.
    video->post(event, 10);
    event.type = VideoEventType::Quit;
    video->post(event, 20);
    module->run(); // the sink leaves Quit to the loop, which asks the module to quit
    setWindowEventSink(previous);
    EXPECT_EQ(sink.seen, (std::vector<VideoEventType>{VideoEventType::Paint, VideoEventType::MouseDown,
                                                      VideoEventType::Quit}));
}

TEST_F(HeadlessVideoTest, DestroyingTheMainWindowEndsTheLoop) {
    TestModule* module = registerModule();
    // Allocated on the heap because deleting it while it is the module's main window is the step
    // under test. The module must drop its pointer as well as ask to quit.
    auto* window = new Window;
    ASSERT_TRUE(window->create(platform::WindowDesc{}));
    module->setMainWindow(window);
    delete window;
    EXPECT_TRUE(module->quitRequested());
    EXPECT_EQ(module->mainWindow(), nullptr);
}

TEST(ClipBlitTest, HostileNumbersStayInside) {
    uint32_t pixel = 0;
    platform::BlitArea area;
    const int big = 0x7FFFFFFF;
    EXPECT_FALSE(platform::clipBlit(&pixel, 1, 1, 1, big, big, VideoRect{0, 0, 1, 1}, 10, 10, area));
    EXPECT_FALSE(platform::clipBlit(&pixel, 1, 1, 1, -big, 0, VideoRect{0, 0, 1, 1}, 10, 10, area));
    EXPECT_FALSE(platform::clipBlit(&pixel, -1, 1, 1, 0, 0, VideoRect{0, 0, 1, 1}, 10, 10, area));
    EXPECT_FALSE(platform::clipBlit(&pixel, 1, 1, 1, 0, 0, VideoRect{-big, -big, big, big}, 10, 10, area));
    // The source spans 4294967294 columns, too many for an int, but its corner and the destination
    // cancel out: picture pixel (0, 0) lands at client (0, 0), leaving one pixel to copy.
    ASSERT_TRUE(platform::clipBlit(&pixel, 1, 1, 1, -big, -5, VideoRect{-big, -5, big, big}, 10, 10, area));
    EXPECT_EQ(area.width, 1);
    EXPECT_EQ(area.height, 1);
}

} // namespace
