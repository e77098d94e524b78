// The scrolling base: layout and clamping, the bars it draws, thumb drags, paging with its repeat, the wheel.

#include "support/ToolkitFixture.h"

#include "xgl/src/ControlEvents.h"
#include "xgl/src/Form.h"
#include "xgl/src/SubForm.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

#include <bit>
#include <climits>
#include <vector>

namespace {

constexpr uint32_t paper = 0xFF202020;
constexpr uint32_t bar = SubForm::defaultScrollBarColour;

// A kind whose content size and line height the test sets; it records what reaches the relative-drag hooks
// and which events the base left to it.
class ScrollKind : public SubForm {
public:
    void contentSize(int32_t& width, int32_t& height) override {
        width = contentWidth;
        height = contentHeight;
    }
    int32_t lineHeight() override { return line; }
    bool dragVerticalRelative(float amount) override {
        relative.push_back(amount);
        return takesRelative;
    }
    void endRelativeDrag() override { ++relativeEnds; }
    bool handleEvent(int32_t id, void* data) override {
        if (SubForm::handleEvent(id, data)) return true;
        leftToKind.push_back(id);
        return false;
    }

    int32_t contentWidth = 100;
    int32_t contentHeight = 1000;
    int32_t line = 1;
    bool takesRelative = false;
    std::vector<float> relative;
    int32_t relativeEnds = 0;
    std::vector<int32_t> leftToKind;
};

class SubFormTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        form.setHost(&host);
        form.setSize(Size{400, 400});
        form.acquireResources();
        kind = new ScrollKind;
        kind->setBounds(Rect{0, 0, 206, 206});
        form.addControl(kind);
    }
    void TearDown() override {
        form.deleteAllControls();
        ToolkitTest::TearDown();
    }

    void setContent(int32_t width, int32_t height) {
        kind->contentWidth = width;
        kind->contentHeight = height;
        kind->updateLayout();
    }
    // Paints the control into a fresh picture (the bars of this paint become the hit-test rectangles).
    std::unique_ptr<Picture> paint() {
        auto picture = canvas(400, 400, paper);
        kind->paint(*picture);
        return picture;
    }
    bool button(int32_t x, int32_t y, int32_t action, int32_t modifiers = 0,
                int32_t which = MouseButtonLeft) {
        MouseButtonEventData data{x, y, modifiers, which, action};
        return form.event(EventMouseButton, &data);
    }
    bool moveTo(int32_t x, int32_t y, int32_t modifiers = 0) {
        MouseMoveEventData data{x, y, modifiers};
        return form.event(EventMouseMove, &data);
    }
    bool wheel(int32_t delta, int32_t modifiers = 0) {
        MouseWheelEventData data{50, 50, modifiers, delta};
        return form.event(EventMouseWheel, &data);
    }
    // One host tick each; the paging timer of period 5 reaches the control on every sixth.
    void tick(int32_t ticks) {
        for (int32_t i = 0; i < ticks; ++i)
            form.event(EventTimer, nullptr);
    }

    RecordingHost host;
    Form form;
    ScrollKind* kind = nullptr;
};

TEST_F(SubFormTest, LaysOutContentAndBarsAndClampsTheOffsets) {
    struct Case {
        int32_t width, height;
        bool vertical, horizontal;
        Rect content;
        int32_t minX, minY;
    };
    // The control is 206 x 206: 200 x 200 inside the margins, 185 beside a bar.
    const Case cases[] = {
        {100, 1000, true, false, {3, 3, 188, 203}, 0, -800},
        {100, 200, false, false, {3, 3, 203, 203}, 0, 0},
        {100, 201, true, false, {3, 3, 188, 203}, 0, -1},
        {186, 201, true, true, {3, 3, 188, 188}, -1, -16},   // the vertical bar makes the content too wide
        {300, 195, true, true, {3, 3, 188, 188}, -115, -10}, // the horizontal bar makes it too high
        {300, 185, false, true, {3, 3, 203, 188}, -100, 0},
        {0, 0, false, false, {3, 3, 203, 203}, 0, 0},
    };
    for (const Case& c : cases) {
        setContent(c.width, c.height);
        EXPECT_EQ(kind->verticalBarShown(), c.vertical) << c.width << "x" << c.height;
        EXPECT_EQ(kind->horizontalBarShown(), c.horizontal) << c.width << "x" << c.height;
        EXPECT_EQ(kind->contentRect(), c.content) << c.width << "x" << c.height;
        kind->scrollTo(INT_MIN, INT_MIN);
        EXPECT_EQ(kind->scrollX(), c.minX) << c.width << "x" << c.height;
        EXPECT_EQ(kind->scrollY(), c.minY) << c.width << "x" << c.height;
        kind->scrollTo(INT_MAX, 7);
        EXPECT_EQ(kind->scrollX(), 0);
        EXPECT_EQ(kind->scrollY(), 0);
    }
    // Content that shrinks pulls the offsets back into range on the next layout.
    setContent(100, 1000);
    kind->scrollTo(0, -700);
    setContent(100, 300);
    EXPECT_EQ(kind->scrollY(), -100);
    EXPECT_EQ(SubForm::defaultScrollAreaColour, 0xFFD0D0E0u);
    EXPECT_EQ(kind->scrollBarSpace(), 15);
}

