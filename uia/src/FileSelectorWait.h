#pragma once
// What the program does while a system chooser is up: the main module's loop keeps handling events and
// ticking every timer; a quit request gives the chooser up. GUI thread.

#include "platform/chooser/FileChooser.h"

#include <vector>

struct SystemWindow;

// Empty when there is no loop to turn (no main module, no window back-end or no running tick): the chooser
// back-end then just waits.
platform::ChooserWait chooserWait();

// While it lives, no window of the program takes mouse or key input (as under a modal dialog); paints and
// timers go on.
class ChooserInputBlock {
public:
    ChooserInputBlock();
    ~ChooserInputBlock();
    ChooserInputBlock(const ChooserInputBlock&) = delete;
    ChooserInputBlock& operator=(const ChooserInputBlock&) = delete;

private:
    std::vector<SystemWindow*> disabled_;
};
