// The switch and the selector: what each sequence of mouse, wheel, key and timer events reports and leaves,
// the frames they show, their geometry and their records.

#include "support/KindKit.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/GlyphStrips.h"

#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Selector.h"
#include "xgl/src/PictureManager.h"
#include "xgl/src/Switch.h"

#include "platform/msgbox/MessageBoxBackend.h"
#include "uia/src/DocumentOpener.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t sevenFrames = 800;  // 7 frames of 30 x 10
constexpr int32_t twoFrames = 801;    // 2 frames of 30 x 10
constexpr int32_t knobFrames = 802;   // 10 frames of 20 x 20
constexpr int32_t handleFrames = 803; // 2 frames of 20 x 4
// A text style whose glyph strip tells code, row and column in its pixels, so that a drawn caption
// can be checked by reading a single pixel.
constexpr int32_t codedStyle = 810;
constexpr int32_t codedStrip = 811;

// Gives "source event:value", so "1000:1" is a report caused by event 1000 with the value 1.
// Notifications other than the activation give an empty text.
std::string describeActivation(int32_t notification, const void* data) {
    if (notification != NotifyActivated) return "";
    const auto* record = static_cast<const ControlEventData*>(data);
    return std::to_string(record->sourceEvent) + ":" + std::to_string(record->value);
}

// Gives "source event:step:value" with three decimals, so "1001:100:0.100" is step 100 with the
// value 0.1.
std::string describeSelector(int32_t notification, const void* data) {
    if (notification != NotifyActivated) return "";
    const auto* record = static_cast<const SelectorEventData*>(data);
    char text[64];
    std::snprintf(text, sizeof text, "%d:%d:%.3f", record->sourceEvent, record->stepIndex, record->value);
    return text;
}

class ButtonKindsTest : public KindTest {
protected:
    void SetUp() override {
        KindTest::SetUp();
        addFramePicture(sevenFrames, 30, 10, 7);
        addFramePicture(twoFrames, 30, 10, 2);
        addFramePicture(knobFrames, 20, 20, 10);
        addFramePicture(handleFrames, 20, 4, 2);
        addCodedStyle(codedStyle, codedStrip, 0xFF0000FF, 0xFFFFFF00);
        makeForm();
    }

    // Rect holds left, top, right and bottom, so the default is 30 x 10, the size of one frame in
    // the switch pictures.
    Switch* addSwitch(Rect rect = Rect{10, 10, 40, 20}) {
        auto* control = add(new Switch, 1, rect);
        control->addListener(&heard);
        return control;
    }

    // Selectors report to a listener of their own, because their event data has another type than
    // the switch's.
    Selector* addSelector(Rect rect) {
        auto* control = add(new Selector, 2, rect);
        control->addListener(&selectorHeard);
        return control;
    }

    // What was heard since the last call.
    std::vector<std::string> said(Heard& listener) {
        // Swapping with an empty list also clears the listener, so each check sees just what came
        // after the one before it.
        std::vector<std::string> out;
        out.swap(listener.said);
        return out;
    }

    Heard heard{describeActivation};
    Heard selectorHeard{describeSelector};
};

using Said = std::vector<std::string>;

// ---- Switch ---------------------------------------------------------------------------------------------

TEST_F(ButtonKindsTest, SwitchModesReportPressAndReleaseAsTheirTableSays) {
    // One row is a press at (15, 15) followed by a release. It says what each of the two reports,
    // the value each leaves, and whether the switch holds the form's mouse focus in between.
    struct Case {
        int32_t mode;
        bool toggles;
        bool pressedFrames;
        Said onPress;
        int32_t valueAfterPress;
        bool grabs;
        Said onRelease;
        int32_t valueAfterRelease;
    };
    // The pressed frames change more than the look. ModePressAndRelease with them goes to 1 and
    // back to 0; without them it stays at 1 and reports 1 twice. ModeRelease with them flips the
    // value at the release; without them the value flips silently at the press and is reported at
    // the release. ModePress grabs the mouse just for the pressed look and reports nothing at the
    // release.
    const Case cases[] = {
        {Switch::ModePress, true, false, {"1000:1"}, 1, false, {}, 1},
        {Switch::ModePress, true, true, {"1000:1"}, 1, true, {}, 1},
        {Switch::ModePress, false, false, {"1000:0"}, 0, false, {}, 0},
        {Switch::ModePressAndRelease, true, true, {"1000:1"}, 1, true, {"1000:0"}, 0},
        {Switch::ModePressAndRelease, true, false, {"1000:1"}, 1, true, {"1000:1"}, 1},
        {Switch::ModeRepeat, false, false, {"1000:0"}, 0, true, {}, 0},
        {Switch::ModeAnyButton, true, true, {"1000:0"}, 0, false, {"1000:0"}, 0},
        {Switch::ModeRelease, true, true, {}, 0, true, {"1000:1"}, 1},
        {Switch::ModeRelease, true, false, {}, 1, true, {"1000:1"}, 1},
        {Switch::ModeRelease, false, false, {}, 0, true, {"1000:0"}, 0},
        {Switch::ModeLink, false, false, {"1000:0"}, 0, false, {"1000:0"}, 0},
    };
    // The release in ModeLink opens the link; this opener accepts it without starting a browser.
    DocumentOpener previous = setDocumentOpener([](const char*) { return true; });
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " toggles " + std::to_string(c.toggles) +
                     " pressed " + std::to_string(c.pressedFrames));
        // A new switch for each row, so that no value or setting carries over.
        emptyForm();
        Switch* control = addSwitch();
        control->setMode(c.mode);
        control->setLink("https://selvanecx.example/");
        control->setToggles(c.toggles);
        control->setPressedFrames(c.pressedFrames);
        EXPECT_TRUE(press(15, 15));
        EXPECT_EQ(said(heard), c.onPress);
        EXPECT_EQ(control->value(), c.valueAfterPress);
        EXPECT_EQ(form->focusControl() == control, c.grabs);
        // A press is counted as shown while the mouse is held and there are pressed frames to
        // show.
        EXPECT_EQ(control->pressCount(), c.pressedFrames && c.grabs ? 1u : 0u);
        // The release lands outside the switch: a grabbing switch still gets it.
        release(c.grabs ? 100 : 15, 15);
        EXPECT_EQ(said(heard), c.onRelease);
        EXPECT_EQ(control->value(), c.valueAfterRelease);
        // Whatever the mode, the release must leave nothing held: no mouse focus, no pressed count
        // and no armed state.
        EXPECT_EQ(form->focusControl(), nullptr);
        EXPECT_EQ(control->pressCount(), 0u);
        EXPECT_FALSE(control->isArmed());
    }
    // The opener is shared by the whole process, so the previous one must come back for later
    // tests.
    setDocumentOpener(previous);
}

