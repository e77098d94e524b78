// The browser's context menus, its command switches and the pre-listen strip's
// switches: which menu opens where, and which command each item, switch and
// selector runs.
#include "program/window/MainBrowserPanel.h"

#include "program/window/BrowserMenu.h"
#include "program/window/BrowserRules.h"

#include "app/DjApp.h"
#include "collection/Playlist.h"
#include "engine/controls/ControlId.h"
#include "engine/controls/ControlParameter.h"
#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"
#include "xgl/src/ControlEvents.h"
#include "xgl/src/List.h"
#include "xgl/src/PopupMenu.h"
#include "xgl/src/Selector.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"
#include "xgl/src/TreeView.h"

#include <algorithm>

namespace {

// Caption text styles of the "analyse" switch.
constexpr int32_t enabledCaptionStyle = 86;
constexpr int32_t disabledCaptionStyle = 8;

// A null control is skipped, so a form without one of the switches still works. The listener is
// added only when it isn't in the list yet, because buildMenus attaches on each call and a control
// that held it twice would report each event twice.
void listenTo(Control* control, ControlListener* listener) {
    if (!control) return;
    const auto& listeners = control->listeners();
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        control->addListener(listener);
}

} // namespace

BrowserMenu::~BrowserMenu() = default;

// Works in two halves: the listeners are attached on each call, while the menus are made once and
// kept in menus_. The controls have to be loaded by then, since findControl looks them up in the
// form.
void MainBrowserPanel::buildMenus() {
    auto* listener = static_cast<ControlListener*>(this);
    for (int32_t id : {browserForm::remove, browserForm::previewReset, browserForm::edit, browserForm::load,
                       browserForm::save, browserForm::analyse, browserForm::searchField, browserForm::go,
                       browserForm::history, browserForm::previewPlay, browserForm::previewSeek})
        listenTo(findControl(id), listener);
    listenTo(list(), listener);
    listenTo(tree(), listener);
    // The loop below fills the slots in one go, so a first slot in use means that the menus exist.
    // Without this test a second call would overwrite the pointers with a second set.
    if (menus_[0]) return;
    using namespace browserMenus;
    for (int32_t k = 0; k < KindCount; ++k) {
        const auto kind = static_cast<Kind>(k);
        // The tree menus are BrowserMenus; the list menus and the history plain
        // menus.
        PopupMenu* menu = kind >= CurrentPlaylist && kind <= Case ? new BrowserMenu : new PopupMenu;
        // The id is how onControlEvent later knows which menu an activation came from.
        menu->setId(controlId(kind));
        // An item without text stands for a separator. The command of the others comes back as
        // commandId when the item is chosen.
        for (const Item& item : items(kind)) {
            if (item.text)
                menu->addItem(item.text, nullptr, item.command);
            else
                menu->addSeparator();
        }
        menu->addListener(listener);
        menus_[static_cast<size_t>(k)] = menu;
    }
}

// Gives null for a kind outside the range or a slot that is still empty. Both popupMenu and
// popupHistory rely on that and simply open nothing.
PopupMenu* MainBrowserPanel::menu(browserMenus::Kind kind) const {
    if (kind < 0 || kind >= browserMenus::KindCount) return nullptr;
    return menus_[static_cast<size_t>(kind)];
}

// After the base class has refreshed, two engine parameters are mirrored on the pre-listen strip.
// A raised view flag marks a value to be shown, and clearing it afterwards keeps the next tick
// from setting the same value again.
void MainBrowserPanel::refresh(bool force) {
    BrowserPanel::refresh(force);
    ControlRegistry& registry = app().registry();
    ControlParameter* play = registry.find(ControlPreviewDeckStartStop);
    // The & binds tighter than ||, so this reads: forced, or the view flag is set.
    if (play && (force || play->flags(0) & ControlParameter::kViewFlag)) {
        if (auto* button = dynamic_cast<Switch*>(findControl(browserForm::previewPlay)))
            button->setValue(play->value(0));
        play->clearFlags(0, ControlParameter::kViewFlag);
    }
    ControlParameter* seek = registry.find(ControlPreviewDeckSeekPosition);
    if (seek && (force || seek->flags(0) & ControlParameter::kViewFlag)) {
        if (auto* bar = dynamic_cast<Selector*>(findControl(browserForm::previewSeek)))
            bar->setStep(seek->value(0));
        seek->clearFlags(0, ControlParameter::kViewFlag);
    }
}

// Only the list index decides whether the switch is usable. The caption style changes together
// with the enabled state so that the two agree.
void MainBrowserPanel::showList(int32_t index, Playlist* playlist) {
    BrowserPanel::showList(index, playlist);
    if (auto* button = dynamic_cast<Switch*>(findControl(browserForm::analyse))) {
        const bool on = analyseEnabled(index);
        button->setEnabled(on);
        button->setFont(on ? enabledCaptionStyle : disabledCaptionStyle);
    }
}

