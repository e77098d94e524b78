// Keys and MIDI controls through the real main window into the application's controller table: the browser
// commands with their repeats on a manual controller clock, Shift, the Tab layer and the modifiers, the
// commands of assigned keys, the key switch of modal dialogs, and MIDI messages reaching their entries.

#include "support/MainWindowFixture.h"

#include "app/ControllerCommands.h"
#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"

#include "engine/controls/ControlId.h"
#include "resources/forms/BrowserForm.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"
#include "xgl/src/TextEdit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The main window with a record of every command the application sends it (each then goes on to the
// window's own handling).
class CommandWindow : public MainWindow {
public:
    using MainWindow::MainWindow;

    void focusSearch() override {
        log("focusSearch");
        MainWindow::focusSearch();
    }
    void loadSelectedTrack(int32_t deck) override {
        log("loadSelectedTrack(" + std::to_string(deck) + ")");
        MainWindow::loadSelectedTrack(deck);
    }
    void prelistenTrack(int32_t row) override {
        log("prelistenTrack(" + std::to_string(row) + ")");
        MainWindow::prelistenTrack(row);
    }
    void selectUp(bool page, bool extend) override {
        log(std::string("selectUp(") + (page ? "page" : "row") + (extend ? ",extend)" : ")"));
        MainWindow::selectUp(page, extend);
    }
    void selectDown(bool page, bool extend) override {
        log(std::string("selectDown(") + (page ? "page" : "row") + (extend ? ",extend)" : ")"));
        MainWindow::selectDown(page, extend);
    }
    void selectTop(bool extend) override {
        log(extend ? "selectTop(extend)" : "selectTop()");
        MainWindow::selectTop(extend);
    }
    void selectEnd(bool extend) override {
        log(extend ? "selectEnd(extend)" : "selectEnd()");
        MainWindow::selectEnd(extend);
    }
    void moveSelectionUp() override {
        log("moveSelectionUp");
        MainWindow::moveSelectionUp();
    }
    void moveSelectionDown() override {
        log("moveSelectionDown");
        MainWindow::moveSelectionDown();
    }
    void addSelectionToPlaylist(bool asNext) override {
        log(asNext ? "addSelectionToPlaylist(next)" : "addSelectionToPlaylist(end)");
        MainWindow::addSelectionToPlaylist(asNext);
    }
    void deleteSelection() override {
        log("deleteSelection");
        MainWindow::deleteSelection();
    }
    void showList(int32_t index, Playlist* list) override {
        log("showList(" + std::to_string(index) + ")");
        MainWindow::showList(index, list);
    }

    std::vector<std::string> calls;

private:
    void log(std::string call) { calls.push_back(std::move(call)); }
};

// One step of a key script: a key event of the window, or a controller tick of 100 ms.
struct Step {
    enum Kind { Press, Repeat, Release, Tick } kind;
    int32_t code = 0; // key code with its modifier flags
};

Step press(int32_t code) {
    return {Step::Press, code};
}
Step held(int32_t code) {
    return {Step::Repeat, code};
}
Step release(int32_t code) {
    return {Step::Release, code};
}
const Step tick{Step::Tick};

constexpr int32_t keyP = 0x50;

class ControllerKeysTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        window = std::make_unique<CommandWindow>(*spy);
        openWindow();
        spy->realKeys = true;
        spy->shownWindow = window.get();
        calls().clear();
    }
    void TearDown() override {
        spy->shownWindow = nullptr;
        MainWindowTest::TearDown();
    }

    std::vector<std::string>& calls() { return static_cast<CommandWindow&>(*window).calls; }

    // Runs a script; returns the commands it gave, ticks shown as "|", and the application's own commands
    // (dialogs and unloads) in the order they came.
    std::vector<std::string> run(const std::vector<Step>& steps) {
        calls().clear();
        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::Press:
            case Step::Repeat: {
                KeyDownEventData down{step.code, -1, step.kind == Step::Press};
                window->event(EventKeyDown, &down);
                break;
            }
            case Step::Release: {
                KeyUpEventData up{step.code, -1};
                window->event(EventKeyUp, &up);
                break;
            }
            case Step::Tick:
                spy->tickControllers(100.0f);
                calls().push_back("|");
                break;
            }
            noteApplicationCommands();
        }
        return calls();
    }

    // The spy's dialogs and unloads since the last look, as entries of the call record.
    void noteApplicationCommands() {
        for (; preferences_ < spy->preferencesShown; ++preferences_)
            calls().push_back("showPreferences");
        for (; monitors_ < spy->monitorsShown; ++monitors_)
            calls().push_back("showCxMonitor");
        for (; unloads_ < spy->unloads.size(); ++unloads_)
            calls().push_back("unloadDeck(" + std::to_string(spy->unloads[unloads_]) + ")");
    }

    ControllerEntry& entry(int32_t command, int32_t target = TargetGlobal) {
        ControllerEntry* found = nullptr;
        for (int32_t step : {StepCommand, StepIncrement, StepDecrement, StepValue})
            if (!found) found = spy->controllerMapping().find(command, target, step);
        EXPECT_NE(found, nullptr) << command;
        return *found;
    }
    void assignKey(int32_t command, int32_t target, int32_t key, int32_t modifiers = 0,
                   int32_t tabLayer = 0) {
        ControllerEntry& e = entry(command, target);
        e.key = key;
        e.modifiers = modifiers;
        e.tabLayer = tabLayer;
    }
    int32_t parameter(int32_t id, int32_t deck) { return spy->registry().get(id, deck); }
    // The search field that "Enter Quick Search" opened takes the keys until its edit ends: it is ended.
    void leaveSearchField() {
        EXPECT_FALSE(spy->keysEnabled()) << "the search field edits with the key commands on";
        if (auto* field = dynamic_cast<TextEdit*>(window->browser().findControl(browserForm::searchField)))
            field->endEdit();
        EXPECT_TRUE(spy->keysEnabled());
    }

private:
    int preferences_ = 0;
    int monitors_ = 0;
    size_t unloads_ = 0;
};

using Calls = std::vector<std::string>;

TEST_F(ControllerKeysTest, TheDefaultKeysDriveTheBrowserWithRepeatsOnTheControllerClock) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Calls calls;
    };
    const int32_t up = ControllerKeyUp, down = ControllerKeyDown;
    const Case cases[] = {
        // The press moves at once; the keyboard's own repeats are taken and do nothing; the controller's
        // repeats (every 100 ms, the first at 200 ms here) wait seven turns, then move on every turn; the
        // release stops them at once.
        {"Down held",
         {press(down), held(down), held(down), tick, tick, tick, tick, tick, tick, tick, tick, tick, tick,
          release(down), tick, tick},
         {"selectDown(row)", "|", "|", "|", "|", "|", "|", "|", "|", "selectDown(row)", "|",
          "selectDown(row)", "|", "|", "|"}},
        // A new press after a release moves at once again: the release cleared the pair's counter.
        {"Up pressed again",
         {press(up), tick, tick, tick, release(up), press(up), release(up)},
         {"selectUp(row)", "|", "|", "|", "selectUp(row)"}},
        {"Shift+Down extends",
         {press(down | KeyShift), release(down | KeyShift)},
         {"selectDown(row,extend)"}},
        {"Shift+Up extends", {press(up | KeyShift), release(up)}, {"selectUp(row,extend)"}},
        {"Page keys",
         {press(ControllerKeyPageDown), release(ControllerKeyPageDown), press(ControllerKeyPageUp | KeyShift),
          release(ControllerKeyPageUp)},
         {"selectDown(page)", "selectUp(page,extend)"}},
        {"Home and End, twice each",
         {press(ControllerKeyHome), release(ControllerKeyHome), press(ControllerKeyHome),
          release(ControllerKeyHome), press(ControllerKeyEnd | KeyShift), release(ControllerKeyEnd)},
         {"selectTop()", "selectTop()", "selectEnd(extend)"}},
        // F3 shows case 3 (list 12); the command resets, so the second press shows it again.
        {"F3 twice",
         {press(ControllerKeyF1 + 2), release(ControllerKeyF1 + 2), press(ControllerKeyF1 + 2),
          release(ControllerKeyF1 + 2)},
         {"showList(12)", "showList(12)"}},
        {"F1 and F9",
         {press(ControllerKeyF1), release(ControllerKeyF1), press(ControllerKeyF1 + 8)},
         {"showList(10)", "showList(18)"}},
        // Ctrl is part of the key: Ctrl+Down is no default key.
        {"Ctrl+Down", {press(down | KeyCtrl), release(down | KeyCtrl)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.steps), c.calls);
        run({release(up), release(down)});
    }
}