// Follows one switch through a chain of clicks. Its value carries on from step to step, so the
// expected texts depend on the order of the steps.
TEST_F(ButtonKindsTest, SwitchButtonsAndDoubleClicks) {
    Switch* control = addSwitch();
    control->setLeftButtonOnly(true);
    // A refused button also returns false, which tells the form that the switch did not handle it.
    EXPECT_FALSE(button(15, 15, MouseActionDown, MouseButtonRight));
    EXPECT_TRUE(said(heard).empty()) << "only the left button presses";

    control->setLeftButtonOnly(false);
    button(15, 15, MouseActionDown, MouseButtonRight);
    button(15, 15, MouseActionUp, MouseButtonRight);
    // One text for press and release together: in the default mode the press toggles 0 to 1 and
    // the release is silent.
    EXPECT_EQ(said(heard), (Said{"1000:1"}));

    doubleClick(15, 15);
    EXPECT_TRUE(said(heard).empty()) << "a double-click is not a press";
    control->setDoubleClickAsPress(true);
    doubleClick(15, 15);
    // The double-click now toggles the value from 1 back to 0.
    EXPECT_EQ(said(heard), (Said{"1000:0"}));

    // This mode leaves the value at 0 and reports twice, once for the double-click taken as a
    // press and once for the release.
    control->setMode(Switch::ModeAnyButton);
    doubleClick(15, 15);
    release(15, 15);
    EXPECT_EQ(said(heard), (Said{"1000:0", "1000:0"})) << "as one more press";
}

// The press reports at once with source event 1000. The repeats carry source event 2 instead, so
// the texts tell a press from a timer tick.
TEST_F(ButtonKindsTest, RepeatSwitchSwallowsItsDelayThenNotifiesEveryPeriodUntilReleased) {
    Switch* control = addSwitch();
    control->setMode(Switch::ModeRepeat);
    control->setToggles(false);
    control->setRepeatDelay(1);
    control->setRepeatPeriod(0);
    press(15, 15);
    EXPECT_EQ(said(heard), (Said{"1000:0"}));
    tick();
    EXPECT_TRUE(said(heard).empty()) << "the delay swallows the first tick";
    tick(3);
    // With a period of 0, each of the three ticks after the delay reports.
    EXPECT_EQ(said(heard), (Said{"2:0", "2:0", "2:0"}));
    release(15, 15);
    tick(3);
    EXPECT_TRUE(said(heard).empty());
    // The release must also give the timer back to the form, not just stop the reports.
    EXPECT_EQ(form->timerCount(), 0u);

    control->setRepeatDelay(0);
    control->setRepeatPeriod(2);
    press(15, 15);
    // Drops the report of the press, so that the next check holds repeats alone.
    said(heard);
    tick(6);
    // Two ticks are skipped before each report, so of six ticks the third and the sixth report.
    EXPECT_EQ(said(heard), (Said{"2:0", "2:0"})) << "a period of 2 fires on every third tick";
    // The form loses the mouse: the repeat ends without a report.
    form->event(NotifyActivated, nullptr);
    // Six ticks would have given two more reports if the repeat were still running.
    tick(6);
    EXPECT_TRUE(said(heard).empty());
}

// Sending the form its own activation event without data stands for the loss of the mouse. The
// switch must then undo the press as a release would, but without telling its listeners.
TEST_F(ButtonKindsTest, LosingTheMouseReleasesTheSwitchSilently) {
    Switch* control = addSwitch();
    control->setMode(Switch::ModePressAndRelease);
    control->setPressedFrames(true);
    press(15, 15);
    EXPECT_EQ(said(heard), (Said{"1000:1"}));
    EXPECT_EQ(control->pressCount(), 1u);
    EXPECT_TRUE(form->event(NotifyActivated, nullptr));
    EXPECT_TRUE(said(heard).empty());
    EXPECT_FALSE(control->isArmed());
    EXPECT_EQ(control->pressCount(), 0u);
    // The press made the value 1 and the silent release made it 0, as a normal release does in
    // this mode with pressed frames.
    EXPECT_EQ(control->value(), 0) << "the release still flips the value back";
    EXPECT_EQ(form->focusControl(), nullptr);
}

// Without a form to take the mouse the press cannot grab, and releases at once.
TEST_F(ButtonKindsTest, AFailedGrabReleasesAtOnce) {
    // This switch is on no form, so the event is handed to it directly.
    Switch loose;
    loose.addListener(&heard);
    loose.setMode(Switch::ModePressAndRelease);
    MouseButtonEventData down{1, 1, 0, MouseButtonLeft, MouseActionDown};
    EXPECT_TRUE(loose.event(EventMouseButton, &down));
    // Both reports come from the single down event. The value is 1 in both, since without pressed
    // frames the release does not flip it back.
    EXPECT_EQ(said(heard), (Said{"1000:1", "1000:1"}));
    EXPECT_FALSE(loose.isArmed());
}

// The frames of a picture are shared out among the plain, pressed and hover sets, after one frame
// is set aside for the disabled look. The quotient is the number of states, at least 1.
TEST_F(ButtonKindsTest, SwitchCountsStatesFromItsPictureAndNeverPicksAFrameBeforeTheFirst) {
    struct Case {
        int32_t picture;
        bool pressed;
        bool hover;
        bool disabled;
        int32_t states;
    };
    // With all sets, (7 - 1) / 3 = 2 states; with none, 7; with pressed frames alone, 7 / 2 = 3;
    // with hover and disabled, (7 - 1) / 2 = 3. Two frames for pressed and disabled give (2 - 1) /
    // 2 = 0, which counts as 1, and so does a missing picture.
    for (const Case& c : {Case{sevenFrames, true, true, true, 2}, Case{sevenFrames, false, false, false, 7},
                          Case{sevenFrames, true, false, false, 3}, Case{sevenFrames, false, true, true, 3},
                          Case{twoFrames, true, false, true, 1}, Case{twoFrames, true, true, false, 1},
                          Case{0, true, true, true, 1}}) {
        emptyForm();
        Switch* control = addSwitch();
        control->setPressedFrames(c.pressed);
        control->setHoverFrames(c.hover);
        control->setDisabledFrame(c.disabled);
        control->setBackgroundKind(Background::KindFrame);
        control->setBackgroundPicture(c.picture);
        EXPECT_EQ(control->stateCount(), c.states) << c.picture << c.pressed << c.hover << c.disabled;
        // Values below 0 and far above the last state, with the pressed look and without, since a
        // negative frame would lie before the picture's start.
        for (int32_t value : {-5, -1, 0, 1, 2, 100}) {
            control->setValue(value);
            EXPECT_GE(control->frameShown(), 0) << value;
            control->setPressed(true);
            EXPECT_GE(control->frameShown(), 0) << value;
            control->setPressed(false);
        }
    }
}