TEST_F(SubFormTest, DrawsTheOutlineWithoutCornersAndAThumbInProportion) {
    setContent(100, 1000);
    auto picture = paint();
    // Outline (191, 3) - (203, 203); inner track 196 high; thumb trunc(0.2 x 196) = 39 at the top.
    EXPECT_EQ(kind->verticalTrack(), (Rect{193, 5, 201, 201}));
    EXPECT_EQ(kind->verticalThumb(), (Rect{193, 5, 201, 44}));
    EXPECT_EQ(kind->horizontalTrack(), Rect{});
    EXPECT_EQ(pixelAt(*picture, 191, 3), paper); // the cut corners
    EXPECT_EQ(pixelAt(*picture, 202, 202), paper);
    EXPECT_EQ(pixelAt(*picture, 192, 3), bar);
    EXPECT_EQ(pixelAt(*picture, 201, 202), bar);
    EXPECT_EQ(pixelAt(*picture, 191, 4), bar);
    EXPECT_EQ(pixelAt(*picture, 202, 201), bar);
    EXPECT_EQ(pixelAt(*picture, 192, 100), paper); // between outline and track
    EXPECT_EQ(pixelAt(*picture, 197, 5), bar);
    EXPECT_EQ(pixelAt(*picture, 197, 43), bar);
    EXPECT_EQ(pixelAt(*picture, 197, 44), paper);
    EXPECT_EQ(pixelAt(*picture, 100, 100), paper); // the content is the kind's

    // At the far end the thumb ends at the track's end: offset trunc(800 / 800 x 157) = 157.
    kind->scrollTo(0, -800);
    paint();
    EXPECT_EQ(kind->verticalThumb(), (Rect{193, 162, 201, 201}));

    // Both bars: the horizontal one spans the content's width below it.
    setContent(1000, 1000);
    kind->scrollTo(0, 0);
    picture = paint();
    EXPECT_EQ(kind->horizontalTrack(), (Rect{5, 193, 186, 201}));
    EXPECT_EQ(kind->horizontalThumb(), (Rect{5, 193, 38, 201})); // trunc(0.185 x 181) = 33
    EXPECT_EQ(kind->verticalTrack(), (Rect{193, 5, 201, 186}));

    // A content rectangle of 4 pixels or less draws nothing and keeps the last bars for the mouse.
    kind->setBounds(Rect{0, 0, 206, 10});
    picture = paint();
    EXPECT_EQ(pixelAt(*picture, 197, 5), paper);
    EXPECT_EQ(kind->horizontalTrack(), (Rect{5, 193, 186, 201}));
}

TEST_F(SubFormTest, PagingStepsByEightyFivePercentAndRepeatsUntilTheThumbPassesThePoint) {
    setContent(100, 1000);
    paint();
    EXPECT_TRUE(button(197, 150, MouseActionDown));
    EXPECT_EQ(kind->scrollY(), -169);
    EXPECT_TRUE(kind->isRepeating());
    EXPECT_EQ(form.focusControl(), kind);
    EXPECT_EQ(form.timerCount(), 1u);

    // Timer 0 of period 5 arrives every sixth tick; every fifth of its events pages again, judged by the
    // thumb of the last paint: thumbs 38-77, 71-110, 104-143 lie above y 150, 137-176 does not.
    std::vector<int32_t> offsets;
    for (int32_t event = 1; event <= 20; ++event) {
        tick(6);
        paint();
        offsets.push_back(kind->scrollY());
    }
    const std::vector<int32_t> expected = {-169, -169, -169, -169, -338, -338, -338, -338, -338, -507,
                                           -507, -507, -507, -507, -676, -676, -676, -676, -676, -676};
    EXPECT_EQ(offsets, expected);

    // The release that ends paging is also the kind's.
    EXPECT_FALSE(button(197, 150, MouseActionUp));
    EXPECT_FALSE(kind->isRepeating());
    EXPECT_EQ(form.focusControl(), nullptr);
    EXPECT_EQ(form.timerCount(), 0u);
    EXPECT_EQ(kind->leftToKind.back(), EventMouseButton);

    // Above the thumb the step is positive.
    paint();
    EXPECT_TRUE(button(197, 10, MouseActionDown));
    EXPECT_EQ(kind->scrollY(), -676 + 169);
    button(197, 10, MouseActionUp);
}

