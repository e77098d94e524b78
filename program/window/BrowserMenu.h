#pragma once
// The browser's tree menus (the deck playlist node, explorer nodes, playlist files and folders, cases): a
// popup menu the browser panel makes in code, fills once and owns. GUI thread only.

#include "xgl/src/PopupMenu.h"

class BrowserMenu : public PopupMenu {
public:
    ~BrowserMenu() override;
};
