// Switch frame sets: push, toggle, flat, tab and menu buttons, check boxes and radio buttons, the header's
// icon buttons and logo, and the deck-focus badge.

#include "resources/pictures/Look.h"
#include "resources/pictures/Painters.h"

#include <cmath>

namespace {

// Looked up once per picture, ahead of the frame loop, so that all its frames mix from the same
// values. White and black are fixed opaque colours that serve only as ends for mix.
struct Colours {
    uint32_t panel, raised, sunken, line, teal, cream, gold, ink, warn, white, black;
    explicit Colours(PaintContext& c)
        : panel(c.token("panel")), raised(c.token("panel-raised")), sunken(c.token("panel-sunken")),
          line(c.token("line")), teal(c.token("teal-light")), cream(c.token("cream")), gold(c.token("gold")),
          ink(c.token("ink")), warn(c.token("warn")), white(0xFFFFFFFF), black(0xFF000000) {}
};

// The half-pixel inset puts the centre of the 1-pixel line in the middle of the outermost pixels:
// at a width of 24 the path runs from 0.5 to 23.5 and fills columns 0 and 23 exactly. On whole
// coordinates the line would smear over two columns, half of it outside the picture.
void strokeRounded(cairo_t* cr, int w, int h, uint32_t colour) {
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, cornerRadius);
    setColour(cr, colour);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Fills from x0 up to but not including x1, so a call with 3 and w - 3 at a width of 24 covers
// columns 3 to 20. Whole-number arguments keep the edges sharp.
void row(cairo_t* cr, double x0, double x1, double y, double height, uint32_t colour) {
    cairo_rectangle(cr, x0, y, x1 - x0, height);
    setColour(cr, colour);
    cairo_fill(cr);
}

// A raised face: a highlight under the top edge, a shade over the bottom one, pressed faces sunk by a pixel.
// Everything but the flat middle lies within 4 pixels of the edges, so the face tiles to any size.
void drawFace(cairo_t* cr, int w, int h, uint32_t face, uint32_t border, Phase phase) {
    const bool pressed = phase == Phase::Pressed;
    roundedRect(cr, 0, 0, w, h, cornerRadius);
    setColour(cr, face);
    cairo_fill(cr);
    // Row 0 and row h - 1 belong to the border, so the lines here lie just inside it, in rows 1
    // and h - 2. A pressed face swaps the highlight for a dark line at the top and has no shade at
    // the bottom, which makes it look sunk.
    if (pressed) {
        row(cr, 1, w - 1, 1, 1, mix(face, 0xFF000000, 0.35));
    } else {
        row(cr, 2, w - 2, 1, 1, mix(face, 0xFFFFFFFF, 0.10));
        row(cr, 2, w - 2, h - 2, 1, mix(face, 0xFF000000, 0.18));
    }
    // The border comes last so that it covers the soft corner pixels of the fill.
    strokeRounded(cr, w, h, border);
}

// The colours are settled in stages, and their order matters: the "on" colours come first, hover
// or pressed then mixes into whatever face that left, and disabled starts again from the base
// colours. A hovered frame with value 1 therefore has the darker lit face with a little teal in it
// and a teal edge lightened towards white.
void drawPush(cairo_t* cr, const Colours& c, int w, int h, FrameState s) {
    uint32_t face = c.raised;
    uint32_t border = c.line;
    // The set has a single disabled frame for all values, so that frame can't show one of them as
    // on.
    const bool on = s.value != 0 && s.phase != Phase::Disabled;
    // "On" glows like a lit key: a darker face, so that captions keep their contrast, inside a teal edge.
    if (on) {
        face = mix(c.raised, c.sunken, 0.35);
        border = c.teal;
    }
    if (s.phase == Phase::Hover) {
        face = mix(face, c.teal, on ? 0.08 : 0.12);
        border = on ? mix(c.teal, c.white, 0.4) : c.teal;
    }
    if (s.phase == Phase::Pressed) face = mix(face, c.black, 0.2);
    if (s.phase == Phase::Disabled) {
        face = mix(c.raised, c.panel, 0.6);
        border = mix(c.line, c.panel, 0.5);
    }
    // The face fills the whole frame and would hide the bar if it were drawn after it. In a frame
    // 24 pixels high the bar takes rows 20 and 21, or 21 and 22 when pressed, following the sunken
    // face and still leaving row 23 to the border.
    drawFace(cr, w, h, face, border, s.phase);
    // "On" is also a shape: a lit bar along the bottom edge.
    if (on) row(cr, 3, w - 3, h - 4 + (s.phase == Phase::Pressed ? 1 : 0), 2, c.teal);
}

// Only hovered and pressed frames get a face. A normal frame adds at most the bar, and the
// disabled frame draws nothing at all, so the canvas stays as it was created.
void drawFlat(cairo_t* cr, const Colours& c, int w, int h, FrameState s) {
    const bool on = s.value != 0 && s.phase != Phase::Disabled;
    if (s.phase == Phase::Hover || s.phase == Phase::Pressed) {
        const uint32_t face = s.phase == Phase::Pressed ? mix(c.raised, c.black, 0.2) : c.raised;
        drawFace(cr, w, h, face, s.phase == Phase::Hover ? c.teal : c.line, s.phase);
    }
    // One pixel lower than the bar of a push button, directly above the bottom border row, and it
    // does not move when pressed.
    if (on) row(cr, 3, w - 3, h - 3, 2, c.teal);
}

void drawTab(cairo_t* cr, const Colours& c, int w, int h, FrameState s) {
    const bool active = s.value != 0 && s.phase != Phase::Disabled;
    // The active tab takes the panel colour itself, so that it runs on into a page of that colour;
    // the others are darkened towards the sunken one.
    uint32_t face = active ? c.panel : mix(c.panel, c.sunken, 0.6);
    uint32_t border = c.line;
    // Hover leaves the active tab as it is, while pressing darkens active and inactive tabs alike.
    if (s.phase == Phase::Hover && !active) {
        face = mix(face, c.teal, 0.12);
        border = c.teal;
    }
    if (s.phase == Phase::Pressed) face = mix(face, c.black, 0.15);
    if (s.phase == Phase::Disabled) border = mix(c.line, c.panel, 0.5);
    const double r = cornerRadius;
    // Traces the left side, the two rounded top corners and the right side, starting and ending at
    // the bottom edge. cairo_arc joins each arc to the current point with a straight line, which
    // supplies the left side and the top edge. The bottom edge exists only when the path is
    // closed.
    auto outline = [&](double inset, bool close) {
        cairo_new_path(cr);
        cairo_move_to(cr, inset, h);
        cairo_arc(cr, inset + r, inset + r, r, M_PI, 3 * M_PI / 2);
        cairo_arc(cr, w - inset - r, inset + r, r, 3 * M_PI / 2, 2 * M_PI);
        cairo_line_to(cr, w - inset, h);
        if (close) cairo_close_path(cr);
    };
    // The fill uses the full frame and a closed path; the stroke uses the half-pixel inset and an
    // open one, so that no border line is drawn along the bottom.
    outline(0, true);
    setColour(cr, face);
    cairo_fill(cr);
    outline(0.5, false);
    setColour(cr, border);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The teal bar lies in rows 1 and 2, under the top border. The active tab keeps its bottom
    // open towards the page, and only the inactive ones get a line there.
    if (active) {
        row(cr, 2, w - 2, 1, 2, c.teal);
    } else {
        row(cr, 0, w, h - 1, 1, border); // an inactive tab stands behind the page's edge
    }
}

// Draws only the separator and the arrow, so the button's face must already be on the canvas. Both
// are placed from the right edge and keep their distance from it at any width; both move down a
// pixel with a pressed face.
void drawMenuArrow(cairo_t* cr, const Colours& c, int w, int h, FrameState s) {
    const double dy = s.phase == Phase::Pressed ? 1 : 0;
    row(cr, w - 18, w - 17, 4 + dy, h - 8, s.phase == Phase::Disabled ? mix(c.line, c.panel, 0.5) : c.line);
    // A crisp arrow, row by row: 7, 5, 3 and 1 pixels wide.
    const double cx = w - 9;
    // In a 24 by 24 frame the arrow's middle column is 15 and its top row 11, or 12 when pressed.
    const double cy = std::floor(h / 2.0) - 1 + dy;
    setColour(cr, s.phase == Phase::Disabled ? mix(c.cream, c.panel, 0.6)
                  : s.phase == Phase::Hover  ? c.teal
                                             : c.cream);
    // Each row starts one pixel further in and is two narrower: columns 12 to 18, 13 to 17, 14 to
    // 16, then 15 alone. The four rectangles gather in one path and are filled together.
    for (int i = 0; i < 4; ++i)
        cairo_rectangle(cr, cx - 3 + i, cy + i, 7 - 2 * i, 1);
    cairo_fill(cr);
}

} // namespace

