/*
 * Lets the user view and change which key or MIDI control drives each controller command, working
 * on a mapping held by the page. A section, a target and a row within that group together name the
 * edited entry, and changes of selection run through select(), which first commits the old entry
 * and then redraws the list and labels. Key events are offered to learnKey() before the form sees
 * them, and a learned key goes back through select() so that other entries lose it at once.
 * Loading, saving and resetting settle the pending edit first and then select the row again.
 */
#include "ui/prefs/InputPage.h"

#include "ui/prefs/PageControls.h"

#include "resources/forms/PreferencesForms.h"

#include "ui/src/UiServices.h"

#include "xgl/src/ControlEvents.h"
#include "xgl/src/List.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

#include <cstdio>

using namespace pagecontrols;

namespace {

// Only Ctrl and Alt are stored with a learned key. Shift is masked out, so the same key with and
// without it counts as one assignment.
constexpr int32_t learnModifiers = KeyCtrl | KeyAlt;

// Pairs a number with its text, used for the menu items below, where the number becomes the
// command id, and for the symbol keys in keyText().
struct NamedValue {
    int32_t value;
    const char* name;
};

// The values are section numbers as sectionName() takes them, and only three of the eight sections
// are offered.
constexpr NamedValue sectionMenu[] = {{0, "All Controllers"}, {3, "Deck Controls"}, {7, "Browser Controls"}};
constexpr NamedValue targetMenu[] = {{255, "All"}, {4, "Global"}, {0, "Deck A"}, {1, "Deck B"}};

} // namespace

// One selection is shared by all pages for as long as the program runs, so a page built later
// opens where the last one was left. It is returned by reference because select() writes to it.
InputPage::Selection& InputPage::remembered() {
    static Selection selection;
    return selection;
}

InputPage::InputPage() {
    // Key codes and modifier flags share this one table, so keyName() serves both "Enter" and the
    // "Ctrl" in front of a key.
    keyNames_ = {{1, "Esc"},          {5, "BkSp"},       {6, "Tab"},     {9, "CapsLock"}, {13, "Enter"},
                 {14, "Shift"},       {18, "Ctrl"},      {19, "Space"},  {20, "Ins"},     {21, "Del"},
                 {22, "Home"},        {23, "End"},       {24, "PgUp"},   {25, "PgDn"},    {128, "NumLock"},
                 {129, "Up"},         {130, "Down"},     {131, "Left"},  {132, "Right"},  {KeyNumpad, "Num"},
                 {KeyShift, "Shift"}, {KeyCtrl, "Ctrl"}, {KeyAlt, "Alt"}};
}

InputPage::~InputPage() {
    // The open menu was popped up with this page as its owner, so it is closed and the listener
    // taken off before the page goes away.
    if (menu_.isOpen()) menu_.closeTree();
    menu_.removeListener(this);
    if (listening_) listen(*this, this, false);
}

const char* InputPage::sectionName(int32_t section) {
    static constexpr const char* names[] = {"All Controllers", "Window Controls", "Main Controls",
                                            "Deck Controls",   "Mixer Controls",  "Filter Controls",
                                            "Loop Controls",   "Browser Controls"};
    // A number outside 0 to 7 gives an empty text instead of reading past the table.
    return section >= 0 && section < 8 ? names[section] : "";
}

const char* InputPage::targetName(int32_t target) {
    switch (target) {
    case 0:
        return "Deck A";
    case 1:
        return "Deck B";
    case 2:
        return "Focus";
    case 3:
        return "N-Focus";
    case 4:
        return "Global";
    case anyTarget:
        return "All";
    default:
        return "";
    }
}

std::string InputPage::keyName(int32_t code) const {
    auto found = keyNames_.find(code);
    return found == keyNames_.end() ? std::string() : found->second;
}