// 7 frames with all three sets: values 0 and 1, then pressed 2-3, hover 4-5, disabled 6.
TEST_F(ButtonKindsTest, SwitchShowsTheFrameOfItsStateAndMovesItsCaptionWhenPressed) {
    // The bounds are given far too large on purpose, so that the fitting to one 30 x 10 frame
    // shows.
    Switch* control = addSwitch(Rect{10, 10, 100, 100});
    control->setPressedFrames(true);
    control->setHoverFrames(true);
    control->setDisabledFrame(true);
    control->setBackgroundKind(Background::KindFrame);
    control->setBackgroundPicture(sevenFrames);
    EXPECT_EQ(control->bounds(), (Rect{10, 10, 40, 20})) << "fitted to the frame";
    control->setFont(codedStyle);
    control->setText("A");

    struct Case {
        int32_t value;
        bool pressed;
        bool hover;
        bool enabled;
        int32_t frame;
    };
    // With two states the value is held to 0 or 1, so 5 shows frame 1 and -3 shows frame 0.
    // Pressed adds 2 and hover adds 4. Pressed wins over hover, 1 + 2 = 3, and disabled wins over
    // both with frame 6.
    for (const Case& c :
         {Case{0, false, false, true, 0}, Case{1, false, false, true, 1}, Case{5, false, false, true, 1},
          Case{-3, false, false, true, 0}, Case{0, true, false, true, 2}, Case{1, true, false, true, 3},
          Case{0, false, true, true, 4}, Case{1, false, true, true, 5}, Case{1, true, true, true, 3},
          Case{1, true, true, false, 6}}) {
        control->setValue(c.value);
        if (c.pressed) control->setPressed(true);
        // Hover comes from a real pointer move into the switch, as the form works it out; the
        // pressed state is set directly.
        if (c.hover) move(12, 12);
        control->setEnabled(c.enabled);
        EXPECT_EQ(control->frameShown(), c.frame);
        auto picture = render();
        // Near the lower right corner, away from the caption's first pixel, which is checked
        // below.
        EXPECT_EQ(frameOf(pixelAt(*picture, 38, 18)), c.frame);
        // The caption starts inside the 1-pixel margins, one further right and down while pressed.
        const int32_t shift = c.pressed ? 1 : 0;
        const GlyphPixel glyph = decodeGlyphPixel(pixelAt(*picture, 11 + shift, 11 + shift));
        // The code with row 0 and column 0 means that this is the very first pixel of the letter,
        // so the caption starts exactly here.
        EXPECT_EQ(glyph.code, 'A');
        EXPECT_EQ(glyph.row, 0);
        EXPECT_EQ(glyph.column, 0);
        // Undoes the row's state, so that the next row starts enabled, unpressed and without the
        // pointer.
        control->setEnabled(true);
        if (c.hover) move(150, 90);
        if (c.pressed) control->setPressed(false);
    }
    // The entries and leaves of the rows must balance; a leave that went missing would keep the
    // count above 0.
    EXPECT_EQ(control->hoverCount(), 0u);
}

// The hover look ends whenever the pointer's stay on the switch ends: when its form goes inactive (its page
// or dialog is put away) and when the switch is hidden, not only when the pointer moves off.
TEST_F(ButtonKindsTest, HoverEndsWhenTheFormGoesInactiveOrTheSwitchIsHidden) {
    Switch* control = addSwitch(Rect{10, 10, 100, 100});
    control->setHoverFrames(true);
    control->setBackgroundKind(Background::KindFrame);
    control->setBackgroundPicture(sevenFrames);
    // Both rounds use the same switch, so each one first makes the form active and the switch
    // visible again.
    for (const char* how : {"inactive", "hidden"}) {
        SCOPED_TRACE(how);
        form->setActive(true);
        control->setVisible(true);
        move(12, 12);
        // An assertion, because without a hover to begin with the checks below would prove
        // nothing.
        ASSERT_EQ(control->hoverCount(), 1u);
        if (std::string(how) == "inactive")
            form->setActive(false);
        else
            control->setVisible(false);
        EXPECT_EQ(control->hoverCount(), 0u);
        // Frame 0 is the plain look of value 0.
        EXPECT_EQ(control->frameShown(), 0);
    }
    form->setActive(true);
    control->setVisible(true);
    // The pointer really leaves now, after the hover has already ended. The count is unsigned, so
    // a second decrease would wrap to a huge number instead of 0.
    move(150, 90);
    EXPECT_EQ(control->hoverCount(), 0u);
}

// Walks one link switch through four clicks: the opener succeeds, the opener fails, the link is
// refused, and a listener takes the click. The two lists keep growing, so the later checks compare
// their total sizes.
TEST_F(ButtonKindsTest, LinkSwitchOpensItsLinkWhenNoListenerTookTheClick) {
    std::vector<std::string> opened;
    bool opens = true;
    // Captures local variables by reference, so the previous opener must be restored before this
    // test returns.
    DocumentOpener previous = setDocumentOpener([&](const char* link) {
        opened.push_back(link);
        return opens;
    });
    std::vector<std::string> shown;
    // Collects the texts in place of showing a message box that would wait for an answer.
    platform::MessageBoxBackend previousBox =
        platform::setMessageBoxBackend([&](const platform::MessageBoxRequest& request) {
            shown.push_back(request.text);
            return platform::MessageBoxAnswer::Ok;
        });

    Switch* control = addSwitch();
    control->setMode(Switch::ModeLink);
    control->setToggles(false);
    control->setLink("https://selvanecx.example/help");
    press(15, 15);
    EXPECT_TRUE(opened.empty()) << "the press only reports";
    release(15, 15);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://selvanecx.example/help"}));
    EXPECT_TRUE(shown.empty());

    // The opener is still asked but now reports failure, so the switch tells the user in a message
    // box.
    opens = false;
    press(15, 15);
    release(15, 15);
    EXPECT_EQ(shown, (std::vector<std::string>{"Problems while starting the Internet browser!"}));

    // A text that is no web or file link never reaches the opener.
    control->setLink("rm -rf ~; https://x");
    press(15, 15);
    release(15, 15);
    // The opener was asked twice, by the first two clicks. The refused text adds a second message
    // box, as the failed opening did.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(shown.size(), 2u);

    // The second argument makes this listener answer that it handled the notification, which keeps
    // the switch from opening a link that is valid again.
    Heard taker{describeActivation, true};
    control->addListener(&taker);
    control->setLink("https://selvanecx.example/");
    press(15, 15);
    release(15, 15);
    EXPECT_EQ(opened.size(), 2u) << "a listener handled it";
    // The switch stays on the form after this test body ends, while the listener is a local
    // object, so it must be taken off here.
    control->removeListener(&taker);

    platform::setMessageBoxBackend(previousBox);
    setDocumentOpener(previous);
}