std::vector<Image> paintButton(PaintContext& context) {
    const Colours c(context);
    const Size2 size = context.size("size", {24, 24});
    const std::string look = context.text("look", "push");
    // The check does not leave the function: an unknown look is reported and its frames are still
    // drawn, as push buttons, by the last branch below.
    if (look != "push" && look != "flat" && look != "tab" && look != "menu")
        context.fail("look is push, flat, tab or menu");
    std::vector<Image> frames;
    // The 1 is the number of values for a picture that does not state its own; a plain button has
    // no on state.
    for (FrameState state : switchFrames(context, 1)) {
        Canvas canvas(size.width, size.height);
        cairo_t* cr = canvas.cr();
        if (look == "flat")
            drawFlat(cr, c, size.width, size.height, state);
        else if (look == "tab")
            drawTab(cr, c, size.width, size.height, state);
        else
            drawPush(cr, c, size.width, size.height, state);
        // A menu button is a push button with the arrow on top, so the arrow has to follow
        // drawPush.
        if (look == "menu") drawMenuArrow(cr, c, size.width, size.height, state);
        frames.push_back(canvas.image());
    }
    return frames;
}

std::vector<Image> paintCheck(PaintContext& context) {
    const Colours c(context);
    const Size2 size = context.size("size", {18, 16});
    const int box = context.integer("box", 12);
    const bool radio = context.text("mark", "check") == "radio";
    std::vector<Image> frames;
    // Two values by default, unmarked and marked.
    for (FrameState s : switchFrames(context, 2)) {
        Canvas canvas(size.width, size.height);
        cairo_t* cr = canvas.cr();
        // The box sits one pixel from the left and is centred vertically on a whole row: 12 pixels
        // in a height of 16 gives y = 2. The width left over stays empty on the right.
        const double x = 1;
        const double y = std::floor((size.height - box) / 2.0);
        uint32_t face = c.sunken;
        uint32_t border = c.line;
        if (s.phase == Phase::Hover) border = c.teal;
        if (s.phase == Phase::Pressed) {
            face = mix(c.sunken, c.teal, 0.15);
            border = c.teal;
        }
        if (s.phase == Phase::Disabled) {
            face = mix(c.sunken, c.panel, 0.5);
            border = mix(c.line, c.panel, 0.5);
        }
        // Both shapes are drawn in by half a pixel so that the stroke ends exactly at the box: for
        // a box of 12 the circle's radius is 5.5, and its 1-pixel line reaches out to 6.
        if (radio)
            cairo_arc(cr, x + box / 2.0, y + box / 2.0, box / 2.0 - 0.5, 0, 2 * M_PI);
        else
            roundedRect(cr, x + 0.5, y + 0.5, box - 1, box - 1, 2);
        setColour(cr, face);
        cairo_fill_preserve(cr);
        setColour(cr, border);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // As with the buttons, the one disabled frame stands for both values and carries no mark.
        if (s.value != 0 && s.phase != Phase::Disabled) {
            setColour(cr, c.teal);
            if (radio) {
                cairo_arc(cr, x + box / 2.0, y + box / 2.0, box / 4.0, 0, 2 * M_PI);
                cairo_fill(cr);
            } else {
                // The tick is given in fractions of the box, so it scales with it. For a box of 12
                // at (1, 2) it runs from about (3.9, 8.2) down to (6.2, 10.6) and up to (10.4,
                // 5.4).
                cairo_set_line_width(cr, 2);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_move_to(cr, x + box * 0.24, y + box * 0.52);
                cairo_line_to(cr, x + box * 0.43, y + box * 0.72);
                cairo_line_to(cr, x + box * 0.78, y + box * 0.28);
                cairo_stroke(cr);
            }
        }
        frames.push_back(canvas.image());
    }
    return frames;
}