// Builds the text as Tab, Ctrl, Alt and then the key, joined by " + ": key 65 with tab and ctrl
// gives "Tab + Ctrl + A". A negative key means none is assigned and gives "-", whatever the
// modifiers are.
std::string InputPage::keyText(int32_t key, bool tab, bool ctrl, bool alt, bool) const {
    if (key < 0) return "-";
    std::string text;
    auto add = [&text](const std::string& part) {
        if (!text.empty()) text += " + ";
        text += part;
    };
    if (tab) add(keyName(tabKey));
    if (ctrl) add(keyName(KeyCtrl));
    if (alt) add(keyName(KeyAlt));
    // Shift is never shown: it only changes how far a key steps.
    char buffer[16];
    if (key >= 48 && key <= 57) {
        std::snprintf(buffer, sizeof buffer, "%c", char(key));
        add(buffer);
    } else if (key >= 144 && key <= 153) {
        // Codes 144 to 153 are the number pad digits, so 147 becomes "Num3".
        add(keyName(KeyNumpad) + char('0' + (key - 144)));
    } else if (key >= 161 && key <= 172) {
        // 161 gives "F1" and 172 gives "F12".
        std::snprintf(buffer, sizeof buffer, "F%d", key - 160);
        add(buffer);
    } else if (key >= 65 && key <= 90) {
        std::snprintf(buffer, sizeof buffer, "%c", char(key));
        add(buffer);
    } else if (key == 1 || key == 5 || key == 6 || key == 13 || (key >= 19 && key <= 25) ||
               (key >= 129 && key <= 132)) {
        add(keyName(key));
    } else if (key >= 154 && key <= 157) {
        static constexpr const char* numpad[] = {"/", "*", "-", "+"};
        add(keyName(KeyNumpad) + numpad[key - 154]);
    } else {
        static constexpr NamedValue symbols[] = {{2, "~"},  {3, "-"},  {4, "="},  {7, "["},
                                                 {8, "]"},  {10, ";"}, {11, "'"}, {12, "\\"},
                                                 {15, ","}, {16, "."}, {17, "/"}};
        // Stays as the text for a code that none of the branches or the table knows.
        const char* symbol = "???";
        for (const NamedValue& s : symbols)
            if (s.value == key) symbol = s.name;
        add(symbol);
    }
    return text;
}

std::string InputPage::keyText(const ControllerEntry& entry) const {
    return keyText(entry.key, entry.tabLayer != 0, entry.hasCtrl(), entry.hasAlt(), false);
}

void InputPage::init(PreferencesHost* host) {
    host_ = host;
    // init() may run more than once, but the page must be registered as a listener only once. The
    // destructor looks at the same flag.
    if (!listening_) {
        listen(*this, this, true);
        menu_.addListener(this);
    }
    listening_ = true;
    if (auto* list = dynamic_cast<List*>(findControl(inputPageForm::list))) {
        list->column(0).title = "Controller";
        list->column(0).width = controllerWidth;
        list->column(1).title = "Channel";
        list->column(1).width = channelWidth;
        list->column(2).title = "Keyboard";
        list->column(2).width = keyboardWidth;
        for (int32_t c = 3; c < List::columnCount; ++c)
            list->column(c).width = -1;
        // A list row's number is also the entry's position in its group, so sorting would make a
        // click pick the wrong entry.
        list->setSortable(false);
        list->updateLayout();
    }
    setSwitch(*this, inputPageForm::learn, learning_);
    // With no row selected, the commit at the start of select() has nothing to do.
    row_ = -1;
    const Selection last = remembered();
    select(last.row, last.target, last.section);
}

// row_ counts within the current section and target, not through the whole mapping. The result is
// null when no row is selected or the group has no such entry, so callers test it.
ControllerEntry* InputPage::selectedEntry() {
    if (row_ < 0) return nullptr;
    return mapping_.findInGroup(section_, uint32_t(row_), target_);
}

// Makes the entry the sole holder of its key and MIDI control by taking them away from the entries
// that share them. Nothing happens without a row, without an entry or when neither is assigned.
void InputPage::commit(int32_t row, int32_t target, int32_t section) {
    if (row < 0) return;
    ControllerEntry* edited = mapping_.findInGroup(section, uint32_t(row), target);
    if (!edited) return;
    // The values are copied first because the loop below also passes over the edited entry and
    // clears it like the others.
    const int32_t midiControl = edited->midiControl;
    const int32_t midiChannel = edited->midiChannel;
    const int32_t key = edited->key;
    const int32_t modifiers = edited->modifiers;
    const int32_t tabLayer = edited->tabLayer;
    if (midiControl < 0 && key < 0) return;
    for (uint32_t i = 0; i < mapping_.count(); ++i) {
        ControllerEntry& other = mapping_.entry(i);
        // A channel of -1 clashes with the same control on every channel. With control 7 on
        // channel 2, only entries with 7 on 2 are cleared.
        if (midiControl >= 0 && other.midiControl == midiControl &&
            (midiChannel == -1 || other.midiChannel == midiChannel)) {
            other.midiControl = -1;
            other.midiChannel = -1;
        }
        // Key and MIDI control are cleared separately, so an entry that loses its key keeps its
        // MIDI control.
        if (key >= 0 && other.matchesKey(key, modifiers, tabLayer != 0, true)) {
            other.key = -1;
            other.modifiers = 0;
            other.tabLayer = 0;
        }
    }
    // Gives the edited entry back what the loop took from it.
    edited->midiControl = midiControl;
    edited->midiChannel = midiChannel;
    edited->key = key;
    edited->modifiers = modifiers;
    edited->tabLayer = tabLayer;
}

