#pragma once
// The browser as the main window holds it: the track browser (BrowserPanel) with its context menus, the
// form's command switches, the commands the main window forwards that change lists (delete, add to the deck
// playlist) and drag and drop within the browser and from the desktop. GUI thread only; made and loaded by
// the main window, which owns it.

#include "ui/main/BrowserPanel.h"

#include <cstdint>

class DjApp;

class MainBrowserPanel : public BrowserPanel {
public:
    explicit MainBrowserPanel(DjApp& app);
    ~MainBrowserPanel() override;

    // The root is titled "Playlists" here, then BrowserPanel::buildTree.
    void buildTree() override;

    // Commands the main window forwards that change lists.
    void deleteSelection(int32_t erase);
    void addSelectionAsNext();
    void addSelectionAtEnd();
    void addSelectionToPlaylist(bool asNext);

    // ---- Menus and commands, drag and drop: members below this line (up to the end marker) ----

    // ---- end of menus and commands, drag and drop ----
};
