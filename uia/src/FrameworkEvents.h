#pragma once
// The framework events: an integer id and a pointer to a small record whose layout depends on the id.
// Coordinates are client pixels of the receiving window; modifiers are the key-code modifier bits
// (KeyCodes.h). Events without a record point at an empty one that receivers must not read.

#include <cstdint>

class Timer;
class Menu;
class Painter;

enum FrameworkEvent : int32_t {
    EventTimer = 2,
    EventMouseButton = 1000,
    EventMouseMove = 1001,
    EventMouseWheel = 1002,
    EventMouseEnter = 1003, // record: MouseCrossingEventData, the point where the pointer came in
    EventMouseLeave =
        1004, // the pointer left the window or its host window; record: MouseCrossingEventData, 0, 0
    EventKeyDown = 1100,
    EventKeyUp = 1101,
    EventChar = 1102,
    EventCommand = 1200,
    EventUpdateCommand = 1201,
    EventMenuOpening = 1202,
    EventDragOver = 1300,
    EventDrop = 1301,
    EventDragGetData = 1302,
    EventDragLeave = 1303,
    EventDragFinished = 1304,
    EventAppActivated = 10000,
    EventAppDeactivated = 10001,
    EventQueryQuit = 10002, // record: bool, true on entry; false refuses
    EventWindowCreated = 1000000,
    EventWindowDestroyed = 1000001,
    EventPaint = 1000002,
    EventResized = 1000003,
    EventBroughtToTop = 1000004,
    EventActivated = 1000005,
    EventDeactivated = 1000006,
    EventCaptureLost = 1000007,
    EventFocusLost = 1000008,
    EventCloseRequest = 1000009,  // record: bool, true on entry; false keeps the window
    EventCancelRequest = 1000010, // record: bool, true on entry; false keeps the dialog
};

constexpr int32_t CommandQuit = 30002;

enum MouseButton : int32_t { MouseButtonLeft = 1, MouseButtonRight = 2, MouseButtonMiddle = 4 };
enum MouseAction : int32_t { MouseActionDown = 1, MouseActionUp = 2, MouseActionDoubleClick = 3 };

struct TimerEventData {
    Timer* timer;
    int32_t period; // ms
};

struct MouseButtonEventData {
    int32_t x;
    int32_t y;
    int32_t modifiers;
    int32_t button; // MouseButton
    int32_t action; // MouseAction
};

struct MouseMoveEventData {
    int32_t x;
    int32_t y;
    int32_t modifiers;
};

struct MouseWheelEventData {
    int32_t x;
    int32_t y;
    int32_t modifiers;
    int32_t delta; // 120 a notch, negative towards the user
};

struct MouseCrossingEventData {
    int32_t x;
    int32_t y;
};

struct KeyDownEventData {
    int32_t keyCode;
    int32_t scanKey; // the key code found by scan code, or -1
    bool firstPress;
};

struct KeyUpEventData {
    int32_t keyCode;
    int32_t scanKey;
};

struct CharEventData {
    uint8_t character; // Windows-1252
};

struct CommandEventData {
    int32_t command;
};

struct UpdateCommandEventData {
    int32_t itemId;
    Menu* menu;
};

struct MenuOpeningEventData {
    int32_t unused; // always -1
    Menu* menu;
};

struct PaintEventData {
    Painter* painter;
};
