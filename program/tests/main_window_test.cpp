// The main window on the headless window back-end with the program's own forms: the rows of its layout at
// the window sizes the program offers, its stored settings (kept within their limits), the automatic save
// count, the resize handle, keys, drops from the desktop and the close request.

#include "support/MainWindowFixture.h"

#include "resources/forms/BrowserForm.h"
#include "resources/forms/HeaderForm.h"
#include "resources/forms/MainWindowForms.h"

#include "kinds/WaveDisplay.h"
#include "ui/src/ProgressJob.h"
#include "ui/testing/DialogScript.h"

#include "collection/Playlist.h"
#include "collection/Track.h"

#include "gp/src/Common/SettingsStore.h"
#include "platform/video/HeadlessVideo.h"
#include "platform/video/VideoBackend.h"
#include "uia/src/Drag.h"
#include "uia/src/DropFiles.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"
#include "uia/src/Window.h"
#include "uia/src/WindowSpec.h"
#include "xgl/src/ControlEvents.h"
#include "xgl/src/FontManager.h"
#include "xgl/src/List.h"
#include "xgl/src/ResourceProvider.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextStyle.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

namespace {

struct Layout {
    int32_t width, height;
    int32_t deckWidth, browserHeight;
};

TEST_F(MainWindowTest, TheRowsFillTheWindowAtEverySize) {
    const Layout sizes[] = {
        {800, 540, 400, 272},
        {800, 600, 400, 332},
        {1024, 768, 512, 500},
        {947, 611, 473, 343}, // an odd width: deck B takes the pixel left over, so no column goes undrawn
    };
    for (const Layout& size : sizes) {
        SCOPED_TRACE(size.width);
        writeSetting("Window.Width", size.width);
        writeSetting("Window.Height", size.height);
        window = std::make_unique<MainWindow>(*spy);
        openWindow();
        EXPECT_EQ(formRect(window->header()), (Rect{0, 0, size.width, 47}));
        EXPECT_EQ(formRect(window->deck(0)), (Rect{0, 47, size.deckWidth, 47 + 221}));
        EXPECT_EQ(formRect(window->deck(1)), (Rect{size.deckWidth, 47, size.width, 47 + 221}));
        EXPECT_EQ(formRect(window->browser()), (Rect{0, 268, size.width, 268 + size.browserHeight}));
        const WindowSize client = window->getSize(true);
        EXPECT_EQ(client.width, size.width);
        EXPECT_EQ(client.height, size.height);
        // The header's buttons keep to the right edge; the waves widen with their panel.
        EXPECT_EQ(window->header().findControl(headerForm::quit)->bounds().right, size.width - 8);
        EXPECT_EQ(window->deck(1).zoomedWidth(), 374 + size.width - size.deckWidth - 400);
        EXPECT_EQ(window->browser().findControl(mainWindowForms::resizeHandle)->bounds().right, size.width);
    }
}

TEST_F(MainWindowTest, StoredSettingsAreKeptWithinTheirLimits) {
    struct Case {
        int32_t width, height, needle;
        int32_t wantWidth, wantHeight, wantNeedle;
    };
    const Case cases[] = {
        {700, 500, 40, 800, 540, 40},
        {INT_MAX, INT_MAX, 100, MainWindow::maximumSide, MainWindow::maximumSide, 100},
        {INT_MIN, -1, -1, 800, 540, 100},
        {900, 600, 1000, 900, 600, 100},
        {900, 600, 0, 900, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        writeSetting("Window.Width", c.width);
        writeSetting("Window.Height", c.height);
        writeSetting("Window.DisplayNeedlePos", c.needle);
        window = std::make_unique<MainWindow>(*spy);
        openWindow();
        EXPECT_EQ(window->layout().panelWidth(), c.wantWidth);
        EXPECT_EQ(window->layout().panelHeight(), c.wantHeight);
        EXPECT_EQ(window->needlePosition(), c.wantNeedle);
        EXPECT_GE(window->deck(0).needleFraction(), 0.1f);
        EXPECT_LE(window->deck(0).needleFraction(), 0.9f + 1e-6f);
    }
}

TEST_F(MainWindowTest, PositionIsRestoredOnlyWhenStoredAndSavedBack) {
    openWindow();
    int32_t x = 0, y = 0;
    window->getPosition(x, y);
    // -1: the window stays where the system put it.
    writeSetting("Window.PositionX", -1);
    writeSetting("Window.PositionY", 30);
    window->loadSettings();
    int32_t x2 = 0, y2 = 0;
    window->getPosition(x2, y2);
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);

    writeSetting("Window.PositionX", 120);
    writeSetting("Window.PositionY", 80);
    window->loadSettings();
    window->getPosition(x2, y2);
    EXPECT_EQ(x2, 120);
    EXPECT_EQ(y2, 80);
    window->setNeedlePosition(25);
    window->saveSettings();
    int32_t stored = 0;
    settingsStore->readInt("Window.DisplayNeedlePos", 0, stored, settingsUserScope);
    EXPECT_EQ(stored, 25);
    settingsStore->readInt("Window.Width", 0, stored, settingsUserScope);
    EXPECT_EQ(stored, 800);
}

// The preferences page hands the layout over through the application's window: what it sets is what the
// browser's headers show and what the window gives back.
TEST_F(MainWindowTest, ThePreferencesColumnLayoutReachesTheBrowser) {
    openWindow();
    int32_t layout[23];
    AppMainWindow& appWindow = *window;
    appWindow.browserColumns(layout);
    EXPECT_EQ(layout[0], 0) << "the play order stays first";
    // Hide BPM (3) and Time (4); the others keep their order.
    int32_t wanted[23];
    for (int32_t c = 0; c < 23; ++c)
        wanted[c] = c < 3 ? c : c - 2;
    wanted[3] = wanted[4] = -1;
    appWindow.setBrowserColumns(wanted);
    appWindow.browserColumns(layout);
    for (int32_t c = 0; c < 23; ++c)
        EXPECT_EQ(layout[c], wanted[c]) << "column " << c;
    EXPECT_EQ(window->browser().columns().columnAtPosition(3), 5);
}

// A new layout from the preferences: at the next tick every shown row has its cells under the new headers,
// not only the rows that changed meanwhile.
TEST_F(MainWindowTest, ANewColumnLayoutRewritesTheShownRows) {
    openWindow();
    Playlist& list = spy->deckPlaylist();
    for (int32_t row = 0; row < 3; ++row) {
        Track t;
        t.albumTrack = row + 1;
        t.playtime = 65;
        list.appendTrack(&t, false, false);
    }
    spy->selectList(ListDeckPlaylist);
    window->update(true);
    auto& rows = *dynamic_cast<List*>(window->browser().findControl(browserForm::list));
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.row(2).cell(3), "01:05") << "Time at its default place";
    int32_t layout[23];
    for (int32_t c = 0; c < 23; ++c)
        layout[c] = c < 3 ? c : c - 2;
    layout[3] = layout[4] = -1;
    AppMainWindow& appWindow = *window;
    appWindow.setBrowserColumns(layout);
    window->update(false);
    for (int32_t row = 0; row < 3; ++row)
        EXPECT_EQ(rows.row(row).cell(3), "0" + std::to_string(row + 1))
            << "row " << row << ": A# at Time's place";
}