// The central step of the page. The commit has to come first, while row_, target_ and section_
// still name the old entry. A negative row or target stops after storing the new values, leaving
// both the display and the remembered selection as they were.
void InputPage::select(int32_t row, int32_t target, int32_t section) {
    commit(row_, target_, section_);
    row_ = row;
    target_ = target;
    section_ = section;
    if (row < 0 || target < 0) return;
    setLabel(*this, inputPageForm::sectionName, sectionName(section));
    refreshList();
    if (auto* list = dynamic_cast<List*>(findControl(inputPageForm::list))) {
        // The list was just refilled for the new group, which may be shorter than the row asked
        // for. In that case nothing is highlighted.
        if (row < list->rowCount()) {
            list->selectRow(row, true, false, false);
            list->scrollToRow(row, false);
        } else {
            list->deselectAll(false);
        }
    }
    showSelection();
    remembered() = Selection{row, target, section};
}

void InputPage::refreshList() {
    auto* list = dynamic_cast<List*>(findControl(inputPageForm::list));
    if (!list) return;
    list->removeAllRows();
    // The group is read until the first missing entry, and rows are added in that order, which
    // keeps list row n equal to entry n.
    for (uint32_t n = 0;; ++n) {
        const ControllerEntry* entry = mapping_.findInGroup(section_, n, target_);
        if (!entry) break;
        const int32_t index = list->addRow();
        if (index < 0) break;
        list->setCell(index, 0, entry->name.c_str(), nullptr);
        list->setCell(index, 1, targetName(entry->target), nullptr);
        list->setCell(index, 2, keyText(*entry).c_str(), nullptr);
    }
    // The rows are new, so the highlight has to be set again.
    if (row_ >= 0 && row_ < list->rowCount()) list->selectRow(row_, true, false, false);
    list->invalidate(0);
}

void InputPage::showSelection() {
    setLabel(*this, inputPageForm::targetName, targetName(target_));
    const ControllerEntry* entry = selectedEntry();
    setLabel(*this, inputPageForm::keyText, entry ? keyText(*entry) : std::string("-"));
}

void InputPage::chooseSection(int32_t section) {
    // The target is kept if the new section has at least one entry for it, otherwise the page
    // falls back to all targets so that the list is not needlessly empty.
    const int32_t target = mapping_.findInGroup(section, 0, target_) ? target_ : anyTarget;
    select(0, target, section);
}

void InputPage::chooseTarget(int32_t target) {
    if (!mapping_.findInGroup(section_, 0, target)) target = anyTarget;
    // The row number is kept where the new group reaches that far. Row 12 in a group of 8 entries
    // becomes row 0.
    const int32_t row = row_ >= 0 && mapping_.findInGroup(section_, uint32_t(row_), target) ? row_ : 0;
    select(row, target, section_);
}

void InputPage::resetKey() {
    // Only the keyboard part is removed and the MIDI control stays. Freeing a key cannot clash
    // with another entry, so no commit is needed.
    if (ControllerEntry* entry = selectedEntry()) {
        entry->key = -1;
        entry->modifiers = 0;
        entry->tabLayer = 0;
    }
    refreshList();
    showSelection();
}

void InputPage::resetAll() {
    // Kept so that the same row can be selected again, whatever commitEdit() leaves in row_.
    const int32_t row = row_;
    commitEdit();
    mapping_.resetAssignments();
    select(row, target_, section_);
}

void InputPage::setLearning(bool on) {
    learning_ = on;
    setSwitch(*this, inputPageForm::learn, on);
}

// Returns true when the key is used up by learning. Key releases are never used up, and Tab is
// followed even while learning is off, so a Tab already held down counts for the next key.
bool InputPage::learnKey(int32_t eventId, int32_t keyCode) {
    const int32_t key = keyCode & keyCodeMask;
    if (eventId == EventKeyUp) {
        if (key == tabKey) tabDown_ = false;
        return false;
    }
    if (eventId != EventKeyDown) return false;
    // Tab only chooses the layer and is never stored as a key itself.
    if (key == tabKey) {
        tabDown_ = true;
    } else if (learning_) {
        if (ControllerEntry* entry = selectedEntry()) {
            entry->modifiers = keyCode & learnModifiers;
            entry->tabLayer = tabDown_ ? 1 : 0;
            // Ctrl pressed alone changes the modifiers but keeps the old key. The key that follows
            // then arrives with the Ctrl flag set and replaces it.
            if (key != ctrlKey) entry->key = key;
            // Selecting the same entry again commits it, which takes the new key from other
            // entries, and redraws the list.
            select(row_, target_, section_);
        }
    }
    // While learning, every key press is held back from the form, even when no entry is selected.
    return learning_;
}

