// The browser as the main window holds it. The commands that change lists are filled in with the menus.

#include "ui/main/MainBrowserPanel.h"

MainBrowserPanel::MainBrowserPanel(DjApp& app) : BrowserPanel(app) {}

MainBrowserPanel::~MainBrowserPanel() = default;

void MainBrowserPanel::buildTree() {
    playlistsTitleWithMixes = false;
    BrowserPanel::buildTree();
}

void MainBrowserPanel::deleteSelection(int32_t) {}

void MainBrowserPanel::addSelectionAsNext() {}

void MainBrowserPanel::addSelectionAtEnd() {}

void MainBrowserPanel::addSelectionToPlaylist(bool asNext) {
    if (asNext)
        addSelectionAsNext();
    else
        addSelectionAtEnd();
}
