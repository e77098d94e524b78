/*
 * Four preference pages that each edit settings held in their own fields. init registers the page
 * with its controls and copies the fields into them; after that onControlEvent turns an activated
 * control into a field change and redraws what depends on it. Switches and text that no event case
 * handles are fetched only by readBack, so on the player, appearance and browser pages it has to
 * run before their fields are used. Radio groups go through Choice tables in both directions, and
 * the audio and browser pages reach the rest of the program through the host given to init.
 */
#include "ui/prefs/PreferencePages.h"

#include "ui/prefs/PageControls.h"

#include "resources/forms/PreferencesForms.h"

#include "ui/src/MessageDialog.h"

#include "uia/src/FrameworkEvents.h"

#include "collection/itunes/ItunesImport.h"
#include "gp/src/Common/FileOps.h"

#include "xgl/src/ControlEvents.h"
#include "xgl/src/List.h"
#include "xgl/src/Selector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace pagecontrols;
using Choice = appearancePageForm::Choice;

// ---- Audio page -----------------------------------------------------------------------------------------

AudioPage::~AudioPage() {
    // The Form base still exists at this point, so its controls can be walked to drop their
    // pointer to this page. Without an earlier init there is nothing to remove.
    if (listening_) listen(*this, this, false);
}

// Two or more inputs give an empty text, which blanks the warning label in refresh.
const char* AudioPage::warningFor(int32_t inputsInUse) {
    if (inputsInUse <= 0) return noInputWarning;
    if (inputsInUse == 1) return singleInputWarning;
    return "";
}

namespace {

constexpr Choice latencyChoices[] = {
    {0, audioPageForm::latencyLow}, {1, audioPageForm::latencyMedium}, {2, audioPageForm::latencyHigh}};

} // namespace

void AudioPage::init(PreferencesHost* host) {
    host_ = host;
    // The flag keeps a second init from adding the page to its controls twice.
    if (!listening_) listen(*this, this, true);
    listening_ = true;
    setSelector(*this, audioPageForm::outputLevel, static_cast<float>(std::clamp(outputVolume, 0, 255)));
    refresh();
    showLatency();
}

void AudioPage::refresh() {
    const int32_t statusLabels[2] = {audioPageForm::statusA, audioPageForm::statusB};
    const int32_t switches[2] = {audioPageForm::useA, audioPageForm::useB};
    int32_t inUse = 0;
    for (int32_t i = 0; i < 2; ++i) {
        // An absent input is switched off before the switch and the count are worked out, so it is
        // never counted as in use. With A present and enabled and B absent, inUse ends at 1 and
        // the single-input warning shows. The input does not switch itself on again when it is
        // back.
        if (!inputPresent[i]) inputEnabled[i] = false;
        setLabel(*this, statusLabels[i], inputPresent[i] ? inputOk : inputMissing);
        setControlEnabled(switches[i], inputPresent[i]);
        setSwitch(*this, switches[i], inputEnabled[i]);
        if (inputEnabled[i]) ++inUse;
    }
    setLabel(*this, audioPageForm::warning, warningFor(inUse));
}

void AudioPage::showLatency() {
    showChoice(*this, latencyChoices, latencyMode);
}

bool AudioPage::onControlEvent(int32_t controlId, int32_t notification, const void*) {
    if (notification != NotifyActivated) return true;
    if (controlId == audioPageForm::useA || controlId == audioPageForm::useB) {
        const size_t input = controlId == audioPageForm::useA ? 0 : 1;
        // The field is flipped, not read from the switch; refresh then sets the switch from the
        // field, so the two agree even if the input turned out to be absent.
        inputEnabled[input] = !inputEnabled[input];
        refresh();
    } else if (controlId == audioPageForm::outputLevel) {
        outputVolume = std::clamp(selectorValue(*this, controlId, outputVolume), 0, 255);
        // The level goes to the host on every change, while the latency mode below is only kept in
        // its field.
        if (host_) host_->setOutputVolume(outputVolume);
    } else if (choiceOf(latencyChoices, controlId, latencyMode)) {
        // choiceOf has already stored the new mode; this turns the other switches of the group
        // off.
        showLatency();
    }
    return true;
}

// ---- Player page ----------------------------------------------------------------------------------------

