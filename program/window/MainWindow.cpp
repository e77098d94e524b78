/*
 * Stacks a header, two decks and the track browser in one layout and keeps them up to date from a
 * timer. Opening sets up the providers and builds the panels first, then creates the system
 * window, whose creation event starts the timer. Each tick refreshes the decks and the browser and
 * counts towards the automatic save. Events are first offered to the window's own handling of
 * keys, drops and closing; the rest goes to the frame and then to the layout. The stored width and
 * height are shared by the layout, the settings and the resize handle, and pass through one
 * clamping method.
 */
#include "program/window/MainWindow.h"

#include "ui/src/ThreadedDialog.h"

#include "app/AppFileTypes.h"
#include "app/CxApp.h"
#include "kinds/ResizeArea.h"
#include "resources/forms/MainWindowForms.h"

#include "gp/src/Common/SettingsStore.h"
#include "uia/src/Cursor.h"
#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/Painter.h"
#include "uia/src/PathList.h"
#include "uia/src/WindowSpec.h"
#include "xgl/src/ControlEvents.h"
#include "xgl/src/FontManager.h"
#include "xgl/src/PopupMenu.h"
#include "xgl/src/ResourceProvider.h"
#include "xgl/src/TextStyle.h"

#include <algorithm>

namespace {

// The top byte of a key code in place: the controller entries store the framework's flags (Ctrl
// 0x20000000, Alt 0x40000000) as they are, and the key handling strips Shift (0x10000000) itself.
int32_t keyModifiers(int32_t keyCode) {
    // For 0x20000041 this gives 0x20000000, while the callers pass the low 16 bits, 0x41, as the
    // key. The mask is applied unsigned because 0xFF000000 doesn't fit a signed 32-bit value.
    return static_cast<int32_t>(static_cast<uint32_t>(keyCode) & 0xFF000000u);
}

constexpr int32_t backBufferWidth = 1024;
constexpr int32_t backBufferHeight = 768;
constexpr int32_t menuTextStyle = 156;
constexpr int32_t tickTimerPriority = -10;
// Minutes between automatic saves beyond this are taken at it (a week), so the tick count stays in range.
constexpr int64_t maxAutoSaveMinutes = 7 * 24 * 60;

// Returns the fallback when there is no settings store. The result starts out as the fallback, so
// it is never uninitialised.
int32_t readSetting(const char* key, int32_t fallback) {
    int32_t value = fallback;
    if (settingsStore) settingsStore->readInt(key, fallback, value, settingsUserThenMachineScope);
    return value;
}

// Without a settings store the value is dropped silently.
void writeSetting(const char* key, int32_t value) {
    if (settingsStore) settingsStore->writeInt(key, value, false);
}

} // namespace

// The base class gets the new LayoutPanel and is initialised before the members, so view() already
// returns it when layout_ is set. The static_cast holds because that very object was made here.
MainWindow::MainWindow(DjApp& app)
    : FormViewSite(nullptr, new LayoutPanel, true), app_(app), layout_(static_cast<LayoutPanel*>(view())),
      header_(app), deckA_(app), deckB_(app), browser_(app) {}

MainWindow::~MainWindow() {
    // The system window goes first, so that no tick or paint reaches the panels while they are taken down.
    destroy();
    // defaultHandling does the same on EventWindowDestroyed; this repeat covers a window for which
    // that event never came.
    stopTimer(timer_);
    timer_ = nullptr;
}

