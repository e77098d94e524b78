// Form hosts and views: slots and stacking, rendering of dirty areas at the forms' offsets, keyboard focus
// and grab, the mouse grab, event routing, and forms or controls that go away in the middle of it all.

#include "support/RecordingWindow.h"
#include "support/ToolkitFixture.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/SwatchControl.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"
#include "xgl/src/FormView.h"
#include "xgl/src/Switch.h"

#include "gp/src/Common/BinaryStream.h"
#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t red = 0xFFE00000;
constexpr uint32_t blue = 0xFF0000E0;
constexpr uint32_t green = 0xFF00C000;
constexpr uint32_t grey = 0xFF606060;

// Acts on one notification (NotifyActivated unless told).
class Listener : public ControlListener {
public:
    explicit Listener(std::function<void()> action, int32_t notification = NotifyActivated)
        : action_(std::move(action)), notification_(notification) {}
    bool onControlEvent(int32_t, int32_t notification, const void*) override {
        if (notification != notification_) return false;
        action_();
        return true;
    }

private:
    std::function<void()> action_;
    int32_t notification_;
};

// Rectangles as a sorted list, to compare what was invalidated regardless of order.
std::vector<Rect> sorted(std::vector<Rect> rects) {
    std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) {
        return std::tie(a.top, a.left, a.bottom, a.right) < std::tie(b.top, b.left, b.bottom, b.right);
    });
    return rects;
}

class FormViewTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        registerControlKind(SwatchControl::name, SwatchControl::create);
        site = std::make_unique<RecordingSite>(provider.get());
        site->shown = &window;
        view = site->view();
    }
    void TearDown() override {
        site.reset();
        forms.clear();
        ResourceTest::TearDown();
    }

    // A form of that size and background colour that holds its resources (not yet hosted).
    Form& makeForm(int32_t width, int32_t height, uint32_t colour) {
        forms.push_back(std::make_unique<Form>());
        Form& form = *forms.back();
        form.setResourceProvider(provider.get());
        form.setSize(Size{width, height});
        form.background().setColour(colour);
        form.acquireResources();
        return form;
    }
    SwatchControl* addSwatch(Form& form, int32_t id, Rect rect, uint32_t colour = green) {
        auto* control = new SwatchControl;
        control->setId(id);
        control->setBounds(rect);
        control->setColour(colour);
        form.addControl(control);
        return control;
    }
    bool click(int32_t x, int32_t y, int32_t action = MouseActionDown) {
        MouseButtonEventData data{x, y, 0, MouseButtonLeft, action};
        return view->handleEvent(EventMouseButton, &data);
    }
    bool key(int32_t code) {
        KeyDownEventData data{code, -1, true};
        return view->handleEvent(EventKeyDown, &data);
    }
    uint32_t shown(int32_t x, int32_t y) { return pixelAt(view->backBuffer(), x, y); }
    Rect slotOf(const Form& form) {
        Rect rect;
        EXPECT_TRUE(view->formRect(&form, rect));
        return rect;
    }

    RecordingWindow window;
    std::unique_ptr<RecordingSite> site;
    FormView* view = nullptr;
    std::vector<std::unique_ptr<Form>> forms;
};