namespace {

constexpr Choice gainChoices[] = {
    {0, playerPageForm::gainOff}, {1, playerPageForm::gainPeak}, {2, playerPageForm::gainPerceived}};
// The table values stand for the bool pitchSound: 1 is true, 0 is false.
constexpr Choice soundChoices[] = {{1, playerPageForm::soundVinyl}, {0, playerPageForm::soundDigital}};
// The values are the ones timeStretchMode holds and do not follow the order of quality: low is 3,
// medium 1 and high 2.
constexpr Choice stretchChoices[] = {
    {3, playerPageForm::stretchLow}, {1, playerPageForm::stretchMedium}, {2, playerPageForm::stretchHigh}};

constexpr int32_t leadInLinear = 10;
constexpr int32_t leadInMaxPosition = 128;
constexpr int32_t leadInMaxSeconds = 600;
constexpr int32_t endTimeMax = 60;

} // namespace

PlayerPage::~PlayerPage() {
    if (listening_) listen(*this, this, false);
}

// Up to position 10 each step is one second, above it five. The two parts meet at 10, since 10 * 5
// - 40 = 10; position 11 gives 15, and the last one, 128, gives 600, which is leadInMaxSeconds.
// The limits and the formula therefore have to change together, here and in leadInPosition.
int32_t PlayerPage::leadInSeconds(int32_t position) {
    position = std::clamp(position, 0, leadInMaxPosition);
    return position <= leadInLinear ? position : position * 5 - 40;
}

// The inverse of leadInSeconds for times the selector can reach. Times in between fall to the step
// below: 13 gives (13 - 10) / 5 + 10 = 10, while 15 gives 11 and 600 gives 128.
int32_t PlayerPage::leadInPosition(int32_t seconds) {
    seconds = std::clamp(seconds, 0, leadInMaxSeconds);
    return seconds <= leadInLinear ? seconds : (seconds - leadInLinear) / 5 + leadInLinear;
}

void PlayerPage::init() {
    if (!listening_) listen(*this, this, true);
    listening_ = true;
    showChoices();
    setSwitch(*this, playerPageForm::resetPitch, resetPitchOnPause);
    // The switch shows the opposite of the field, and readBack negates it again.
    setSwitch(*this, playerPageForm::offsetSkips, !timecodeErrorAdjust);
    // Clamping limits only what the selector is given; the stored value stays as it is here.
    setSelector(*this, playerPageForm::needle, static_cast<float>(std::clamp(needlePosition, 0, 100)));
    setSelector(*this, playerPageForm::smoothness, static_cast<float>(std::clamp(timecodeMaxError, 16, 256)));
    // Only low stretching stays selectable without a running engine. The stored mode is not
    // changed, so a disabled choice can still be the one shown as on.
    setControlEnabled(playerPageForm::stretchMedium, engineRunning);
    setControlEnabled(playerPageForm::stretchHigh, engineRunning);
    showEndTime();
    showLeadIn();
}

void PlayerPage::showChoices() {
    showChoice(*this, gainChoices, autoGainMode);
    showChoice(*this, soundChoices, pitchSound ? 1 : 0);
    showChoice(*this, stretchChoices, timeStretchMode);
}

void PlayerPage::showEndTime() {
    setSelector(*this, playerPageForm::endTime,
                static_cast<float>(std::clamp(endIndicatorTime, 0, endTimeMax)));
    setEdit(*this, playerPageForm::endTimeEdit, static_cast<float>(endIndicatorTime));
}

void PlayerPage::showLeadIn() {
    // The selector shows the nearest step at or below the time, the edit box the exact seconds. A
    // typed 13 therefore stays 13 in leadInTime although the selector stands at 10.
    setSelector(*this, playerPageForm::leadIn, static_cast<float>(leadInPosition(leadInTime)));
    setEdit(*this, playerPageForm::leadInEdit, static_cast<float>(leadInTime));
}

void PlayerPage::readBack() {
    // These three controls have no case in onControlEvent, so their changes reach the fields only
    // here.
    resetPitchOnPause = switchOn(*this, playerPageForm::resetPitch, resetPitchOnPause);
    // The fallback is negated as well, so a missing switch gives the field its old value back.
    timecodeErrorAdjust = !switchOn(*this, playerPageForm::offsetSkips, !timecodeErrorAdjust);
    timecodeMaxError = selectorValue(*this, playerPageForm::smoothness, timecodeMaxError);
}