TEST_F(MainWindowTest, AutoSaveComesAfterItsIntervalAndWaitsForACapture) {
    openWindow();
    spy->autoSaveInterval = 5;
    // 5 minutes at 25 ticks a second; building the panels counted the first.
    EXPECT_EQ(window->autoSaveCounter(), 1);
    for (int i = 2; i < 7500; ++i)
        window->update(false);
    EXPECT_TRUE(spy->saves.empty());
    window->update(false);
    ASSERT_EQ(spy->saves.size(), 1u);
    EXPECT_FALSE(spy->saves[0].keepBackups);
    EXPECT_TRUE(spy->saves[0].asJob);
    EXPECT_TRUE(spy->saves[0].showCancel);
    EXPECT_EQ(spy->saves[0].caption, "Auto-saving Collection...");
    EXPECT_EQ(window->autoSaveCounter(), 0);

    // Live mode stops the count where it is.
    for (int i = 0; i < 100; ++i)
        window->update(false);
    spy->liveMode = true;
    for (int i = 0; i < 10000; ++i)
        window->update(false);
    EXPECT_EQ(window->autoSaveCounter(), 100);
    spy->liveMode = false;

    // A capture at the moment of the save puts it off by ten seconds.
    for (int i = 100; i < 7499; ++i)
        window->update(false);
    window->captureMouse();
    window->update(false);
    EXPECT_EQ(spy->saves.size(), 1u);
    EXPECT_EQ(window->autoSaveCounter(), 7250);
    window->releaseMouse();
    for (int i = 0; i < 249; ++i)
        window->update(false);
    EXPECT_EQ(spy->saves.size(), 1u);
    window->update(false);
    EXPECT_EQ(spy->saves.size(), 2u);

    // Any stored interval: never (0 or below) or at most a week, the count staying in range.
    for (int32_t minutes : {0, -5, INT_MIN}) {
        spy->autoSaveInterval = minutes;
        for (int i = 0; i < 100; ++i)
            window->update(false);
    }
    EXPECT_EQ(spy->saves.size(), 2u);
    spy->autoSaveInterval = INT_MAX;
    window->update(false);
    EXPECT_EQ(spy->saves.size(), 2u);
}

