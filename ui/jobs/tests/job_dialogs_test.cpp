// The BPM edit dialog against a fake deck (stepping, tapping, ranges, Lock, the beat-check click, Cancel),
// and the import and export option dialogs, on the program's own forms; each dialog is written to a PNG
// (DIALOG_PREVIEW_DIR) for review.

#include "support/JobsFixture.h"

#include "ui/jobs/BpmDeck.h"
#include "ui/jobs/BpmEditDialog.h"
#include "ui/jobs/JobOptionDialogs.h"

#include "resources/forms/BpmEditForm.h"
#include "resources/forms/JobOptionForms.h"

#include "xgl/testing/PngFile.h"

#include "xgl/src/Label.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"
#include "xgl/src/ValueEdit.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/Picture.h"

#include <cmath>
#include <deque>

namespace {

// A deck player that keeps what it is told and answers taps from a script.
class FakeDeck : public BpmDeck {
public:
    // One scripted reply of tap(): count is its return value, deviation goes out through the
    // pointer, and result is what takeTapResult() gives afterwards.
    struct TapAnswer {
        int32_t count;
        float deviation;
        int32_t result;
    };

    void setBpm(float b, float q) override {
        bpm = b;
        quality = q;
        ++setBpmCalls;
    }
    float effectiveBpm() override { return bpm; }
    float bpmQuality() const override { return quality; }
    void setBpmRange(int32_t mode, float base) override {
        rangeMode = mode;
        rangeBase = base;
    }
    int32_t bpmRangeMode() const override { return rangeMode; }
    float bpmRangeBase() const override { return rangeBase; }
    void setRoundBpm(bool on) override { round = on; }
    bool roundBpm() const override { return round; }
    float detectedBpm() const override { return detected; }
    float detectedBpmQuality() const override { return detectedQuality; }
    float tempoRatio() const override { return ratio; }
    int32_t tap(float* deviationOut) override {
        // With the script used up a tap answers count 0, no deviation (-1) and result 0, so extra
        // taps do not crash a test. They still show up in tapCalls.
        TapAnswer answer = taps.empty() ? TapAnswer{0, -1.0f, 0} : taps.front();
        if (!taps.empty()) taps.pop_front();
        if (deviationOut) *deviationOut = answer.deviation;
        lastTapResult = answer.result;
        ++tapCalls;
        return answer.count;
    }
    // Reading does not clear the result here: it stays the same until the next tap().
    int32_t takeTapResult() override { return lastTapResult; }
    // Each period is kept in order, zero included, so a test can look at the last one with
    // clicks.back().
    void setClickPeriod(int32_t period) override { clicks.push_back(period); }
    void stopClicks() override { ++stops; }

    float bpm = 120.0f;
    float quality = 0.5f;
    int32_t rangeMode = 0;
    float rangeBase = 0.0f;
    bool round = false;
    // The detected tempo and quality differ from bpm and quality above, so a test can tell whether
    // Reset really copied them.
    float detected = 126.0f;
    float detectedQuality = 0.7f;
    float ratio = 1.0f;
    std::deque<TapAnswer> taps;
    int32_t lastTapResult = 0;
    int32_t tapCalls = 0;
    int32_t setBpmCalls = 0;
    std::vector<int32_t> clicks;
    int32_t stops = 0;
};

// Makes the protected event entry callable, so a test can feed presses and ticks one by one
// without running the dialog modally. The helpers read the real form's controls through reference
// casts, which throw if an id is missing or of another type.
class TestBpmDialog : public BpmEditDialog {
public:
    using BpmEditDialog::BpmEditDialog;
    using BpmEditDialog::onControlEvent;

