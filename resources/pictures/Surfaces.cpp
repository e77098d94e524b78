// Backgrounds that stretch: text fields and group frames, drawn with their corners and edges as borders so
// that a control of any size shows them whole.

#include "resources/pictures/Look.h"
#include "resources/pictures/Painters.h"

std::vector<Image> paintField(PaintContext& context) {
    const Size2 size = context.size("size", {16, 16});
    const bool hollow = context.text("fill", "") == "none";
    const uint32_t fill = hollow ? 0 : context.colour("fill", "panel-sunken");
    const uint32_t border = context.colour("border", "line");
    Canvas canvas(size.width, size.height);
    cairo_t* cr = canvas.cr();
    roundedRect(cr, 0.5, 0.5, size.width - 1, size.height - 1, cornerRadius);
    if (!hollow) {
        setColour(cr, fill);
        cairo_fill_preserve(cr);
    }
    setColour(cr, border);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return {canvas.image()};
}
