// The browser's track list: redrawing the rows that changed, the selection and its commands, loading into
// the decks and the preview deck, and the notifications of the form's controls.

#include "program/window/BrowserPanel.h"
#include "program/window/BrowserRules.h"

#include "kinds/WaveDisplay.h"
#include "ui/browser/BrowserCells.h"
#include "ui/browser/TagReaderThread.h"
#include "ui/browser/TrackSort.h"
#include "ui/src/ModalDialog.h"

#include "app/DjApp.h"
#include "collection/Track.h"
#include "uia/src/FrameworkEvents.h"
#include "xgl/src/ControlEvents.h"
#include "xgl/src/List.h"
#include "xgl/src/TextEdit.h"
#include "xgl/src/TreeView.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t previewDeck = EngineCore::previewDeck;

// The event number is checked before the cast because data has a different type for each event.
// Any other event gives null, and onListEvent and onTreeEvent both test for that before reading
// the button.
const MouseButtonEventData* mouseButton(int32_t event, const void* data) {
    return event == EventMouseButton ? static_cast<const MouseButtonEventData*>(data) : nullptr;
}

} // namespace

// Packs what a row shows into one word, so that refresh finds a change by comparing a single
// number with the one the List row stores. The deck and preview marks compare record addresses,
// not file names: a second record of the same file gets no mark from the first one being loaded. A
// row without a record gives 0. A selected row whose record is in deck A gives RowInDeckA |
// RowSelected, plus whatever the other tests add.
uint32_t BrowserPanel::rowState(const Playlist& list, int32_t row) const {
    const Track* track = list.track(row);
    if (track == nullptr) return 0;
    EngineCore& core = app_.engineCore();
    uint32_t state = 0;
    if (core.track(0) == track) state |= RowInDeckA;
    if (core.track(1) == track) state |= RowInDeckB;
    if (core.track(previewDeck) == track) state |= RowInPreview;
    if (!list.isTrackPresent(row)) state |= RowFileMissing;
    if ((track->flags & 1) != 0) state |= RowMember;
    if ((track->flags & 2) != 0) state |= RowWasLoaded;
    if ((track->flags & 4) != 0) state |= RowWasPlayed;
    if (list.isLocked(row)) state |= RowLocked;
    if (list.isSelected(row)) state |= RowSelected;
    return state;
}

