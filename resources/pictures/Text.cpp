// Glyph strips: the text styles' pictures.

#include "resources/pictures/Painters.h"

#include "resources/compiler/GlyphStrip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

double luminance(uint32_t colour) {
    auto channel = [](uint32_t value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((colour >> 16) & 0xFF) + 0.7152 * channel((colour >> 8) & 0xFF) +
           0.0722 * channel(colour & 0xFF);
}

double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

std::vector<Image> paintStrip(PaintContext& context) {
    StripStyle style;
    const std::string face = context.text("face", "sans");
    style.face = context.fonts().face(face);
    if (!style.face) context.fail("no face \"" + face + "\" (sans, sans-bold, sans-condensed, mono, mono-bold)");
    style.pixelSize = context.real("px", 10);
    style.colour = context.colour("colour", "cream");
    style.lightHinting = context.text("hinting", "normal") == "light";
    // An outline in a second colour lets text read on light and dark surfaces alike.
    const bool outlined = !context.text("outline", "").empty();
    if (outlined) style.outline = context.colour("outline", "ink");
    // Text must read at arm's length: at least 4.5:1 against the surface it is meant for ("on").
    // With an outline, the outline's edge against the surface counts where it stands out more.
    const uint32_t surface = context.colour("on", "panel");
    const double reached =
        std::max(contrast(style.colour, surface), outlined ? contrast(style.outline, surface) : 0.0);
    if (outlined && contrast(style.colour, style.outline) < 4.5)
        context.fail("the text's contrast against its outline is below 4.5:1");
    if (reached < 4.5) {
        char ratio[16];
        std::snprintf(ratio, sizeof ratio, "%.1f", reached);
        context.fail(std::string("the text's contrast against its surface is ") + ratio + ":1, below 4.5:1");
    }
    // The table states each strip's height, so that a font or FreeType update that moves it is noticed.
    const int height = context.integer("height", 0);
    if (context.failed()) return {};
    GlyphStrip strip;
    std::string error;
    if (!renderGlyphStrip(style, strip, error)) {
        context.fail(error);
        return {};
    }
    if (static_cast<int>(strip.image.height) != height)
        context.fail("the strip is " + std::to_string(strip.image.height) + " pixels tall, the table says " +
                     std::to_string(height));
    return {strip.image};
}