TEST_F(SubFormTest, HorizontalPagingStepsByTheContentHeight) {
    kind->setBounds(Rect{0, 0, 206, 106}); // content rectangle 200 x 85 above the bar
    setContent(1000, 50);
    paint();
    ASSERT_TRUE(kind->horizontalBarShown());
    ASSERT_FALSE(kind->verticalBarShown());
    const int32_t y = kind->horizontalTrack().top + 2;
    EXPECT_TRUE(button(150, y, MouseActionDown));
    EXPECT_EQ(kind->scrollX(), -72); // trunc(85 x 0.85), not 85 % of the width
    button(150, y, MouseActionUp);
}

TEST_F(SubFormTest, AShortThumbIsGrabbedWithinSixteenPixels) {
    setContent(100, 6000);
    paint();
    ASSERT_EQ(kind->verticalThumb(), (Rect{193, 5, 201, 11})); // trunc(200 / 6000 x 196) = 6
    struct Case {
        int32_t y;
        bool grabs;
    };
    // The grab area is (5 + 11 + 16) / 2 = 16 at the bottom, 0 at the top.
    for (const Case c : {Case{0, true}, Case{8, true}, Case{15, true}, Case{16, false}, Case{30, false}}) {
        kind->scrollTo(0, 0);
        paint();
        button(197, c.y, MouseActionDown);
        EXPECT_EQ(kind->isDraggingVertical(), c.grabs) << c.y;
        EXPECT_EQ(kind->isRepeating(), !c.grabs && c.y >= 5) << c.y;
        button(197, c.y, MouseActionUp);
        EXPECT_FALSE(kind->isDraggingVertical());
        EXPECT_EQ(form.focusControl(), nullptr);
    }
}

TEST_F(SubFormTest, ShiftDragsATenthAsFarWithoutAJumpWhenShiftChanges) {
    setContent(100, 1000);
    paint();
    ASSERT_TRUE(button(197, 20, MouseActionDown));
    ASSERT_TRUE(kind->isDraggingVertical());
    // The view moves by 1 / ratio per pixel, the ratio 0.2 held as a float: 20 pixels give trunc(-99.99...).
    const double perPixel = 1.0 / static_cast<double>(0.2f);
    const double fine = static_cast<double>(0.1f);
    EXPECT_TRUE(moveTo(197, 40));
    EXPECT_EQ(kind->scrollY(), static_cast<int32_t>(-20 * perPixel));
    const int32_t coarse = kind->scrollY();
    EXPECT_TRUE(moveTo(197, 41, KeyShift)); // Shift pressed: a new origin here, no jump
    EXPECT_EQ(kind->scrollY(), coarse);
    EXPECT_TRUE(moveTo(197, 61, KeyShift));
    EXPECT_EQ(kind->scrollY(), static_cast<int32_t>(coarse - 20 * perPixel * fine));
    const int32_t fineEnd = kind->scrollY();
    EXPECT_NEAR(fineEnd - coarse, coarse / 10, 1);
    EXPECT_TRUE(moveTo(197, 61)); // Shift released: no jump either
    EXPECT_EQ(kind->scrollY(), fineEnd);
    EXPECT_TRUE(moveTo(197, 2000)); // far beyond the end: clamped
    EXPECT_EQ(kind->scrollY(), -800);
    EXPECT_TRUE(moveTo(197, -2000));
    EXPECT_EQ(kind->scrollY(), 0);
    EXPECT_TRUE(button(197, -2000, MouseActionUp));
    EXPECT_FALSE(kind->isDraggingVertical());
    EXPECT_EQ(form.focusControl(), nullptr);

    // Without a drag, moves over a track are the base's, others the kind's.
    EXPECT_TRUE(moveTo(197, 100));
    EXPECT_FALSE(moveTo(100, 100));
}

TEST_F(SubFormTest, ACtrlGrabbedThumbGoesToTheKindInsteadOfScrolling) {
    setContent(100, 1000);
    paint();
    ASSERT_TRUE(button(197, 20, MouseActionDown, KeyCtrl));
    EXPECT_TRUE(moveTo(197, 70));
    EXPECT_TRUE(moveTo(197, 80, KeyShift)); // Shift does not re-anchor a relative drag
    EXPECT_EQ(kind->scrollY(), 0);
    ASSERT_EQ(kind->relative.size(), 2u);
    EXPECT_FLOAT_EQ(kind->relative[0], -50.0f / 200.0f);
    EXPECT_FLOAT_EQ(kind->relative[1], 0.05f * -60.0f / 200.0f);
    EXPECT_TRUE(button(197, 80, MouseActionUp));
    EXPECT_EQ(kind->relativeEnds, 1);
}