void BrowserPanel::refresh(bool force) {
    // The lock is recursive, so it would let a nested call from the same thread through;
    // refreshing_ is what stops one. Every path below must reach the reset at the end, or no later
    // refresh would run.
    if (refreshing_ || shown_ == nullptr || list_ == nullptr) return;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    refreshing_ = true;
    // Tags the explorer's reader finished go into the records first, so that their rows redraw now.
    if (tagReader_) tagReader_->collect();
    // Called before the test and not inside it: with force set, the short circuit would skip the
    // call and leave the changed rows uncollected.
    const bool changed = shown_->collectChangedRows();
    if (force || changed) {
        const int32_t count = shown_->count();
        const int32_t orderPosition = columns_.position(OrderColumn);
        bool anything = false;
        char number[16];
        // Rows are added at the end only, so the number written here fits the row's place: row 0
        // gets "001", row 41 "042". A negative result from addRow must end the loop, since the
        // count would otherwise never be reached. A negative orderPosition means there is no such
        // column to write to.
        while (list_->rowCount() < count) {
            const int32_t row = list_->addRow();
            if (row < 0) break;
            if (orderPosition >= 0) {
                std::snprintf(number, sizeof number, "%03i", row + 1);
                list_->setCell(row, orderPosition, number, nullptr);
            }
            anything = true;
        }
        // Surplus rows go from the end, so the remaining ones keep their indexes and numbers. With
        // 12 rows shown and 9 in the list, rows 11, 10 and 9 are removed.
        while (list_->rowCount() > count) {
            list_->removeRow(list_->rowCount() - 1);
            anything = true;
        }
        for (int32_t row = 0; row < count; ++row) {
            const Track* track = shown_->track(row);
            if (track == nullptr) break;
            const uint32_t state = rowState(*shown_, row);
            // The list control selects rows itself on a press: where it shows another selection than the
            // record's (rows moved under it by a drop, say), the record's wins.
            const bool shownSelected = list_->row(row).isSelected();
            // Two separate reasons to restyle a row: its state word differs from the one stored at
            // the last pass, or the control shows another selection than the record has. Marking
            // the row as changed makes the test below write its cells in this same pass.
            if (static_cast<uint32_t>(list_->row(row).userValue()) != state ||
                shownSelected != ((state & RowSelected) != 0)) {
                list_->setRowData(row, static_cast<int32_t>(state));
                const BrowserRowMarks marks = browserRowMarks(state);
                list_->setRowHighlighted(row, marks.highlighted);
                list_->setRowStyle(row, marks.iconFrame);
                list_->setRowMarker(row, marks.markerFrame);
                list_->selectRow(row, marks.selected, false, false);
                shown_->markRowChanged(row);
            }
            // The cells are written only for marked rows, even with force: force makes the pass
            // run and repaints the controls, but does not mark a row by itself.
            if (shown_->isRowChanged(row)) {
                shown_->clearRowChanged(row);
                writeBrowserRow(*list_, columns_, row, *track);
                anything = true;
            }
        }
        shown_->changed = 0;
        // The request is used once and comes after the rows were added, so that a row new in this
        // pass can be scrolled to. It waits in scrollRow_ until a refresh is forced or finds a
        // change, which is why the selection commands end in refresh(true).
        if (scrollRow_ != -1) {
            list_->scrollToRow(scrollRow_, true);
            scrollRow_ = -1;
            anything = true;
        }
        if (anything || force) list_->invalidate(Control::allDirty);
        if (force) {
            if (tree_) tree_->invalidate(Control::allDirty);
            if (Control* field = findControl(browserForm::searchField)) field->invalidate(Control::allDirty);
        }
    }
    // Outside the test above, because the preview deck can change its track while the list stays
    // the same.
    refreshPreviewStrip();
    refreshing_ = false;
}

// Redraws the preview wave only when the audio id or the strip's width differs from the last
// drawing. previewColumns_ starts at -1, which no clamped width equals, so the first call gets
// through.
void BrowserPanel::refreshPreviewStrip() {
    if (!waveDisplay_) return;
    EngineCore& core = app_.engineCore();
    // Returning before the remembered id is updated means that the next refresh tries again, until
    // the deck has finished loading.
    if (core.isLoading(previewDeck)) return;
    AudioId id;
    const Track* track = core.track(previewDeck);
    if (track && track->hasAudioId) id = track->audioId;
    const Rect& bounds = waveDisplay_->bounds();
    // The clamp keeps the width from 0 to maxPreviewColumns: a display 1300 wide is drawn with
    // 1024 columns.
    const int32_t width = std::clamp(bounds.right - bounds.left, 0, maxPreviewColumns);
    if (id == previewAudioId_ && width == previewColumns_) return;
    previewAudioId_ = id;
    previewColumns_ = width;
    // Cleared before drawing, so that a deck without a track, or a very narrow strip, shows an
    // empty wave and not the one before.
    for (auto& buffer : previewBuffers_)
        std::fill(buffer.begin(), buffer.end(), int8_t(0));
    DeckPlayer& player = core.deck(previewDeck);
    if (track && track->hasAudioId) player.loadStripe(&previewAudioId_);
    // Ten columns are held back from the width, so a strip of 300 asks for 290. At 10 or less the
    // subtraction would leave nothing to draw.
    if (track && width > 10) {
        player.renderStripe(static_cast<int32_t>(player.lengthSeconds()), width - 10, 4,
                            reinterpret_cast<uint8_t*>(previewBuffers_[0].data()),
                            reinterpret_cast<uint8_t*>(previewBuffers_[1].data()), width);
    }
    waveDisplay_->setLayerData(0, previewBuffers_[0].data());
    waveDisplay_->setLayerData(1, previewBuffers_[1].data());
    waveDisplay_->invalidate(Control::allDirty);
}