// A dialog closes on its button: a listener deletes the switch (and everything else of its form) while it is
// told of the press, of the release or of the keyboard focus the press takes.
TEST_F(ButtonKindsTest, AListenerMayDeleteTheSwitchWhileItIsTold) {
    // The switch must not touch its own members once a listener has returned, as the object may be
    // gone by then. The modes cover reports at the press, at the release and at both.
    DocumentOpener previous = setDocumentOpener([](const char*) { return true; });
    for (int32_t on : {NotifyActivated, NotifyFocusChanged}) {
        for (int32_t mode : {Switch::ModePress, Switch::ModePressAndRelease, Switch::ModeRelease,
                             Switch::ModeLink, Switch::ModeAnyButton}) {
            Switch* control = addSwitch();
            control->setMode(mode);
            control->setPressedFrames(true);
            // Answers with a text just for the notification under test, so the form is emptied at
            // that point and not at an earlier notification.
            Heard killer{[on](int32_t n, const void*) { return n == on ? "x" : ""; }};
            killer.then = [&] { emptyForm(); };
            control->addListener(&killer);
            press(15, 15);
            // In the rounds where the press already deleted the switch, this release finds an
            // empty form and must not reach the old control.
            release(15, 15);
            EXPECT_TRUE(form->controls().empty()) << on << " " << mode;
            EXPECT_EQ(form->focusControl(), nullptr);
            // Drops what the shared listener heard before the switch went, so that nothing carries
            // over to the next round.
            said(heard);
        }
    }
    setDocumentOpener(previous);
}

// A record read into a switch already on a form gives back the old picture and shows the new one.
TEST_F(ButtonKindsTest, ARecordReadIntoAnAttachedSwitchShowsItsPicture) {
    // The manager counts the users of each picture, which shows whether the switch gave one back
    // or took one twice.
    PictureManager& pictures = *provider->pictureManager();
    Switch source;
    source.setBounds(Rect{10, 10, 100, 100});
    source.box().setKind(Background::KindFrame);
    // The source is on no form, so its picture gets an id without a manager and adds no use to the
    // counts.
    source.box().picture().setId(knobFrames, nullptr, false);
    Switch* control = addSwitch(Rect{10, 10, 100, 100});
    control->setBackgroundKind(Background::KindFrame);
    control->setBackgroundPicture(sevenFrames);
    ASSERT_EQ(pictures.useCount(sevenFrames), 1);

    // Reading replaces the whole box while it is attached, so the old picture must be released and
    // the new one taken within this call.
    ASSERT_TRUE(readRecord(*control, recordOf(source)));
    EXPECT_EQ(pictures.useCount(sevenFrames), 0) << "the old picture given back";
    EXPECT_EQ(pictures.useCount(knobFrames), 1);
    // A knob frame is 20 x 20, so the rectangle from (10, 10) ends at (30, 30).
    EXPECT_EQ(control->bounds(), (Rect{10, 10, 30, 30})) << "fitted to the new frame";
    auto picture = render();
    // Row 28 lies below the old 10-pixel height, so this pixel is drawn just when the new size is
    // in use.
    EXPECT_EQ(frameOf(pixelAt(*picture, 15, 28)), 0);
    emptyForm();
    // Emptying the form deletes the switch, which must give the picture back.
    EXPECT_EQ(pictures.useCount(knobFrames), 0);
}