TEST_F(FormViewTest, StacksShownFormsAndDrawsThemAtTheirOffsets) {
    Form& top = makeForm(120, 100, red);
    Form& below = makeForm(80, 50, blue);
    ASSERT_TRUE(view->appendForm(&top, true));
    ASSERT_TRUE(view->appendForm(&below, true));
    EXPECT_EQ(slotOf(top), (Rect{0, 0, 120, 100}));
    EXPECT_EQ(slotOf(below), (Rect{0, 100, 80, 150}));
    EXPECT_EQ(view->contentSize(), (Size{120, 150}));
    EXPECT_EQ(view->backBuffer().width(), 120u);
    EXPECT_EQ(view->backBuffer().height(), 150u);
    // The window's client area follows the content; the view rendered before it resized the window.
    EXPECT_EQ(window.recorder.client, (WindowSize{120, 150}));
    EXPECT_EQ(shown(10, 10), red);
    EXPECT_EQ(shown(10, 120), blue);
    EXPECT_EQ(view->formAt(Point{10, 120}), &below);
    EXPECT_EQ(view->formAt(Point{100, 120}), nullptr);

    // Hiding the first moves the second up; showing it again restores the order of adding.
    view->showForm(&top, false);
    EXPECT_EQ(slotOf(below), (Rect{0, 0, 80, 50}));
    EXPECT_EQ(view->contentSize(), (Size{80, 50}));
    EXPECT_EQ(window.recorder.client, (WindowSize{80, 50}));
    view->render(view->backBuffer(), false);
    EXPECT_EQ(shown(10, 10), blue);
    EXPECT_EQ(view->formAt(Point{10, 10}), &below);
    view->switchForms(&below, &top);
    EXPECT_EQ(slotOf(top), (Rect{0, 0, 120, 100}));
    EXPECT_EQ(view->contentSize(), (Size{120, 100}));
    view->showForm(&below, true);
    EXPECT_EQ(slotOf(below), (Rect{0, 100, 80, 150}));

    // A size change of a hosted form moves the ones below it.
    view->setFormSize(&top, 120, 60);
    EXPECT_EQ(slotOf(below), (Rect{0, 60, 80, 110}));
    top.setSize(Size{120, 70});
    view->updateFormRect(&top);
    EXPECT_EQ(slotOf(below), (Rect{0, 70, 80, 120}));

    // Without auto-size the window is not resized but redrawn whole.
    view->setAutoSizeWindow(false);
    const int resizes = window.recorder.resizes;
    view->showForm(&top, false);
    EXPECT_EQ(window.recorder.resizes, resizes);
    EXPECT_GT(window.recorder.wholeInvalidations, 0);
}

TEST_F(FormViewTest, RendersOnlyWhatChangedAndInvalidatesExactlyThat) {
    Form& top = makeForm(120, 100, red);
    Form& below = makeForm(120, 50, blue);
    SwatchControl* first = addSwatch(top, 1, Rect{10, 10, 40, 40});
    SwatchControl* second = addSwatch(top, 2, Rect{50, 10, 80, 40});
    SwatchControl* third = addSwatch(below, 3, Rect{20, 5, 60, 25});
    view->appendForm(&top, true);
    view->appendForm(&below, true);
    view->tickForms(nullptr);
    EXPECT_EQ(shown(20, 20), green);
    EXPECT_EQ(shown(30, 110), green);

    window.recorder.invalidated.clear();
    first->paints = second->paints = third->paints = 0;
    first->setColour(0xFF123456);
    third->setColour(0xFF654321);
    view->tickForms(nullptr);
    EXPECT_EQ(sorted(window.recorder.invalidated), (std::vector<Rect>{{10, 10, 40, 40}, {20, 105, 60, 125}}));
    EXPECT_EQ(first->paints, 1);
    EXPECT_EQ(second->paints, 0);
    EXPECT_EQ(third->paints, 1);
    EXPECT_EQ(shown(20, 20), 0xFF123456u);
    EXPECT_EQ(shown(30, 110), 0xFF654321u);

    // Nothing dirty: nothing drawn, nothing invalidated.
    window.recorder.invalidated.clear();
    view->tickForms(nullptr);
    EXPECT_TRUE(window.recorder.invalidated.empty());
    EXPECT_EQ(first->paints, 1);

    // A render from inside a layout change or a paint does nothing; a whole render redraws everything.
    view->raiseLayoutDepth();
    first->setColour(red);
    EXPECT_FALSE(view->render(view->backBuffer(), false));
    view->lowerLayoutDepth();
    EXPECT_TRUE(view->render(view->backBuffer(), true));
    EXPECT_EQ(sorted(window.recorder.invalidated), (std::vector<Rect>{{0, 0, 120, 100}, {0, 100, 120, 150}}));
    EXPECT_EQ(second->paints, 1);

    // Without a window the view still renders.
    site->shown = nullptr;
    second->setColour(blue);
    EXPECT_TRUE(view->render(view->backBuffer(), false));
    EXPECT_EQ(shown(60, 20), blue);
}