// The result is a copy, so a caller may change the selection while walking it. It is empty when no
// list is shown or nothing is selected.
std::vector<int32_t> BrowserPanel::selectedRows() const {
    std::vector<int32_t> rows;
    if (!shown_) return rows;
    for (int32_t row = shown_->firstSelected(); row >= 0; row = shown_->nextSelected(row))
        rows.push_back(row);
    return rows;
}

int32_t BrowserPanel::visibleRows() {
    return list_ ? std::max(list_->visibleRowCount(), 1) : 1;
}

// Both ends are included, and rows are only added to the selection, never taken out. The rows are
// not clamped here: the caller passes a valid range.
void BrowserPanel::selectRange(int32_t from, int32_t to) {
    if (!shown_) return;
    for (int32_t row = std::min(from, to); row <= std::max(from, to); ++row)
        shown_->setSelected(row, true);
}

// Only a plain selection asks for scrolling here; with extend the caller sets scrollRow_ itself,
// as selectUp and selectDown do. A row of -1, which selectTop and selectEnd pass for an empty
// list, leaves no scroll request.
void BrowserPanel::selectRowAndScroll(int32_t row, bool extend) {
    if (!shown_) return;
    if (!extend) {
        scrollRow_ = row;
        shown_->deselectAll();
    }
    shown_->setSelected(row, true);
}

void BrowserPanel::selectAllRows() {
    if (!shown_) return;
    shown_->selectAll();
    refresh(true);
}

// Moves from the first selected row, also when several are selected. A page is one row less than
// is visible, so that one row of the old view stays in sight: with 20 visible rows, row 30 leads
// to row 11. With nothing selected, first is -1 and the clamp leads to row 0.
void BrowserPanel::selectUp(bool page, bool extend) {
    if (!shown_) return;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const int32_t first = shown_->firstSelected();
    const int32_t step = page ? std::max(visibleRows() - 1, 1) : 1;
    const int32_t target = std::max(first - step, 0);
    if (page && extend && first >= 0) selectRange(target + 1, first);
    selectRowAndScroll(target, extend);
    scrollRow_ = target;
    refresh(true);
}

// A plain move starts from the first selected row, an extending one from the last. With rows 3, 4
// and 7 selected, a single step goes to row 4, or to row 8 with extend. With nothing selected it
// starts from -1, so a single step lands on row 0; an empty list gives -1, which asks for no
// scrolling.
void BrowserPanel::selectDown(bool page, bool extend) {
    if (!shown_) return;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const int32_t count = shown_->count();
    const int32_t first = shown_->firstSelected();
    int32_t target = first;
    if (extend) {
        for (int32_t row = first; row >= 0; row = shown_->nextSelected(row))
            target = row;
    }
    target += page ? std::max(visibleRows() - 1, 1) : 1;
    target = count > 0 ? std::clamp(target, 0, count - 1) : -1;
    // Fills the gaps from the first selected row up to the target, which selectRowAndScroll then
    // adds. The last test matters at the end of the list: selectRange takes its ends in either
    // order, so with target equal to first it would also select the row above.
    if (page && extend && first >= 0 && target > first) selectRange(first, target - 1);
    selectRowAndScroll(target, extend);
    scrollRow_ = target;
    refresh(true);
}

void BrowserPanel::selectTop(bool extend) {
    if (!shown_) return;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const int32_t first = shown_->firstSelected();
    // Without a selection there is nothing to extend from, so the command falls back to selecting
    // row 0 alone.
    if (extend && first >= 0) {
        selectRange(0, first);
        scrollRow_ = 0;
    } else {
        selectRowAndScroll(shown_->count() > 0 ? 0 : -1, false);
    }
    refresh(true);
}