void MainBrowserPanel::popupMenu(browserMenus::Kind kind, int32_t x, int32_t y) {
    if (app().terminalMode) return;
    PopupMenu* chosen = menu(kind);
    if (!chosen) return;
    // One menu object serves each opening of its kind, so it is closed before it is opened at the
    // new place.
    chosen->closeTree();
    chosen->popup(x, y, this, true, true);
}

// The recent searches below the search field, as wide as the field.
void MainBrowserPanel::popupHistory() {
    PopupMenu* history = menu(browserMenus::History);
    Control* field = findControl(browserForm::searchField);
    // The entries are filled in at each opening, and a false result means that nothing opens. The
    // null tests must stay in front, because the last operand dereferences the menu.
    if (!history || !field || !quickSearch().fillSearchHistoryMenu(*history)) return;
    const Rect& box = field->bounds();
    // A field from x 100 to x 340 gives a menu 240 wide, opened at x 100 on the field's lower
    // edge.
    history->fixedWidth = box.right - box.left;
    history->closeTree();
    history->popup(box.left, box.bottom, this, true, true);
}

// A right-button press on a row: the row alone becomes the selection unless it
// is part of it, then the menu of the list shown.
bool MainBrowserPanel::onListMouse(const void* data) {
    // True means the press is dealt with; false lets onControlEvent hand it on to BrowserPanel.
    // Presses on the header, with other buttons or outside the rows (row below 0) are handed on
    // this way.
    const auto* note = static_cast<const ListNotification*>(data);
    if (!note || note->event != EventMouseButton || !note->eventData || note->onHeader) return false;
    const auto* button = static_cast<const MouseButtonEventData*>(note->eventData);
    if (button->button != MouseButtonRight || button->action != MouseActionDown || note->row < 0)
        return false;
    Playlist* shown = shownList();
    // Without a list or in terminal mode no menu opens, yet the press counts as handled and
    // doesn't reach BrowserPanel.
    if (!shown || app().terminalMode) return true;
    // With rows 2, 3 and 4 selected, a press on row 3 keeps all three for the chosen command,
    // while a press on row 7 leaves only row 7 selected.
    if (!shown->isSelected(note->row)) {
        shown->deselectAll();
        shown->setSelected(note->row, true);
        // The base version is called on purpose: a new selection doesn't concern the pre-listen
        // switches that this class's refresh adds.
        BrowserPanel::refresh(true);
    }
    popupMenu(browserMenus::listMenuOf(app().currentListIndex()), button->x, button->y);
    return true;
}

// A right-button press or double-click on a node makes it current and opens the
// node's menu.
bool MainBrowserPanel::onTreeMouse(const void* data) {
    const auto* note = static_cast<const TreeNotification*>(data);
    if (!note || note->event != EventMouseButton || !note->eventData || !note->node) return false;
    const auto* button = static_cast<const MouseButtonEventData*>(note->eventData);
    // A quick second press can arrive as a double-click, so both actions open the menu.
    if (button->button != MouseButtonRight ||
        (button->action != MouseActionDown && button->action != MouseActionDoubleClick))
        return false;
    if (app().terminalMode) return true;
    TreeNode* node = note->node;
    // The node must be selected before the menu opens, since commands such as SetPlaylistsFolder
    // read the tree's selected node and not the one that was pressed.
    selectNode(node, false);
    popupMenu(browserMenus::treeMenuOf(nodeKind(node), static_cast<uint32_t>(node->userValue)), button->x,
              button->y);
    return true;
}