TEST_F(FormViewTest, RefusesASixtyFifthForm) {
    for (uint32_t i = 0; i < FormHost::maxForms; ++i)
        ASSERT_TRUE(view->appendForm(&makeForm(4, 1, red), true)) << i;
    Form& extra = makeForm(4, 1, blue);
    EXPECT_FALSE(view->appendForm(&extra, true));
    EXPECT_FALSE(view->addForm(&extra, Rect{0, 0, 4, 1}, true));
    EXPECT_FALSE(view->loadAndAppendForm(&extra, 20, true));
    EXPECT_EQ(view->formCount(), FormHost::maxForms);
    EXPECT_EQ(extra.host(), nullptr);
    EXPECT_EQ(view->contentSize(), (Size{4, 64}));
    view->removeForm(forms[10].get());
    EXPECT_TRUE(view->appendForm(&extra, true));
}

// A form talks to one host: added to a second one it moves there, and the first keeps nothing of it (no
// slot, focus or grab), so deleting the form later leaves nothing dangling in either.
TEST_F(FormViewTest, AFormAddedToAnotherHostMovesThere) {
    RecordingWindow otherWindow;
    RecordingSite otherSite(provider.get());
    otherSite.shown = &otherWindow;
    FormView* other = otherSite.view();
    Form& stays = makeForm(120, 40, blue);
    Form& moving = makeForm(120, 100, red);
    SwatchControl* control = addSwatch(moving, 1, Rect{10, 10, 40, 40});
    control->setFocusable(true);
    view->appendForm(&moving, true);
    view->appendForm(&stays, true);
    click(20, 20);
    ASSERT_EQ(view->keyboardFocusControl(), control);
    control->setFocus(); // the mouse grab as well
    ASSERT_EQ(view->focusForm(), &moving);

    EXPECT_TRUE(other->addForm(&moving, Rect{0, 0, 120, 100}, true));
    EXPECT_EQ(moving.host(), other);
    EXPECT_FALSE(view->hostsForm(&moving));
    EXPECT_EQ(view->formCount(), 1u);
    EXPECT_EQ(view->focusForm(), nullptr);
    EXPECT_EQ(view->keyboardFocusControl(), nullptr);
    EXPECT_FALSE(control->isFocused());
    EXPECT_EQ(slotOf(stays), (Rect{0, 0, 120, 40})) << "the first view stacks what it still shows";
    EXPECT_TRUE(other->hostsForm(&moving));
    EXPECT_TRUE(moving.isActive());
    EXPECT_TRUE(moving.holdsResources()) << "moved, not released";

    // Clicks in the first view no longer reach it; in the second they do.
    click(20, 20);
    EXPECT_EQ(view->keyboardFocusControl(), nullptr);
    MouseButtonEventData press{20, 20, 0, MouseButtonLeft, MouseActionDown};
    other->handleEvent(EventMouseButton, &press);
    EXPECT_EQ(other->keyboardFocusControl(), control);

    // Gone from the second host, it is gone from both.
    forms.erase(std::find_if(forms.begin(), forms.end(), [&](auto& f) { return f.get() == &moving; }));
    EXPECT_EQ(other->formCount(), 0u);
    EXPECT_EQ(view->formCount(), 1u);
    view->render(view->backBuffer(), true);
    other->render(other->backBuffer(), true);
}

TEST_F(FormViewTest, AFormWithoutProviderTakesTheSitesAndARemovedFormLetsGo) {
    forms.push_back(std::make_unique<Form>());
    Form& bare = *forms.back();
    view->appendForm(&bare, true);
    EXPECT_EQ(bare.resourceProvider(), provider.get());
    EXPECT_EQ(bare.host(), view);
    view->removeForm(&bare);
    EXPECT_EQ(bare.host(), nullptr);
    EXPECT_FALSE(bare.isActive());
    EXPECT_EQ(view->formCount(), 0u);

    // An owning host deletes what it removes.
    view->setOwnsForms(true);
    auto* owned = new Form;
    view->appendForm(owned, true);
    view->removeForm(owned);
    EXPECT_EQ(view->formCount(), 0u);
}

