// Lamps, level meters, progress bars and the needle.

#include "resources/pictures/Look.h"
#include "resources/pictures/Painters.h"

#include <algorithm>
#include <cmath>

std::vector<Image> paintLamp(PaintContext& context) {
    const Size2 size = context.size("size", {14, 14});
    const uint32_t colour = context.colour("colour", "teal-light");
    const int glow = context.integer("glow", 2);
    const bool opaque = context.has("over");
    const uint32_t under = context.colour("over", "panel");
    std::vector<Image> frames;
    for (bool on : {false, true}) {
        Canvas canvas(size.width, size.height);
        cairo_t* cr = canvas.cr();
        if (opaque) {
            setColour(cr, under);
            cairo_paint(cr);
        }
        const double cx = size.width / 2.0;
        const double cy = size.height / 2.0;
        const double r = std::min(size.width, size.height) / 2.0 - glow;
        // Off is the lamp's colour at a quarter over the panel; on is full, glowing, with a highlight, so
        // that the two differ in brightness and shape and not only in hue.
        const uint32_t body = on ? colour : mix(opaque ? under : context.token("panel"), colour, 0.25);
        if (on && glow > 0) {
            cairo_pattern_t* halo = cairo_pattern_create_radial(cx, cy, r - 1, cx, cy, r + glow);
            cairo_pattern_add_color_stop_rgba(halo, 0, ((colour >> 16) & 0xFF) / 255.0,
                                              ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0, 0.55);
            cairo_pattern_add_color_stop_rgba(halo, 1, ((colour >> 16) & 0xFF) / 255.0,
                                              ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0, 0);
            cairo_set_source(cr, halo);
            cairo_arc(cr, cx, cy, r + glow, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(halo);
        }
        if (r >= 3) {
            cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
            setColour(cr, body);
            cairo_fill_preserve(cr);
            setColour(cr, on ? mix(colour, 0xFF000000, 0.25) : mix(body, 0xFF000000, 0.35));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            if (on) {
                const double hx = cx - r * 0.3;
                const double hy = cy - r * 0.3;
                cairo_pattern_t* shine = cairo_pattern_create_radial(hx, hy, 0, hx, hy, r * 0.6);
                cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, 0.75);
                cairo_pattern_add_color_stop_rgba(shine, 1, 1, 1, 1, 0);
                cairo_set_source(cr, shine);
                cairo_arc(cr, cx, cy, r - 0.5, 0, 2 * M_PI);
                cairo_fill(cr);
                cairo_pattern_destroy(shine);
            }
        } else {
            cairo_rectangle(cr, cx - r, cy - r, 2 * r, 2 * r);
            setColour(cr, body);
            cairo_fill(cr);
        }
        frames.push_back(canvas.image());
    }
    return frames;
}

namespace {

// The colour of segment i of n on a level meter: green, then amber, the top tenth red.
uint32_t levelColour(PaintContext& context, int i, int n) {
    const double t = (i + 0.5) / n;
    if (t > 0.9) return context.token("warn");
    if (t > 0.65) return context.token("meter-amber");
    return context.token("meter-green");
}

} // namespace

// A trough with segments; frame k of F lights the fraction k / (F - 1), the last segment partly, so that
// every frame differs from its neighbours. Level meters go green to red, progress bars are one colour.
std::vector<Image> paintMeter(PaintContext& context) {
    const Size2 size = context.size("size", {6, 105});
    const bool vertical = context.text("direction", "up") == "up";
    const int segment = context.integer("segment", 3);
    const int gap = context.integer("gap", 1);
    const int inset = context.integer("inset", 1);
    const bool level = context.text("look", "level") == "level";
    const uint32_t barColour = context.colour("colour", "teal-light");
    const uint32_t trough = context.token("panel-sunken");
    const uint32_t line = context.token("line");
    const bool border = inset >= 2;
    const int frameCount = context.spec().frames;
    const int length = (vertical ? size.height : size.width) - 2 * inset;
    const int n = (length + gap) / (segment + gap);
    if (n < 2) context.fail("the meter has room for fewer than two segments");
    if (context.failed()) return {};
    const int lead = (length + gap - n * (segment + gap)) / 2; // spare pixels, split at both ends
    std::vector<Image> frames;
    for (int k = 0; k < frameCount; ++k) {
        Canvas canvas(size.width, size.height);
        cairo_t* cr = canvas.cr();
        setColour(cr, trough);
        cairo_paint(cr);
        if (border) {
            cairo_rectangle(cr, 0.5, 0.5, size.width - 1, size.height - 1);
            setColour(cr, line);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        const double lit = frameCount > 1 ? double(k) / (frameCount - 1) * n : n;
        for (int i = 0; i < n; ++i) {
            const uint32_t full = level ? levelColour(context, i, n) : barColour;
            const uint32_t dim = mix(trough, full, level ? 0.2 : 0.14);
            const double amount = std::clamp(lit - i, 0.0, 1.0);
            setColour(cr, mix(dim, full, amount));
            const int at = inset + lead + i * (segment + gap);
            if (vertical)
                cairo_rectangle(cr, inset, size.height - at - segment, size.width - 2 * inset, segment);
            else
                cairo_rectangle(cr, at, inset, segment, size.height - 2 * inset);
            cairo_fill(cr);
        }
        frames.push_back(canvas.image());
    }
    return frames;
}

// The needle of the zoomed wave: a 2 px line with a cap, dark-edged so it reads over both wave layers. The
// display draws it two columns left of the play position, so the line covers that column and the next.
std::vector<Image> paintNeedle(PaintContext& context) {
    const Size2 size = context.size("size", {6, 60});
    const uint32_t colour = context.colour("colour", "gold");
    const int cap = context.integer("cap", 4);
    Canvas canvas(size.width, size.height);
    cairo_t* cr = canvas.cr();
    const double lineX = size.width / 2.0 - 1;
    cairo_rectangle(cr, lineX - 1, 0, 4, size.height);
    setColour(cr, withAlpha(context.token("panel-sunken"), 0.45));
    cairo_fill(cr);
    cairo_rectangle(cr, lineX, 0, 2, size.height);
    setColour(cr, colour);
    cairo_fill(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, size.width, 0);
    cairo_line_to(cr, size.width / 2.0, cap + 0.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    return {canvas.image()};
}