// Returns false when the system window can't be created. The panels are already built by then,
// because the window's size is taken from them.
bool MainWindow::open() {
    WindowSpec spec;
    spec.style = FrameFixed;
    Size fixed{backBufferWidth, backBufferHeight};
    // This size holds only during the set-up; buildPanels lifts it again with setFixedSize(false,
    // nullptr).
    layout_->setFixedSize(true, &fixed);
    layout_->resize(width_, height_);
    ResourceProvider* provider = &app_.resourceProvider();
    setProvider(provider);
    // The two calls differ only in the alpha byte of the first three colours: 0xF0 is 240 of 255,
    // about 94 percent opaque, and 0xFF is fully opaque.
    if (app_.transparentPopupMenus)
        PopupMenu::setDefaultStyle(menuTextStyle, 0xF0668E7F, 0xF0D4E7E0, 0xA0000000, 0xFF000000, false);
    else
        PopupMenu::setDefaultStyle(menuTextStyle, 0xFF668E7F, 0xFFD4E7E0, 0xFF000000, 0xFF000000, false);
    header_.setResourceProvider(provider);
    deckA_.setResourceProvider(provider);
    deckB_.setResourceProvider(provider);
    browser_.setResourceProvider(provider);
    deckA_.setDeckIndex(0);
    deckB_.setDeckIndex(1);
    deckA_.setMainWindow(this);
    deckB_.setMainWindow(this);
    browser_.showList(app_.currentListIndex(), app_.currentList());
    buildPanels();

    // Known only after buildPanels has placed the forms. SpecClientSize makes it the size of the
    // client area, so the border comes on top of it.
    const Size content = layout_->contentSize();
    spec.flags |= SpecSize | SpecClientSize;
    spec.right = content.width;
    spec.bottom = content.height;
    spec.setTitle(app_.name());
    if (!create(spec)) return false;
    layout_->layoutRows();
    setTitle(app_.name());
    acceptDrops(DragTypeFiles);
    return true;
}

// The rows are the header (0), the decks side by side (1) and the browser (2). Each form is loaded
// before it is placed and measured, since its minimum size is taken from the loaded form.
void MainWindow::buildPanels() {
    layout_->removeAllForms();
    layout_->setAutoSizeWindow(true);
    layout_->setFixedSize(false, nullptr);

    header_.load(mainWindowForms::header);
    header_.setActive(true);
    layout_->placeChild(&header_, 0, 0, false);
    header_.attachListeners();
    header_.setMinimumSize(true, header_.size());

    for (int32_t i = 0; i < 2; ++i) {
        DeckPanel& panel = deck(i);
        panel.load(mainWindowForms::deck);
        panel.setActive(true);
        layout_->placeChild(&panel, 1, i, false);
        panel.setupDisplays();
        panel.setMinimumSize(true, panel.size());
    }

    browser_.load(mainWindowForms::browser);
    browser_.setActive(true);
    layout_->placeChild(&browser_, 2, 0, true);
    // Must follow load: the browser attaches its listeners to the form's controls while it builds
    // the tree.
    browser_.buildTree();
    layout_->layoutEnabled = true;
    // Only the width is held at the loaded size. The height has its own lower limit, so the
    // browser can shrink where the header and the decks can't.
    browser_.setMinimumSize(true, Size{browser_.width(), browserMinimumHeight});

    if (Control* handle = browser_.findControl(mainWindowForms::resizeHandle)) {
        // Removing first keeps the window from being registered twice when the panels are built
        // again.
        handle->removeListener(this);
        handle->addListener(this);
        if (auto* area = dynamic_cast<ResizeArea*>(handle))
            area->setHoverCursor(systemCursor(CursorKind::SizeNWSE));
    }
    layout_->resize(width_, height_);
    // Has to be set before the call below, because update returns at once while it is false.
    visible_ = true;
    update(true);
}

// Each call also counts as one tick for the automatic save, a forced call included.
void MainWindow::update(bool force) {
    if (!visible_) return;
    deckA_.refresh(force);
    deckB_.refresh(force);
    refreshBrowser(force);
    countAutoSave();
}