TEST_F(FormViewTest, KeyboardFocusFollowsClicksAndEndsWhenItsControlIsDisabled) {
    Form& top = makeForm(120, 100, red);
    Form& below = makeForm(120, 50, blue);
    SwatchControl* upper = addSwatch(top, 1, Rect{10, 10, 40, 40});
    SwatchControl* lower = addSwatch(below, 2, Rect{10, 10, 40, 40});
    upper->setFocusable(true);
    lower->setFocusable(true);
    view->appendForm(&top, true);
    view->appendForm(&below, true);

    click(20, 20);
    EXPECT_EQ(view->keyboardFocusControl(), upper);
    EXPECT_EQ(view->keyboardFocusForm(), &top);
    EXPECT_TRUE(upper->isFocused());
    EXPECT_EQ(window.recorder.focusTakes, 1);
    click(20, 120);
    EXPECT_EQ(view->keyboardFocusControl(), lower);
    EXPECT_FALSE(upper->isFocused());
    EXPECT_TRUE(lower->isFocused());
    lower->setEnabled(false);
    EXPECT_EQ(view->keyboardFocusControl(), nullptr);
    EXPECT_FALSE(lower->isFocused());
    lower->setEnabled(true);
    click(20, 120);
    view->showForm(&below, false); // hiding its form drops it too
    EXPECT_EQ(view->keyboardFocusControl(), nullptr);
}

TEST_F(FormViewTest, AKeyboardGrabTakesKeysFirstAndEndsOnAClickElsewhereOrALostFocus) {
    Form& top = makeForm(120, 100, red);
    SwatchControl* edit = addSwatch(top, 1, Rect{10, 10, 40, 40});
    SwatchControl* other = addSwatch(top, 2, Rect{50, 10, 80, 40});
    edit->answer = [](int32_t id, void*) { return id == EventKeyDown || id == EventMouseButton; };
    edit->setFocusable(true); // a press on it keeps its focus, and so its grab
    view->appendForm(&top, true);

    struct Case {
        const char* what;
        std::function<void()> act;
        bool ends;
    };
    const Case cases[] = {
        {"a press on nothing", [&] { click(100, 80); }, true},
        {"a release on nothing", [&] { click(100, 80, MouseActionUp); }, false},
        {"a press the grab control takes", [&] { click(20, 20); }, false},
        {"the window losing the focus", [&] { view->handleEvent(EventFocusLost, nullptr); }, true},
    };
    for (const Case& c : cases) {
        edit->grabKeyboard(true);
        ASSERT_EQ(view->keyboardGrabControl(), edit) << c.what;
        const int32_t losses = edit->focusLosses;
        c.act();
        EXPECT_EQ(view->keyboardGrabControl() == nullptr, c.ends) << c.what;
        EXPECT_EQ(edit->focusLosses - losses, c.ends ? 1 : 0) << c.what;
        edit->grabKeyboard(false);
    }

    // Keys reach the grab control before any form, and the others only when it leaves them.
    edit->grabKeyboard(true);
    other->events.clear();
    EXPECT_TRUE(key('A'));
    EXPECT_TRUE(other->events.empty());
    edit->answer = nullptr;
    EXPECT_FALSE(key('B'));
    EXPECT_EQ(other->events, std::vector<int32_t>{EventKeyDown});
    // Another control cannot end a grab it does not hold.
    other->grabKeyboard(false);
    EXPECT_EQ(view->keyboardGrabControl(), edit);
    edit->grabKeyboard(false);
    EXPECT_EQ(view->keyboardGrabControl(), nullptr);
    EXPECT_GT(window.recorder.focusReleases, 0);
}