// A job whose work runs until the test lets it end: the load at start, an import or an analysis, whose work
// changes the lists while the window keeps ticking inside the job's dialog.
class AutoSaveHeldJob : public ProgressJob {
public:
    using ProgressJob::ProgressJob;
    void work() override {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<bool> release{false};
};

TEST_F(MainWindowTest, AutoSaveWaitsForARunningJobAndComesRightAfterIt) {
    openWindow();
    spy->autoSaveInterval = 1;
    AutoSaveHeldJob job(window.get(), nullptr, true);
    DialogScripts scripts(*video);
    int32_t counterInside = -1;
    size_t savesInside = 99;
    scripts
        .forTitle("Importing")
        // Two minutes of the window's 40 ms ticks inside the job's modal loop: the save is due twice over.
        .advance(120000)
        .call([&](ModalDialog&) {
            savesInside = spy->saves.size();
            counterInside = window->autoSaveCounter();
            job.release = true;
        })
        .waitUntil([&] { return !job.working(); }, "the job")
        .advance(ThreadedDialog::pollPeriodMs + 20);
    WindowSpec spec;
    spec.setTitle("Importing");
    job.runJob(spec, 0);
    EXPECT_EQ(savesInside, 0u) << "no save while the work runs";
    EXPECT_EQ(counterInside, 1500) << "the count waits at the due tick";
    // The first tick after the job saves.
    window->update(false);
    ASSERT_EQ(spy->saves.size(), 1u);
    EXPECT_EQ(spy->saves[0].caption, "Auto-saving Collection...");
    EXPECT_EQ(window->autoSaveCounter(), 0);
}

TEST_F(MainWindowTest, TheResizeHandleDragsTheWindowWithinItsLimits) {
    openWindow();
    Rect browser = formRect(window->browser());
    Rect handle = window->browser().findControl(mainWindowForms::resizeHandle)->bounds();
    const int32_t x = browser.left + handle.left + 8;
    const int32_t y = browser.top + handle.top + 8;
    // A move without a press does nothing.
    mouseMove(x + 50, y + 50);
    EXPECT_EQ(window->layout().panelWidth(), 800);

    mouseButton(x, y, MouseButtonLeft, MouseActionDown);
    mouseMove(x + 224, y + 228);
    EXPECT_EQ(window->layout().panelWidth(), 1024);
    EXPECT_EQ(window->layout().panelHeight(), 768);
    EXPECT_EQ(window->getSize(true).width, 1024);
    mouseMove(x - 300, y - 300);
    EXPECT_EQ(window->layout().panelWidth(), 800);
    EXPECT_EQ(window->layout().panelHeight(), 540);
    mouseButton(x - 300, y - 300, MouseButtonLeft, MouseActionUp);

    // Full screen: the handle does nothing.
    spy->fullscreen = true;
    browser = formRect(window->browser());
    handle = window->browser().findControl(mainWindowForms::resizeHandle)->bounds();
    mouseButton(browser.left + handle.left + 8, browser.top + handle.top + 8, MouseButtonLeft,
                MouseActionDown);
    mouseMove(browser.left + handle.left + 108, browser.top + handle.top + 108);
    EXPECT_EQ(window->layout().panelWidth(), 800);
}

// In full screen the system decides the window's size: where it keeps the window smaller than asked, the
// layout takes the size the window really has, and the header's switches (full screen, the way back among
// them) stay inside it.
TEST_F(MainWindowTest, FullScreenLaysOutForTheSizeTheWindowReallyHas) {
    openWindow();
    spy->fullscreen = true;
    window->resizeLayout(1280, 800);
    auto& video = dynamic_cast<platform::HeadlessVideo&>(*platform::videoBackend());
    video.resizeClient(window->handle(), 1200, 760);
    char none = 0;
    window->handleEvent(EventResized, &none);
    EXPECT_EQ(window->layout().panelWidth(), 1200);
    EXPECT_EQ(window->layout().panelHeight(), 760);
    EXPECT_EQ(window->header().findControl(headerForm::quit)->bounds().right, 1200 - 8);
    EXPECT_LE(window->header().findControl(headerForm::fullscreen)->bounds().right, 1200);
    // Out of full screen the window's size is the layout's own business (the handle, the settings).
    spy->fullscreen = false;
    video.resizeClient(window->handle(), 1100, 700);
    window->handleEvent(EventResized, &none);
    EXPECT_EQ(window->layout().panelWidth(), 1200);
}

TEST_F(MainWindowTest, KeysGoToTheApplicationsKeyHandling) {
    openWindow();
    KeyDownEventData down{0x41 | KeyShift, -1, true};
    EXPECT_TRUE(window->event(EventKeyDown, &down));
    KeyUpEventData up{0x41 | KeyShift, -1};
    EXPECT_TRUE(window->event(EventKeyUp, &up));
    ASSERT_EQ(spy->keys.size(), 2u);
    EXPECT_TRUE(spy->keys[0].pressed);
    EXPECT_TRUE(spy->keys[0].firstPress);
    EXPECT_EQ(spy->keys[0].key, 0x41);
    EXPECT_EQ(spy->keys[0].modifiers, KeyShift);
    EXPECT_FALSE(spy->keys[1].pressed);
    EXPECT_TRUE(spy->keys[1].firstPress);
}

TEST_F(MainWindowTest, FilesDroppedOnADeckLoadIntoThatDeck) {
    openWindow();
    if (!hasDragTypes()) allocateDragType("Internal.Browser.List");
    tree.put("music/first.wav");
    tree.put("music/second.wav");
    const std::vector<std::string> files = {tree.native("music/first.wav"), tree.native("music/second.wav")};
    const Rect deckB = formRect(window->deck(1));
    receiveShellDrop(window.get(), Point{deckB.left + 100, deckB.top + 100}, files);
    ASSERT_EQ(spy->loads.size(), 1u);
    EXPECT_EQ(spy->loads[0].first, 1);
    EXPECT_EQ(spy->loads[0].second, tree.path("music/first.wav").fullPath());

    const Rect deckA = formRect(window->deck(0));
    receiveShellDrop(window.get(), Point{deckA.left + 10, deckA.top + 10}, files);
    ASSERT_EQ(spy->loads.size(), 2u);
    EXPECT_EQ(spy->loads[1].first, 0);

    // Outside the decks nobody takes it.
    const Rect browser = formRect(window->browser());
    receiveShellDrop(window.get(), Point{browser.left + 100, browser.top + 100}, files);
    EXPECT_EQ(spy->loads.size(), 2u);
}

TEST_F(MainWindowTest, TheCloseBoxLeavesTheDecisionToTheApplication) {
    openWindow();
    spy->liveMode = true;
    bool close = true;
    EXPECT_TRUE(window->event(EventCloseRequest, &close));
    EXPECT_FALSE(close);
    EXPECT_TRUE(window->isCreated());
}

TEST_F(MainWindowTest, TheHeaderButtonsCallTheApplication) {
    openWindow();
    auto activate = [&](int32_t id) {
        Control* control = window->header().findControl(id);
        ASSERT_NE(control, nullptr);
        control->notifyListeners(NotifyActivated, nullptr, false);
    };
    activate(headerForm::preferences);
    activate(headerForm::fullscreen);
    activate(headerForm::logo);
    activate(headerForm::aboutSecondPage);
    EXPECT_EQ(spy->preferencesShown, 1);
    EXPECT_EQ(spy->fullscreenToggles, 1);
    EXPECT_EQ(spy->abouts, (std::vector<bool>{false, true}));
}

TEST_F(MainWindowTest, FontSizesPutTheirGlyphStripsIntoTheSizeStyles) {
    openWindow();
    FontManager* fonts = spy->resourceProvider().fontManager();
    ASSERT_NE(fonts, nullptr);
    // The browser's list holds both styles while the window lives; a style nobody holds forgets the change.
    fonts->acquire(3, false);
    fonts->acquire(7, false);
    struct Case {
        int32_t size, glyphs, selection;
    };
    for (const Case& c : {Case{0, 33, 20}, Case{1, 49, 51}, Case{2, 50, 54}, Case{7, 28, 156}}) {
        window->setFontSize(c.size);
        TextStyle* three = fonts->acquire(3, false);
        TextStyle* seven = fonts->acquire(7, false);
        ASSERT_NE(three, nullptr);
        ASSERT_NE(seven, nullptr);
        EXPECT_EQ(three->glyphPictureId(), c.glyphs);
        EXPECT_EQ(three->selectionGlyphPictureId(), c.selection);
        EXPECT_EQ(seven->glyphPictureId(), c.glyphs);
        fonts->release(3);
        fonts->release(7);
    }
    fonts->release(3);
    fonts->release(7);
}

} // namespace