bool PlayerPage::onControlEvent(int32_t controlId, int32_t notification, const void*) {
    if (notification != NotifyActivated) return true;
    int32_t value = 0;
    switch (controlId) {
    // Selector and edit box are two views of one number: a change in either is limited to 0 to 60,
    // stored, and then written to both.
    case playerPageForm::endTime:
        endIndicatorTime = std::clamp(selectorValue(*this, controlId, endIndicatorTime), 0, endTimeMax);
        showEndTime();
        return true;
    case playerPageForm::endTimeEdit:
        endIndicatorTime =
            std::clamp(static_cast<int32_t>(std::lround(editValue(*this, controlId, 0.0f))), 0, endTimeMax);
        showEndTime();
        return true;
    case playerPageForm::needle:
        needlePosition = std::clamp(selectorValue(*this, controlId, needlePosition), 0, 100);
        return true;
    case playerPageForm::leadIn:
        // The selector reports a position, not seconds, so it has to be converted before it is
        // stored; position 20 becomes 60 seconds.
        leadInTime = leadInSeconds(selectorValue(*this, controlId, 0));
        showLeadIn();
        return true;
    case playerPageForm::leadInEdit:
        leadInTime = std::clamp(static_cast<int32_t>(std::lround(editValue(*this, controlId, 0.0f))), 0,
                                leadInMaxSeconds);
        showLeadIn();
        return true;
    default:
        break;
    }
    // The empty branch is intended: a match has already stored the gain mode, and the redraw below
    // the chain is all that is left to do.
    if (choiceOf(gainChoices, controlId, autoGainMode)) {
    } else if (choiceOf(soundChoices, controlId, value)) {
        pitchSound = value != 0;
    } else if (!choiceOf(stretchChoices, controlId, timeStretchMode)) {
        // The control is in none of the three tables, so no choice has changed and no redraw is
        // needed.
        return true;
    }
    showChoices();
    return true;
}

// ---- Appearance page ------------------------------------------------------------------------------------

AppearancePage::~AppearancePage() {
    if (listening_) listen(*this, this, false);
}

void AppearancePage::init() {
    if (!listening_) listen(*this, this, true);
    listening_ = true;
    showChoices();
    setSwitch(*this, appearancePageForm::startupFullScreen, startupFullScreen);
    setSwitch(*this, appearancePageForm::hidePitch, hidePitch);
}

void AppearancePage::showChoices() {
    showChoice(*this, appearancePageForm::waveModes, waveMode);
    showChoice(*this, appearancePageForm::fontSizes, fontSize);
    showChoice(*this, appearancePageForm::stripeModes, stripeMode);
    showChoice(*this, appearancePageForm::timeDisplays, timeDisplayHundredths ? 1 : 0);
    // Any size but the two fixed ones is the desktop's.
    showChoice(*this, appearancePageForm::fullscreenModes,
               fullscreenMode == 0 || fullscreenMode == 1 ? fullscreenMode : 255);
}

void AppearancePage::readBack() {
    // The two plain switches are not handled in onControlEvent and are fetched here.
    startupFullScreen = switchOn(*this, appearancePageForm::startupFullScreen, startupFullScreen);
    hidePitch = switchOn(*this, appearancePageForm::hidePitch, hidePitch);
}

bool AppearancePage::onControlEvent(int32_t controlId, int32_t notification, const void*) {
    if (notification != NotifyActivated) return true;
    // choiceOf needs an int32_t to write to, so the time display goes through this local before it
    // becomes a flag.
    int32_t hundredths = 0;
    // Each call leaves its field alone unless the control is in its table, so the chain stops at
    // the one table that matches and changes just that setting.
    if (choiceOf(appearancePageForm::waveModes, controlId, waveMode) ||
        choiceOf(appearancePageForm::fontSizes, controlId, fontSize) ||
        choiceOf(appearancePageForm::stripeModes, controlId, stripeMode) ||
        choiceOf(appearancePageForm::fullscreenModes, controlId, fullscreenMode)) {
        showChoices();
    } else if (choiceOf(appearancePageForm::timeDisplays, controlId, hundredths)) {
        timeDisplayHundredths = hundredths != 0;
        showChoices();
    }
    return true;
}

// ---- Browser page ---------------------------------------------------------------------------------------