void BrowserPanel::selectEnd(bool extend) {
    if (!shown_) return;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const int32_t first = shown_->firstSelected();
    // For an empty list this is -1, which the plain branch passes on and which asks for no
    // scrolling.
    const int32_t last = shown_->count() - 1;
    if (extend && first >= 0) {
        selectRange(first, last);
        scrollRow_ = last;
    } else {
        selectRowAndScroll(last, false);
    }
    refresh(true);
}

// Splits the rows into selected and unselected entry ids, each in list order, and has
// blockMoveOrder combine them into the new order. Entry ids are used because row numbers change
// with the move. The caller must have checked shown_ and hold the lock, as both move commands do.
void BrowserPanel::moveSelection(int32_t target) {
    std::vector<int32_t> unselected;
    std::vector<int32_t> selected;
    for (int32_t row = 0; row < shown_->count(); ++row)
        (shown_->isSelected(row) ? selected : unselected).push_back(shown_->entryId(row));
    shown_->reorder(blockMoveOrder(unselected, selected, target));
    scrollRow_ = target;
    refresh(true);
}

void BrowserPanel::moveSelectionUp() {
    if (!shown_ || shown_->count() < 2) return;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const int32_t first = shown_->firstSelected();
    if (first < 0) return;
    // The target is counted from the first selected row, and row 0 stays at 0.
    moveSelection(std::max(first - 1, 0));
}

void BrowserPanel::moveSelectionDown() {
    if (!shown_ || shown_->count() < 2) return;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const int32_t first = shown_->firstSelected();
    if (first < 0) return;
    moveSelection(std::min(first + 1, shown_->count() - 1));
}

int32_t BrowserPanel::loadSelectedTrack(int32_t deck) {
    if (!shown_) return 0;
    const int32_t row = shown_->firstSelected();
    const Track* track = shown_->track(row);
    Path location;
    if (track == nullptr || !track->getLocation(location)) return 0;
    // An entry id is passed on only when the deck playlist is shown; a track from another list
    // goes with 0, so that the id of a foreign entry is not taken for one of the playlist's.
    const int32_t entryId = shownIsNotDeckPlaylist_ ? 0 : shown_->entryId(row);
    return app_.loadTrack(deck == 1 ? 1 : 0, location, entryId);
}

// Works on the application's current list, not on shown_. The result 0 covers a missing record, a
// track already in the preview deck and a failed load alike; the double-click in onListEvent uses
// it to tell a new track from a repeated click.
int32_t BrowserPanel::prelistenTrack(int32_t row) {
    Playlist* list = app_.currentList();
    if (list == nullptr) return 0;
    if (row == -1) row = list->firstSelected();
    Track* track = list->track(row);
    if (track == nullptr || track == app_.engineCore().track(previewDeck)) return 0;
    Path location;
    if (!track->getLocation(location)) return 0;
    return app_.loadPreview(location, track) ? 1 : 0;
}

void BrowserPanel::focusSearch() {
    if (auto* field = dynamic_cast<TextEdit*>(findControl(browserForm::searchField)))
        field->beginEditAt(Point{field->bounds().left, field->bounds().top});
}

void BrowserPanel::showSearchText(const std::string& text) {
    if (auto* field = dynamic_cast<TextEdit*>(findControl(browserForm::searchField))) {
        field->setTextString(text);
        field->invalidate(Control::allDirty);
    }
}

// searchHoldsKeys_ records that the panel itself switched the keys off, so that only then does it
// switch them on again. Repeated calls with the same value change nothing.
void BrowserPanel::holdKeysForSearch(bool hold) {
    if (!hold) {
        // Between the press and the release of a click the field loses the form's focus and goes on
        // editing with the keyboard grab: the keys stay off until the edit ends.
        auto* field = dynamic_cast<TextEdit*>(findControl(browserForm::searchField));
        if (!searchHoldsKeys_ || (field && field->mode() != TextEdit::Idle)) return;
        searchHoldsKeys_ = false;
        // A dialog that runs keeps them off; its end switches them on.
        if (ModalDialog::running().empty()) app_.setKeysEnabled(true);
        return;
    }
    // When something else has already switched the keys off, the panel does not claim them, and
    // the end of the edit leaves them off.
    if (searchHoldsKeys_ || !app_.keysEnabled()) return;
    searchHoldsKeys_ = true;
    app_.setKeysEnabled(false);
}