// Command menus come first, then the history menu, the list, the tree and the switches by id. A
// switch's or menu's unwanted notification ends here with false, whereas what the list and tree
// branches don't take goes on to BrowserPanel.
bool MainBrowserPanel::onControlEvent(int32_t controlId, int32_t notification, const void* data) {
    if (browserMenus::isCommandMenu(controlId)) {
        if (notification != NotifyActivated || !data) return false;
        const auto* chosen = static_cast<const PopupMenuEventData*>(data);
        const PopupMenuItem* item = chosen->menu ? chosen->menu->item(chosen->item) : nullptr;
        // A missing item or a separator runs nothing, but the activation is still used up.
        if (item && !item->separator) runCommand(item->commandId);
        return true;
    }
    switch (controlId) {
    case browserMenus::historyMenu:
        if (notification == NotifyActivated && data) {
            const auto* chosen = static_cast<const PopupMenuEventData*>(data);
            const PopupMenuItem* item = chosen->menu ? chosen->menu->item(chosen->item) : nullptr;
            // Here commandId names a history entry and not a browserMenus::Command, which is why
            // this menu is kept apart from the command menus above.
            if (item && !item->separator) quickSearch().runHistoryEntry(item->commandId);
            return true;
        }
        return false;
    case browserForm::history:
        if (notification != NotifyActivated) return false;
        popupHistory();
        return true;
    case browserForm::list:
        if (notification == NotifyItemMouse && onListMouse(data)) return true;
        if (notification == NotifyItemDragStart) {
            startListDrag();
            return true;
        }
        if (notification == NotifyItemDragOver || notification == NotifyItemDrop) {
            // What eventData points to depends on the notification: a DropState for drag-over and
            // drop, but MouseButtonEventData for the mouse events in onListMouse. The cast is
            // valid only under this test.
            const auto* note = static_cast<const ListNotification*>(data);
            const auto* drop = note ? static_cast<const DropState*>(note->eventData) : nullptr;
            if (!drop) return false;
            // Drag-over only asks whether the row would take the drop; the lists are changed by
            // dropOnList alone.
            if (notification == NotifyItemDragOver) return canDropOnList(drop->type, note->row);
            return dropOnList(drop->type, drop->payload, note->row);
        }
        break;
    case browserForm::tree:
        if (notification == NotifyItemMouse && onTreeMouse(data)) return true;
        if (notification == NotifyItemDragStart) {
            startTreeDrag();
            return true;
        }
        if (notification == NotifyItemDragOver || notification == NotifyItemDrop) {
            const auto* note = static_cast<const TreeNotification*>(data);
            const auto* drop = note ? static_cast<const DropState*>(note->eventData) : nullptr;
            if (!drop) return false;
            if (notification == NotifyItemDragOver) return canDropOnTree(drop->type, note->node);
            return dropOnTree(drop->type, drop->payload, note->node);
        }
        break;
    case browserForm::save:
    case browserForm::analyse:
    case browserForm::edit:
    case browserForm::remove:
    case browserForm::load:
    case browserForm::previewPlay:
    case browserForm::previewReset:
        if (notification != NotifyActivated) return false;
        switch (controlId) {
        case browserForm::save:
            saveShownList();
            break;
        case browserForm::analyse:
            app().analyseTracks();
            break;
        case browserForm::edit:
            editSelection();
            break;
        case browserForm::remove:
            deleteSelection(0);
            break;
        case browserForm::load:
            app().openFiles();
            break;
        case browserForm::previewPlay:
            togglePreview();
            break;
        // This is previewReset, the one outer label without a case of its own. A switch added to
        // the outer labels needs its own case here, or it would reset the list.
        default:
            resetList();
            break;
        }
        return true;
    case browserForm::previewSeek:
        if (notification != NotifyActivated) return false;
        seekPreview(data);
        return true;
    // The search field and the go switch also report here, because buildMenus listens to them, and
    // pass through to BrowserPanel.
    default:
        break;
    }
    return BrowserPanel::onControlEvent(controlId, notification, data);
}

// Runs the command of any command menu, whichever menu it came from; a value without a case does
// nothing. Several commands share their method with a switch of the form, so a change to such a
// method affects both.
void MainBrowserPanel::runCommand(int32_t command) {
    using namespace browserMenus;
    switch (command) {
    case Edit:
        editSelection();
        break;
    case Delete:
        // The argument is the erase flag: 0 here and for the remove switch, 1 for EraseFromDisk
        // below.
        deleteSelection(0);
        break;
    case AddToCollection:
        // The second argument is all that separates this command from ImportFolder: false takes
        // the selection, true takes everything.
        addToCollection(Track(), false, nullptr);
        break;
    case ImportFolder:
        addToCollection(Track(), true, nullptr);
        break;
    case AddAtEnd:
        addSelectionAtEnd();
        break;
    case AddAsNext:
        addSelectionAsNext();
        break;
    case ReadTags:
        readSelectedTags();
        break;
    case WriteTags:
        writeSelectedTags();
        break;
    case JumpDeckA:
        // Deck numbers count from 0, so deck A is 0 and deck B is 1, here as in the load commands.
        jumpToDeckTrack(0);
        break;
    case JumpDeckB:
        jumpToDeckTrack(1);
        break;
    case NewPlaylist:
        newPlaylistFile(nullptr);
        break;
    case DeletePlaylist:
        deletePlaylistFile();
        break;
    case RenamePlaylist:
        renamePlaylistFile();
        break;
    case LoadDeckA:
        loadSelectedTrack(0);
        break;
    case LoadDeckB:
        loadSelectedTrack(1);
        break;
    // The case has its own block because a jump to a later label may not skip the string's
    // initialisation. The folder is stored only when the selected node yields one, and before
    // playlistsFolderChanged, so that the new folder is already in force there.
    case SetPlaylistsFolder: {
        std::string folder;
        if (tree() && explorerNodeFolder(tree()->firstSelectedNode(), folder)) {
            app().playlistsFolder.setFolder(folder);
            playlistsFolderChanged();
        }
        break;
    }
    case Reset:
        resetList();
        break;
    case RenameCase:
        renameCase();
        break;
    case Relocate:
        relocateSelection();
        break;
    case EraseFromDisk:
        deleteSelection(1);
        break;
    case UpdateItunes:
        updateItunesPlaylists();
        break;
    case UpdateFromCollection:
        // The collection is the source of this update, so it is left out when it is itself the
        // current list.
        if (app().currentListIndex() != ListCollection && shownList()) {
            shownList()->refreshFromCollection(app().collection());
            BrowserPanel::refresh(true);
        }
        break;
    case Analyse:
        app().analyseTracks();
        break;
    default:
        break;
    }
}
