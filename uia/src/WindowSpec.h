#pragma once
// The description from which windows and dialogs are created: which fields count (flags), the frame style,
// position and size, title, background colour, parent and template. Built by the caller; a plain value.

#include <cstdint>
#include <string>

class Window;

enum WindowSpecFlag : uint32_t {
    SpecSize = 0x01,       // width = right - left, height = bottom - top
    SpecPosition = 0x02,   // left, top
    SpecClientSize = 0x04, // the size is that of the client area
    SpecClientPosition = 0x08,
    SpecTitle = 0x10,
    SpecBackground = 0x20,
    SpecParent = 0x40,
    SpecTemplate = 0x80,
};

// Frame windows: FrameFixed, FrameNone. Dialogs: DialogResizable, DialogNoCaption, DialogSystemMenu,
// FrameNone.
enum WindowStyleFlag : uint32_t {
    FrameFixed = 0x01,
    DialogResizable = 0x02,
    DialogNoCaption = 0x08,
    DialogSystemMenu = 0x10,
    FrameNone = 0x80,
};

struct WindowSpec {
    uint32_t flags = 0;
    uint32_t style = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    std::string title;
    uint32_t background = 0;
    Window* parent = nullptr;
    int32_t templateId = 0;

    // Copies the text (null: empty) and sets SpecTitle.
    void setTitle(const char* text);
};
