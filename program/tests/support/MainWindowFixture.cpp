/*
 * Builds a working main window inside a headless application and lets a test drive it by events
 * and read back its pixels. Set-up installs the global pieces first (region pool, control kinds,
 * resources, cursors, settings store, form update mode), then registers the spy application and
 * makes the window on it. The window is opened separately, by openWindow, so a test can write
 * settings before they are loaded. Tear-down destroys the window first, while the application it
 * refers to still exists.
 */
#include "support/MainWindowFixture.h"

#include "kinds/ProgramKinds.h"
#include "program/window/MainBrowserPanel.h"

#include "gp/src/Common/ProgramResources.h"
#include "gp/src/Common/RegistrySettings.h"
#include "gp/src/Common/SettingsStore.h"
#include "resources/EmbeddedResources.h"
#include "uia/src/Cursor.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/WindowSystem.h"
#include "xgl/src/ControlEvents.h"
#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"
#include "xgl/src/PopupMenu.h"
#include "xgl/src/RegionPool.h"
#include "xgl/src/ResourceProvider.h"
#include "xgl/src/ToolkitKinds.h"

// The first item with the command wins. Listeners get the item's row, not its command: a command
// found at row 3 is reported as 3.
void chooseMenuItem(MainBrowserPanel& panel, browserMenus::Kind kind, int32_t command) {
    PopupMenu* menu = panel.menu(kind);
    ASSERT_NE(menu, nullptr);
    for (int32_t i = 0; i < menu->itemCount(); ++i) {
        if (menu->item(i)->separator || menu->item(i)->commandId != command) continue;
        PopupMenuEventData chosen{0, nullptr, i, menu};
        menu->notifyListeners(NotifyActivated, &chosen, false);
        return;
    }
    FAIL() << "no item " << command;
}

void MainWindowTest::SetUp() {
    HeadlessAppTest::SetUp();
    // A failed ASSERT leaves set-up at once, but tear-down still runs, so spy can be null there.
    ASSERT_TRUE(acquireRegionPool());
    clearControlKinds();
    registerToolkitKinds();
    registerProgramKinds();
    setProgramResources(&embeddedResources());
    loadCursors();
    tree.makeFolder("config");
    auto* store = new RegistrySettings;
    store->openFolders(tree.native("config"), "");
    ASSERT_TRUE(setSettingsStore(store));
    // As the application's open sets it before any form is made.
    previousUpdateMode_ = defaultFormUpdateMode;
    // This is a global, so the value saved above is put back in tear-down for later tests.
    defaultFormUpdateMode = Form::UpdateLayers;
    spy = new SpyApp;
    ASSERT_TRUE(app.registerMainModule(spy));
    ASSERT_TRUE(spy->resourceProvider().init(1, 1));
    window = std::make_unique<MainWindow>(*spy);
}

void MainWindowTest::TearDown() {
    window.reset();
    shutDownWindowSystem();
    releaseCursors();
    if (spy) spy->resourceProvider().exit();
    HeadlessAppTest::TearDown();
    // Released only after the base tear-down, so the store is still installed while that runs.
    releaseSettingsStore();
    defaultFormUpdateMode = previousUpdateMode_;
    clearControlKinds();
    releaseRegionPool();
}

void MainWindowTest::openWindow() {
    ASSERT_TRUE(window->open());
    window->loadSettings();
    window->setFontSize(1);
}

void MainWindowTest::mouseButton(int32_t x, int32_t y, int32_t button, int32_t action, int32_t modifiers) {
    // The event takes modifiers before button and action, unlike the parameters here.
    MouseButtonEventData data{x, y, modifiers, button, action};
    window->layout().handleEvent(EventMouseButton, &data);
}

void MainWindowTest::mouseMove(int32_t x, int32_t y, int32_t modifiers) {
    MouseMoveEventData data{x, y, modifiers};
    window->layout().handleEvent(EventMouseMove, &data);
}

Rect MainWindowTest::formRect(const Form& form) {
    // Starts as zeros, which is what the caller gets if the layout leaves it unfilled.
    Rect rect{};
    window->layout().formRect(&form, rect);
    return rect;
}

uint32_t MainWindowTest::pixel(int32_t x, int32_t y, bool whole) {
    LayoutPanel& view = window->layout();
    view.render(view.backBuffer(), whole);
    // Pixels lie row by row: with a width of 800, point (5, 2) is index 1605. The point must lie
    // inside the buffer.
    return view.backBuffer().pixels()[size_t(y) * view.backBuffer().width() + size_t(x)];
}

void MainWindowTest::writeSetting(const char* key, int32_t value) {
    settingsStore->writeInt(key, value, false);
}