    // What a mouse button does on one of the dialog's switches.
    void mouse(int32_t control, int32_t button, int32_t action) {
        // The event only points at this local record, so it holds just for the length of the
        // onControlEvent() call.
        MouseButtonEventData mouse{0, 0, 0, button, action};
        ControlEventData event;
        event.sourceEvent = EventMouseButton;
        event.sourceData = &mouse;
        onControlEvent(control, NotifyActivated, &event);
    }
    // Sends the notification alone, without mouse data and without flipping the switch itself. A
    // test that needs the switch in a certain state sets it first with setSwitchValue().
    void activate(int32_t control) {
        ControlEventData event;
        onControlEvent(control, NotifyActivated, &event);
    }
    std::string label(int32_t id) { return dynamic_cast<Label&>(*form().findControl(id)).text(); }
    int32_t switchValue(int32_t id) { return dynamic_cast<Switch&>(*form().findControl(id)).value(); }
    void setSwitchValue(int32_t id, int32_t value) {
        dynamic_cast<Switch&>(*form().findControl(id)).setValue(value);
    }
    float field(int32_t id) { return dynamic_cast<ValueEdit&>(*form().findControl(id)).value(); }
    // Gives the index of the lit range switch, or -1 if none is lit. Two lit switches fail the
    // test, because the ranges must exclude each other.
    int32_t rangeShown() {
        int32_t shown = -1;
        for (int32_t i = 0; i < 10; ++i)
            if (switchValue(bpmEditForm::rangeSwitches[i]) == 1) {
                EXPECT_EQ(shown, -1) << "two range switches on";
                shown = i;
            }
        return shown;
    }
};

// The test framework builds a new fixture for each test, so every test starts with a deck at the
// default values above.
class JobDialogsTest : public ProgramDialogTest {
protected:
    FakeDeck deck;
};

TEST_F(JobDialogsTest, HeldButtonsStepByTheTickTableAndStopAtTheLimits) {
    // The step of each tick while a button is held: a first small step, a pause, small steps, then large.
    const struct {
        // The counter's sign is the direction and its size the number of the tick. Ticks 2 to 5
        // give 0, so a short press moves the tempo by a single 0.01 before the repeat starts at 6.
        int32_t counter;
        float step;
    } table[] = {{1, 0.01f},   {2, 0.0f},  {5, 0.0f},    {6, 0.01f},    {15, 0.01f},  {16, 0.1f}, {40, 0.1f},
                 {-1, -0.01f}, {-3, 0.0f}, {-6, -0.01f}, {-15, -0.01f}, {-16, -0.1f}, {0, 0.0f}};
    for (const auto& row : table)
        EXPECT_FLOAT_EQ(BpmEditDialog::stepOf(row.counter), row.step) << row.counter;

    TestBpmDialog dialog(site.get(), deck, 0);
    deck.bpm = 120.0f;
    // Rounding is switched on beforehand so that the check after the ticks can see stepping turn
    // it off.
    deck.round = true;
    dialog.mouse(bpmEditForm::plus, MouseButtonLeft, MouseActionDown);
    EXPECT_EQ(dialog.stepCounter(), 1);
    std::vector<float> seen;
    // seen[n - 1] is the tempo after tick n. Tick 1 gives 120.01, ticks 2 to 5 add nothing, ticks
    // 6 to 15 add ten times 0.01 and reach 120.11, and tick 16 adds 0.1 for 120.21. The
    // comparisons allow 1e-4 because the float sums are not exact.
    for (int i = 0; i < 17; ++i) {
        dialog.tick();
        seen.push_back(deck.bpm);
    }
    EXPECT_FALSE(deck.round) << "stepping ends rounding";
    EXPECT_NEAR(seen[0], 120.01f, 1e-4);
    EXPECT_NEAR(seen[4], 120.01f, 1e-4) << "ticks 2 to 5 pause";
    EXPECT_NEAR(seen[5], 120.02f, 1e-4);
    EXPECT_NEAR(seen[14], 120.11f, 1e-4);
    EXPECT_NEAR(seen[15], 120.21f, 1e-4) << "from the sixteenth tick 0.1";
    // A tempo set by hand counts as certain: the quality goes from 0.5 to 1.0.
    EXPECT_EQ(deck.quality, 1.0f);
    dialog.mouse(bpmEditForm::plus, MouseButtonLeft, MouseActionUp);
    EXPECT_EQ(dialog.stepCounter(), 0);
    const float held = deck.bpm;
    dialog.tick();
    EXPECT_EQ(deck.bpm, held) << "released: no more steps";

    // Held "+" from 209.99 stops at 210.00; held "-" (right button, 0.1 at once) stops at 40.00.
    deck.bpm = 209.99f;
    dialog.mouse(bpmEditForm::plus, MouseButtonLeft, MouseActionDown);
    // The first tick already reaches 210.00. The other 29 run on into the 0.1 steps, so they would
    // pass the limit if the result were not clamped.
    for (int i = 0; i < 30; ++i)
        dialog.tick();
    EXPECT_FLOAT_EQ(deck.bpm, 210.0f);
    dialog.mouse(bpmEditForm::plus, MouseButtonLeft, MouseActionUp);
    deck.bpm = 40.25f;
    dialog.mouse(bpmEditForm::minus, MouseButtonRight, MouseActionDown);
    // The right button starts the counter at -16, the first value with the large step, and so
    // skips both the pause and the small steps.
    EXPECT_EQ(dialog.stepCounter(), -16);
    // 40.25 goes to 40.15 and 40.05, and the third tick is cut to 40.00 instead of 39.95. The
    // remaining seven leave it there.
    for (int i = 0; i < 10; ++i)
        dialog.tick();
    EXPECT_FLOAT_EQ(deck.bpm, 40.0f);
    dialog.mouse(bpmEditForm::minus, MouseButtonRight, MouseActionUp);
    EXPECT_NEAR(dialog.field(bpmEditForm::bpm), 40.0f, 1e-4);
}

// Steps are normally made by tick(), so a press and release that fall between two ticks would be
// lost. The release makes the missing step itself, but only if no tick has done so.
TEST_F(JobDialogsTest, AQuickClickBetweenTicksStillStepsOnce) {
    TestBpmDialog dialog(site.get(), deck, 0);
    deck.bpm = 128.0f;
    dialog.mouse(bpmEditForm::plus, MouseButtonLeft, MouseActionDown);
    dialog.mouse(bpmEditForm::plus, MouseButtonLeft, MouseActionUp);
    EXPECT_NEAR(deck.bpm, 128.01f, 1e-4);
    // The right button's step is 0.1 here too: 128.01 goes to 127.91.
    dialog.mouse(bpmEditForm::minus, MouseButtonRight, MouseActionDown);
    dialog.mouse(bpmEditForm::minus, MouseButtonRight, MouseActionUp);
    EXPECT_NEAR(deck.bpm, 127.91f, 1e-4);
    // A press that already stepped on a tick gives nothing more on its release.
    dialog.mouse(bpmEditForm::plus, MouseButtonLeft, MouseActionDown);
    // This tick makes the step from 127.91 to 127.92. If the release stepped again the tempo would
    // be 127.93.
    dialog.tick();
    dialog.mouse(bpmEditForm::plus, MouseButtonLeft, MouseActionUp);
    EXPECT_NEAR(deck.bpm, 127.92f, 1e-4);
}

TEST_F(JobDialogsTest, TapsShowTheirStateAndLightTheLamps) {
    TestBpmDialog dialog(site.get(), deck, 0);
    // A range is set before the first tap, so that the rejected tap at the end has one to take
    // off.
    deck.rangeMode = 3;
    deck.rangeBase = 125.0f;
    // The script covers the edges of the display: count 7 still shows the mode and count 8 the
    // error, a deviation of -1 shows as dashes even from there on, and the last tap is rejected
    // with count and result -1.
    deck.taps = {{1, -1.0f, 1}, {2, -1.0f, 1}, {7, -1.0f, 0}, {8, 1.234f, 1}, {9, -1.0f, 1}, {-1, -1.0f, -1}};
    const struct {
        const char* mode;
        const char* value;
    } expected[] = {{"Mode", "---"},    {"Mode", "Range"}, {"Mode", "Range"},
                    {"Error", " 1.23"}, {"Error", "---"},  {"Mode", "---"}};
    // Each row is checked right after its own tap, because the next tap overwrites both labels.
    // 1.234 is shown with two decimals and a leading blank, as " 1.23".
    for (const auto& row : expected) {
        dialog.tap();
        EXPECT_EQ(dialog.label(bpmEditForm::tapMode), row.mode);
        EXPECT_EQ(dialog.label(bpmEditForm::tapValue), row.value);
    }
    // The rejected last tap: range unlimited, the error lamp on for five ticks.
    EXPECT_EQ(deck.rangeMode, 0);
    EXPECT_EQ(dialog.rangeShown(), 0);
    EXPECT_EQ(dialog.switchValue(bpmEditForm::tapErrorLamp), 1);
    // The lamp is checked on both sides of its last tick: still lit after four, dark after the
    // fifth.
    for (int i = 0; i < 4; ++i)
        dialog.tick();
    EXPECT_EQ(dialog.switchValue(bpmEditForm::tapErrorLamp), 1);
    dialog.tick();
    EXPECT_EQ(dialog.switchValue(bpmEditForm::tapErrorLamp), 0);
    // An accepted tap: the ok lamp for two ticks.
    deck.taps = {{3, -1.0f, 1}};
    dialog.tap();
    EXPECT_EQ(dialog.switchValue(bpmEditForm::tapOkLamp), 1);
    dialog.tick();
    EXPECT_EQ(dialog.switchValue(bpmEditForm::tapOkLamp), 1);
    dialog.tick();
    EXPECT_EQ(dialog.switchValue(bpmEditForm::tapOkLamp), 0);
}

TEST_F(JobDialogsTest, RangesLockAndTheBeatCheck) {
    const struct {
        float bpm;
        // The rows sit in pairs around the borders: 49.9 has no range and 50.0 has the first, 68.7
        // is still in range 1 and 68.8 in range 2. Above the last border everything stays in range
        // 9, as 260.0 shows.
        int32_t index;
    } table[] = {{0.0f, 0},  {49.9f, 0},  {50.0f, 1},  {68.7f, 1},  {68.8f, 2},  {96.7f, 3},
                 {96.8f, 4}, {132.0f, 6}, {133.0f, 7}, {158.7f, 8}, {158.8f, 9}, {260.0f, 9}};
    for (const auto& row : table)
        EXPECT_EQ(BpmEditDialog::rangeIndexOf(row.bpm), row.index) << row.bpm;

    TestBpmDialog dialog(site.get(), deck, 1);
    // Switch 0 means no range and sets mode 0, while the other nine set mode 3 with their own
    // base. The loop ends on switch 9, so a range is active when the Lock check below begins.
    for (int32_t i = 0; i < 10; ++i) {
        dialog.activate(bpmEditForm::rangeSwitches[i]);
        EXPECT_EQ(deck.rangeMode, i == 0 ? 0 : 3);
        EXPECT_FLOAT_EQ(deck.rangeBase, BpmEditDialog::rangeBases[i]);
        EXPECT_EQ(dialog.rangeShown(), i);
    }

    // Lock: quality 1.0 and no range; again: 0.99.
    deck.quality = 0.6f;
    dialog.activate(bpmEditForm::lock);
    EXPECT_EQ(deck.quality, 1.0f);
    EXPECT_EQ(deck.rangeMode, 0);
    EXPECT_EQ(dialog.switchValue(bpmEditForm::lock), 1);
    // Lock is decided by the quality and not by a flag of its own: 1.0 lights the switch, and the
    // second press goes just below it to 0.99, which puts it out.
    dialog.activate(bpmEditForm::lock);
    EXPECT_FLOAT_EQ(deck.quality, 0.99f);
    EXPECT_EQ(dialog.switchValue(bpmEditForm::lock), 0);

    // Check: one click a beat at the deck's tempo; none without a BPM; off again with the switch.
    deck.bpm = 120.0f;
    deck.ratio = 1.05f;
    // activate() does not move the switch, so it is turned on by hand before the notification.
    dialog.setSwitchValue(bpmEditForm::check, 1);
    dialog.activate(bpmEditForm::check);
    // The tempo heard is 120 times 1.05, about 126, and 10584000 / 126 gives a period of 84000.
    // The expected value widens the ratio from float to double, because the cut to an integer
    // could otherwise differ by one.
    EXPECT_EQ(deck.clicks.back(), int32_t(10584000.0 / (120.0 * double(1.05f))));
    deck.bpm = 0.0f;
    // The tempo was changed behind the dialog's back, so refresh() is needed before the new click
    // period reaches the deck. A tempo of 0 must give period 0 and not a division by zero.
    dialog.refresh();
    EXPECT_EQ(deck.clicks.back(), 0);
    // A stopped deck, with ratio 0, gives no clicks either.
    EXPECT_EQ(BpmEditDialog::clickPeriodOf(120.0f, 0.0f), 0);

    // Reset: the detected tempo, no range.
    deck.rangeMode = 3;
    deck.rangeBase = 140.0f;
    dialog.activate(bpmEditForm::reset);
    EXPECT_FLOAT_EQ(deck.bpm, 126.0f);
    EXPECT_FLOAT_EQ(deck.quality, 0.7f);
    EXPECT_EQ(dialog.rangeShown(), 0);
}

TEST_F(JobDialogsTest, CancelRestoresWhatTheDeckHadAndSpaceTaps) {
    deck.bpm = 124.0f;
    deck.quality = 0.8f;
    deck.rangeMode = 3;
    deck.rangeBase = 125.0f;
    deck.taps = {{1, -1.0f, 1}};
    BpmEditDialog dialog(site.get(), deck, 0);
    // The values that Cancel puts back are given to the dialog from outside before run(). They
    // match what the deck was set to above.
    dialog.savedBpm = 124.0f;
    dialog.savedQuality = 0.8f;
    dialog.savedRangeMode = 3;
    dialog.savedRangeBase = 125.0f;
    DialogScripts scripts(*video);
    // The script is laid down before run(), which returns only when one of its steps closes the
    // dialog.
    scripts.forTitle("Edit BPM Deck A")
        .advance(80)
        .call([&](ModalDialog& d) {
            EXPECT_EQ(d.view()->contentSize(), (Size{316, 284}));
            snapshot(d, "bpm-edit");
        })
        .key(0x20)
        .click(4) // "50-75"
        .click(bpmEditForm::lock)
        .advance(300)
        .call([&](ModalDialog&) {
            EXPECT_EQ(deck.tapCalls, 1) << "Space taps";
            EXPECT_FLOAT_EQ(deck.rangeBase, 0.0f) << "Lock took the range off";
            EXPECT_EQ(deck.quality, 1.0f);
        })
        .click(bpmEditForm::cancel);
    // run() gives 0 for Cancel and 1 for OK. The deck was changed live while the dialog was open,
    // so the checks below show that the old values were written back.
    EXPECT_EQ(dialog.run(titled("Edit BPM Deck A"), 0), 0);
    EXPECT_FLOAT_EQ(deck.bpm, 124.0f);
    EXPECT_FLOAT_EQ(deck.quality, 0.8f);
    EXPECT_EQ(deck.rangeMode, 3);
    EXPECT_FLOAT_EQ(deck.rangeBase, 125.0f);
    EXPECT_EQ(deck.stops, 1) << "the click stops with the dialog";

    // OK keeps the changes.
    BpmEditDialog again(site.get(), deck, 0);
    DialogScripts second(*video);
    second.forTitle("Edit BPM Deck A").advance(40).click(5).click(bpmEditForm::ok);
    EXPECT_EQ(again.run(titled("Edit BPM Deck A"), 0), 1);
    // Click 5 is the range "60-90", and its base is the middle, 75. It stays on the deck after OK.
    EXPECT_FLOAT_EQ(deck.rangeBase, 75.0f);
}

// The close box ends the dialog without OK: what the deck had comes back as with Cancel.
TEST_F(JobDialogsTest, TheCloseBoxRestoresLikeCancel) {
    deck.bpm = 124.0f;
    deck.quality = 0.8f;
    deck.rangeMode = 3;
    deck.rangeBase = 125.0f;
    BpmEditDialog dialog(site.get(), deck, 1);
    dialog.savedBpm = 124.0f;
    dialog.savedQuality = 0.8f;
    dialog.savedRangeMode = 3;
    dialog.savedRangeBase = 125.0f;
    DialogScripts scripts(*video);
    scripts.forTitle("Edit BPM Deck B")
        .advance(40)
        .click(5) // "60-90"
        .click(bpmEditForm::lock)
        .call([&](ModalDialog&) {
            EXPECT_EQ(deck.quality, 1.0f);
            EXPECT_EQ(deck.rangeMode, 0);
        })
        .closeBox();
    EXPECT_EQ(dialog.run(titled("Edit BPM Deck B"), 0), 0);
    EXPECT_FLOAT_EQ(deck.bpm, 124.0f);
    EXPECT_FLOAT_EQ(deck.quality, 0.8f);
    EXPECT_EQ(deck.rangeMode, 3);
    EXPECT_FLOAT_EQ(deck.rangeBase, 125.0f);
}

TEST_F(JobDialogsTest, TheImportOptionsGoToTheSwitchesAndBack) {
    ImportOptionsDialog dialog(site.get());
    // These two are set to opposite values and never clicked, so they must come back just as they
    // went in. The third option starts on and is clicked once, so it must come back off.
    dialog.overwrite = true;
    dialog.analyse = false;
    DialogScripts scripts(*video);
    scripts.forTitle("Import")
        .advance(80)
        .call([&](ModalDialog& d) {
            EXPECT_EQ(d.view()->contentSize(), (Size{316, 132}));
            snapshot(d, "import-options");
        })
        .click(importOptionsForm::includeSubfolders)
        .click(importOptionsForm::ok);
    EXPECT_EQ(dialog.run(titled("Import"), 0), 1);
    EXPECT_FALSE(dialog.includeSubfolders);
    EXPECT_FALSE(dialog.analyse);
    EXPECT_TRUE(dialog.overwrite);

    // Escape ends the dialog with 0, and the option keeps the value it was made with.
    ImportOptionsDialog cancelled(site.get());
    DialogScripts again(*video);
    again.forTitle("Import").advance(40).escape();
    EXPECT_EQ(cancelled.run(titled("Import"), 0), 0);
    EXPECT_TRUE(cancelled.includeSubfolders);
}

TEST_F(JobDialogsTest, TheExportOptionsTakeTitleFolderAndTags) {
    ExportOptionsDialog dialog(site.get());
    dialog.destination.setFolder("C:\\Music\\Out");
    // Counted because the check inside the chooser would pass unnoticed if the chooser were never
    // called.
    int chooserRuns = 0;
    dialog.chooseFolder = [&](const Path& start, Path& chosen) {
        ++chooserRuns;
        // This relies on the folder set above not existing on the machine that runs the test.
        EXPECT_TRUE(start.isEmpty()) << "a folder that does not exist is no start";
        chosen.setFolder("D:\\Export");
        return true;
    };
    DialogScripts scripts(*video);
    scripts.forTitle("Export")
        .advance(80)
        .call([&](ModalDialog& d) {
            EXPECT_EQ(d.view()->contentSize(), (Size{316, 220}));
            snapshot(d, "export-options");
        })
        .click(exportOptionsForm::browse)
        .click(exportOptionsForm::writeTags)
        .call([&](ModalDialog&) {
            // The title is typed straight into the edit field, and the dialog picks it up when OK
            // is clicked.
            auto& title = dynamic_cast<TextEdit&>(*dialog.form().findControl(exportOptionsForm::title));
            title.setTextString("Friday.qxl");
        })
        .click(exportOptionsForm::ok);
    EXPECT_EQ(dialog.run(titled("Export"), 0), 1);
    EXPECT_EQ(chooserRuns, 1);
    // The chosen folder comes back with a closing backslash and no file name, while the title is
    // kept apart from it.
    EXPECT_EQ(dialog.destination.fullPath(), "D:\\Export\\");
    EXPECT_EQ(dialog.title, "Friday.qxl");
    EXPECT_FALSE(dialog.writeTags);

    // Terminal mode: OK gives 0 (the message closes by itself), the import or export does not run.
    services.terminal = true;
    ExportOptionsDialog terminal(site.get());
    DialogScripts again(*video);
    again.forTitle("Export").advance(40).click(exportOptionsForm::ok);
    // A second script waits out the message that OK brings up. Nothing clicks it away.
    again.forTitle("Selvane Caldrix").advance(1600);
    EXPECT_EQ(terminal.run(titled("Export"), 0), 0);
}

} // namespace