// Sets the fields, writes the record and reads it into new switches, then builds records of the
// older layouts by hand. Comparing the bytes of a rewritten copy checks the written fields without
// naming them.
TEST_F(ButtonKindsTest, SwitchRecordsRoundTripAndOldLayoutsRead) {
    Switch original;
    original.setBounds(Rect{3, 4, 50, 20});
    original.box().setText("Play");
    original.box().style().setId(codedStyle, nullptr, false);
    original.box().setKind(Background::KindFrame);
    original.box().picture().setId(sevenFrames, nullptr, false);
    original.setValue(1);
    original.setToggles(false);
    original.setHoverFrames(true);
    original.setPressedFrames(true);
    original.setDisabledFrame(true);
    original.setLeftButtonOnly(true);
    original.setMode(Switch::ModeLink);
    original.setRepeatPeriod(3);
    original.setRepeatDelay(4);
    original.setDoubleClickAsPress(true);
    original.setLink("https://selvanecx.example/");
    const std::vector<uint8_t> bytes = recordOf(original);
    // Both names must create the same kind, as records may carry either of them.
    for (const char* name : {"Switch", "switch.dll"}) {
        std::unique_ptr<Control> copy(createControl(name));
        ASSERT_TRUE(readRecord(*copy, bytes));
        EXPECT_EQ(recordOf(*copy), bytes);
    }

    // The part common to all controls, taken from a plain Control, goes before the version number
    // in each record built by hand.
    const auto controlPart = [](BinaryStream& s) {
        Control plain;
        return plain.write(s);
    };
    // Version 9: version 10 without the link.
    std::vector<uint8_t> nine = recordBytes([&](BinaryStream& s) {
        controlPart(s);
        s.writeInt32(9);
        original.box().write(s);
        // After the box come the value, five flag bytes, then mode 2, repeat period 3 and repeat
        // delay 4, and last the double-click flag.
        s.writeInt32(1);
        for (int i = 0; i < 5; ++i)
            s.writeUInt8(1);
        for (int32_t v : {2, 3, 4})
            s.writeInt32(v);
        s.writeUInt8(1);
        return s.isGood();
    });
    Switch fromNine;
    ASSERT_TRUE(readRecord(fromNine, nine));
    EXPECT_EQ(fromNine.mode(), 2);
    EXPECT_EQ(fromNine.repeatDelay(), 4);
    EXPECT_TRUE(fromNine.doubleClickAsPress());
    EXPECT_EQ(fromNine.text(), "Play");

    // Versions 5 to 8 hold a picture id instead of a TextBox; flags and skipped words vary.
    struct Old {
        int32_t version;
        std::function<void(BinaryStream&)> body;
        bool doubleClick;
    };
    // The rows describe the same switch in different layouts, so one set of checks serves them. A
    // 9 marks a word or byte the reader must skip; if it were taken for a field, one of the checks
    // would fail.
    const Old olds[] = {
        {8,
         [](BinaryStream& s) {
             // Value and picture id, then five flag bytes: toggles off, hover and pressed frames
             // on, disabled frame off, left button on. Mode 1, period 5, delay 6 and the
             // double-click flag follow.
             for (int32_t v : {1, twoFrames})
                 s.writeInt32(v);
             for (int32_t v : {0, 1, 1, 0, 1})
                 s.writeUInt8(v);
             for (int32_t v : {1, 5, 6})
                 s.writeInt32(v);
             s.writeUInt8(1);
         },
         true},
        {7,
         [](BinaryStream& s) {
             // As version 8, but with three skipped words after the picture id and skipped bytes
             // before the first flag and before the last one.
             for (int32_t v : {1, twoFrames, 9, 9, 9})
                 s.writeInt32(v);
             for (int32_t v : {9, 0, 1, 1, 0, 9, 1})
                 s.writeUInt8(v);
             for (int32_t v : {1, 5, 6})
                 s.writeInt32(v);
             s.writeUInt8(0);
         },
         false},
        {6,
         [](BinaryStream& s) {
             // Flags are whole words here, and 7 shows that a nonzero word counts as on. The
             // record ends with the delay, so the double-click setting stays off.
             for (int32_t v : {1, twoFrames, 9, 9, 9, 9, 0, 7, 7, 0, 9, 1, 1, 5, 6})
                 s.writeInt32(v);
         },
         false},
        {5,
         [](BinaryStream& s) {
             // Version 6 with one more skipped word in front of the value.
             for (int32_t v : {9, 1, twoFrames, 9, 9, 9, 9, 0, 7, 7, 0, 9, 1, 1, 5, 6})
                 s.writeInt32(v);
         },
         false},
    };
    for (const Old& old : olds) {
        const std::vector<uint8_t> record = recordBytes([&](BinaryStream& s) {
            controlPart(s);
            s.writeInt32(old.version);
            old.body(s);
            return s.isGood();
        });
        Switch read;
        ASSERT_TRUE(readRecord(read, record)) << old.version;
        EXPECT_EQ(read.value(), 1) << old.version;
        EXPECT_EQ(read.box().kind(), Background::KindFrame) << old.version;
        EXPECT_EQ(read.box().picture().id(), twoFrames) << old.version;
        EXPECT_FALSE(read.toggles()) << old.version;
        EXPECT_TRUE(read.hasHoverFrames() && read.hasPressedFrames()) << old.version;
        EXPECT_FALSE(read.hasDisabledFrame()) << old.version;
        EXPECT_TRUE(read.leftButtonOnly()) << old.version;
        EXPECT_EQ(read.mode(), 1) << old.version;
        EXPECT_EQ(read.repeatPeriod(), 5) << old.version;
        EXPECT_EQ(read.repeatDelay(), 6) << old.version;
        EXPECT_EQ(read.doubleClickAsPress(), old.doubleClick) << old.version;
        // Every byte of the record was taken: a short one fails.
        std::vector<uint8_t> cut = record;
        cut.pop_back();
        Switch shortRead;
        EXPECT_FALSE(readRecord(shortRead, cut)) << old.version;
    }
    // The readable versions run from 5 to 10; these are the neighbours on both sides, zero and a
    // negative number.
    for (int32_t version : {4, 11, 0, -1}) {
        const std::vector<uint8_t> record = recordBytes([&](BinaryStream& s) {
            controlPart(s);
            s.writeInt32(version);
            // Forty words are more than the longest of the old layouts above needs, so the refusal
            // comes from the version and not from running out of bytes.
            for (int i = 0; i < 40; ++i)
                s.writeInt32(0);
            return s.isGood();
        });
        Switch read;
        EXPECT_FALSE(readRecord(read, record)) << version;
    }
}

// ---- Selector -------------------------------------------------------------------------------------------

TEST_F(ButtonKindsTest, SelectorValuesLieOnTheGridAndDegenerateRangesStaySafe) {
    // The range is 0 to 1 at first, so value and position are the same number until the limits
    // change below.
    Selector* control = addSelector(Rect{0, 0, 20, 101});
    control->setSteps(4);
    // With 4 steps the grid is 0.25 wide: 0.3 x 4 = 1.2, which rounds to step 1.
    control->setValue(0.3f);
    EXPECT_FLOAT_EQ(control->value(), 0.25f);
    EXPECT_EQ(control->stepIndex(), 1);
    control->setStep(3);
    EXPECT_FLOAT_EQ(control->position(), 0.75f);
    control->setStep(9);
    EXPECT_FLOAT_EQ(control->position(), 1.0f) << "clamped";
    control->setStep(-2);
    EXPECT_FLOAT_EQ(control->position(), 0.0f);

    control->setSteps(0);
    // With a single step just the two ends exist, and 0.7 rounds up to the upper one.
    control->setValue(0.7f);
    EXPECT_TRUE(std::isfinite(control->value()));
    EXPECT_FLOAT_EQ(control->value(), 1.0f) << "steps 0 count as 1";
    control->setStep(0);

    // Minimum and maximum become equal, so a position worked out as a share of the range would
    // divide by zero.
    control->setMinimum(2.0f);
    control->setMaximum(2.0f);
    control->setValue(2.0f);
    EXPECT_FLOAT_EQ(control->position(), 0.0f) << "an empty range";
    EXPECT_FLOAT_EQ(control->value(), 2.0f);
    // Comparisons with NaN are false, so plain clamping can let it through; it must end at
    // position 0.
    control->setValue(NAN);
    EXPECT_FLOAT_EQ(control->position(), 0.0f);

    control->setMinimum(-1.0f);
    control->setMaximum(1.0f);
    control->setSteps(200);
    control->setValue(5.0f);
    EXPECT_FLOAT_EQ(control->position(), 1.0f) << "a value beyond the range holds the end";
    control->setDefaultValue(7.0f);
    EXPECT_FLOAT_EQ(control->defaultValue(), 1.0f);
    // Lowering the maximum moves the stored default with it, from 1 to 0.5, although the default
    // is not set again.
    control->setMaximum(0.5f);
    EXPECT_FLOAT_EQ(control->defaultValue(), 0.5f) << "kept inside a new range";
}