bool InputPage::handleEvent(int32_t id, void* data) {
    if ((id == EventKeyDown || id == EventKeyUp) && data) {
        const int32_t code = id == EventKeyDown ? static_cast<KeyDownEventData*>(data)->keyCode
                                                : static_cast<KeyUpEventData*>(data)->keyCode;
        if (learnKey(id, code)) return true;
    }
    return Form::handleEvent(id, data);
}

void InputPage::openMenu(int32_t menuId, int32_t anchorId) {
    Control* anchor = findControl(anchorId);
    if (!anchor) return;
    // One menu object serves both choices, so it is closed and emptied before it is filled. Its id
    // later tells onControlEvent() which choice was made.
    if (menu_.isOpen()) menu_.closeTree();
    menu_.setId(menuId);
    menu_.clear();
    if (menuId == inputPageForm::sectionMenuId)
        for (const NamedValue& item : sectionMenu)
            menu_.addItem(item.name, nullptr, item.value);
    else
        for (const NamedValue& item : targetMenu)
            menu_.addItem(item.name, nullptr, item.value);
    Control* button = findControl(anchorId == inputPageForm::sectionName ? inputPageForm::sectionMenu
                                                                         : inputPageForm::targetMenu);
    const int32_t right = button ? button->bounds().right : anchor->bounds().right;
    // The menu spans the label and the button beside it: a label from 10 and a button ending at
    // 150 give a width of 140.
    menu_.fixedWidth = right - anchor->bounds().left;
    menu_.popup(anchor->bounds().left, anchor->bounds().bottom, this, true, true);
}

void InputPage::loadFile() {
    if (!host_) return;
    Path file;
    if (!host_->chooseControllerFile(false, file)) return;
    const int32_t row = row_;
    commitEdit();
    // Read into a copy: a file refused part way must leave the working copy as it was.
    ControllerMapping loaded;
    loaded.merge(mapping_, false);
    const bool read = loaded.readKsv(file);
    if (read) mapping_.merge(loaded, true);
    // The row is selected again before the result is looked at, so the page is up to date even
    // when the message appears.
    select(row, target_, section_);
    if (read) return;
    std::string text;
    uiServices().loadString(loadErrorString, text);
    // Only the first "%s" is replaced by the path, and a text without one is shown as it is.
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, file.fullPath());
    host_->showMessage(text, 0);
}

void InputPage::saveFile() {
    if (!host_) return;
    Path file;
    if (!host_->chooseControllerFile(true, file)) return;
    const int32_t row = row_;
    // The edit is settled before writing, so the file matches what the page shows.
    commitEdit();
    if (!mapping_.writeKsv(file)) host_->showMessage("Error saving controller settings.", 0);
    select(row, target_, section_);
}

bool InputPage::onControlEvent(int32_t controlId, int32_t notification, const void* data) {
    if (controlId == inputPageForm::list) {
        if (notification == NotifyItemSelected && data) {
            const auto* record = static_cast<const ListNotification*>(data);
            // select() sets row_ before it highlights the row, so a notification caused by that
            // highlight finds the same row and does not start another selection.
            if (record->row >= 0 && record->row != row_) select(record->row, target_, section_);
        }
        return true;
    }
    if (notification != NotifyActivated) return true;
    // A menu choice arrives under the menu's id and not the button's. Only then is the data read
    // as a menu event.
    if ((controlId == inputPageForm::sectionMenuId || controlId == inputPageForm::targetMenuId) && data) {
        const auto* chosen = static_cast<const PopupMenuEventData*>(data);
        if (!chosen->menu) return true;
        const PopupMenuItem* item = chosen->menu->item(chosen->item);
        if (!item) return true;
        if (controlId == inputPageForm::sectionMenuId)
            chooseSection(item->commandId);
        else
            chooseTarget(item->commandId);
        return true;
    }
    switch (controlId) {
    case inputPageForm::sectionMenu:
        openMenu(inputPageForm::sectionMenuId, inputPageForm::sectionName);
        break;
    case inputPageForm::targetMenu:
        openMenu(inputPageForm::targetMenuId, inputPageForm::targetName);
        break;
    case inputPageForm::learn:
        // Here the flag follows the switch, while setLearning() goes the other way and moves the
        // switch too.
        learning_ = switchOn(*this, inputPageForm::learn, learning_);
        break;
    case inputPageForm::resetKey:
        resetKey();
        break;
    case inputPageForm::load:
        loadFile();
        break;
    case inputPageForm::save:
        saveFile();
        break;
    case inputPageForm::resetAll:
        resetAll();
        break;
    default:
        break;
    }
    return true;
}
