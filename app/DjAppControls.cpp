// Keys and MIDI controls as commands: the live controller table with its built-in commands, the key
// handling, the one operation every key, repeat and MIDI control ends in, and the controller tick. All of
// it runs on the GUI thread: the table, its values and the repeat counters belong to it, and the browser
// commands a held key repeats are the GUI's own. The MIDI input thread only queues its messages.

#include "app/CollectionFiles.h"
#include "app/ControllerCommands.h"
#include "app/DjApp.h"
#include "app/LogFile.h"

#include "collection/CollectionValues.h"
#include "controller/MidiDecoding.h"
#include "engine/controls/ControlId.h"
#include "gp/src/Common/FileOps.h"
#include "ui/src/ModalDialog.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

struct CommandRow {
    int32_t command;
    const char* name;
    int32_t target; // -1: the row is registered for deck A, then for deck B
    int32_t step;
    int32_t group;
    int32_t maximum;
    bool toggle;
    int32_t key;
};

constexpr int32_t bothDecks = -1;

// The built-in table in the order the mapping page and the key matching walk it (the case and CD rows are
// added after these).
constexpr CommandRow commandRows[] = {
    {CommandDeckPlayPause, "Deck Play/Pause", bothDecks, StepCommand, GroupDecks, 1, true, -1},
    {CommandDeckCaldrixOn, nullptr, bothDecks, StepCommand, GroupDecks, 1, true, -1},
    {CommandDeckKeyCorrection, "Deck Key Correction", bothDecks, StepCommand, GroupDecks, 1, true, -1},
    {CommandDeckMapTrack, "Deck Map Track", bothDecks, StepCommand, GroupDecks, 1, false, -1},
    {CommandDeckUnmapTrack, "Deck Unmap Track", bothDecks, StepCommand, GroupDecks, 1, false, -1},
    {CommandDeckMonitorInput, nullptr, bothDecks, StepCommand, GroupDecks, 1, true, -1},
    {CommandOpenSetup, "Open Setup", TargetGlobal, StepCommand, GroupDialogs, 1, false, -1},
    {CommandCaldrixMonitor, "Caldrix Monitor", TargetGlobal, StepCommand, GroupDialogs, 1, false, -1},
    {CommandEnterQuickSearch, "Enter Quick Search", TargetGlobal, StepCommand, GroupBrowser, 1, false, -1},
    {CommandListSelectUp, "List Select Up", TargetGlobal, StepDecrement, GroupBrowser, 2, false,
     ControllerKeyUp},
    {CommandListSelectPageUp, "List Select Page Up", TargetGlobal, StepDecrement, GroupBrowser, 2, false,
     ControllerKeyPageUp},
    {CommandListSelectDown, "List Select Down", TargetGlobal, StepIncrement, GroupBrowser, 2, false,
     ControllerKeyDown},
    {CommandListSelectPageDown, "List Select Page Down", TargetGlobal, StepIncrement, GroupBrowser, 2, false,
     ControllerKeyPageDown},
    {CommandListPrelisten, "List Prelisten Track", TargetGlobal, StepCommand, GroupBrowser, 1, false, -1},
    {CommandListSelectTop, "List Select Top", TargetGlobal, StepCommand, GroupBrowser, 2, false,
     ControllerKeyHome},
    {CommandListSelectEnd, "List Select End", TargetGlobal, StepCommand, GroupBrowser, 2, false,
     ControllerKeyEnd},
    {CommandListSelectMoveUp, "List Select Move Up", TargetGlobal, StepDecrement, GroupBrowser, 1, false, -1},
    {CommandListSelectMoveDown, "List Select Move Down", TargetGlobal, StepIncrement, GroupBrowser, 1, false,
     -1},
    {CommandListAddAsNext, "List Add to Playlist as Next", TargetGlobal, StepCommand, GroupBrowser, 1, false,
     -1},
    {CommandListAddAtEnd, "List Add to Playlist at End", TargetGlobal, StepCommand, GroupBrowser, 1, false,
     -1},
    {CommandListDelete, "List Delete", TargetGlobal, StepCommand, GroupBrowser, 1, false, -1},
};

// Commands whose value goes back to 0 once they ran, so that the next press acts again.
bool resetsAfterRun(int32_t command) {
    switch (command) {
    case CommandOpenSetup:
    case CommandCaldrixMonitor:
    case CommandListDelete:
    case CommandSelectAudioCd1:
    case CommandSelectAudioCd2:
    case CommandSelectPlaylist:
    case CommandSelectSearchResults:
        return true;
    default:
        return command >= CommandSelectCase1 && command <= CommandSelectCase9;
    }
}

} // namespace

