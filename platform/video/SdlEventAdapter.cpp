/*
 * Translates an SDL event into a VideoEvent by its type, with a helper for each larger group.
 * videoEventFromSdl first clears the result and fills in the keyboard modifiers it was given, and
 * the helpers then add their own fields. A false return means there is nothing to deliver, though
 * the result may already be partly filled in. No state is kept between calls.
 */
#include "platform/video/SdlEventAdapter.h"

#include "platform/video/SdlKeyMap.h"

#include <cstring>

namespace platform {

namespace {

constexpr int wheelNotch = 120;

// A key without a virtual key code is dropped, on press and release alike.
bool fromKey(const SDL_KeyboardEvent& key, VideoEvent& out) {
    MappedKey mapped = mapSdlKey(key.keysym.sym, key.keysym.scancode, key.keysym.mod);
    if (mapped.virtualKey == 0) return false;
    out.type = key.type == SDL_KEYDOWN ? VideoEventType::KeyDown : VideoEventType::KeyUp;
    out.window = key.windowID;
    // Key events carry their own modifier state, which replaces the one passed in by the caller.
    out.modifiers = modifiersFromSdl(key.keysym.mod);
    out.virtualKey = mapped.virtualKey;
    out.scanCode = mapped.scanCode;
    out.extended = mapped.extended;
    out.repeat = key.repeat != 0;
    return true;
}

bool fromText(const SDL_TextInputEvent& text, VideoEvent& out) {
    // The search stops at the end of SDL's fixed array, even if no terminator is found there.
    size_t length = strnlen(text.text, sizeof text.text);
    if (length == 0) return false;
    // Longer text is cut, counted in bytes. The terminator below may land at index kMaxEventText,
    // so out.text needs one more byte than that.
    if (length > static_cast<size_t>(kMaxEventText)) length = kMaxEventText;
    out.type = VideoEventType::Text;
    out.window = text.windowID;
    std::memcpy(out.text, text.text, length);
    out.text[length] = '\0';
    return true;
}

bool fromButton(const SDL_MouseButtonEvent& button, VideoEvent& out) {
    out.button = mouseButtonFromSdl(button.button);
    if (out.button == 0) return false;
    out.type = button.type == SDL_MOUSEBUTTONDOWN ? VideoEventType::MouseDown : VideoEventType::MouseUp;
    out.window = button.windowID;
    out.x = button.x;
    out.y = button.y;
    out.clicks = button.clicks;
    return true;
}

bool fromWheel(const SDL_MouseWheelEvent& wheel, VideoEvent& out) {
    // Purely horizontal scrolling gives no event.
    if (wheel.y == 0) return false;
    // SDL reports reversed values for a flipped wheel, so the sign is turned back: y of 2 gives
    // 240 normally and -240 when flipped.
    int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    out.type = VideoEventType::MouseWheel;
    out.window = wheel.windowID;
    out.x = wheel.mouseX;
    out.y = wheel.mouseY;
    out.wheelDelta = notches * wheelNotch;
    return true;
}

bool fromWindow(const SDL_WindowEvent& window, VideoEvent& out) {
    out.window = window.windowID;
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        out.type = VideoEventType::Close;
        return true;
    // SDL sends this for size changes made by the program as well as by the user, unlike
    // SDL_WINDOWEVENT_RESIZED. The new width and height travel in x and y.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.type = VideoEventType::Resized;
        out.x = window.data1;
        out.y = window.data2;
        return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.type = VideoEventType::FocusGained;
        return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.type = VideoEventType::FocusLost;
        return true;
    case SDL_WINDOWEVENT_LEAVE:
        out.type = VideoEventType::MouseLeave;
        return true;
    case SDL_WINDOWEVENT_ENTER:
        out.type = VideoEventType::MouseEnter;
        return true;
    // Here x and y hold the window's new position, not a pointer position.
    case SDL_WINDOWEVENT_MOVED:
        out.type = VideoEventType::Moved;
        out.x = window.data1;
        out.y = window.data2;
        return true;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.type = VideoEventType::Minimized;
        return true;
    case SDL_WINDOWEVENT_MAXIMIZED:
        out.type = VideoEventType::Maximized;
        return true;
    case SDL_WINDOWEVENT_RESTORED:
        out.type = VideoEventType::Restored;
        return true;
    default:
        return false;
    }
}

} // namespace

// Extra buttons map to 0, which makes fromButton drop both their press and their release.
uint32_t mouseButtonFromSdl(int sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return MouseLeft;
    case SDL_BUTTON_RIGHT:
        return MouseRight;
    case SDL_BUTTON_MIDDLE:
        return MouseMiddle;
    default:
        return 0;
    }
}

bool videoEventFromSdl(const SDL_Event& sdl, uint16_t keyboardMod, VideoEvent& out) {
    // Starting from a fresh event keeps values of an earlier one out of the fields a helper leaves
    // alone.
    out = VideoEvent{};
    out.modifiers = modifiersFromSdl(keyboardMod);
    switch (sdl.type) {
    case SDL_QUIT:
        out.type = VideoEventType::Quit;
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return fromKey(sdl.key, out);
    case SDL_TEXTINPUT:
        return fromText(sdl.text, out);
    case SDL_MOUSEMOTION:
        out.type = VideoEventType::MouseMove;
        out.window = sdl.motion.windowID;
        out.x = sdl.motion.x;
        out.y = sdl.motion.y;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return fromButton(sdl.button, out);
    case SDL_MOUSEWHEEL:
        return fromWheel(sdl.wheel, out);
    case SDL_WINDOWEVENT:
        return fromWindow(sdl.window, out);
    default:
        return false;
    }
}

} // namespace platform