// Counts ticks up to the interval. With a timer period of 50 ms there are 20 ticks a second, so 10
// minutes are due after 60 * 20 * 10 = 12000 ticks. An interval of 0 or less never saves, and live
// mode halts the count.
void MainWindow::countAutoSave() {
    if (app_.liveMode) return;
    // The lower limit of 1 prevents a division by zero, and the one below keeps a period above
    // 1000 ms from giving 0 ticks a second.
    const int64_t period = std::max(app_.timerPeriod(), 1);
    const int64_t ticksPerSecond = std::max<int64_t>(1000 / period, 1);
    const int64_t minutes = std::min<int64_t>(app_.autoSaveInterval, maxAutoSaveMinutes);
    const int64_t due = 60 * ticksPerSecond * minutes;
    // Once the interval is reached the count stands still, so a save held back by a job stays due.
    if (autoSaveCounter_ < due || minutes <= 0) ++autoSaveCounter_;
    if (minutes <= 0 || autoSaveCounter_ < due) return;
    // A job's work changes the lists meanwhile (a load, an import, an analysis): the save waits for its end
    // and comes on the first tick after it.
    if (ThreadedDialog::runningJobs() > 0) return;
    autoSaveCounter_ = 0;
    if (Window::isMouseCaptured()) {
        // Not while the user drags something: again ten seconds later.
        autoSaveCounter_ = static_cast<int32_t>(60 * ticksPerSecond * minutes - 10 * ticksPerSecond);
        return;
    }
    app_.saveCollection(false, true, true, "Auto-saving Collection...");
}

// Any size other than 0, 1 and 2 keeps the values set here. Style 3 takes a and b, style 7 takes
// c.
void MainWindow::setFontSize(int32_t size) {
    int32_t a = 28, b = 156, c = 28;
    switch (size) {
    case 0:
        a = 33, b = 20, c = 33;
        break;
    case 1:
        a = 49, b = 51, c = 49;
        break;
    case 2:
        a = 50, b = 54, c = 50;
        break;
    default:
        break;
    }
    // The styles keep the change while a form holds them (the panels do once built).
    if (FontManager* fonts = app_.resourceProvider().fontManager()) {
        // Each successful acquire needs its release; a null result has nothing to give back.
        if (TextStyle* style = fonts->acquire(3, false)) {
            style->setGlyphPicture(a);
            style->setSelectionGlyphPicture(b);
            fonts->release(3);
        }
        if (TextStyle* style = fonts->acquire(7, false)) {
            style->setGlyphPicture(c);
            fonts->release(7);
        }
    }
    // Forced, because only the text styles have changed and none of the values shown.
    deckA_.refresh(true);
    deckB_.refresh(true);
    refreshBrowser(true);
}

void MainWindow::refreshBrowser(bool force) {
    // A job's work changes lists without a lock while the modal loop ticks: the browser waits for it and
    // then shows everything again.
    if (ThreadedDialog::runningJobs() > 0) {
        // Also remembers a forced call that came during the job, such as the one from setFontSize,
        // which would otherwise be lost.
        browserRefreshOwed_ = true;
        return;
    }
    browser_.refresh(force || browserRefreshOwed_);
    browserRefreshOwed_ = false;
}

bool MainWindow::canQuit() {
    if (app_.liveMode) {
        app_.showMessage("Disable \"LIVE\" mode to quit Selvane.", 0, 0, true);
        return false;
    }
    // Full screen is left before the position is read, so that x_ and y_ get the place of the
    // normal window for saveSettings.
    if (app_.fullscreen) app_.toggleFullscreen();
    getPosition(x_, y_);
    return true;
}

void MainWindow::showList(int32_t index, Playlist* list) {
    browser_.showList(index, list);
}

void MainWindow::showCases(bool on) {
    if (on == casesShown_) return;
    casesShown_ = on;
    browser_.showCases(on);
}

void MainWindow::driveChanged(VolumeChange change, const Volume& volume) {
    browser_.driveChanged(change, volume);
}

void MainWindow::addSelectionToPlaylist(bool asNext) {
    if (asNext)
        browser_.addSelectionAsNext();
    else
        browser_.addSelectionAtEnd();
}

// An array parameter is only a pointer, so the caller must provide room for 23 values. The
// static_assert stops the build if the number of columns values changes without this signature.
void MainWindow::browserColumns(int32_t layout[23]) const {
    const BrowserColumns::Values& values = browser_.columns().layout();
    static_assert(std::tuple_size_v<BrowserColumns::Values> == 23);
    std::copy(values.begin(), values.end(), layout);
}

void MainWindow::setBrowserColumns(const int32_t layout[23]) {
    BrowserColumns::Values values;
    // Reads as many entries as Values holds, so the caller's array must have all 23.
    std::copy(layout, layout + values.size(), values.begin());
    browser_.setColumns(values);
}

