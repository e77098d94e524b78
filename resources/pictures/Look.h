#pragma once
// What the switch-like pictures share: the frame sets a switch steps through, the corner radius, and text
// set with cairo for the few pictures that carry letters (logo, deck badges, list icons).

#include "resources/compiler/Canvas.h"
#include "resources/compiler/PaintContext.h"

#include <string>
#include <vector>

constexpr double cornerRadius = 3;

enum class Phase { Normal, Pressed, Hover, Disabled };

struct FrameState {
    Phase phase = Phase::Normal;
    int value = 0;
};

// The frames of a switch picture in the switch's order: one normal frame per value, then (as "sets" lists
// them) one pressed frame per value, one hover frame per value, one disabled frame.
std::vector<FrameState> switchFrames(PaintContext& context, int defaultValues);

// Text in a face of the context's fonts, hinted for the pixel grid; x is the pen's start, y the baseline.
void showText(cairo_t* cr, PaintContext& context, const char* face, double pixels, double x, double y,
              const std::string& text, uint32_t colour);
// The advance width of the text.
double textWidth(cairo_t* cr, PaintContext& context, const char* face, double pixels,
                 const std::string& text);
// Text centred on (cx, cy) by its ink box.
void showTextCentred(cairo_t* cr, PaintContext& context, const char* face, double pixels, double cx,
                     double cy, const std::string& text, uint32_t colour);