bool BrowserPanel::handleEvent(int32_t id, void* data) {
    // The form handles the event first: only after that does the field's mode show whether this
    // click started an edit.
    const bool handled = Form::handleEvent(id, data);
    // The field tells when an edit it was asked for starts and when any edit ends, but not when a click
    // starts one (its focus notification stays silent: it takes no keyboard focus of the form's).
    if (id == EventMouseButton && !searchHoldsKeys_)
        if (auto* field = dynamic_cast<TextEdit*>(findControl(browserForm::searchField));
            field && field->mode() != TextEdit::Idle)
            holdKeysForSearch(true);
    return handled;
}

bool BrowserPanel::onControlEvent(int32_t controlId, int32_t notification, const void* data) {
    switch (controlId) {
    case browserForm::list:
        return onListEvent(notification, data);
    case browserForm::tree:
        return onTreeEvent(notification, data);
    case browserForm::searchField:
        // While the field takes the keys, the key commands are off: Home, End and the arrows move the
        // caret, and Space or Delete type instead of playing or deleting.
        if (notification == NotifyFocusChanged || notification == NotifyEditStarted ||
            notification == NotifyEditEnded)
            holdKeysForSearch(notification == NotifyEditStarted ||
                              (notification == NotifyFocusChanged && data &&
                               static_cast<const ControlEventData*>(data)->value != 0));
        // Enter runs the search; leaving the field keeps the text for later.
        if (notification == NotifyActivated && data) {
            holdKeysForSearch(false);
            const auto* edit = static_cast<const TextEditEventData*>(data);
            if (edit->sourceEvent == EventKeyDown) quickSearch_.runSearch(edit->text ? edit->text : "");
            return true;
        }
        return false;
    case browserForm::go:
        if (notification == NotifyActivated) {
            // Reads the field directly, so the switch also searches for text left there by an edit
            // that ended earlier.
            if (auto* field = dynamic_cast<TextEdit*>(findControl(browserForm::searchField)))
                quickSearch_.runSearch(field->text());
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Carries the control's selection into the Playlist, whose record counts; the next refresh then
// sees the state differ and restyles the rows. Header clicks sort, and a double-click on a row
// drives the preview deck.
bool BrowserPanel::onListEvent(int32_t notification, const void* data) {
    if (!data || !shown_) return false;
    const auto& record = *static_cast<const ListNotification*>(data);
    switch (notification) {
    case NotifyItemSelected:
    case NotifyItemDeselected:
        // A negative row means no single row: the whole selection is cleared, whichever of the two
        // notifications brought it.
        if (record.row < 0)
            shown_->deselectAll();
        else
            shown_->setSelected(record.row, notification == NotifyItemSelected);
        return true;
    case NotifyItemMouse: {
        const MouseButtonEventData* button = mouseButton(record.event, record.eventData);
        if (!button || button->button != MouseButtonLeft) return false;
        // A press on a row stores -1, so dragging from a row up to the header and releasing there
        // does not sort.
        if (button->action != MouseActionUp) headerPress_ = record.onHeader ? record.column : -1;
        if (record.onHeader) {
            // A press may grab a column border: only a release over the column pressed sorts (the list
            // tells no release that ends a resize).
            if (button->action != MouseActionUp) return false;
            // Pressed on position 3 and released on 4 does nothing. The first test is needed too,
            // since two values of -1 would otherwise count as a match.
            const bool pressedHere = headerPress_ >= 0 && headerPress_ == record.column;
            headerPress_ = -1;
            if (!pressedHere) return false;
            // The header gives a position on screen, while sorting needs the column itself; the
            // layout translates between them.
            const int32_t column = columns_.columnAtPosition(record.column);
            if (column < 0) return false;
            // Sorting a list the user plays in order asks first.
            if (isPlayOrderList(shownIndex_) && app_.playlistResortingSecurityCheck &&
                !app_.showMessageById(13074, 2, false))
                return true;
            // Taken only after the question above, so the lock is not held while the message waits
            // for an answer.
            std::lock_guard<std::recursive_mutex> hold(lock_);
            sortToggle(*shown_, column);
            shown_->setChanged(true);
            refresh(true);
            return true;
        }
        if (button->action != MouseActionDoubleClick || record.row < 0) return false;
        ControlRegistry& registry = app_.registry();
        // A newly loaded track starts playing. Otherwise a playing preview is stopped first and
        // then unloaded, and a stopped one starts. Double-clicking the same row twice therefore
        // plays it and then stops it.
        if (prelistenTrack(record.row) != 0) {
            registry.set(previewPlayParameter, 0, 1, true, true);
        } else if (registry.get(previewPlayParameter, 0) != 0) {
            registry.set(previewPlayParameter, 0, 0, true, true);
            app_.unloadPreview();
        } else {
            registry.set(previewPlayParameter, 0, 1, true, true);
        }
        return true;
    }
    default:
        return false;
    }
}

void BrowserPanel::dropChildren(TreeNode* node) {
    // The node shown must not go with the children: its parent is shown instead.
    if (currentNode_ && currentNode_ != node && node->contains(currentNode_)) selectNode(node, false);
    tree_->deleteChildren(node);
}

bool BrowserPanel::onTreeEvent(int32_t notification, const void* data) {
    // Only the item notifications carry a tree record; the control's own (a focus change) carry less.
    if (!data || !tree_ || notification < NotifyItemMouse) return false;
    const auto& record = *static_cast<const TreeNotification*>(data);
    TreeNode* node = record.node;
    switch (notification) {
    case NotifyItemMouse: {
        const MouseButtonEventData* button = mouseButton(record.event, record.eventData);
        if (!button || button->button != MouseButtonLeft || !node) return false;
        // The press already selects the node. A double-click selects it again and, on a node
        // without children, also selects all rows of its list.
        if (button->action == MouseActionDown) {
            selectNode(node, false);
            return true;
        }
        if (button->action == MouseActionDoubleClick) {
            selectNode(node, false);
            if (!node->hasChildren()) selectAllRows();
            return true;
        }
        return false;
    }
    case NotifyItemSelected:
        if (node) selectNode(node, false);
        return true;
    case NotifyItemDeselected:
        // Passing null leaves the current node, which also writes back a playlist file that has
        // changed.
        selectNode(nullptr, false);
        return true;
    case NotifyItemActivated:
        if (!node) return false;
        // The explorer's values have the top bit set and are negative as int32_t: 0x80000001 ends
        // here, while 0x40000000 is positive and reaches the playlist test below.
        if (node->userValue < 0) {
            expandExplorerNode(node);
        } else if ((node->userValue & playlistFolderValue) != 0) {
            Path folder;
            bool isFolder = false;
            // The old children go first, so that filling from the folder does not list them twice.
            // In the test below the order counts as well: playlistNodeLocation sets the folder
            // that fillPlaylistFolder then reads.
            dropChildren(node);
            if (!playlistNodeLocation(node, folder, isFolder) || !fillPlaylistFolder(folder, node))
                app_.reportInvalidPlaylistsFolder(app_.playlistsFolder.fullPath());
        } else if (node == collectionNode_ ||
                   std::find(categoryNodes_.begin(), categoryNodes_.end(), node) != categoryNodes_.end()) {
            rebuildBrowseNodes();
        } else if (!node->hasChildren()) {
            selectAllRows();
        }
        tree_->invalidate(Control::allDirty);
        return true;
    case NotifyItemCollapsed:
        // Only explorer and playlist folder nodes lose their children on collapsing; a playlist
        // folder is read from disk again when it is next expanded. The browse categories keep
        // theirs.
        if (node && (node->userValue < 0 || (node->userValue & playlistFolderValue) != 0)) {
            dropChildren(node);
            tree_->invalidate(Control::allDirty);
        }
        return true;
    default:
        return false;
    }
}
