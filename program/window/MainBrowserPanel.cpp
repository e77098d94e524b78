// The browser as the main window holds it.

#include "program/window/MainBrowserPanel.h"

MainBrowserPanel::MainBrowserPanel(DjApp& app) : BrowserPanel(app) {}

MainBrowserPanel::~MainBrowserPanel() = default;

void MainBrowserPanel::buildTree() {
    playlistsTitleWithMixes = false;
    BrowserPanel::buildTree();
    buildMenus();
}

// The commands, the menus and drag and drop: MainBrowserCommands.cpp, MainBrowserMenus.cpp and
// BrowserDragDrop.cpp.