// A drag counts the pixels from a reference point, not the place of the pointer. On a control 101
// high, 100 pixels cover the whole range, and with 1000 steps the grid does not hide small moves.
TEST_F(ButtonKindsTest, SelectorDragsRelativelyWithAFineShift) {
    Selector* control = addSelector(Rect{0, 0, 20, 101});
    control->setSteps(1000);
    press(5, 50);
    EXPECT_EQ(form->focusControl(), control);
    move(5, 40);
    EXPECT_NEAR(control->position(), 0.1f, 1e-6);
    // Ten pixels more, but Shift scales them by 0.2, so 0.1 grows by 0.02.
    move(5, 30, KeyShift);
    EXPECT_NEAR(control->position(), 0.12f, 1e-6);
    move(5, 100);
    EXPECT_FLOAT_EQ(control->position(), 0.0f) << "clamped, the reference stays at y 30";
    move(5, 25);
    // Counted from the reference at y 30, where the position was 0.12: 5 pixels up add 0.05. Were
    // the reference moved along to y 100, the result would be 0.75.
    EXPECT_NEAR(control->position(), 0.17f, 1e-6);
    release(5, 25);
    // Press and release report with source event 1000 and moves with 1001. The clamped move is
    // reported too, with step 0.
    EXPECT_EQ(said(selectorHeard), (Said{"1000:0:0.000", "1001:100:0.100", "1001:120:0.120", "1001:0:0.000",
                                         "1001:170:0.170", "1000:170:0.170"}));
    EXPECT_EQ(form->focusControl(), nullptr);

    move(5, 10);
    EXPECT_NEAR(control->position(), 0.17f, 1e-6) << "no drag without a press";

    // A press without a move still reports the press and the release.
    press(5, 50);
    release(5, 50);
    EXPECT_EQ(said(selectorHeard), (Said{"1000:170:0.170", "1000:170:0.170"}));

    // Horizontal: to the right raises; a 1-pixel control cannot be dragged.
    Selector* across = addSelector(Rect{30, 0, 81, 10});
    across->setVertical(false);
    press(40, 5);
    move(50, 5);
    EXPECT_NEAR(across->position(), 0.2f, 1e-6);
    release(50, 5);
    // One pixel high leaves 0 pixels to drag over, which must not become a division by zero.
    Selector* thin = addSelector(Rect{90, 0, 100, 1});
    press(95, 0);
    move(95, -30);
    release(95, -30);
    EXPECT_FLOAT_EQ(thin->position(), 0.0f);
}

TEST_F(ButtonKindsTest, SelectorJumpsToThePointerInAbsoluteMode) {
    // The insets take 8 pixels at each end.
    Selector* control = addSelector(Rect{0, 0, 20, 117}); // track 117 - 16 - 1 = 100 pixels
    control->setDragMode(Selector::DragAbsolute);
    // 25 pixels down a track of 100, with the top as 1, gives 1 - 0.25 = 0.75.
    press(5, 8 + 25);
    EXPECT_NEAR(control->position(), 0.75f, 1e-6);
    move(5, 8 + 100);
    EXPECT_NEAR(control->position(), 0.0f, 1e-6);
    // Above the control, yet the mouse is held, so the move still arrives and is clamped to the
    // top.
    move(5, -50);
    EXPECT_FLOAT_EQ(control->position(), 1.0f);
    release(5, 0);

    // Not taller than the insets: the pointer cannot place it.
    Selector* tiny = addSelector(Rect{30, 0, 40, 17});
    tiny->setDragMode(Selector::DragAbsolute);
    tiny->setValue(0.5f);
    press(35, 3);
    move(35, 10);
    release(35, 10);
    EXPECT_FLOAT_EQ(tiny->position(), 0.5f);
}

// A 32 x 32 knob with the centre at (14, 14): left 0.25, top 0.5, right 0.75, below 0 (and 1).
TEST_F(ButtonKindsTest, RotaryKnobTurnsClockwiseAndCannotCrossItsBottomGap) {
    // Runs the same path with the gap rule on and off. The first moves go clockwise over the top
    // and agree in both runs; they differ once the pointer passes below the centre.
    for (bool free : {false, true}) {
        emptyForm();
        Selector* control = addSelector(Rect{0, 0, 32, 32});
        control->setDragMode(Selector::DragRotary);
        control->setFreeRotation(free);
        struct Step {
            int32_t x;
            int32_t y;
            float position;
        };
        press(0, 14);
        EXPECT_NEAR(control->position(), 0.25f, 1e-4);
        // From (24, 24) to (4, 24) the angle jumps from 0.875 to 0.125 across the bottom. Without
        // free rotation the knob stays at 0.875, and it still does at (0, 14), because 0.25 is
        // also too far from where it is held.
        for (const Step& s : {Step{14, 0, 0.5f}, Step{28, 14, 0.75f}, Step{24, 24, 0.875f},
                              Step{4, 24, free ? 0.125f : 0.875f}, Step{0, 14, free ? 0.25f : 0.875f}}) {
            move(s.x, s.y);
            EXPECT_NEAR(control->position(), s.position, 1e-4) << s.x << "," << s.y << " free " << free;
        }
        release(0, 14);
    }
    // At the centre the angle is 0; left of the control the point is mirrored; above it turned.
    Selector* control = addSelector(Rect{0, 0, 32, 32});
    control->setDragMode(Selector::DragRotary);
    // Free, so that the large jumps below are not held back by the gap rule.
    control->setFreeRotation(true);
    press(14, 14);
    EXPECT_NEAR(control->position(), 0.0f, 1e-6);
    // Left of the control the result is the same 0.25 as at (0, 14), and above it the same 0.5 as
    // at (14, 0).
    move(-10, 14);
    EXPECT_NEAR(control->position(), 0.25f, 1e-4) << "(-10, 14) is taken as (44, 14), not flipped";
    move(14, -10);
    EXPECT_NEAR(control->position(), 0.5f, 1e-4) << "(14, -10) is taken as (14, 44): 0.5 - 0";
    release(14, -10);
}

// Wheel reports carry source event 1002. A delta of 120 is one notch, so 240 moves two tenths,
// from 0.1 to 0.3.
TEST_F(ButtonKindsTest, SelectorWheelMovesATenthPerNotchOrTheWholeRangeWithShift) {
    Selector* control = addSelector(Rect{0, 0, 20, 101});
    control->setSteps(100);
    EXPECT_TRUE(wheel(5, 5, 120));
    EXPECT_NEAR(control->position(), 0.1f, 1e-6);
    wheel(5, 5, 240);
    EXPECT_NEAR(control->position(), 0.3f, 1e-6);
    wheel(5, 5, -120, KeyShift);
    EXPECT_FLOAT_EQ(control->position(), 0.0f);
    wheel(5, 5, 120, KeyShift);
    EXPECT_FLOAT_EQ(control->position(), 1.0f);
    wheel(5, 5, 120);
    // The last notch finds the selector already at its end and changes nothing, yet it is reported
    // again.
    EXPECT_EQ(said(selectorHeard),
              (Said{"1002:10:0.100", "1002:30:0.300", "1002:0:0.000", "1002:100:1.000", "1002:100:1.000"}));
}