namespace {

constexpr const char* columnNames[BrowserPage::columnCount] = {
    "Title",        "Artist",   "Time",     "BPM",       "A#",          "Album",      "Label",   "Genre",
    "Key",          "Comment",  "Keywords", "Rating",    "File",        "Analysed",   "Remixer", "Producer",
    "Release Date", "Bit Rate", "Ranking",  "Playcount", "Last Played", "Import Date"};

constexpr Choice tagChoices[] = {{0, browserPageForm::tagStandard},
                                 {1, browserPageForm::tagExtended},
                                 {2, browserPageForm::tagExtendedStripe}};

constexpr int32_t autosaveStep = 5;
constexpr int32_t autosaveMaximum = 90;

} // namespace

BrowserPage::BrowserPage() {
    // Column numbers start at 1 while row indexes start at 0. Until a layout is set, every column
    // is visible and in number order.
    for (int32_t i = 0; i < columnCount; ++i)
        rows_[size_t(i)] = ColumnRow{i + 1, true};
}

BrowserPage::~BrowserPage() {
    if (listening_) listen(*this, this, false);
}

const char* BrowserPage::columnName(int32_t column) {
    return column >= 1 && column <= columnCount ? columnNames[column - 1] : "";
}

std::string BrowserPage::autosaveText(int32_t minutes) {
    if (minutes <= 0) return "off";
    char text[32];
    std::snprintf(text, sizeof text, "%i min", minutes);
    return text;
}

// layout is indexed by column number and holds the 1-based position of a visible column or -1 for
// a hidden one; entry 0 is not read.
void BrowserPage::setColumns(const int32_t layout[layoutSize]) {
    // Visible columns by their position, hidden ones from the end backwards in column order.
    std::array<ColumnRow, columnCount> placed{};
    std::array<bool, columnCount> taken{};
    int32_t lastFree = columnCount - 1;
    std::array<int32_t, columnCount> hidden{};
    int32_t hiddenCount = 0;
    for (int32_t column = 1; column <= columnCount; ++column) {
        const int32_t value = layout[column];
        const int32_t position = value - 1;
        // A position that is out of range or already taken makes the column hidden instead of
        // losing it. If columns 1 and 2 both ask for position 2, column 1 gets row 1 and column 2
        // joins the hidden ones.
        if (value == -1 || position < 0 || position >= columnCount || taken[size_t(position)]) {
            hidden[size_t(hiddenCount++)] = column;
            continue;
        }
        placed[size_t(position)] = ColumnRow{column, true};
        taken[size_t(position)] = true;
    }
    // A layout with gaps or clashing positions still lists every column once: the rest fill the free
    // slots from the end.
    for (int32_t h = 0; h < hiddenCount; ++h) {
        // Hidden columns are taken in number order but fill backwards: if only 3 and 5 are hidden
        // and there are no gaps, 3 gets the last row and 5 the one before it. Each column is
        // either placed or hidden, so there are exactly as many free rows as hidden columns.
        while (lastFree >= 0 && taken[size_t(lastFree)])
            --lastFree;
        if (lastFree < 0) break;
        placed[size_t(lastFree)] = ColumnRow{hidden[size_t(h)], false};
        taken[size_t(lastFree)] = true;
    }
    rows_ = placed;
    showColumns();
}

void BrowserPage::getColumns(int32_t layout[layoutSize]) const {
    layout[0] = -1;
    for (int32_t c = 1; c <= columnCount; ++c)
        layout[c] = -1;
    // Positions count visible rows only. Rows with column 1 visible, 2 hidden and 3 visible give
    // layout[1] = 1, layout[2] = -1 and layout[3] = 2. The row of a hidden column is thus not
    // kept, and setColumns puts it among the hidden ones at the end.
    int32_t position = 1;
    for (const ColumnRow& row : rows_)
        if (row.column >= 1 && row.column <= columnCount && row.visible) layout[row.column] = position++;
}

void BrowserPage::flipColumn(int32_t row) {
    if (row < 0 || row >= columnCount) return;
    rows_[size_t(row)].visible = !rows_[size_t(row)].visible;
    showColumns();
}

void BrowserPage::moveColumn(int32_t from, int32_t to) {
    if (from < 0 || from >= columnCount || to < 0 || to >= columnCount || from == to) return;
    // Copied first because the shift overwrites its row. Moving 1 to 3 turns A B C D into A C D B;
    // moving 3 to 1 turns it into A D B C. The upward case needs move_backward since source and
    // target ranges overlap.
    const ColumnRow moved = rows_[size_t(from)];
    if (from < to)
        std::move(rows_.begin() + from + 1, rows_.begin() + to + 1, rows_.begin() + from);
    else
        std::move_backward(rows_.begin() + to, rows_.begin() + from, rows_.begin() + from + 1);
    rows_[size_t(to)] = moved;
    showColumns();
}

