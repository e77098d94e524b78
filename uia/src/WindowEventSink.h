#pragma once
// Where the message loop hands the back-end's window and input events: the window layer installs the one
// sink that turns them into framework events for its windows. Without a sink the loop turns only the
// session's quit request into CommandQuit. GUI thread only.

#include "platform/video/VideoEvent.h"

class WindowEventSink {
public:
    virtual ~WindowEventSink() = default;
    // True when the event was taken care of.
    virtual bool handleVideoEvent(const platform::VideoEvent& event) = 0;
};

// Installs a sink (null: none); returns the one installed before. The caller keeps ownership.
WindowEventSink* setWindowEventSink(WindowEventSink* sink);
WindowEventSink* windowEventSink();