void DjApp::registerControllerCommands() {
    ControllerMapping& table = controllerMapping_;
    auto add = [&table](int32_t command, const std::string& name, int32_t target, int32_t step, int32_t group,
                        int32_t maximum, bool toggle, int32_t key) {
        table.addCommand(command, target, step, group, name, maximum, false, false);
        ControllerEntry* entry = table.find(command, target, step);
        entry->toggle = toggle ? 1 : 0;
        entry->key = key;
    };
    for (const CommandRow& row : commandRows) {
        std::string name = row.name ? row.name : "";
        if (!row.name) {
            // The parameter rows carry the parameter's own name.
            const ControlParameter* parameter = registry().find(row.command);
            if (parameter && parameter->name()) name = parameter->name();
        }
        if (row.target == bothDecks) {
            add(row.command, name, TargetDeckA, row.step, row.group, row.maximum, row.toggle, row.key);
            add(row.command, name, TargetDeckB, row.step, row.group, row.maximum, row.toggle, row.key);
        } else {
            add(row.command, name, row.target, row.step, row.group, row.maximum, row.toggle, row.key);
        }
    }
    char name[32];
    for (int32_t n = 1; n <= caseCount; ++n) {
        std::snprintf(name, sizeof name, "Select Case %i", n);
        add(CommandSelectCase1 + n - 1, name, TargetGlobal, StepCommand, GroupBrowser, 1, false,
            ControllerKeyF1 + n - 1);
    }
    for (int32_t n = 1; n <= cdListCount; ++n) {
        std::snprintf(name, sizeof name, "Select Audio CD %i", n);
        add(CommandSelectAudioCd1 + n - 1, name, TargetGlobal, StepCommand, GroupBrowser, 1, false,
            n == 1 ? ControllerKeyF11 : ControllerKeyF12);
    }
    add(CommandSelectPlaylist, "Select Playlist", TargetGlobal, StepCommand, GroupBrowser, 1, false, -1);
    add(CommandSelectSearchResults, "Select Search Results", TargetGlobal, StepCommand, GroupBrowser, 1,
        false, -1);
}

int32_t DjApp::controllerDeck(int32_t target) {
    if (target == TargetDeckB) return 1;
    if (target != TargetFocusedDeck && target != TargetOtherDeck) return 0;
    int32_t focus = registry().get(ControlDeckFocusSelect, 0);
    // Only the two turntable decks take the focus; anything else stored there counts as deck A.
    if (focus != 1) focus = 0;
    return target == TargetFocusedDeck ? focus : 1 - focus;
}

void DjApp::setKeysEnabled(bool on) {
    keysEnabled_ = on;
    // A command that follows its key (no toggle) gets the release that will now go elsewhere: a deck
    // played by a held key stops instead of playing on after the dialog.
    std::vector<uint32_t> held;
    held.swap(keyHeldEntries_);
    if (!on)
        for (uint32_t i : held)
            if (i < controllerMapping_.count() && controllerMapping_.entry(i).toggle == 0)
                applyControl(controllerMapping_.entry(i), 0);
    tabHeld_ = false;
    selectRepeat_ = pageRepeat_ = moveRepeat_ = 0;
    for (uint32_t i = 0; i < controllerMapping_.count(); ++i) {
        ControllerEntry& entry = controllerMapping_.entry(i);
        // Parameter entries follow their parameter on every tick; the rest hold what the last press gave.
        if (entry.step == StepIncrement || entry.step == StepDecrement ||
            entry.command >= firstApplicationCommand)
            entry.value = 0;
    }
}

bool DjApp::handleKey(bool pressed, bool firstPress, int32_t key, int32_t modifiers) {
    if (!keysEnabled_) return false;
    bool handled = false;
    if (key == ControllerKeyTab) {
        tabHeld_ = pressed;
        handled = true;
    }
    const bool shift = (modifiers & controllerShift) != 0;
    const int32_t matchModifiers = modifiers & ~controllerShift;
    // By index: a command may open a dialog whose mapping page replaces the table's entries.
    for (uint32_t i = 0; i < controllerMapping_.count(); ++i) {
        ControllerEntry& entry = controllerMapping_.entry(i);
        if (!entry.matchesKey(key, matchModifiers, tabHeld_, pressed)) continue;
        handled = true;
        // The keyboard's own repeats are taken but do nothing: holding is the controller tick's.
        if (!pressed || firstPress) {
            applyControl(entry, static_cast<uint32_t>(entry.keyValue(pressed, shift)));
            noteHeldKey(i, pressed);
        }
        if (pressed) break;
    }
    return handled;
}

