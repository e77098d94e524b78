#pragma once
// What the window system tells a window: the messages a window procedure handles, with their parameters.
// GUI thread only.

#include "uia/src/PictureGeometry.h"

#include "platform/video/VideoEvent.h"

#include <cstdint>
#include <string>
#include <vector>

struct SystemWindow;

enum class WindowMessageType {
    Create,      // result -1 refuses the window
    Destroy,     // the window is going; its children still exist
    NcDestroy,   // the last message of a window
    Size,        // width, height; flag: minimised
    Activate,    // flag: activated (else deactivated)
    ActivateApp, // flag: the program became active
    KillFocus,
    CancelMode,
    CaptureChanged, // other: the window that takes the capture (null: none)
    BroughtToTop,
    Paint, // rect: the client rectangle to paint
    Close,
    SetCursor,
    KeyDown, // video: the key event
    KeyUp,
    Char,        // character: one Windows-1252 character
    MouseMove,   // x, y
    MouseButton, // x, y, button, action
    MouseWheel,  // x, y, delta
    MouseEnter,  // x, y
    MouseLeave,
    DropFiles,     // x, y, files: native names
    CancelCommand, // the dialog's cancel command (Esc nobody took)
};

struct WindowMessage {
    explicit WindowMessage(WindowMessageType messageType) : type(messageType) {}

    WindowMessageType type;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t button = 0;
    int32_t action = 0;
    int32_t delta = 0;
    uint8_t character = 0;
    bool flag = false;
    SystemWindow* other = nullptr;
    Rect rect;
    const platform::VideoEvent* video = nullptr;
    const std::vector<std::string>* files = nullptr;
};