void MainWindow::setNeedlePosition(int32_t setting) {
    deckA_.setNeedlePosition(setting);
    deckB_.setNeedlePosition(setting);
}

// The settings, the resize handle and full screen all set the size through here, which keeps
// width_ and height_ within the limits and equal to what the layout was given.
void MainWindow::resizeLayout(int32_t width, int32_t height) {
    width_ = std::clamp(width, minimumWidth, maximumSide);
    height_ = std::clamp(height, minimumHeight, maximumSide);
    layout_->resize(width_, height_);
}

void MainWindow::loadSettings() {
    const int32_t x = readSetting("Window.PositionX", -1);
    const int32_t y = readSetting("Window.PositionY", -1);
    // A position that was never stored reads as -1. If either coordinate is negative, the window
    // stays where it is.
    if (!app_.fullscreen && x >= 0 && y >= 0) {
        x_ = x;
        y_ = y;
        setPosition(x, y);
    }
    const int32_t height = readSetting("Window.Height", minimumHeight);
    const int32_t width = readSetting("Window.Width", minimumWidth);
    // Stored sizes need no check here, since resizeLayout clamps them.
    if (!app_.fullscreen) resizeLayout(width, height);
    setNeedlePosition(readSetting("Window.DisplayNeedlePos", 40));
    browser_.loadColumns();
}

void MainWindow::saveSettings() {
    // In full screen width_ and height_ hold the screen's size (see EventResized), so nothing is
    // written and the last windowed values remain stored.
    if (!app_.fullscreen) {
        writeSetting("Window.PositionX", x_);
        writeSetting("Window.PositionY", y_);
        writeSetting("Window.Height", height_);
        writeSetting("Window.Width", width_);
    }
    writeSetting("Window.DisplayNeedlePos", needlePosition());
    browser_.storeColumns();
}

void MainWindow::resetCursor() {
    // A reset during a drag would replace the cursor that the drag shows.
    if (!isDragActive()) MainFrame::resetCursor();
}

// The result is the deck index that the load calls take, or -1 for a point outside both decks.
int32_t MainWindow::deckAt(int32_t x, int32_t y) {
    Form* form = layout_->formAt(Point{x, y});
    if (form == &deckA_) return 0;
    if (form == &deckB_) return 1;
    return -1;
}

bool MainWindow::handleDrop(void* data) {
    auto* drop = static_cast<DropState*>(data);
    const int32_t deckIndex = drop ? deckAt(drop->x, drop->y) : -1;
    if (deckIndex < 0) return defaultHandling(EventDrop, data);
    // The first test keeps a type still at 0 from matching a drop whose type is 0. The payload
    // isn't read: the track loaded is the one selected in the browser.
    if (appDragTypes.browserList && drop->type == appDragTypes.browserList) {
        loadSelectedTrack(deckIndex);
        return true;
    }
    if (drop->type == DragTypeFiles && drop->payload) {
        const auto* files = static_cast<const DroppedFiles*>(drop->payload);
        // Only the first file is loaded; of three files dropped on a deck the other two are
        // ignored. The default handling still follows.
        if (!files->empty()) app_.loadTrack(deckIndex, files->at(0), 0);
    }
    return defaultHandling(EventDrop, data);
}