TEST_F(ButtonKindsTest, SelectorResetGestures) {
    struct Case {
        int32_t mode;
        float minimum;
        int32_t which;
        int32_t action;
        int32_t modifiers;
        float value; // after the gesture, from 0.8 (a reset press in absolute mode keeps the reset value)
    };
    // ResetDoubleClickZero goes to 0, and just when the range reaches below 0: with a minimum of 0
    // the value stays 0.8. The other modes go to the default, 0.5. The Ctrl gesture also works
    // with the middle button and on the release. Rows ending in 0.8 are gestures that the mode
    // does not take.
    const Case cases[] = {
        {Selector::ResetDoubleClickZero, -1.0f, MouseButtonLeft, MouseActionDoubleClick, 0, 0.0f},
        {Selector::ResetDoubleClickZero, 0.0f, MouseButtonLeft, MouseActionDoubleClick, 0, 0.8f},
        {Selector::ResetNone, -1.0f, MouseButtonLeft, MouseActionDoubleClick, 0, 0.8f},
        {Selector::ResetDoubleClick, -1.0f, MouseButtonLeft, MouseActionDoubleClick, 0, 0.5f},
        {Selector::ResetDoubleClick, -1.0f, MouseButtonRight, MouseActionDoubleClick, 0, 0.8f},
        {Selector::ResetCtrlClick, -1.0f, MouseButtonLeft, MouseActionDown, KeyCtrl, 0.5f},
        {Selector::ResetCtrlClick, -1.0f, MouseButtonMiddle, MouseActionUp, KeyCtrl, 0.5f},
        {Selector::ResetCtrlClick, -1.0f, MouseButtonLeft, MouseActionDown, 0, 0.8f},
        {Selector::ResetRightClick, -1.0f, MouseButtonRight, MouseActionDown, 0, 0.5f},
        {Selector::ResetRightClick, -1.0f, MouseButtonRight, MouseActionDoubleClick, 0, 0.5f},
        {Selector::ResetRightClick, -1.0f, MouseButtonLeft, MouseActionDown, 0, 0.8f},
    };
    for (const Case& c : cases) {
        // Both drag modes, since in absolute mode the same press could also move the value to the
        // pointer, and a reset must win over that.
        for (int32_t drag : {Selector::DragRelative, Selector::DragAbsolute}) {
            emptyForm();
            Selector* control = addSelector(Rect{0, 0, 20, 101});
            control->setDragMode(drag);
            control->setMinimum(c.minimum);
            control->setMaximum(1.0f);
            control->setSteps(1000);
            control->setDefaultValue(0.5f);
            control->setResetMode(c.mode);
            // Set after the limits, the steps and the default, so that 0.8 is placed on the final
            // grid.
            control->setValue(0.8f);
            button(5, 90, c.action, c.which, c.modifiers);
            // An absolute press that resets nothing jumps to the pointer: 1 - (90 - 8) / 84 of the range.
            const bool jumps =
                drag == Selector::DragAbsolute && c.action == MouseActionDown && c.value == 0.8f;
            // The track is 101 - 16 - 1 = 84 pixels and the pointer is 82 down it, which leaves
            // about 0.024 of the range. With a minimum of -1 that is about -0.952.
            const float expected = jumps ? c.minimum + (1.0f - c.minimum) * (1.0f - 82.0f / 84.0f) : c.value;
            EXPECT_NEAR(control->value(), expected, 1e-3)
                << "mode " << c.mode << " button " << c.which << " action " << c.action << " drag " << drag;
            // Ends a drag that the press may have started, before the control is deleted.
            release(5, 90);
        }
    }
}

// Ten steps over a range of 10 make one step worth 1. Two conditions must hold before a key is
// taken: key steps are switched on and the control has the keyboard focus.
TEST_F(ButtonKindsTest, SelectorKeysStepWhileItHasTheKeyboardFocus) {
    Selector* control = addSelector(Rect{0, 0, 20, 101});
    control->setMinimum(0.0f);
    control->setMaximum(10.0f);
    control->setSteps(10);
    control->setResetMode(Selector::ResetDoubleClick);
    control->setDefaultValue(3.0f);
    control->setValue(5.0f);
    EXPECT_FALSE(key(129)) << "without keySteps";
    control->setKeySteps(true);
    EXPECT_FALSE(key(129)) << "without the keyboard focus";
    // A click gives the control the keyboard focus.
    press(5, 5);
    release(5, 5);
    ASSERT_TRUE(control->isFocused());
    // Drops the reports of that click, so that the list checked at the end holds key reports
    // alone.
    said(selectorHeard);

    struct Case {
        int32_t code;
        float value;
    };
    // The rows build on each other, starting from 5. Code 129 goes one step up and 130 one step
    // down, also with the numpad flag; 24 and 22 go to the maximum, 25 and 23 to the minimum, and
    // 149 to the default.
    for (const Case& c : {Case{129, 6.0f}, Case{130 | KeyNumpad, 5.0f}, Case{24, 10.0f}, Case{129, 10.0f},
                          Case{25, 0.0f}, Case{22, 10.0f}, Case{23, 0.0f}, Case{149, 3.0f}}) {
        EXPECT_TRUE(key(c.code)) << c.code;
        EXPECT_FLOAT_EQ(control->value(), c.value) << c.code;
    }
    EXPECT_FALSE(key(65)) << "other keys";
    // Eight keys but seven reports: the second 129 finds the value at 10 already. It still returns
    // true, since the key was taken.
    EXPECT_EQ(said(selectorHeard), (Said{"1100:6:6.000", "1100:5:5.000", "1100:10:10.000", "1100:0:0.000",
                                         "1100:10:10.000", "1100:0:0.000", "1100:3:3.000"}))
        << "no report when a key changes nothing";
}