TEST_F(FormViewTest, AFormWithAMouseGrabGetsEveryMouseEventInItsOwnCoordinates) {
    Form& top = makeForm(120, 100, red);
    Form& below = makeForm(120, 50, blue);
    SwatchControl* held = addSwatch(below, 1, Rect{10, 10, 40, 40});
    addSwatch(top, 2, Rect{0, 0, 120, 100});
    std::vector<Point> seen;
    held->answer = [&](int32_t id, void* data) {
        if (id == EventMouseButton || id == EventMouseMove) {
            const auto* at = static_cast<const MouseMoveEventData*>(data);
            seen.push_back(Point{at->x, at->y});
        }
        if (id == EventMouseButton) held->setFocus();
        return true;
    };
    view->appendForm(&top, true);
    view->appendForm(&below, true);

    click(20, 120);
    EXPECT_EQ(view->focusForm(), &below);
    EXPECT_TRUE(window.recorder.captured);
    MouseMoveEventData move{500, 20, 0};
    EXPECT_TRUE(view->handleEvent(EventMouseMove, &move));
    EXPECT_EQ(move.x, 500); // the sender's record comes back unchanged
    EXPECT_EQ(move.y, 20);
    EXPECT_EQ(seen, (std::vector<Point>{{20, 20}, {500, -80}}));

    // The window losing the capture tells the form's focus control and clears the grab.
    EXPECT_TRUE(view->handleEvent(EventCaptureLost, nullptr));
    EXPECT_EQ(view->focusForm(), nullptr);
    EXPECT_EQ(below.focusControl(), nullptr);
    EXPECT_EQ(held->events.back(), NotifyActivated);
    EXPECT_FALSE(window.recorder.captured);

    // A new grab elsewhere takes over from an old one without releasing the capture in between.
    held->setFocus();
    const int releases = window.recorder.releases;
    top.setFocus(top.findControl(2));
    EXPECT_EQ(view->focusForm(), &top);
    EXPECT_EQ(below.focusControl(), nullptr);
    EXPECT_EQ(window.recorder.releases, releases);
    top.killFocus();
    EXPECT_FALSE(window.recorder.captured);
}

TEST_F(FormViewTest, RoutesKeysCrossingsDragsAndOtherEventsToTheShownForms) {
    Form& top = makeForm(120, 100, red);
    Form& hidden = makeForm(120, 50, grey);
    Form& below = makeForm(120, 50, blue);
    SwatchControl* a = addSwatch(top, 1, Rect{0, 0, 120, 100});
    SwatchControl* h = addSwatch(hidden, 2, Rect{0, 0, 120, 50});
    SwatchControl* b = addSwatch(below, 3, Rect{0, 0, 120, 50});
    view->appendForm(&top, true);
    view->appendForm(&hidden, false);
    view->appendForm(&below, true);
    EXPECT_EQ(slotOf(below).top, 100);

    b->answer = [](int32_t id, void*) { return id == EventKeyDown; };
    EXPECT_TRUE(key('K'));
    EXPECT_EQ(std::count(a->events.begin(), a->events.end(), EventKeyDown), 1);
    EXPECT_EQ(std::count(b->events.begin(), b->events.end(), EventKeyDown), 1);
    a->answer = [](int32_t id, void*) { return id == EventKeyDown; };
    key('L');
    EXPECT_EQ(std::count(b->events.begin(), b->events.end(), EventKeyDown), 1); // the first form took it

    CommandEventData command{1234};
    view->handleEvent(EventCommand, &command);
    EXPECT_EQ(a->events.back(), EventCommand);
    EXPECT_EQ(b->events.back(), EventCommand);
    EXPECT_TRUE(std::find(h->events.begin(), h->events.end(), EventCommand) == h->events.end());

    // Moving from one form to the next: the old hover form hears it left, the new one that it came.
    MouseMoveEventData move{10, 10, 0};
    view->handleEvent(EventMouseMove, &move);
    EXPECT_EQ(view->hoverForm(), &top);
    move.y = 110;
    view->handleEvent(EventMouseMove, &move);
    EXPECT_EQ(view->hoverForm(), &below);
    EXPECT_EQ(std::count(a->events.begin(), a->events.end(), EventMouseLeave), 1);
    MouseCrossingEventData gone{0, 0};
    view->handleEvent(EventMouseLeave, &gone);
    EXPECT_EQ(view->hoverForm(), nullptr);
    EXPECT_EQ(std::count(b->events.begin(), b->events.end(), EventMouseLeave), 1);

    // A drag over reaches the form under the point, in its coordinates, and gets its point back.
    int32_t seenY = -1;
    b->answer = [&](int32_t id, void* data) {
        if (id == EventDragOver) seenY = static_cast<DropState*>(data)->y;
        return id == EventDragOver;
    };
    DropState drop;
    drop.x = 30;
    drop.y = 130;
    EXPECT_TRUE(view->handleEvent(EventDragOver, &drop));
    EXPECT_EQ(seenY, 30);
    EXPECT_EQ(drop.y, 130);
    drop.y = 400;
    EXPECT_FALSE(view->handleEvent(EventDragOver, &drop));
    EXPECT_FALSE(view->handleEvent(EventDrop, &drop));

    // A control's cursor is the window's until it is reset, or the pointer leaves the form that set it.
    const Cursor* hand = reinterpret_cast<const Cursor*>(&move);
    b->setCursor(hand);
    EXPECT_EQ(view->cursor(), hand);
    EXPECT_EQ(window.recorder.cursor, hand);
    b->resetCursor();
    EXPECT_EQ(window.recorder.cursor, nullptr);
    move.y = 110;
    view->handleEvent(EventMouseMove, &move);
    b->setCursor(hand);
    move.y = 10;
    view->handleEvent(EventMouseMove, &move);
    EXPECT_EQ(view->cursor(), nullptr);
    EXPECT_EQ(window.recorder.cursor, nullptr);

    // Searches over the shown forms.
    b->setTag(77);
    h->setTag(78);
    EXPECT_EQ(view->findControlByTag(77), b);
    EXPECT_EQ(view->findControlByTag(78), nullptr);
    EXPECT_EQ(view->controlAt(Point{5, 120}), b);
    Point p{5, 5};
    view->formPointToScreen(&below, p);
    EXPECT_EQ(p, (Point{1005, 605}));
    Rect r{0, 0, 10, 10};
    view->formRectToWindow(&below, r);
    EXPECT_EQ(r, (Rect{0, 100, 10, 110}));
}