// The same keys end in the real browser: its selection follows them, held keys included.
TEST_F(ControllerKeysTest, TheKeysMoveTheRealBrowsersSelection) {
    Playlist& list = spy->deckPlaylist();
    for (int32_t row = 0; row < 30; ++row) {
        Track t;
        setFieldText(t.title, "Track " + std::to_string(row));
        list.appendTrack(&t, false, false);
    }
    spy->selectList(ListDeckPlaylist);
    MainBrowserPanel& browser = window->browser();
    browser.refresh(true);
    const int32_t down = ControllerKeyDown;
    using Rows = std::vector<int32_t>;
    run({press(down), release(down)});
    EXPECT_EQ(browser.selectedRows(), Rows{0}) << "no selection: the first row";
    run({press(down), release(down), press(down | KeyShift), release(down | KeyShift)});
    EXPECT_EQ(browser.selectedRows(), (Rows{1, 2}));
    // Held over ten controller turns: the press moves on from the first selected row (to 2), then the
    // repeats start on the ninth turn and move on each turn.
    std::vector<Step> heldDown{press(down)};
    for (int i = 0; i < 10; ++i)
        heldDown.push_back(tick);
    heldDown.push_back(release(down));
    run(heldDown);
    EXPECT_EQ(browser.selectedRows(), Rows{4});
    run({press(ControllerKeyEnd), release(ControllerKeyEnd)});
    EXPECT_EQ(browser.selectedRows(), Rows{29});
}

TEST_F(ControllerKeysTest, TheMoveCommandsRepeatLikeTheSelection) {
    assignKey(CommandListSelectMoveDown, TargetGlobal, keyP);
    assignKey(CommandListSelectMoveUp, TargetGlobal, keyP, KeyCtrl);
    EXPECT_EQ(run({press(keyP), tick, tick, tick, tick, tick, tick, tick, tick, tick, release(keyP),
                   press(keyP | KeyCtrl), release(keyP | KeyCtrl)}),
              (Calls{"moveSelectionDown", "|", "|", "|", "|", "|", "|", "|", "|", "moveSelectionDown", "|",
                     "moveSelectionUp"}));
}

