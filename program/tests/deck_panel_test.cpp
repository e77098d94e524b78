// The deck panel: its texts and time formats (tables over the formatting rules), what it shows of a deck's
// state and timecode, what the user's moves write into the deck's control parameters, its menu, and the
// overview drawn from a small synthetic stripe, checked pixel by pixel in the window's back buffer.

#include "support/MainWindowFixture.h"

#include "kinds/WaveDisplay.h"
#include "program/window/DeckTexts.h"

#include "collection/CollectionFileTypes.h"
#include "collection/analysis/StripeData.h"
#include "collection/analysis/StripeFiles.h"
#include "engine/controls/ControlId.h"
#include "gp/src/Common/FileType.h"
#include "resources/forms/DeckForm.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"
#include "xgl/src/Label.h"
#include "xgl/src/PopupMenu.h"
#include "xgl/src/Selector.h"
#include "xgl/src/Switch.h"

#include <climits>
#include <cmath>

namespace {

TEST(DeckTexts, Tempo) {
    struct Case {
        double ratio;
        int32_t value;
        const char* text;
    };
    const Case cases[] = {
        {1.0, 0, "+0.0%"},      {1.0525, 52, "+5.2%"},      {1.1234, 123, "+12%"}, {0.9475, -52, "-5.2%"},
        {0.8766, -123, "-12%"}, {1.0999, 99, "+9.9%"},      {1.1, 100, "+10%"},    {0.1, -900, "-90%"},
        {1.9, 899, "+89%"},     {std::nan(""), 0, "+0.0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        const int32_t v = deckTexts::tempoValue(c.ratio);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(deckTexts::tempoText(v), c.text);
    }
    // A huge ratio must stop at a fixed limit, because converting such a double to int32_t
    // directly would be undefined.
    EXPECT_EQ(deckTexts::tempoValue(1e30), 1000000);
}

// Seconds are cut, never rounded up, so 9.999 still reads 9 and a countdown does not show a second
// that is already gone. Minutes run on past 59 without an hour field. Negative times read as zero,
// and huge ones stop at 5999:59 with zero hundredths. The remaining time keeps its minus sign even
// at zero.
TEST(DeckTexts, Times) {
    struct Case {
        double seconds;
        const char* remaining;
        const char* remainingHundredths;
        const char* elapsed;
    };
    const Case cases[] = {
        {0.0, "-00:00", "-00:00.00", "00:00"},        {9.999, "-00:09", "-00:09.99", "00:09"},
        {65.25, "-01:05", "-01:05.25", "01:05"},      {3599.5, "-59:59", "-59:59.50", "59:59"},
        {6000.0, "-100:00", "-100:00.00", "100:00"},  {-3.0, "-00:00", "-00:00.00", "00:00"},
        {1e12, "-5999:59", "-5999:59.00", "5999:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(deckTexts::remainingTime(c.seconds, false), c.remaining);
        EXPECT_EQ(deckTexts::remainingTime(c.seconds, true), c.remainingHundredths);
        EXPECT_EQ(deckTexts::elapsedTime(c.seconds, false), c.elapsed);
    }
}

// Converting a setting to a fraction and back must return the same number for each of the 101
// settings; a conversion that cut instead of rounding could lose a step to float error.
TEST(DeckTexts, NeedleSettingsAndOverviewNeedle) {
    for (int32_t n = 0; n <= 100; ++n)
        EXPECT_EQ(deckTexts::needleSetting(deckTexts::needleFraction(n)), n);
    EXPECT_FLOAT_EQ(deckTexts::needleFraction(40), 0.42f);
    // Stored values outside 0 .. 100 put the needle at the right end, never outside the wave.
    for (int32_t n : {-1, 101, INT_MIN, INT_MAX})
        EXPECT_FLOAT_EQ(deckTexts::needleFraction(n), 0.9f);
    // The way back follows the same rule: a fraction off either side, even a negative one, becomes
    // 100 and not the nearer end.
    EXPECT_EQ(deckTexts::needleSetting(2.0f), 100);
    EXPECT_EQ(deckTexts::needleSetting(-1.0f), 100);

    // In a width of 374 the needle runs from column 7 to column 368, so it keeps clear of both
    // edges. Position 2048 of 4096 falls at 7 + 361 / 2 = 187.5, cut to 187, and positions above
    // 4096 stay at the last column.
    EXPECT_EQ(deckTexts::overviewNeedle(374, 0), 7);
    EXPECT_EQ(deckTexts::overviewNeedle(374, 4096), 368);
    EXPECT_EQ(deckTexts::overviewNeedle(374, 2048), 187);
    EXPECT_EQ(deckTexts::overviewNeedle(374, 99999), 368);
}

TEST(DeckTexts, EndWarningBlinksAndThenStays) {
    int shown = 0;
    // Each true result adds one, so the sum over 32 counters is the number of refreshes that show
    // the warning.
    for (uint32_t counter = 0; counter < 32; ++counter)
        shown += deckTexts::endWarning(true, 9.0, 10.0, counter);
    EXPECT_EQ(shown, 16); // every other run of eight refreshes
    EXPECT_FALSE(deckTexts::endWarning(true, 11.0, 10.0, 8));
    // With practically nothing left the warning no longer depends on the blink counter.
    EXPECT_TRUE(deckTexts::endWarning(true, 0.005, 10.0, 0));
    EXPECT_FALSE(deckTexts::endWarning(false, 0.0, 10.0, 8));
}

// The second argument picks the factor: 0 leaves the step alone, 1 doubles it, 2 multiplies it by
// 30, and an unknown value such as 77 acts like 0. A true third argument drops the factor, so fine
// movement stays possible in the fastest setting.
TEST(DeckTexts, ScratchSteps) {
    EXPECT_EQ(deckTexts::scratchStep(-3, 0, false), -3);
    EXPECT_EQ(deckTexts::scratchStep(-3, 1, false), -6);
    EXPECT_EQ(deckTexts::scratchStep(-3, 2, false), -90);
    EXPECT_EQ(deckTexts::scratchStep(-3, 2, true), -3);
    EXPECT_EQ(deckTexts::scratchStep(5, 77, false), 5);
}

class DeckPanelTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        openWindow();
    }
    std::string text(int32_t deck, int32_t id) {
        auto* label = dynamic_cast<Label*>(window->deck(deck).findControl(id));
        // The marker keeps a missing control, or one that is not a label, apart from a label whose
        // text is empty.
        return label ? label->text() : "(none)";
    }
    // The centre of a control of deck panel d in window coordinates.
    Point centreOf(int32_t deck, int32_t id) {
        // Control bounds are relative to their panel, while the mouse helpers take window
        // coordinates, so the panel's corner has to be added.
        const Rect panel = formRect(window->deck(deck));
        const Rect& r = window->deck(deck).findControl(id)->bounds();
        return Point{panel.left + (r.left + r.right) / 2, panel.top + (r.top + r.bottom) / 2};
    }
    int32_t parameter(int32_t id, int32_t deck) { return spy->registry().get(id, deck); }
};

TEST_F(DeckPanelTest, TextsFollowTheTimecodeState) {
    struct Case {
        TimecodeMode mode;
        bool phaseFix, swap;
        const char* title;
        const char* second;
    };
    const Case cases[] = {
        {TimecodeOff, false, false, "...", "..."},
        {TimecodeWaiting, false, false, "CALDRIX", "Waiting ..."},
        {TimecodeCalibrating, false, false, "CALDRIX", "Calibrating ..."},
        {TimecodeStopped, false, false, "CALDRIX", "Calibrating ..."},
        {TimecodeTracking, false, false, "...", "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        spy->setTimecodeMode(1, c.mode);
        window->update(false);
        EXPECT_EQ(text(1, deckForm::title), c.title);
        EXPECT_EQ(text(1, deckForm::secondLine), c.second);
        EXPECT_EQ(text(1, deckForm::thirdLine), "");
        // Only a deck that its turntable does not steer can be sought with the mouse.
        EXPECT_EQ(window->deck(1).findControl(deckForm::seekBar)->isEnabled(), c.mode == TimecodeOff);
        // The other deck keeps its placeholder throughout, which shows that the mode is read per
        // deck.
        EXPECT_EQ(text(0, deckForm::title), "...");
    }
}

TEST_F(DeckPanelTest, TimesAndTempoWithoutATrack) {
    window->update(false);
    EXPECT_EQ(text(0, deckForm::remaining), "-00:00");
    EXPECT_EQ(text(0, deckForm::elapsed), "00:00");
    spy->timeDisplayHundredths = true;
    window->update(true);
    EXPECT_EQ(text(0, deckForm::remaining), "-00:00.00");
    EXPECT_EQ(text(0, deckForm::elapsed), "00:00.00");

    // Vinyl control on and the pitch hidden: no tempo; either off: the tempo of "Deck Tempo".
    spy->hidePitch = true;
    // This step relies on vinyl control being on from the start; it is switched off below while
    // the pitch stays hidden, and the tempo then returns.
    window->update(true);
    EXPECT_EQ(text(0, deckForm::tempo), "");
    spy->registry().set(ControlDeckCaldrixOn, 0, 0, true, true);
    spy->registry().set(ControlDeckTempo, 0, 32768 + 4096, true, true);
    window->update(false);
    EXPECT_EQ(text(0, deckForm::tempo), "+11%"); // 1 + 0.9 x 4096 / 32768 = 1.1125
    // The same scale holds below the centre: 1 - 0.9 x 200 / 32768 is about 0.9945, which is -5.49
    // tenths of a percent, cut to -5.
    spy->registry().set(ControlDeckTempo, 0, 32768 - 200, true, true);
    window->update(false);
    EXPECT_EQ(text(0, deckForm::tempo), "-0.5%");
    // A lead-in counts down in the elapsed time.
    const_cast<DeckAudioState&>(spy->deckAudio(0)).leadInRemaining.store(3.5f);
    spy->timeDisplayHundredths = false;
    window->update(false);
    // The 3.5 s are cut to 3, and the minus sign marks time before the track's start.
    EXPECT_EQ(text(0, deckForm::elapsed), "-00:03");
}

TEST_F(DeckPanelTest, SwitchesShowAndWriteTheDecksControls) {
    auto* play = dynamic_cast<Switch*>(window->deck(1).findControl(deckForm::play));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->value(), 0);
    // Notifying the listeners directly runs the panel's reaction to a click without depending on
    // where the switch lies.
    play->notifyListeners(NotifyActivated, nullptr, false);
    EXPECT_EQ(parameter(ControlDeckStartStop, 1), 1);
    EXPECT_EQ(parameter(ControlDeckStartStop, 0), 0);
    window->update(false);
    // The switch takes its value from the parameter during the window's update, so it is read only
    // after one.
    EXPECT_EQ(play->value(), 1);

    window->deck(1).findControl(deckForm::timeStretch)->notifyListeners(NotifyActivated, nullptr, false);
    EXPECT_EQ(parameter(ControlDeckTimeStretchOn, 1), 1);
    // The starting state is read rather than assumed; the click has to flip it between 0 and 1.
    const int32_t vinyl = parameter(ControlDeckCaldrixOn, 1);
    window->deck(1).findControl(deckForm::vinylControl)->notifyListeners(NotifyActivated, nullptr, false);
    EXPECT_EQ(parameter(ControlDeckCaldrixOn, 1), (vinyl + 1) & 1);

    auto* focusA = dynamic_cast<Switch*>(window->deck(0).findControl(deckForm::focus));
    auto* focusB = dynamic_cast<Switch*>(window->deck(1).findControl(deckForm::focus));
    focusB->notifyListeners(NotifyActivated, nullptr, false);
    // The focus is a single parameter kept under index 0, and its value is the number of the
    // focused deck.
    EXPECT_EQ(parameter(ControlDeckFocusSelect, 0), 1);
    window->update(false);
    EXPECT_EQ(focusA->value(), 0);
    // Each focus switch has its own pair of values, twice the deck number plus one when focused: 0
    // and 1 for deck A, 2 and 3 for deck B.
    EXPECT_EQ(focusB->value(), 3);
    focusA->notifyListeners(NotifyActivated, nullptr, false);
    window->update(false);
    EXPECT_EQ(focusA->value(), 1);
    EXPECT_EQ(focusB->value(), 2);
}

TEST_F(DeckPanelTest, LeftDragScratchesAndOtherButtonsMute) {
    const Point wave = centreOf(0, deckForm::zoomedWave);
    spy->scratchMouseTransmission = 1;
    const int32_t start = parameter(ControlDeckScratch, 0);
    mouseButton(wave.x, wave.y, MouseButtonLeft, MouseActionDown);
    EXPECT_TRUE(window->deck(0).isScratching());
    EXPECT_EQ(parameter(ControlDeckScratchOn, 0), 1);
    mouseMove(wave.x + 10, wave.y);
    // Moving right lowers the scratch value, and transmission 1 doubles the step: 10 pixels give
    // -20.
    EXPECT_EQ(parameter(ControlDeckScratch, 0), start - 20);
    // Each move counts from the previous mouse position, not from the press. Five pixels back to
    // the left with Shift are taken singly, so -20 + 5 gives -15.
    mouseMove(wave.x + 5, wave.y, KeyShift);
    EXPECT_EQ(parameter(ControlDeckScratch, 0), start - 15);
    mouseButton(wave.x + 5, wave.y, MouseButtonLeft, MouseActionUp);
    EXPECT_FALSE(window->deck(0).isScratching());
    EXPECT_EQ(parameter(ControlDeckScratchOn, 0), 0);
    // Once the button is up, further moves must leave the scratch value where the drag ended.
    mouseMove(wave.x + 50, wave.y);
    EXPECT_EQ(parameter(ControlDeckScratch, 0), start - 15);

    // The right button on the wave mutes the deck while it is held (and opens no menu there).
    mouseButton(wave.x, wave.y, MouseButtonRight, MouseActionDown);
    EXPECT_EQ(parameter(ControlDeckMute, 0), 1);
    EXPECT_EQ(PopupMenu::openRoot(), nullptr);
    mouseButton(wave.x, wave.y, MouseButtonRight, MouseActionUp);
    EXPECT_EQ(parameter(ControlDeckMute, 0), 0);
}

TEST_F(DeckPanelTest, SeekBarWritesTheSeekPositionForTheEngineOnly) {
    spy->setTimecodeMode(0, TimecodeOff);
    // The seek bar is enabled only with the timecode off, and the panel applies that during an
    // update; without it the press below would meet a disabled control.
    window->update(true);
    ControlParameter* seek = spy->registry().find(ControlDeckSeekPosition);
    // Flags left from earlier writes would hide which ones the mouse sets, so they are cleared
    // first.
    seek->clearFlags(0, ControlParameter::kAllFlags);
    const Point bar = centreOf(0, deckForm::seekBar);
    mouseButton(bar.x, bar.y, MouseButtonLeft, MouseActionDown);
    EXPECT_TRUE(window->deck(0).isSeeking());
    const int32_t middle = parameter(ControlDeckSeekPosition, 0);
    // The full range is 4096, so the bar's centre means about 2048; the tolerance leaves room for
    // pixel rounding and the bar's geometry.
    EXPECT_NEAR(middle, 2048, 40);
    EXPECT_EQ(seek->flags(0) & ControlParameter::kViewFlag, 0);
    EXPECT_NE(seek->flags(0) & ControlParameter::kEngineFlag, 0);
    mouseMove(bar.x + 100, bar.y);
    EXPECT_GT(parameter(ControlDeckSeekPosition, 0), middle);
    mouseButton(bar.x + 100, bar.y, MouseButtonLeft, MouseActionUp);
    EXPECT_FALSE(window->deck(0).isSeeking());
}

TEST_F(DeckPanelTest, RightClickOutsideTheWaveOpensTheDeckMenu) {
    const Point title = centreOf(1, deckForm::title);
    mouseButton(title.x, title.y, MouseButtonRight, MouseActionDown);
    PopupMenu* menu = PopupMenu::openRoot();
    ASSERT_EQ(menu, &window->deck(1).contextMenu());
    EXPECT_EQ(menu->id(), DeckPanel::menuId);
    ASSERT_EQ(menu->itemCount(), 2);
    EXPECT_EQ(menu->item(0)->text, "Edit BPM");
    EXPECT_EQ(menu->item(1)->text, "Unload Deck");

    // Choosing an item: as the menu reports it.
    PopupMenuEventData chosen{EventMouseButton, nullptr, 1, menu};
    // The menu is closed before its listeners hear of the choice, so the command runs with no menu
    // open.
    menu->closeTree();
    menu->notifyListeners(NotifyActivated, &chosen, false);
    EXPECT_EQ(spy->unloads, (std::vector<int32_t>{1}));
    // The same event data serves again with another item index, since the index alone selects the
    // command.
    chosen.item = 0;
    menu->notifyListeners(NotifyActivated, &chosen, false);
    EXPECT_EQ(spy->bpmEdits, (std::vector<int32_t>{1}));
}

TEST_F(DeckPanelTest, SettingsOutsideTheirRangeKeepTheDisplaysWhole) {
    spy->leadInTime = UINT32_MAX;
    spy->stripeMode = 77;
    spy->waveMode = 9;
    spy->endIndicatorTime = UINT32_MAX;
    spy->scratchMouseTransmission = UINT32_MAX;
    // The lead-in as long as five seconds: the band's two parts meet.
    for (uint32_t leadIn : {UINT32_MAX, 5u, 0u}) {
        spy->leadInTime = leadIn;
        // The spy hands out the deck's audio state as const, so the cast is needed to plant a
        // lead-in for the panel to read.
        const_cast<DeckAudioState&>(spy->deckAudio(0)).leadInRemaining.store(4.0f);
        window->update(true);
        window->update(false);
        // The colour is not compared; what matters is that each lead-in gets through the updates
        // and this read.
        pixel(0, 0);
    }
    WaveDisplay* zoomed = window->deck(0).zoomedWave();
    ASSERT_NE(zoomed, nullptr);
    EXPECT_EQ(zoomed->fiveSecondWidth(), 215);
    EXPECT_GT(zoomed->blankColumns(), 0);
    // The needle keeps the fraction of setting 40, cut to a whole column, whatever the other
    // settings hold.
    EXPECT_EQ(zoomed->needleColumn(), static_cast<int32_t>(window->deck(0).zoomedWidth() * 0.42f));
}

// A stripe of 40 s: loud for 20 s, then quiet, over the overview in stripe mode 0 (900 s across the width).
TEST_F(DeckPanelTest, OverviewDrawsTheStripeWithThePlayedPartShaded) {
    ASSERT_TRUE(initFileTypes());
    FileTypeRegistration token = beginFileTypeRegistration();
    ASSERT_TRUE(registerCollectionFileTypes());
    endFileTypeRegistration(token);
    struct Types {
        FileTypeRegistration& token;
        // A failed ASSERT returns from the test at once, so the clean-up sits in a destructor. The
        // types are unregistered before the file type system itself is shut down.
        ~Types() {
            unregisterFileTypes(token);
            exitFileTypes();
        }
    } types{token};
    ASSERT_TRUE(setStripesFolder(tree.path("collection.qxl")));
    AudioId id;
    id.setByte(0, 1);
    StripeData stripe;
    // One pair stands for 1024 samples at 44100 Hz, so 40 s make 1722 pairs after the cut; the
    // first 861 are loud.
    const uint32_t pairs = static_cast<uint32_t>(40.0 * 44100.0 / 1024.0);
    stripe.resize(2 * pairs);
    for (uint32_t i = 0; i < pairs; ++i) {
        const bool loud = i < pairs / 2;
        stripe.data()[2 * i] = static_cast<uint8_t>(loud ? 100 : 20);
        // Each pair holds a high and a low value as signed bytes in unsigned storage: -100 is
        // stored as 156 and -20 as 236.
        stripe.data()[2 * i + 1] = static_cast<uint8_t>(static_cast<int8_t>(loud ? -100 : -20));
    }
    // The stripe has to be on disk before the deck can load it, since loading takes only the id.
    ASSERT_TRUE(writeStripe(id, stripe));
    ASSERT_TRUE(spy->engineCore().deck(0).loadStripe(&id));
    spy->stripeMode = 0;
    spy->leadInTime = 0;
    // Position 0 puts the needle at column 7, so the columns sampled at 6 and 10 lie on either
    // side of it.
    spy->registry().set(ControlDeckSeekPosition, 0, 0, true, false);
    window->update(true);

    const Rect panel = formRect(window->deck(0));
    const Rect& r = window->deck(0).overview()->bounds();
    const int32_t left = panel.left + r.left;
    const int32_t centre = panel.top + r.top + (r.bottom - r.top) / 2;
    // 374 - 14 columns for 900 s: 2.5 s a column from column 4; 8 loud columns, then 8 quiet ones.
    const int32_t loudTop = centre - 15;
    // Column 200 stands for (200 - 4) x 2.5 = 490 s, far beyond the 40 s stripe, so it gives the
    // plain background to compare with.
    const uint32_t well = pixel(left + 200, loudTop);
    EXPECT_NE(pixel(left + 6, loudTop), well);
    EXPECT_NE(pixel(left + 10, loudTop), well);
    // Column 16 is 30 s into the stripe and so in its quiet half; column 30 below is at 65 s,
    // after its end.
    EXPECT_EQ(pixel(left + 16, loudTop), well); // quiet: only near the centre line
    EXPECT_NE(pixel(left + 16, centre - 2), well);
    EXPECT_EQ(pixel(left + 30, centre - 2), well); // past the stripe's end
    // Taken before the seek, so that the same pixel can be compared once the needle has passed it.
    const uint32_t unplayed = pixel(left + 8, loudTop);

    // Half played: everything left of the needle is shaded.
    spy->registry().set(ControlDeckSeekPosition, 0, 2048, true, false);
    window->update(false);
    EXPECT_EQ(window->deck(0).overview()->needleColumn(), 187);
    const uint32_t played = pixel(left + 8, loudTop);
    EXPECT_NE(played, unplayed);
    // Both columns lie beyond the stripe, one on each side of the needle at 187, so the shading
    // must cover the empty background too.
    EXPECT_NE(pixel(left + 100, centre - 20), pixel(left + 200, centre - 20));
}

} // namespace

