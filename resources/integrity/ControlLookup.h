#pragma once
// What the program's code expects of its resources, declared beside the code that looks them up, so that
// the resource checks (ResourceChecks.h) hold every form, picture and style to it. Constant data.

#include <cstdint>

// A control the code finds by id in a form and uses as a kind.
struct ControlLookup {
    int32_t form;
    int32_t control;
    const char* kind; // as registered ("Switch", "Tree View", "Selvane.WaveDisplay")
    // The frames its picture must show, 0 when any will do: a LevelMonitor's meter frames, a Switch's number
    // of values (each with its pressed, hover and disabled frames as the switch has them).
    int32_t frames = 0;
};

// A picture the code names by number.
struct PictureLookup {
    int32_t picture;
    int32_t minimumFrames; // at least this many frames
    bool glyphStrip;       // a glyph strip: 256 markers on its top row
};
