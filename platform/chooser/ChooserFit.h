#pragma once
// Keeps a chooser's window on the screen it opens on. zenity's file chooser sizes itself from its contents
// (1096 x 822 with the default font), takes no size argument and, without a window manager, nothing else
// keeps it within the screen: its OK button could lie off a 1280 x 800 screen. Once the chooser's window
// shows, a window larger than the screen's work area is made to fit it, centred. X11 only; elsewhere
// nothing is done. GUI thread.

#include "platform/video/VideoRect.h"

#include <sys/types.h>

namespace platform {

// Where a window of that outer rectangle goes so that it fits the area with margin pixels to spare on every
// side: the same rectangle when it fits already, else no larger than the room and centred in the area.
VideoRect fitWindowIntoArea(const VideoRect& window, const VideoRect& area, int margin);

class ChooserFit {
public:
    // area: the work area of the screen the chooser opens on (empty: the whole X screen).
    ChooserFit(pid_t child, const VideoRect& area);
    ~ChooserFit();
    ChooserFit(const ChooserFit&) = delete;
    ChooserFit& operator=(const ChooserFit&) = delete;

    // Looks for the child's window and fits it, once; cheap when done. Called over and over while the
    // chooser runs.
    void step();

private:
    void* display_ = nullptr; // Display*
    pid_t child_;
    VideoRect area_;
    bool done_ = false;
    int tries_ = 0;
};

} // namespace platform