// The pointer moved over a window of three stacked forms as a hand moves it, a few pixels at a time, with
// jumps where a fast move skips pixels, and the window's own enters and leaves: after every event the one
// control under the pointer, and no other, shows its hover. Switches with hover frames count enters and
// leaves; swatches record them.
TEST_F(FormViewTest, OnlyTheControlUnderThePointerShowsItsHover) {
    Form& header = makeForm(200, 40, grey);  // y 0..40
    Form& deck = makeForm(200, 100, blue);   // y 40..140
    Form& browser = makeForm(200, 60, grey); // y 140..200
    auto addSwitch = [](Form& form, Rect rect) {
        auto* control = new Switch;
        control->setBounds(rect);
        control->setHoverFrames(true);
        control->setToggles(false);
        form.addControl(control);
        return control;
    };
    Switch* gear = addSwitch(header, Rect{150, 10, 172, 32});
    Switch* info = addSwitch(header, Rect{174, 10, 196, 32});
    // Under the wave display lies a well a little larger than the wave.
    SwatchControl* well = addSwatch(deck, 1, Rect{5, 5, 195, 65}, grey);
    SwatchControl* wave = addSwatch(deck, 2, Rect{10, 10, 190, 60});
    Switch* play = addSwitch(deck, Rect{10, 70, 80, 94});
    Switch* load = addSwitch(deck, Rect{80, 70, 150, 94}); // touches PLAY
    SwatchControl* rows = addSwatch(browser, 3, Rect{0, 0, 200, 60});
    for (Form* form : {&header, &deck, &browser})
        view->appendForm(form, true);
    ASSERT_EQ(slotOf(browser).top, 140);

    struct Step {
        int32_t event;
        Point at;
    };
    std::vector<Step> steps;
    auto moveBy = [&](Point from, Point to, int32_t stride) {
        Point p = from;
        steps.push_back({EventMouseMove, p});
        while (p != to) {
            p.x += std::clamp(to.x - p.x, -stride, stride);
            p.y += std::clamp(to.y - p.y, -stride, stride);
            steps.push_back({EventMouseMove, p});
        }
    };
    // Into the window right onto the gear, along to the "i" and out of the window past it.
    steps.push_back({EventMouseEnter, {160, 20}});
    moveBy({160, 20}, {199, 20}, 2);
    steps.push_back({EventMouseLeave, {199, 20}});
    // In and straight out again over the "i".
    steps.push_back({EventMouseEnter, {185, 20}});
    steps.push_back({EventMouseLeave, {185, 20}});
    // From the rows up onto PLAY at once, then up into the wave display and the header two pixels at a time.
    steps.push_back({EventMouseEnter, {40, 170}});
    moveBy({40, 122}, {40, 20}, 2);
    // Across to the gear, down into the wave display, and from PLAY straight to its neighbour LOAD.
    moveBy({40, 20}, {160, 20}, 3);
    moveBy({160, 20}, {160, 80}, 2);
    moveBy({20, 122}, {170, 122}, 2);
    // The window tells of an enter without the leave before it (a grab that ended outside, say).
    moveBy({40, 122}, {40, 122}, 1);
    steps.push_back({EventMouseEnter, {160, 20}});
    steps.push_back({EventMouseLeave, {160, 20}});

    const std::vector<Switch*> switches{gear, info, play, load};
    const std::vector<SwatchControl*> swatches{well, wave, rows};
    bool inside = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.event == EventMouseMove) {
            MouseMoveEventData move{step.at.x, step.at.y, 0};
            view->handleEvent(EventMouseMove, &move);
        } else {
            MouseCrossingEventData crossing{step.at.x, step.at.y};
            view->handleEvent(step.event, &crossing);
        }
        inside = step.event != EventMouseLeave;
        // The control that should show its hover: the topmost one under the pointer in the form under it.
        Control* under = nullptr;
        if (Form* form = inside ? view->formAt(step.at) : nullptr) {
            Point local = step.at;
            ASSERT_TRUE(view->hostPointToForm(form, local));
            under = form->findControlAt(local);
        }
        SCOPED_TRACE(testing::Message()
                     << "step " << i << ": event " << step.event << " at " << step.at.x << "," << step.at.y);
        for (size_t s = 0; s < switches.size(); ++s)
            EXPECT_EQ(switches[s]->hoverCount(), switches[s] == under ? 1u : 0u) << "switch " << s;
        for (SwatchControl* swatch : swatches) {
            const auto enters = std::count(swatch->events.begin(), swatch->events.end(), EventMouseEnter);
            const auto leaves = std::count(swatch->events.begin(), swatch->events.end(), EventMouseLeave);
            EXPECT_EQ(enters - leaves, swatch == under ? 1 : 0) << "swatch " << swatch->id();
        }
        if (HasFailure()) break;
    }
    // The wave display was crossed twice: up from PLAY, and down from the gear.
    EXPECT_EQ(std::count(wave->events.begin(), wave->events.end(), EventMouseEnter), 2);
}

