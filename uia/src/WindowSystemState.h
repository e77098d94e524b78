#pragma once
// The window system's process-wide state, shared by its files: the window records, the focus, capture and
// hover windows, and the depth of message delivery that keeps dead records readable. GUI thread only.

#include "uia/src/WindowSystem.h"

#include <memory>
#include <vector>

class WindowEventSink;

struct WindowSystemState {
    std::vector<std::unique_ptr<SystemWindow>> windows;
    int dispatchDepth = 0;
    SystemWindow* focus = nullptr;
    SystemWindow* capture = nullptr;
    SystemWindow* hover = nullptr;
    WindowEventSink* sink = nullptr; // ours, while installed
    bool appActive = false;
};

WindowSystemState& windowSystem();
