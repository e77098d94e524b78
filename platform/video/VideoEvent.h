#pragma once
// One input or window event as the back-ends deliver it to the application layer. Keys come as the window
// layer's virtual-key code and set-1 scan code (see SdlKeyMap.h); typed text as UTF-8.

#include "platform/video/VideoRect.h"

#include <cstdint>

namespace platform {

using WindowHandle = uint32_t;
constexpr WindowHandle kNoWindow = 0;

enum class VideoEventType {
    None,
    Quit,    // the session asks the program to end
    Wake,    // wake() was called
    Paint,   // paintRect of window needs drawing
    Close,   // the user closed the window
    Resized, // new client size in x, y
    FocusGained,
    FocusLost,
    KeyDown,
    KeyUp,
    Text, // text holds UTF-8, at most kMaxEventText bytes
    MouseMove,
    MouseDown,
    MouseUp,
    MouseWheel, // wheelDelta in 120ths of a notch, positive away from the user
    MouseLeave, // the pointer left the window
    MouseEnter, // the pointer came over the window
    Moved,      // the client area's new screen position in x, y
    Minimized,
    Maximized,
    Restored,
    Drop, // files dropped at the client point x, y; the names come from VideoBackend::takeDroppedFiles
};

enum VideoModifier : uint32_t {
    ModShift = 0x01,
    ModCtrl = 0x02,
    ModAlt = 0x04,
    ModWin = 0x08,
    ModNumLock = 0x10,
    ModCapsLock = 0x20,
    ModAltGr = 0x40,
};

enum VideoMouseButton : uint32_t {
    MouseLeft = 0x01,
    MouseRight = 0x02,
    MouseMiddle = 0x04,
};

constexpr int kMaxEventText = 32;

struct VideoEvent {
    VideoEventType type = VideoEventType::None;
    WindowHandle window = kNoWindow;
    uint32_t modifiers = 0; // VideoModifier bits at the time of the event

    // KeyDown / KeyUp: virtual-key code (0 when the key has none), set-1 scan code, extended-key bit.
    int virtualKey = 0;
    int scanCode = 0;
    bool extended = false;
    bool repeat = false;

    // Mouse events and Resized: client position or size. MouseDown/MouseUp: button (one VideoMouseButton
    // bit) and clicks (2 for a double click).
    int x = 0;
    int y = 0;
    uint32_t button = 0;
    int clicks = 0;
    int wheelDelta = 0;

    VideoRect paintRect;
    uint64_t dropSerial = 0; // Drop: the back-end's tag of its file list

    char text[kMaxEventText + 1] = {};
};

} // namespace platform