namespace {

// A transparent display does not cover what was drawn before it. Moving the beat line from column
// 40 to column 60 therefore shows whether the background is restored before the new line is drawn.
TEST_F(DeckPanelTest, TheZoomedWaveLeavesNoTrails) {
    WaveDisplay* zoomed = window->deck(0).zoomedWave();
    const Rect panel = formRect(window->deck(0));
    const Rect& r = zoomed->bounds();
    const int32_t y = panel.top + r.top + 3;
    // The background colour is taken at the very column where the first line will appear, before
    // any beat line is set.
    const uint32_t well = pixel(panel.left + r.left + 40, y);
    // Static arrays stay valid through the later drawing, even if the display keeps only the
    // pointer.
    static const int32_t first[] = {40};
    static const int32_t second[] = {60};
    EXPECT_TRUE(zoomed->isTransparent());
    zoomed->setBlankColumns(0);
    zoomed->setBeatLines(first, 1);
    zoomed->invalidate(Control::allDirty);
    EXPECT_NE(pixel(panel.left + r.left + 40, y, false), well);
    zoomed->setBeatLines(second, 1);
    zoomed->invalidate(Control::allDirty);
    // The old column must match the background again; a leftover line here would smear the wave as
    // it scrolls.
    EXPECT_EQ(pixel(panel.left + r.left + 40, y, false), well);
    EXPECT_NE(pixel(panel.left + r.left + 60, y, false), well);
}

} // namespace
