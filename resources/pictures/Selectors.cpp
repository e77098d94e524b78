// Knobs and faders: the knob's frames, the slider's track and handle, the seek bar's handle.

#include "resources/pictures/Look.h"
#include "resources/pictures/Painters.h"

#include <cmath>

// A knob turning over 270 degrees from lower left to lower right, one frame per step; the value shows as an
// arc and as the indicator line. The selector turns around a point 14 pixels from the picture's corner, so
// the knob is drawn around the middle of a 28-pixel frame.
std::vector<Image> paintKnob(PaintContext& context) {
    const Size2 size = context.size("size", {28, 28});
    const double sweep = context.real("sweep", 270) * M_PI / 180;
    const uint32_t teal = context.token("teal-light");
    const uint32_t raised = context.token("panel-raised");
    const uint32_t line = context.token("line");
    const int frameCount = context.spec().frames;
    std::vector<Image> frames;
    for (int k = 0; k < frameCount; ++k) {
        Canvas canvas(size.width, size.height);
        cairo_t* cr = canvas.cr();
        const double cx = size.width / 2.0;
        const double cy = size.height / 2.0;
        const double outer = std::min(size.width, size.height) / 2.0 - 1.5;
        const double start = M_PI / 2 + (2 * M_PI - sweep) / 2; // lower left, clockwise
        const double at = start + sweep * (frameCount > 1 ? double(k) / (frameCount - 1) : 0);
        cairo_set_line_width(cr, 2);
        cairo_arc(cr, cx, cy, outer, start, start + sweep);
        setColour(cr, line);
        cairo_stroke(cr);
        if (at > start + 0.001) {
            cairo_arc(cr, cx, cy, outer, start, at);
            setColour(cr, teal);
            cairo_stroke(cr);
        }
        const double body = outer - 3.5;
        cairo_pattern_t* shade = cairo_pattern_create_linear(cx, cy - body, cx, cy + body);
        const uint32_t top = mix(raised, 0xFFFFFFFF, 0.12);
        const uint32_t bottom = mix(raised, 0xFF000000, 0.25);
        cairo_pattern_add_color_stop_rgb(shade, 0, ((top >> 16) & 0xFF) / 255.0, ((top >> 8) & 0xFF) / 255.0,
                                         (top & 0xFF) / 255.0);
        cairo_pattern_add_color_stop_rgb(shade, 1, ((bottom >> 16) & 0xFF) / 255.0,
                                         ((bottom >> 8) & 0xFF) / 255.0, (bottom & 0xFF) / 255.0);
        cairo_arc(cr, cx, cy, body, 0, 2 * M_PI);
        cairo_set_source(cr, shade);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(shade);
        setColour(cr, line);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, cx + std::cos(at) * body * 0.25, cy + std::sin(at) * body * 0.25);
        cairo_line_to(cr, cx + std::cos(at) * (body - 1.5), cy + std::sin(at) * (body - 1.5));
        setColour(cr, teal);
        cairo_stroke(cr);
        frames.push_back(canvas.image());
    }
    return frames;
}

// The groove a slider's handle runs in; its ends are borders, the middle stretches with the control.
std::vector<Image> paintSliderTrack(PaintContext& context) {
    const Size2 size = context.size("size", {24, 16});
    const int groove = context.integer("groove", 4);
    Canvas canvas(size.width, size.height);
    cairo_t* cr = canvas.cr();
    const double y = std::floor((size.height - groove) / 2.0);
    roundedRect(cr, 0.5, y + 0.5, size.width - 1, groove - 1, groove / 2.0);
    setColour(cr, context.token("panel-sunken"));
    cairo_fill_preserve(cr);
    setColour(cr, context.token("line"));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return {canvas.image()};
}

// A slider's handle: normal and disabled.
std::vector<Image> paintSliderHandle(PaintContext& context) {
    const Size2 size = context.size("size", {11, 16});
    const uint32_t raised = context.token("panel-raised");
    const uint32_t panel = context.token("panel");
    std::vector<Image> frames;
    for (bool disabled : {false, true}) {
        Canvas canvas(size.width, size.height);
        cairo_t* cr = canvas.cr();
        roundedRect(cr, 0.5, 0.5, size.width - 1, size.height - 1, 2);
        setColour(cr, disabled ? mix(raised, panel, 0.6) : mix(raised, 0xFFFFFFFF, 0.08));
        cairo_fill_preserve(cr);
        setColour(cr, disabled ? mix(context.token("line"), panel, 0.5)
                               : mix(context.token("line"), context.token("cream"), 0.45));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        const double x = std::floor(size.width / 2.0);
        cairo_rectangle(cr, x, 3, 1, size.height - 6);
        setColour(cr, disabled ? context.token("line") : context.token("teal-light"));
        cairo_fill(cr);
        frames.push_back(canvas.image());
    }
    return frames;
}

// The seek bar's handle over the overview: a gold line with a cap at the top, edged dark so it reads over
// the gold overview; the disabled frame (while the turntable steers the deck) is the line alone, dimmed.
std::vector<Image> paintSeekHandle(PaintContext& context) {
    const Size2 size = context.size("size", {13, 43});
    const uint32_t gold = context.token("gold");
    const uint32_t dark = withAlpha(context.token("panel-sunken"), 0.6);
    std::vector<Image> frames;
    for (bool disabled : {false, true}) {
        Canvas canvas(size.width, size.height);
        cairo_t* cr = canvas.cr();
        const double x = std::floor(size.width / 2.0) - 1; // the line covers the two middle columns
        const uint32_t colour = disabled ? mix(context.token("line"), context.token("cream"), 0.3) : gold;
        cairo_rectangle(cr, x - 1, 0, 4, size.height);
        setColour(cr, dark);
        cairo_fill(cr);
        cairo_rectangle(cr, x, 0, 2, size.height);
        setColour(cr, colour);
        cairo_fill(cr);
        if (!disabled) {
            const double w = size.width;
            cairo_move_to(cr, 0.5, 0.5);
            cairo_line_to(cr, w - 0.5, 0.5);
            cairo_line_to(cr, w / 2.0, w / 2.0);
            cairo_close_path(cr);
            setColour(cr, gold);
            cairo_fill_preserve(cr);
            setColour(cr, dark);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        frames.push_back(canvas.image());
    }
    return frames;
}