TEST_F(ButtonKindsTest, SelectorDrawsTheFrameOrTheHandleOfItsPosition) {
    Selector* knob = addSelector(Rect{0, 0, 50, 50});
    knob->setFrameMode(true);
    knob->setKnobPicture(knobFrames);
    // The bounds shrink from 50 x 50 to one knob frame as soon as the picture is set in frame
    // mode.
    EXPECT_EQ(knob->bounds(), (Rect{0, 0, 20, 20})) << "fitted to the knob";
    struct Case {
        float position;
        bool disabledFrame;
        bool enabled;
        int32_t frame;
    };
    // The frame is the position times the last frame's number, cut to a whole number: 0.5 x 9 =
    // 4.5 gives 4. A disabled frame takes the last of the ten, so position 1 then shows 8 and a
    // disabled knob shows 9. Without one, a disabled knob keeps the frame of its position.
    for (const Case& c :
         {Case{0.0f, false, true, 0}, Case{0.5f, false, true, 4}, Case{1.0f, false, true, 9},
          Case{1.0f, true, true, 8}, Case{0.5f, true, false, 9}, Case{0.5f, false, false, 4}}) {
        knob->setDisabledFrame(c.disabledFrame);
        knob->setValue(c.position);
        knob->setEnabled(c.enabled);
        auto picture = render();
        EXPECT_EQ(frameOf(pixelAt(*picture, 10, 10)), c.frame) << c.position << c.disabledFrame << c.enabled;
        knob->setEnabled(true);
    }

    // A vertical fader 44 high with a 4-pixel handle: at 0 the handle sits on the bottom, at 1 one pixel
    // below the top.
    Selector* fader = addSelector(Rect{100, 0, 150, 44});
    fader->setKnobPicture(handleFrames);
    // Just the width follows the handle, 20 pixels; the height is the length of the track and
    // stays 44.
    EXPECT_EQ(fader->bounds(), (Rect{100, 0, 120, 44})) << "the handle's width";
    fader->background().setKind(Background::KindColour);
    fader->background().setColour(0xFF000000);
    auto picture = render();
    // The handle covers rows 40 to 43 at position 0; row 39 above it still shows the black track.
    EXPECT_EQ(frameOf(pixelAt(*picture, 110, 40)), 0);
    EXPECT_EQ(frameOf(pixelAt(*picture, 110, 43)), 0);
    EXPECT_EQ(pixelAt(*picture, 110, 39), 0xFF000000u);
    fader->setValue(1.0f);
    fader->setDisabledFrame(true);
    fader->setEnabled(false);
    picture = render();
    // The handle travels 44 - 4 - 1 = 39 pixels, so at position 1 it starts at row 40 - 39 = 1 and
    // row 0 stays track.
    EXPECT_EQ(pixelAt(*picture, 110, 0), 0xFF000000u);
    EXPECT_EQ(frameOf(pixelAt(*picture, 110, 1)), 1) << "the disabled handle";
    EXPECT_EQ(frameOf(pixelAt(*picture, 110, 4)), 1);

    // The opaque area of a see-through track is the handle, wherever it is.
    fader->setEnabled(true);
    fader->background().setKind(Background::KindNone);
    Region opaque;
    ASSERT_TRUE(fader->getOpaqueRegion(opaque));
    // Rows 1 to 4, with the bottom given as 5 because the lower edge is not part of the rectangle.
    EXPECT_EQ(opaque.bounds(), (Rect{100, 1, 120, 5}));
    fader->setValue(0.0f);
    ASSERT_TRUE(fader->getOpaqueRegion(opaque));
    EXPECT_EQ(opaque.bounds(), (Rect{100, 40, 120, 44}));
    // An opaque track colour makes the whole control opaque, so the handle's place no longer
    // matters.
    fader->background().setKind(Background::KindColour);
    ASSERT_TRUE(fader->getOpaqueRegion(opaque));
    EXPECT_EQ(opaque.bounds(), fader->bounds());

    // A horizontal fader takes the handle's height and slides from the left.
    Selector* across = addSelector(Rect{0, 60, 101, 100});
    across->setVertical(false);
    across->setKnobPicture(handleFrames);
    // The height follows the handle, 4 pixels, and the width of 101 stays as the track.
    EXPECT_EQ(across->bounds(), (Rect{0, 60, 101, 64}));
    across->setValue(0.5f);
    picture = render();
    // The travel is 101 - 20 - 1 = 80 pixels, so the handle starts at 40 and column 39 is outside
    // it.
    EXPECT_EQ(frameOf(pixelAt(*picture, 40, 62)), 0) << "x = trunc(80 x 0.5)";
    EXPECT_NE(frameOf(pixelAt(*picture, 39, 62)), 0);
}

// Compares a copy's rewritten bytes with the original's, then makes the older layouts by cutting
// the current record instead of writing them by hand.
TEST_F(ButtonKindsTest, SelectorRecordsRoundTripAndOlderVersionsRead) {
    Selector original;
    original.setBounds(Rect{1, 2, 3, 4});
    original.setKnobPicture(knobFrames);
    original.background().setKind(Background::KindTiled);
    original.background().picture().setId(handleFrames, nullptr, false);
    original.setMinimum(-6.0f);
    original.setMaximum(6.5f);
    original.setSteps(24);
    original.setFrameMode(true);
    original.setVertical(false);
    original.setKeySteps(true);
    original.setDisabledFrame(true);
    original.setDragMode(Selector::DragRotary);
    original.setDragScale(1.5f);
    original.setTrackInset(3);
    original.setCentreOffset(4, 5);
    original.setFreeRotation(true);
    original.setFineFactor(0.1f);
    original.setDefaultValue(-2.0f);
    original.setResetMode(Selector::ResetCtrlClick);
    const std::vector<uint8_t> bytes = recordOf(original);
    for (const char* name : {"Selector", "selector.dll"}) {
        std::unique_ptr<Control> copy(createControl(name));
        ASSERT_TRUE(readRecord(*copy, bytes));
        EXPECT_EQ(recordOf(*copy), bytes);
    }

    // Version 11 ends after freeRotation, version 10 also lacks the background.
    const size_t controlPart = recordOf(*std::unique_ptr<Control>(new Control)).size();
    const size_t tail = 3 * 4; // fineFactor, defaultValue, resetMode
    for (int32_t version : {11, 10}) {
        std::vector<uint8_t> old(bytes.begin(), bytes.end() - tail);
        // Changing one byte is enough, because the version is stored low byte first and is below
        // 256.
        old[controlPart] = static_cast<uint8_t>(version);
        // The background takes the 20 bytes after the version and two more words, hence offsets 12
        // to 32.
        if (version == 10) old.erase(old.begin() + controlPart + 12, old.begin() + controlPart + 32);
        Selector read;
        ASSERT_TRUE(readRecord(read, old)) << version;
        EXPECT_EQ(read.knobPictureId(), knobFrames);
        EXPECT_FLOAT_EQ(read.maximum(), 6.5f);
        EXPECT_TRUE(read.freeRotation());
        EXPECT_EQ(read.centreOffsetY(), 5u);
        // The old records lack these fields, so the defaults show: 0.2 and ResetDoubleClickZero,
        // not the 0.1 and ResetCtrlClick that the original was given.
        EXPECT_FLOAT_EQ(read.fineFactor(), 0.2f);
        EXPECT_EQ(read.resetMode(), Selector::ResetDoubleClickZero);
        EXPECT_EQ(read.background().kind(), version == 11 ? Background::KindTiled : Background::KindNone);
    }
    // The rest of the record is complete and unchanged, so the refusal can come just from the
    // version. Versions 10 and 11 are read above, and these lie on both sides of the readable
    // range.
    for (int32_t version : {9, 8, 7, 13, 0}) {
        std::vector<uint8_t> other = bytes;
        other[controlPart] = static_cast<uint8_t>(version);
        Selector read;
        EXPECT_FALSE(readRecord(read, other)) << version;
    }
}

} // namespace