void BrowserPage::showColumns() {
    auto* list = dynamic_cast<List*>(findControl(browserPageForm::columns));
    if (!list) return;
    // The list is rebuilt from rows_ in order, so that a list row can serve as an index into rows_
    // in the mouse handling.
    list->removeAllRows();
    for (const ColumnRow& row : rows_) {
        const int32_t index = list->addRow();
        list->setCell(index, 0, row.visible ? visibleMark : "", nullptr);
        list->setCell(index, 1, columnName(row.column), nullptr);
    }
    list->invalidate(0);
}

void BrowserPage::showTagMode() {
    showChoice(*this, tagChoices, id3TagMode);
}

void BrowserPage::showAutosave() {
    // The minutes are cut to a whole number and limited for display only; autosaveMinutes itself
    // is left alone.
    const int32_t minutes = std::clamp(static_cast<int32_t>(autosaveMinutes), 0, autosaveMaximum);
    setSelector(*this, browserPageForm::autosave, static_cast<float>(minutes));
    setLabel(*this, browserPageForm::autosaveText, autosaveText(minutes));
}

void BrowserPage::init(PreferencesHost* host) {
    host_ = host;
    if (!listening_) listen(*this, this, true);
    listening_ = true;
    if (auto* list = dynamic_cast<List*>(findControl(browserPageForm::columns))) {
        list->column(0).title = "Visible";
        list->column(0).width = visibleWidth;
        list->column(1).title = "Name";
        list->column(1).width = nameWidth;
        for (int32_t c = 2; c < List::columnCount; ++c)
            list->column(c).width = -1;
        // Sorting would break the match between list rows and rows_ that flipColumn and moveColumn
        // depend on.
        list->setSortable(false);
        list->setDragSource(true);
        list->setDropTarget(true);
        list->updateLayout();
    }
    showColumns();
    showAutosave();
    showTagMode();
    setSwitch(*this, browserPageForm::resortingCheck, playlistResortingCheck);
    setSwitch(*this, browserPageForm::syncPlaylists, syncPlaylists);
    setSwitch(*this, browserPageForm::noExplorerTags, disableExplorerTagReading);
    setSwitch(*this, browserPageForm::itunesOnStartup, itunesImportOnStartup);
    setSwitch(*this, browserPageForm::itunesPlaylists, itunesIncludePlaylists);
    setSwitch(*this, browserPageForm::itunesOnlyNew, itunesOnlyAddNew);
    setText(*this, browserPageForm::itunesPath, itunesLibrary.fullPath());
}

void BrowserPage::readBack() {
    playlistResortingCheck = switchOn(*this, browserPageForm::resortingCheck, playlistResortingCheck);
    syncPlaylists = switchOn(*this, browserPageForm::syncPlaylists, syncPlaylists);
    disableExplorerTagReading = switchOn(*this, browserPageForm::noExplorerTags, disableExplorerTagReading);
    itunesImportOnStartup = switchOn(*this, browserPageForm::itunesOnStartup, itunesImportOnStartup);
    itunesIncludePlaylists = switchOn(*this, browserPageForm::itunesPlaylists, itunesIncludePlaylists);
    itunesOnlyAddNew = switchOn(*this, browserPageForm::itunesOnlyNew, itunesOnlyAddNew);
    const std::string typed = textOf(*this, browserPageForm::itunesPath, itunesLibrary.fullPath());
    // The path is reassigned only when the text differs from it, and an emptied field leaves the
    // path cleared.
    if (typed != itunesLibrary.fullPath()) {
        itunesLibrary.clear();
        if (!typed.empty()) itunesLibrary.assign(typed);
    }
}

void BrowserPage::chooseFolder(PreferencesHost::Folder which) {
    // Indexed by the Folder value, so the prompts must stay in the order of that enum.
    static constexpr const char* prompts[] = {"Choose Collection directory", "Choose Music directory",
                                              "Choose Playlists directory"};
    if (!host_ || !host_->chooseAppFolder(which, prompts[which])) return;
    // The reload question comes only after a new collection folder was chosen, and only a yes
    // starts the reload.
    if (which == PreferencesHost::CollectionFolder && host_->showMessage(reloadQuestion, 2) == AnswerYes)
        host_->reloadCollection();
}