void DjApp::noteHeldKey(uint32_t index, bool pressed) {
    auto at = std::find(keyHeldEntries_.begin(), keyHeldEntries_.end(), index);
    if (!pressed) {
        if (at != keyHeldEntries_.end()) keyHeldEntries_.erase(at);
        return;
    }
    // Only control parameters follow a held key; the increments, decrements and application commands are
    // put back by the switch itself.
    if (!keysEnabled_ || index >= controllerMapping_.count() || at != keyHeldEntries_.end()) return;
    const ControllerEntry& entry = controllerMapping_.entry(index);
    if (entry.toggle == 0 && entry.command < firstApplicationCommand &&
        (entry.step == StepValue || entry.step == StepCommand))
        keyHeldEntries_.push_back(index);
}

uint32_t DjApp::applyControl(ControllerEntry& entry, uint32_t value) {
    const int32_t deck = controllerDeck(entry.target);
    ControllerEntry* target = &entry;
    if (entry.step == StepIncrement || entry.step == StepDecrement) {
        const bool up = entry.step == StepDecrement;
        int32_t* counter = nullptr;
        if (entry.command == (up ? CommandListSelectUp : CommandListSelectDown))
            counter = &selectRepeat_;
        else if (entry.command == (up ? CommandListSelectPageUp : CommandListSelectPageDown))
            counter = &pageRepeat_;
        else if (entry.command == (up ? CommandListSelectMoveUp : CommandListSelectMoveDown))
            counter = &moveRepeat_;
        if (value == 0) {
            if (counter) *counter = 0;
            entry.value = 0;
            return 0;
        }
        // Held increments and decrements keep their value: the tick repeats them.
        entry.value = static_cast<int32_t>(value);
        if (counter) {
            repeatListCommand(entry.command, value, *counter);
            return value;
        }
        target = controllerMapping_.find(entry.command, entry.target, StepValue);
        if (!target) return value;
        value =
            static_cast<uint32_t>(entry.step == StepIncrement ? std::min(target->value + 1, target->maximum)
                                                              : std::max(target->value - 1, 0));
    }
    if (static_cast<int32_t>(value) == target->value) return value;
    // Stored before the command runs: a dialog it opens may rebuild the table under it.
    const int32_t stored = resetsAfterRun(target->command) ? 0 : static_cast<int32_t>(value);
    target->value = stored;
    runControllerCommand(*target, deck, value);
    return static_cast<uint32_t>(stored);
}

void DjApp::repeatListCommand(int32_t command, uint32_t value, int32_t& counter) {
    // A press moves at once; a held key's repeats then wait seven ticks and move on every tick after.
    if (counter == 0 || counter > 7) {
        const bool extend = value == 1;
        if (AppMainWindow* window = appWindow()) {
            switch (command) {
            case CommandListSelectUp:
                window->selectUp(false, extend);
                break;
            case CommandListSelectPageUp:
                window->selectUp(true, extend);
                break;
            case CommandListSelectDown:
                window->selectDown(false, extend);
                break;
            case CommandListSelectPageDown:
                window->selectDown(true, extend);
                break;
            case CommandListSelectMoveUp:
                window->moveSelectionUp();
                break;
            case CommandListSelectMoveDown:
                window->moveSelectionDown();
                break;
            default:
                break;
            }
        }
    }
    if (counter < 8) ++counter;
}