namespace {

// Draws the named icon around (cx, cy), or nothing with known set to false. The offsets suit a
// centre on whole pixels, as the default 30 by 26 button gives with (15, 13); an odd width or
// height puts the centre on a half pixel and blurs the straight edges.
void drawIcon(cairo_t* cr, const std::string& icon, double cx, double cy, uint32_t colour, bool& known) {
    known = true;
    setColour(cr, colour);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    if (icon == "info") {
        cairo_set_line_width(cr, 1.5);
        cairo_arc(cr, cx, cy, 7.25, 0, 2 * M_PI);
        cairo_stroke(cr);
        // The stem and the dot above it, with one empty pixel row between them.
        cairo_rectangle(cr, cx - 1, cy - 1, 2, 5);
        cairo_rectangle(cr, cx - 1, cy - 4, 2, 2);
        cairo_fill(cr);
    } else if (icon == "gear") {
        // Eight teeth around a ring, as one outline.
        const int teeth = 8;
        cairo_new_path(cr);
        // Each tooth takes four points, 11.25 degrees apart: two on the outer radius, then two on
        // the inner one. The offset of 1.5 puts points 0 to 3 at about -17, -6, 6 and 17 degrees.
        for (int i = 0; i < teeth * 4; ++i) {
            const double a = (i - 1.5) * 2 * M_PI / (teeth * 4);
            const double r = (i % 4 < 2) ? 7.5 : 5.5;
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
        cairo_close_path(cr);
        // Without a new sub-path cairo would draw a line from the outline to the start of the
        // circle.
        cairo_new_sub_path(cr);
        // The circle runs against the direction of the outline, so under cairo's default winding
        // rule the two cancel out and the middle stays open. Drawn the same way round, it would be
        // filled.
        cairo_arc_negative(cr, cx, cy, 2.5, 2 * M_PI, 0);
        cairo_fill(cr);
    } else if (icon == "window") {
        cairo_set_line_width(cr, 1);
        // The frame lies on half pixels for its 1-pixel line, the title bar below on whole ones
        // for its fill.
        cairo_rectangle(cr, cx - 6.5, cy - 4.5, 13, 10);
        cairo_stroke(cr);
        cairo_rectangle(cr, cx - 6, cy - 5, 12, 3);
        cairo_fill(cr);
    } else if (icon == "minimise") {
        cairo_rectangle(cr, cx - 6, cy + 3, 12, 2);
        cairo_fill(cr);
    } else if (icon == "close" || icon == "close-small") {
        const double r = icon == "close" ? 5 : 3.5;
        cairo_set_line_width(cr, icon == "close" ? 2 : 1.5);
        cairo_move_to(cr, cx - r, cy - r);
        cairo_line_to(cr, cx + r, cy + r);
        cairo_move_to(cr, cx + r, cy - r);
        cairo_line_to(cr, cx - r, cy + r);
        cairo_stroke(cr);
    } else {
        known = false;
    }
}

} // namespace

std::vector<Image> paintIconButton(PaintContext& context) {
    const Colours c(context);
    const Size2 size = context.size("size", {30, 26});
    const std::string icon = context.text("icon", "");
    // The two closing icons turn to the warning colour where the others use teal.
    const bool closing = icon == "close" || icon == "close-small";
    std::vector<Image> frames;
    for (FrameState s : switchFrames(context, 1)) {
        Canvas canvas(size.width, size.height);
        cairo_t* cr = canvas.cr();
        uint32_t face = mix(c.raised, c.sunken, 0.35);
        uint32_t border = c.line;
        uint32_t ink = closing ? c.warn : c.cream;
        // A frame has exactly one phase, so these cases never add up: the pressed face is darkened
        // from the base colours above, not from the hovered ones.
        if (s.phase == Phase::Hover) {
            face = closing ? c.warn : mix(face, c.teal, 0.15);
            border = closing ? c.warn : c.teal;
            ink = closing ? c.white : c.teal;
        }
        if (s.phase == Phase::Pressed) {
            face = closing ? mix(c.warn, c.black, 0.25) : mix(face, c.black, 0.25);
            ink = closing ? c.white : c.cream;
        }
        if (s.phase == Phase::Disabled) ink = mix(c.cream, c.panel, 0.6);
        drawFace(cr, size.width, size.height, face, border, s.phase);
        bool known = true;
        // The icon sinks by the same pixel as the pressed face.
        const double dy = s.phase == Phase::Pressed ? 1 : 0;
        drawIcon(cr, icon, size.width / 2.0, size.height / 2.0 + dy, ink, known);
        if (!known) context.fail("icon is info, gear, window, minimise, close or close-small");
        frames.push_back(canvas.image());
    }
    return frames;
}

std::vector<Image> paintLogo(PaintContext& context) {
    const Colours c(context);
    const Size2 size = context.size("size", {161, 47});
    const std::string first = context.text("first", "Selvane");
    const std::string second = context.text("second", "CX");
    const double pixels = context.real("px", 24);
    std::vector<Image> frames;
    for (FrameState s : switchFrames(context, 1)) {
        Canvas canvas(size.width, size.height);
        cairo_t* cr = canvas.cr();
        // The background covers the whole picture, without border or rounded corners.
        setColour(cr, s.phase == Phase::Pressed ? mix(c.raised, c.black, 0.15) : c.raised);
        cairo_paint(cr);
        const bool lit = s.phase == Phase::Hover;
        // The two words have different faces, so each is measured on its own, and the second
        // starts where the first one's advance ends. The start is rounded down to a whole pixel.
        const double wFirst = textWidth(cr, context, "sans-bold", pixels, first);
        const double wSecond = textWidth(cr, context, "sans", pixels, second);
        const double x = std::floor((size.width - wFirst - wSecond) / 2);
        // Cap height is about 0.73 em: the baseline that centres capitals in the picture.
        const double baseline =
            std::round((size.height + 0.73 * pixels) / 2) + (s.phase == Phase::Pressed ? 1 : 0);
        // With the defaults the baseline is (47 + 17.52) / 2 = 32.26, rounded to 32, and 33 when
        // pressed.
        showText(cr, context, "sans-bold", pixels, x, baseline, first,
                 lit ? mix(c.gold, c.white, 0.3) : c.gold);
        showText(cr, context, "sans", pixels, x + wFirst, baseline, second, lit ? c.white : c.cream);
        frames.push_back(canvas.image());
    }
    return frames;
}

std::vector<Image> paintDeckFocus(PaintContext& context) {
    const Colours c(context);
    const Size2 size = context.size("size", {22, 16});
    const std::string letters = context.text("letters", "AB");
    std::vector<Image> frames;
    // Four values by default: two decks, each without and with focus.
    for (FrameState s : switchFrames(context, 4)) {
        Canvas canvas(size.width, size.height);
        cairo_t* cr = canvas.cr();
        // Values come in pairs per deck: 2d is the deck without focus, 2d + 1 with it.
        const size_t deck = static_cast<size_t>(s.value / 2);
        const bool lit = s.value % 2 == 1;
        // Value 3 is deck 1 with focus and shows "B". More values than the letters provide for
        // show a question mark: with "AB", value 4 is deck 2, past the end of the string.
        const std::string letter = deck < letters.size() ? letters.substr(deck, 1) : "?";
        uint32_t face = lit ? c.gold : c.sunken;
        uint32_t border = lit ? c.gold : c.line;
        // Hover changes only the edge, so that the face keeps telling whether the deck has focus.
        if (s.phase == Phase::Hover) border = lit ? mix(c.gold, c.white, 0.5) : c.teal;
        roundedRect(cr, 0.5, 0.5, size.width - 1, size.height - 1, cornerRadius);
        setColour(cr, face);
        cairo_fill_preserve(cr);
        setColour(cr, border);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        showTextCentred(cr, context, "sans-bold", 11, size.width / 2.0, size.height / 2.0, letter,
                        lit ? c.ink : mix(c.cream, c.sunken, 0.3));
        frames.push_back(canvas.image());
    }
    return frames;
}