TEST_F(FormViewTest, ControlsAndFormsThatGoAwayMidEventLeaveNothingDangling) {
    // A form resource with one swatch, for reloading.
    Form source;
    auto* proto = new SwatchControl;
    proto->setId(1);
    proto->setBounds(Rect{0, 0, 60, 60});
    source.addControl(proto);
    table.add("FRM", 20, recordBytes([&](BinaryStream& s) { return source.write(s); }));

    Form& top = makeForm(120, 100, red);
    ASSERT_TRUE(top.load(20));
    view->appendForm(&top, true);

    // A listener that deletes the control holding the keyboard grab while it handles a key.
    auto* editing = static_cast<SwatchControl*>(top.findControl(1));
    Listener deleter([&] { top.deleteControl(1); });
    editing->addListener(&deleter);
    editing->answer = [editing](int32_t id, void*) {
        if (id == EventKeyDown) editing->notifyListeners(NotifyActivated, nullptr, false);
        return id == EventKeyDown;
    };
    editing->setFocusable(true);
    editing->grabKeyboard(true);
    EXPECT_EQ(view->keyboardFocusControl(), editing);
    EXPECT_TRUE(key('X'));
    EXPECT_EQ(top.findControl(1), nullptr);
    EXPECT_EQ(view->keyboardGrabControl(), nullptr);
    EXPECT_EQ(view->keyboardFocusControl(), nullptr);
    click(10, 10);
    key('Y');

    // One that deletes it when it hears it lost the focus, which its own removal tells it.
    ASSERT_TRUE(top.load(20));
    auto* leaving = static_cast<SwatchControl*>(top.findControl(1));
    leaving->setFocusable(true);
    Listener onFocus([&] { top.deleteControl(1); }, NotifyFocusChanged);
    click(10, 10);
    EXPECT_EQ(view->keyboardFocusControl(), leaving);
    leaving->addListener(&onFocus);
    top.deleteControl(1);
    EXPECT_EQ(top.findControl(1), nullptr);
    EXPECT_EQ(view->keyboardFocusControl(), nullptr);

    // A listener that reloads the whole form from a click on one of its controls, which holds the mouse grab.
    ASSERT_TRUE(top.load(20));
    auto* clicked = static_cast<SwatchControl*>(top.findControl(1));
    Listener reloader([&] { top.load(20); });
    clicked->addListener(&reloader);
    clicked->answer = [clicked](int32_t id, void*) {
        if (id != EventMouseButton) return false;
        clicked->setFocus();
        clicked->grabKeyboard(true);
        clicked->notifyListeners(NotifyActivated, nullptr, false);
        return true;
    };
    EXPECT_TRUE(click(10, 10));
    EXPECT_NE(top.findControl(1), nullptr);
    EXPECT_EQ(view->keyboardGrabControl(), nullptr);
    EXPECT_EQ(view->focusForm(), nullptr);
    EXPECT_FALSE(window.recorder.captured);
    view->tickForms(nullptr);

    // A form deleted from inside its own event, by an owning host.
    view->setOwnsForms(true);
    auto* doomed = new Form;
    doomed->setResourceProvider(provider.get());
    doomed->acquireResources();
    auto* button = addSwatch(*doomed, 5, Rect{0, 0, 50, 50});
    view->appendForm(doomed, true);
    const int32_t y = slotOf(*doomed).top + 10;
    Listener remover([&] { view->removeForm(doomed); });
    button->addListener(&remover);
    button->answer = [button](int32_t id, void*) {
        if (id == EventMouseButton) {
            button->setFocus();
            button->notifyListeners(NotifyActivated, nullptr, false);
        }
        return true;
    };
    MouseMoveEventData over{10, y, 0};
    view->handleEvent(EventMouseMove, &over);
    EXPECT_EQ(view->hoverForm(), doomed);
    click(10, y);
    EXPECT_EQ(view->formCount(), 1u);
    EXPECT_EQ(view->hoverForm(), nullptr);
    EXPECT_EQ(view->focusForm(), nullptr);
    view->handleEvent(EventMouseMove, &over);
    view->tickForms(nullptr);

    // A form that is destroyed while hosted (a dialog's form member going before its window) takes itself
    // out.
    view->setOwnsForms(false);
    auto member = std::make_unique<Form>();
    member->setResourceProvider(provider.get());
    member->acquireResources();
    SwatchControl* focusable = addSwatch(*member, 6, Rect{0, 0, 50, 50});
    focusable->setFocusable(true);
    view->appendForm(member.get(), true);
    focusable->grabKeyboard(true);
    focusable->setFocus();
    EXPECT_EQ(view->keyboardGrabControl(), focusable);
    member.reset();
    EXPECT_EQ(view->formCount(), 1u);
    EXPECT_EQ(view->keyboardGrabControl(), nullptr);
    EXPECT_EQ(view->keyboardFocusControl(), nullptr);
    EXPECT_EQ(view->focusForm(), nullptr);
    EXPECT_EQ(view->contentSize(), top.size());
    key('Z');
    click(10, 110);
    view->tickForms(nullptr);
}