TEST_F(ControllerKeysTest, AssignedKeysRunTheirCommands) {
    struct Case {
        const char* name;
        int32_t command, target;
        std::vector<Step> steps;
        Calls calls;
    };
    const Case cases[] = {
        // The search field gets the focus on the release, so that the key's release does not reach it.
        {"Enter Quick Search",
         CommandEnterQuickSearch,
         TargetGlobal,
         {press(keyP), tick, release(keyP)},
         {"|", "focusSearch"}},
        // The dialogs' commands reset: the release of the key that opened one goes to the dialog, and the
        // next press opens it again all the same.
        {"Open Setup",
         CommandOpenSetup,
         TargetGlobal,
         {press(keyP), press(keyP), release(keyP)},
         {"showPreferences", "showPreferences"}},
        {"Caldrix Monitor",
         CommandCaldrixMonitor,
         TargetGlobal,
         {press(keyP), press(keyP)},
         {"showCxMonitor", "showCxMonitor"}},
        {"Deck Map Track B",
         CommandDeckMapTrack,
         TargetDeckB,
         {press(keyP), release(keyP), press(keyP), release(keyP)},
         {"loadSelectedTrack(1)", "loadSelectedTrack(1)"}},
        {"Deck Unmap Track A",
         CommandDeckUnmapTrack,
         TargetDeckA,
         {press(keyP), release(keyP)},
         {"unloadDeck(0)"}},
        {"Add as next",
         CommandListAddAsNext,
         TargetGlobal,
         {press(keyP), release(keyP)},
         {"addSelectionToPlaylist(next)"}},
        {"Add at end",
         CommandListAddAtEnd,
         TargetGlobal,
         {press(keyP), release(keyP)},
         {"addSelectionToPlaylist(end)"}},
        {"Delete",
         CommandListDelete,
         TargetGlobal,
         {press(keyP), press(keyP)},
         {"deleteSelection", "deleteSelection"}},
        {"Select Playlist", CommandSelectPlaylist, TargetGlobal, {press(keyP)}, {"showList(0)"}},
        {"Select Search Results", CommandSelectSearchResults, TargetGlobal, {press(keyP)}, {"showList(4)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerEntry& e = entry(c.command, c.target);
        e.key = keyP;
        EXPECT_EQ(run(c.steps), c.calls);
        run({release(keyP)});
        if (c.command == CommandEnterQuickSearch) leaveSearchField();
        e.key = -1;
    }
}

// One key on several entries: a press acts on the first entry in table order that takes it, a release
// reaches every entry on the key, whatever its layer (so that no repeat outlives its key).
TEST_F(ControllerKeysTest, APressTakesTheFirstEntryAndTheReleaseEndsThemAll) {
    assignKey(CommandEnterQuickSearch, TargetGlobal, keyP);
    assignKey(CommandSelectPlaylist, TargetGlobal, keyP);
    EXPECT_EQ(run({press(keyP), release(keyP)}), (Calls{"focusSearch"}));
    leaveSearchField();

    assignKey(CommandEnterQuickSearch, TargetGlobal, -1);
    assignKey(CommandSelectPlaylist, TargetGlobal, -1);
    assignKey(CommandListSelectDown, TargetGlobal, keyP, 0, 1);
    assignKey(CommandListSelectMoveDown, TargetGlobal, keyP);
    std::vector<Step> steps = {press(ControllerKeyTab), press(keyP), release(ControllerKeyTab), press(keyP)};
    Calls expected = {"selectDown(row)", "moveSelectionDown"};
    for (int i = 0; i < 9; ++i) {
        steps.push_back(tick);
        if (i == 8) expected.insert(expected.end(), {"selectDown(row)", "moveSelectionDown"});
        expected.push_back("|");
    }
    steps.insert(steps.end(), {release(keyP), tick, tick});
    expected.insert(expected.end(), {"|", "|"});
    EXPECT_EQ(run(steps), expected);
}

TEST_F(ControllerKeysTest, PlayPauseTogglesOnEachPressAndFollowsTheMouse) {
    assignKey(CommandDeckPlayPause, TargetDeckB, keyP);
    spy->registry().set(ControlDeckStartStop, 1, 0, true, true);
    spy->tickControllers(0.0f);
    struct Expected {
        Step step;
        int32_t playing;
    };
    for (const Expected& e :
         {Expected{press(keyP), 1}, Expected{release(keyP), 1}, Expected{press(keyP), 0},
          Expected{release(keyP), 0}, Expected{press(keyP), 1}, Expected{release(keyP), 1}}) {
        run({e.step});
        EXPECT_EQ(parameter(ControlDeckStartStop, 1), e.playing);
    }
    EXPECT_EQ(parameter(ControlDeckStartStop, 0), 0) << "deck A stays";
    // The deck stopped with the mouse: the tick copies the parameter into the entry, so the next press
    // starts the deck instead of stopping it a second time.
    spy->registry().set(ControlDeckStartStop, 1, 0, true, true);
    run({tick, press(keyP), release(keyP)});
    EXPECT_EQ(parameter(ControlDeckStartStop, 1), 1);
}

TEST_F(ControllerKeysTest, ThePreviewKeyStartsAndStopsThePreListening) {
    assignKey(CommandListPrelisten, TargetGlobal, keyP);
    EXPECT_EQ(run({press(keyP), release(keyP)}), (Calls{"prelistenTrack(-1)"}));
    EXPECT_EQ(parameter(ControlPreviewDeckStartStop, 0), 1);
    EXPECT_EQ(run({press(keyP), release(keyP)}), Calls{});
    EXPECT_EQ(parameter(ControlPreviewDeckStartStop, 0), 0);
}

TEST_F(ControllerKeysTest, TheTabLayerAndTheModifiersSelectTheEntry) {
    struct Case {
        const char* name;
        int32_t modifiers, tabLayer; // of the entry
        bool tab;                    // Tab held during the press
        int32_t pressed;             // the press's modifier flags
        bool acts;
    };
    const Case cases[] = {
        {"plain key", 0, 0, false, 0, true},
        {"plain key with Shift", 0, 0, false, KeyShift, true},
        {"plain key while Tab is held", 0, 0, true, 0, false},
        {"Tab layer without Tab", 0, 1, false, 0, false},
        {"Tab layer with Tab", 0, 1, true, 0, true},
        {"Ctrl entry without Ctrl", KeyCtrl, 0, false, 0, false},
        {"Ctrl entry with Ctrl", KeyCtrl, 0, false, KeyCtrl, true},
        {"Ctrl entry with Ctrl and Shift", KeyCtrl, 0, false, KeyCtrl | KeyShift, true},
        {"Ctrl entry with Alt", KeyCtrl, 0, false, KeyAlt, false},
        {"Alt entry with Ctrl and Alt", KeyAlt, 0, false, KeyCtrl | KeyAlt, false},
        {"Ctrl and Alt entry, Tab layer", KeyCtrl | KeyAlt, 1, true, KeyCtrl | KeyAlt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        assignKey(CommandSelectSearchResults, TargetGlobal, keyP, c.modifiers, c.tabLayer);
        if (c.tab) run({press(ControllerKeyTab)});
        EXPECT_EQ(spy->tabHeld(), c.tab);
        calls().clear();
        // A key no entry takes goes on to the window's own handling.
        EXPECT_EQ(spy->handleKey(true, true, keyP, c.pressed), c.acts);
        EXPECT_EQ(calls(), c.acts ? Calls{"showList(4)"} : Calls{});
        // The release is matched on the key alone, whatever the modifiers and the layer are by then.
        EXPECT_EQ(spy->handleKey(false, true, keyP, 0), true);
        if (c.tab) run({release(ControllerKeyTab)});
        EXPECT_FALSE(spy->tabHeld());
    }
    // Tab itself is always taken, also without any entry on it.
    EXPECT_TRUE(spy->handleKey(true, true, ControllerKeyTab, 0));
    EXPECT_TRUE(spy->handleKey(false, true, ControllerKeyTab, 0));
}

TEST_F(ControllerKeysTest, NoKeyActsWhileTheKeysAreSwitchedOff) {
    assignKey(CommandDeckPlayPause, TargetDeckA, keyP);
    spy->setKeysEnabled(false);
    EXPECT_EQ(run({press(ControllerKeyDown), tick, tick, tick, release(ControllerKeyDown), press(keyP),
                   press(ControllerKeyTab)}),
              (Calls{"|", "|", "|"}));
    EXPECT_EQ(parameter(ControlDeckStartStop, 0), 0);
    EXPECT_FALSE(spy->tabHeld());
    spy->setKeysEnabled(true);
    run({release(keyP)});
    EXPECT_EQ(run({press(ControllerKeyDown), release(ControllerKeyDown)}), (Calls{"selectDown(row)"}));
}

TEST_F(ControllerKeysTest, MidiMessagesReachTheirEntriesOnTheNextTick) {
    ControllerEntry& play = entry(CommandDeckPlayPause, TargetDeckA);
    play.midiControl = 64; // control change 64, any channel
    ControllerEntry& correction = entry(CommandDeckKeyCorrection, TargetDeckB);
    correction.midiControl = 512; // pitch bend, channel 5 only
    correction.midiChannel = 5;
    ControllerEntry& downKey = entry(CommandListSelectDown);
    downKey.midiControl = 256 + 60; // note C4, channel 1
    downKey.midiChannel = 0;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes; // whole messages of three bytes
        int32_t playingA, correctionB;
        Calls calls;
    };
    const Case cases[] = {
        {"control change 64 at 127 on channel 4", {0xB3, 64, 127}, 1, 0, {}},
        {"control change 64 at 0", {0xB0, 64, 0}, 0, 0, {}},
        {"control change 64 at 63 rounds down to 0", {0xB7, 64, 63}, 0, 0, {}},
        {"control change 64 at 64 rounds up to 1", {0xB7, 64, 64}, 1, 0, {}},
        {"control change 65 is nobody's", {0xB0, 65, 0}, 1, 0, {}},
        {"pitch bend on another channel", {0xE4, 0, 127}, 1, 0, {}},
        {"pitch bend on channel 6", {0xE5, 0, 127}, 1, 1, {}},
        {"pitch bend back", {0xE5, 0x7F, 0}, 1, 0, {}},
        {"note on, note off", {0x90, 60, 100, 0x80, 60, 0}, 1, 0, {"selectDown(row)"}},
        {"note on, note on at velocity 0, note on",
         {0x90, 60, 1, 0x90, 60, 0, 0x90, 60, 127},
         1,
         0,
         {"selectDown(row)", "selectDown(row)"}},
        {"the note on another channel", {0x91, 60, 100, 0x81, 60, 0}, 1, 0, {}},
        {"note off of the held note", {0x80, 60, 0}, 1, 0, {}},
        {"system messages and running status are ignored", {0xF8, 0, 0, 0x40, 0, 0, 0xB0, 0x80, 0}, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls().clear();
        for (size_t i = 0; i + 3 <= c.bytes.size(); i += 3)
            EXPECT_TRUE(spy->handleMidiMessage(&c.bytes[i]));
        // Queued by the MIDI thread; nothing moves before the GUI's tick takes them.
        EXPECT_TRUE(calls().empty());
        spy->tickControllers(0.0f);
        EXPECT_EQ(parameter(ControlDeckStartStop, 0), c.playingA);
        EXPECT_EQ(parameter(ControlDeckTimeStretchOn, 1), c.correctionB);
        EXPECT_EQ(calls(), c.calls);
    }
}

} // namespace