void BrowserPage::browseItunes() {
    if (!host_) return;
    Path folder;
    // The chooser starts from the folder of the path now in the edit box, even if readBack has not
    // taken it over yet.
    const std::string typed = textOf(*this, browserPageForm::itunesPath, itunesLibrary.fullPath());
    if (!typed.empty()) {
        Path shown;
        shown.assign(typed);
        folder.setFolder(shown.folder());
    }
    const std::string prompt = std::string("Please select directory with the file ") + itunesFileName;
    // Until the user finds the folder that holds the library, or gives up.
    while (host_->chooseFolder(prompt, folder)) {
        Path library;
        // Falls back to the full path when the chosen Path has no folder part of its own.
        library.setFolder(folder.folder().empty() ? folder.fullPath() : folder.folder());
        library.setFileName(itunesFileName);
        if (fileExists(library)) {
            // Only the edit box changes; itunesLibrary follows at the next readBack.
            setText(*this, browserPageForm::itunesPath, library.fullPath());
            return;
        }
        // The file is not in that folder: the prompt is repeated as a message, and the chooser
        // opens again with the last choice still in folder.
        host_->showMessage(prompt, 0);
    }
}

void BrowserPage::importNow() {
    // Must come first, so that the import uses the path and the two switches as they now stand on
    // the page.
    readBack();
    // The library shown on the page, which is only stored on OK.
    if (host_ && !host_->importItunes(itunesLibrary, itunesIncludePlaylists, itunesOnlyAddNew))
        host_->showMessage(itunesError, 0);
}

bool BrowserPage::onControlEvent(int32_t controlId, int32_t notification, const void* data) {
    // The list is handled before the NotifyActivated test because its mouse reports arrive as
    // NotifyItemMouse and would be dropped there.
    if (controlId == browserPageForm::columns) {
        const auto* record = static_cast<const ListNotification*>(data);
        if (!record) return true;
        // eventData is cast to mouse data below, which holds only for this event type, so the type
        // and the pointer are tested first.
        if (notification == NotifyItemMouse && record->event == EventMouseButton && record->eventData &&
            !record->onHeader) {
            const auto& mouse = *static_cast<const MouseButtonEventData*>(record->eventData);
            if (mouse.button == MouseButtonLeft && mouse.action == MouseActionDown) dragRow_ = record->row;
            // A click without a move flips the row; one that ends on another row moves it there.
            if (mouse.button == MouseButtonLeft && mouse.action == MouseActionUp && dragRow_ >= 0) {
                if (record->row == dragRow_)
                    flipColumn(dragRow_);
                else if (record->row >= 0)
                    moveColumn(dragRow_, record->row);
                // Cleared after every release, also one outside the rows, which changes nothing.
                // The next release then needs a new press first.
                dragRow_ = -1;
            }
        }
        return true;
    }
    if (notification != NotifyActivated) return true;
    switch (controlId) {
    case browserPageForm::autosave: {
        const int32_t minutes = selectorValue(*this, controlId, 0);
        // Integer division drops to the step below: 33 / 5 * 5 gives 30. The result is limited to
        // 0 to 90.
        autosaveMinutes =
            static_cast<float>(std::clamp(minutes / autosaveStep * autosaveStep, 0, autosaveMaximum));
        // Only the label shows the stepped value; the selector is not set back to it.
        setLabel(*this, browserPageForm::autosaveText, autosaveText(static_cast<int32_t>(autosaveMinutes)));
        return true;
    }
    case browserPageForm::collectionFolder:
        chooseFolder(PreferencesHost::CollectionFolder);
        return true;
    case browserPageForm::musicFolder:
        chooseFolder(PreferencesHost::MusicFolder);
        return true;
    case browserPageForm::playlistsFolder:
        chooseFolder(PreferencesHost::PlaylistsFolder);
        return true;
    case browserPageForm::itunesBrowse:
        browseItunes();
        return true;
    case browserPageForm::itunesDefault:
        // Like browsing, this fills in the edit box only and leaves itunesLibrary to readBack.
        setText(*this, browserPageForm::itunesPath, findItunesLibrary());
        return true;
    case browserPageForm::itunesImport:
        importNow();
        return true;
    default:
        break;
    }
    // The tag mode switches have no case above; any other control matches nothing here and leaves
    // the mode unchanged.
    if (choiceOf(tagChoices, controlId, id3TagMode)) showTagMode();
    return true;
}