TEST_F(SubFormTest, TheLostCaptureEndsADragOrPaging) {
    setContent(100, 1000);
    // A thumb drag, a drag handed to the kind (grabbed with Ctrl) and paging: the window loses the mouse
    // capture (no release comes), and later moves and ticks scroll nothing.
    for (const int32_t modifiers : {0, int32_t{KeyCtrl}}) {
        kind->scrollTo(0, 0);
        paint();
        ASSERT_TRUE(button(197, 20, MouseActionDown, modifiers));
        ASSERT_TRUE(kind->isDraggingVertical());
        moveTo(197, 40, modifiers);
        const int32_t dragged = kind->scrollY();
        kind->leftToKind.clear();
        form.event(NotifyActivated, nullptr);
        EXPECT_FALSE(kind->isDraggingVertical()) << modifiers;
        EXPECT_EQ(form.focusControl(), nullptr) << modifiers;
        EXPECT_EQ(kind->leftToKind, std::vector<int32_t>{NotifyActivated}) << "the kind hears of it too";
        EXPECT_FALSE(moveTo(100, 100, modifiers));
        EXPECT_EQ(kind->scrollY(), dragged) << modifiers;
    }
    EXPECT_EQ(kind->relativeEnds, 1) << "the kind's drag is ended";
    EXPECT_EQ(kind->relative.size(), 1u);

    kind->scrollTo(0, 0);
    paint();
    ASSERT_TRUE(button(197, 150, MouseActionDown));
    ASSERT_TRUE(kind->isRepeating());
    form.event(NotifyActivated, nullptr);
    EXPECT_FALSE(kind->isRepeating());
    EXPECT_EQ(form.timerCount(), 0u);
    tick(60);
    paint();
    EXPECT_EQ(kind->scrollY(), -169) << "no more pages";
}

TEST_F(SubFormTest, TheWheelScrollsLinesPagesOrSideways) {
    setContent(1000, 1000);
    kind->line = 14;
    struct Case {
        int32_t delta, modifiers;
        int32_t x, y;
    };
    // From (-100, -100); the content rectangle is 185 wide.
    for (const Case& c : {Case{120, 0, -100, -86}, Case{-240, 0, -100, -128}, Case{120, KeyShift, -114, -100},
                          Case{-240, KeyShift, -72, -100}, Case{120, KeyCtrl, -100, 0},
                          Case{-120, KeyCtrl, -100, -285}, Case{60, 0, -100, -93}, Case{1, 0, -100, -100}}) {
        kind->scrollTo(-100, -100);
        EXPECT_TRUE(wheel(c.delta, c.modifiers)) << c.delta << " " << c.modifiers;
        EXPECT_EQ(kind->scrollX(), c.x) << c.delta << " " << c.modifiers;
        EXPECT_EQ(kind->scrollY(), c.y) << c.delta << " " << c.modifiers;
    }
    // Content that fits: handled, nothing moves.
    setContent(10, 10);
    EXPECT_TRUE(wheel(-120));
    EXPECT_EQ(kind->scrollY(), 0);
}

TEST_F(SubFormTest, OtherEventsAndButtonsAreTheKinds) {
    setContent(100, 1000);
    paint();
    kind->leftToKind.clear();
    EXPECT_FALSE(button(197, 100, MouseActionDown, 0, MouseButtonRight));
    EXPECT_FALSE(button(50, 50, MouseActionDown)); // a left press on the content
    KeyDownEventData key{13, -1, true};
    EXPECT_FALSE(form.event(EventKeyDown, &key));
    std::erase(kind->leftToKind, EventMouseEnter);
    EXPECT_EQ(kind->leftToKind, (std::vector<int32_t>{EventMouseButton, EventMouseButton, EventKeyDown}));
    EXPECT_EQ(kind->scrollY(), 0);
}

TEST_F(SubFormTest, FarOffRectanglesAndHugeContentStayInRange) {
    // Rectangles from a hostile form resource, content sizes at the limits: nothing overflows.
    const Rect rects[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                          {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX},
                          {INT_MIN, 0, INT_MIN + 30, 300},
                          {10, 10, 0, 0}};
    for (const Rect& rect : rects) {
        kind->setBounds(rect);
        for (int32_t size : {0, 1, INT_MAX}) {
            setContent(size, size);
            paint();
            kind->scrollTo(INT_MIN, INT_MIN);
            EXPECT_LE(kind->scrollX(), 0);
            EXPECT_LE(kind->scrollY(), 0);
            wheel(INT_MAX, KeyCtrl);
            paint();
            button(kind->verticalThumb().left, kind->verticalThumb().top, MouseActionDown);
            moveTo(INT_MAX, INT_MIN, KeyShift);
            button(0, 0, MouseActionUp);
            EXPECT_LE(kind->scrollY(), 0);
        }
    }
}

} // namespace