void DjApp::runControllerCommand(const ControllerEntry& entry, int32_t deck, uint32_t value) {
    const int32_t command = entry.command;
    if (command < firstApplicationCommand) {
        registry().set(command, deck, static_cast<int32_t>(value), true, true);
        return;
    }
    AppMainWindow* window = appWindow();
    if (command == CommandEnterQuickSearch) {
        // On the release: the key's own release must not reach the search field.
        if (value == 0 && window) window->focusSearch();
        return;
    }
    if (value == 0) return;
    const bool extend = value == 1;
    if (command >= CommandSelectCase1 && command <= CommandSelectCase9) {
        selectList(ListCase1 + command - CommandSelectCase1);
        return;
    }
    switch (command) {
    case CommandDeckMapTrack:
        if (window) window->loadSelectedTrack(deck);
        break;
    case CommandDeckUnmapTrack:
        unloadDeck(deck);
        break;
    case CommandOpenSetup:
        // Not over a dialog that already runs (a MIDI control can arrive while one is open).
        if (ModalDialog::running().empty()) showPreferences();
        break;
    case CommandCaldrixMonitor:
        if (ModalDialog::running().empty()) showCxMonitor();
        break;
    case CommandListPrelisten:
        if (registry().get(ControlPreviewDeckStartStop, 0) == 0) {
            if (window) window->prelistenTrack(-1);
            registry().set(ControlPreviewDeckStartStop, 0, 1, true, true);
        } else {
            registry().set(ControlPreviewDeckStartStop, 0, 0, true, true);
            unloadPreview();
        }
        break;
    case CommandListSelectTop:
        if (window) window->selectTop(extend);
        break;
    case CommandListSelectEnd:
        if (window) window->selectEnd(extend);
        break;
    case CommandListAddAsNext:
        if (window) window->addSelectionToPlaylist(true);
        break;
    case CommandListAddAtEnd:
        if (window) window->addSelectionToPlaylist(false);
        break;
    case CommandListDelete:
        if (window) window->deleteSelection();
        break;
    case CommandSelectAudioCd1:
    case CommandSelectAudioCd2:
        if (cdDriveCount() > command - CommandSelectAudioCd1)
            selectList(ListAudioCd0 + command - CommandSelectAudioCd1);
        break;
    case CommandSelectPlaylist:
        selectList(ListDeckPlaylist);
        break;
    case CommandSelectSearchResults:
        selectList(ListSearchResults);
        break;
    default:
        break;
    }
}

void DjApp::tickControllers(float elapsedMs) {
    // A command run from here may open a dialog whose own loop ticks again: the inner ticks wait.
    if (ticking_) return;
    ticking_ = true;
    repeatTimer_ += elapsedMs;
    bool repeat = false;
    if (repeatTimer_ > 100.0f) {
        repeatTimer_ -= 100.0f;
        repeat = true;
    }
    for (uint32_t i = 0; i < controllerMapping_.count(); ++i) {
        ControllerEntry& entry = controllerMapping_.entry(i);
        if (entry.step == StepValue || entry.step == StepCommand) {
            // Toggles and pick-up follow what the mouse and the engine did to the parameter.
            if (entry.command < firstApplicationCommand && registry().find(entry.command))
                entry.value = registry().get(entry.command, controllerDeck(entry.target));
        } else if (repeat && entry.value != 0) {
            applyControl(entry, static_cast<uint32_t>(entry.value));
        }
    }
    uint8_t message[3];
    while (midiMessages_.pop(message)) {
        int32_t value = 0;
        // The program knows no shift for MIDI controls.
        if (ControllerEntry* entry = midiMessageTarget(controllerMapping_, message, false, value))
            applyControl(*entry, static_cast<uint32_t>(std::max(value, 0)));
    }
    ticking_ = false;
}

bool DjApp::handleMidiMessage(const uint8_t message[3]) {
    return midiMessages_.push(message);
}

bool DjApp::readControllerSettings(const Path& file) {
    controllerFileUnreadable_ = false;
    if (!fileExists(file)) return false;
    if (controllerMapping_.readKsv(file)) return true;
    controllerFileUnreadable_ = true;
    logLine("init: " + file.fullPath() +
            " could not be read; the built-in keys are used and the file is kept aside at exit");
    return false;
}

bool DjApp::writeControllerSettings(const Path& file) {
    const bool setAside = controllerFileUnreadable_ && fileExists(file);
    if (setAside) {
        // The file that could not be read moves to a name of its own beside it, so the keys of this
        // session can take its place.
        Path kept = freeNumberedFile(file, file.name() + "Unreadable", "ksv", file.type());
        if (kept.isEmpty() || !moveFile(file, kept)) {
            logLine("deinit: " + file.fullPath() +
                    " could not be read at start nor be kept aside; the keys of this session are not stored");
            return false;
        }
        logLine("deinit: " + file.fullPath() + " could not be read at start; it is kept as " +
                kept.fullPath());
    }
    controllerFileUnreadable_ = false;
    const bool written = controllerMapping_.writeKsv(file);
    if (setAside)
        logLine("deinit: the keys of this session " +
                std::string(written ? "are stored in " : "could not be stored in ") + file.fullPath());
    return written;
}