bool MainWindow::handleEvent(int32_t id, void* data) {
    switch (id) {
    case EventResized:
        // In full screen the system decides the window's size (it may not grant the one asked for): the
        // layout takes the size the window really has, so the header with the way back stays inside it.
        if (app_.fullscreen) {
            const WindowSize client = getSize(true);
            // An empty client size is ignored, and an unchanged one isn't laid out again.
            if (client.width > 0 && client.height > 0 && (client.width != width_ || client.height != height_))
                resizeLayout(client.width, client.height);
        }
        break;
    case EventKeyDown:
        if (data) {
            const auto* key = static_cast<const KeyDownEventData*>(data);
            if (app_.handleKey(true, key->firstPress, key->keyCode & 0xFFFF, keyModifiers(key->keyCode)))
                return true;
        }
        break;
    case EventKeyUp:
        if (data) {
            const auto* key = static_cast<const KeyUpEventData*>(data);
            // A release has no first-press state of its own, so true is passed in its place.
            if (app_.handleKey(false, true, key->keyCode & 0xFFFF, keyModifiers(key->keyCode))) return true;
        }
        break;
    case EventTimer:
        if (data && static_cast<TimerEventData*>(data)->timer == timer_) update(false);
        break;
    case EventDragOver:
        if (data) {
            auto* drop = static_cast<DropState*>(data);
            if (deckAt(drop->x, drop->y) >= 0) {
                // Names this window as the target, so that a drop on a deck is taken by handleDrop
                // instead of a control of the form.
                drop->target = this;
                return true;
            }
        }
        defaultHandling(id, data);
        return true;
    case EventDrop:
        return handleDrop(data);
    case EventDragFinished:
        defaultHandling(id, data);
        return true;
    case EventCloseRequest:
        // Only the application decides whether the program ends.
        if (data) *static_cast<bool*>(data) = false;
        app_.requestQuit(false);
        return true;
    default:
        break;
    }
    return defaultHandling(id, data);
}

// The frame sees the event first, then the layout, and either one can report it as handled.
bool MainWindow::defaultHandling(int32_t id, void* data) {
    bool handled = MainFrame::handleEvent(id, data);
    FormView* view = layout_;
    switch (id) {
    case EventWindowCreated:
        // EventPaint only copies the back buffer, so it is rendered once before the first paint.
        view->render(view->backBuffer(), false);
        // Ends a timer left from an earlier window, so that ticks don't come twice.
        stopTimer(timer_);
        timer_ = startTimer(0, tickTimerPriority);
        break;
    case EventWindowDestroyed:
        stopTimer(timer_);
        timer_ = nullptr;
        break;
    case EventPaint:
        if (data) {
            Painter* painter = static_cast<PaintEventData*>(data)->painter;
            // The raised depth must be lowered again after the hook, so no early return may come
            // between the two calls.
            view->raiseLayoutDepth();
            if (painter) painter->drawPicture(view->backBuffer());
            view->paintHook(painter, data);
            view->lowerLayoutDepth();
            handled = true;
        }
        break;
    default:
        break;
    }
    // The layout's call stands on the left of || so that it runs even when the event is already
    // handled.
    return view->handleEvent(id, data) || handled;
}

// Resizes the window from the browser's handle: a left press records the panel's size and the
// pointer, moves change the size, and the release ends it. Full screen turns this off.
bool MainWindow::onControlEvent(int32_t controlId, int32_t notification, const void* data) {
    if (controlId != mainWindowForms::resizeHandle || app_.fullscreen || notification != NotifyValueChanged ||
        !data)
        return false;
    const auto* event = static_cast<const ControlEventData*>(data);
    if (event->sourceEvent == EventMouseButton && event->sourceData) {
        const auto* button = static_cast<const MouseButtonEventData*>(event->sourceData);
        if (button->button != MouseButtonLeft) return false;
        if (button->action == MouseActionUp) {
            dragging_ = false;
        } else if (button->action == MouseActionDown) {
            dragging_ = true;
            pressWidth_ = layout_->panelWidth();
            pressHeight_ = layout_->panelHeight();
            pressX_ = button->x;
            pressY_ = button->y;
        }
        return false;
    }
    if (event->sourceEvent == EventMouseMove && event->sourceData && dragging_) {
        const auto* move = static_cast<const MouseMoveEventData*>(event->sourceData);
        // Measured from the press and not from the last move, so clamped or skipped moves leave no
        // drift. A press at 1000, 700 on a 1024 by 768 panel and a move to 1050, 690 ask for 1074
        // by 758, which resizeLayout then clamps.
        resizeLayout(pressWidth_ + (move->x - pressX_), pressHeight_ + (move->y - pressY_));
        return true;
    }
    return false;
}

// Registers the function that makes the window, so the application can create it as an
// AppMainWindow without knowing this class. It has to run before the application asks for its
// window.
void installMainWindowMaker() {
    setMainWindowMaker(
        [](CxApp& app) -> std::unique_ptr<AppMainWindow> { return std::make_unique<MainWindow>(app); });
}
