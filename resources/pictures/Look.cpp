/*
 * Lists the states that a switch picture's frames show, and draws or measures text. Each text
 * function first sets face, size and options through selectFace; a missing face is reported to the
 * context and does not stop the caller.
 */
#include "resources/pictures/Look.h"

#include <cmath>

// Frames run normal, pressed, hover, whatever order sets has, with one per value, then a single
// disabled frame. Two values with "disabled,pressed" give 2 + 2 + 1 = 5 frames.
std::vector<FrameState> switchFrames(PaintContext& context, int defaultValues) {
    const int values = context.integer("values", defaultValues);
    if (values < 1 || values > 64) context.fail("values must be 1 to 64");
    const std::string sets = context.text("sets", "");
    size_t start = 0;
    while (start < sets.size()) {
        size_t end = sets.find(',', start);
        if (end == std::string::npos) end = sets.size();
        const std::string word = sets.substr(start, end - start);
        if (word != "pressed" && word != "hover" && word != "disabled")
            context.fail("sets lists pressed, hover and disabled, not \"" + word + "\"");
        // A trailing comma ends the loop quietly, but an empty word between two commas is
        // reported.
        start = end + 1;
    }
    std::vector<FrameState> frames;
    for (Phase phase : {Phase::Normal, Phase::Pressed, Phase::Hover}) {
        if (phase == Phase::Pressed && !context.listHas("sets", "pressed")) continue;
        if (phase == Phase::Hover && !context.listHas("sets", "hover")) continue;
        for (int v = 0; v < values; ++v)
            frames.push_back({phase, v});
    }
    if (context.listHas("sets", "disabled")) frames.push_back({Phase::Disabled, 0});
    return frames;
}

namespace {

void selectFace(cairo_t* cr, PaintContext& context, const char* face, double pixels) {
    cairo_font_face_t* font = context.fonts().cairoFace(face);
    if (!font) {
        context.fail(std::string("no face ") + face);
        return;
    }
    cairo_set_font_face(cr, font);
    cairo_set_font_size(cr, pixels);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    // Cairo copies the options, so they can be destroyed straight away.
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

} // namespace

void showText(cairo_t* cr, PaintContext& context, const char* face, double pixels, double x, double y,
              const std::string& text, uint32_t colour) {
    selectFace(cr, context, face, pixels);
    setColour(cr, colour);
    // A baseline start on whole pixels keeps the glyphs' hinted edges sharp.
    cairo_move_to(cr, std::round(x), std::round(y));
    cairo_show_text(cr, text.c_str());
}

double textWidth(cairo_t* cr, PaintContext& context, const char* face, double pixels,
                 const std::string& text) {
    selectFace(cr, context, face, pixels);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

void showTextCentred(cairo_t* cr, PaintContext& context, const char* face, double pixels, double cx,
                     double cy, const std::string& text, uint32_t colour) {
    selectFace(cr, context, face, pixels);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Centres the inked box, not the advance: with cx 8, width 8 and bearing 1 the text starts at
    // 3 and its ink covers 4 to 12. showText then rounds the start, which can shift it by up to
    // half a pixel.
    showText(cr, context, face, pixels, cx - extents.width / 2 - extents.x_bearing,
             cy - extents.height / 2 - extents.y_bearing, text, colour);
}