TEST_F(FormViewTest, AViewGoingFirstLetsGoOfItsForms) {
    Form& top = makeForm(120, 100, red);
    SwatchControl* control = addSwatch(top, 1, Rect{0, 0, 50, 50});
    control->setFocusable(true);
    view->appendForm(&top, true);
    control->grabKeyboard(true);
    control->setFocus();
    site.reset();
    EXPECT_EQ(top.host(), nullptr);
    EXPECT_FALSE(control->isFocused());
    EXPECT_EQ(top.focusControl(), nullptr);
    control->grabKeyboard(false); // nothing to reach any more
}

TEST_F(FormViewTest, AFixedSizeKeepsTheBackBuffer) {
    Form& top = makeForm(120, 100, red);
    view->appendForm(&top, true);
    const Size small{100, 100};
    EXPECT_FALSE(view->setFixedSize(true, &small));
    const Size large{300, 200};
    EXPECT_TRUE(view->setFixedSize(true, &large));
    EXPECT_EQ(view->backBuffer().width(), 300u);
    view->showForm(&top, false);
    EXPECT_EQ(view->backBuffer().width(), 300u);
    view->showForm(&top, true);
    EXPECT_TRUE(view->setFixedSize(false, nullptr));
    EXPECT_EQ(view->backBuffer().width(), 120u);
    EXPECT_EQ(view->backBuffer().height(), 100u);
}

} // namespace
