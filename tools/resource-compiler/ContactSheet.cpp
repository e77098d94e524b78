/*
 * Draws every picture of the table, with its name and properties, onto one tall PNG for looking
 * over. All pictures are decoded first, then the same layout runs twice: once on a sheet that only
 * adds up heights, and once on a real sheet made exactly that tall. Font strips are shown as lines
 * of set text, other pictures as frames at real size, enlarged when small, and stretched when they
 * have borders. Both passes must move down by the same amounts, so no step in the layout may
 * depend on whether the sheet is measuring.
 */
#include "tools/resource-compiler/ContactSheet.h"

#include "tools/resource-compiler/Canvas.h"
#include "tools/resource-compiler/Embed.h"
#include "tools/resource-compiler/GlyphStrip.h"
#include "tools/resource-compiler/Tga.h"
#include "tools/resource-compiler/Windows1252.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int sheetWidth = 1280;
// Serves as the left edge, the right limit for wrapping, and the space above the first and below
// the last block.
constexpr int margin = 12;
constexpr uint32_t sheetColour = 0xFF0C1212;
constexpr uint32_t labelColour = 0xFFF2EEDC;
constexpr uint32_t noteColour = 0xFF81BDB7;

// The blocks are drawn one below the other. A sheet made with height 0 only measures, so that the real one
// can be made exactly as tall as its blocks.
class Sheet {
public:
    // A measuring sheet still gets a canvas of 1 x 1. The canvas is initialised before measuring_,
    // in the order of declaration, so its size has to be chosen from the height itself.
    Sheet(Fonts& fonts, int height)
        : canvas_(height > 0 ? sheetWidth : 1, std::max(height, 1)), fonts_(fonts), measuring_(height <= 0) {
        setColour(canvas_.cr(), sheetColour);
        cairo_paint(canvas_.cr());
    }

    cairo_t* cr() { return canvas_.cr(); }
    int y() const { return y_; }
    // Only this moves the position, and it works while measuring too. Labels and pictures leave y
    // alone, so a block must advance past what it has drawn.
    void advance(int pixels) { y_ += pixels; }

    void label(int x, const std::string& text, uint32_t colour, double size = 12, bool bold = false) {
        if (measuring_) return;
        cairo_set_font_face(cr(), fonts_.cairoFace(bold ? "sans-bold" : "sans"));
        cairo_set_font_size(cr(), size);
        setColour(cr(), colour);
        // Cairo places text by its baseline, so the size is added to keep the letters below y: at
        // y 40 and size 12 the baseline is 52.
        cairo_move_to(cr(), x, y_ + size);
        cairo_show_text(cr(), text.c_str());
    }

    // The picture at (x, y) over a swatch of the background colour, enlarged by zoom without smoothing.
    void paint(const Image& image, int x, int y, uint32_t background, int zoom = 1, int pad = 4) {
        if (measuring_) return;
        // The swatch reaches pad pixels beyond the enlarged picture on each side: 10 x 8 at zoom 2
        // with pad 4 fills 28 x 24.
        cairo_rectangle(cr(), x - pad, y - pad, image.width * zoom + 2 * pad, image.height * zoom + 2 * pad);
        setColour(cr(), background);
        cairo_fill(cr());
        cairo_surface_t* surface = surfaceFromImage(image);
        // Keeps the shift and the scale from acting on later drawing.
        cairo_save(cr());
        cairo_translate(cr(), x, y);
        cairo_scale(cr(), zoom, zoom);
        cairo_set_source_surface(cr(), surface, 0, 0);
        // The filter belongs to the source pattern, so it can only be set once the surface has
        // become the source. Nearest keeps each pixel a sharp square.
        cairo_pattern_set_filter(cairo_get_source(cr()), CAIRO_FILTER_NEAREST);
        cairo_paint(cr());
        cairo_restore(cr());
        cairo_surface_destroy(surface);
    }

    // Meaningful only after the layout has run, when y stands below the last block.
    int height() const { return y_ + margin; }
    bool write(const std::string& path) {
        return cairo_surface_write_to_png(cairo_get_target(cr()), path.c_str()) == CAIRO_STATUS_SUCCESS;
    }

private:
    Canvas canvas_;
    Fonts& fonts_;
    bool measuring_;
    int y_ = margin;
};

// Text set the way the program's bitmap fonts set it: cell after cell from the strip, marker row left out.
Image setText(const Image& strip, const std::vector<uint32_t>& cellX, const std::vector<uint32_t>& cellWidth,
              const std::string& text) {
    // The width is added up first because the image is made in one piece. Cells 5, 7 and 4 wide
    // give a line of 16 pixels with cells starting at 0, 5 and 12; an empty text still gives one
    // column.
    uint32_t width = 0;
    for (unsigned char c : text)
        width += cellWidth[c];
    Image line(std::max(width, 1u), strip.height - 1);
    uint32_t pen = 0;
    // Unsigned, so that codes from 0x80 up index cells 128 to 255 instead of becoming negative.
    for (unsigned char c : text) {
        for (uint32_t y = 1; y < strip.height; ++y)
            for (uint32_t x = 0; x < cellWidth[c]; ++x)
                line.at(pen + x, y - 1) = strip.at(cellX[c] + x, y);
        pen += cellWidth[c];
    }
    return line;
}

// The frame stretched to a control of the given size as the program draws a bordered background: the
// borders kept, the middle repeated.
Image tiled(const Image& frame, const PictureBorders& b, uint32_t width, uint32_t height) {
    // Finds the frame pixel for a target pixel along one axis. With a frame of 10, borders of 3
    // and 3 and a target of 20, pixel 2 stays 2, pixel 18 counts from the far end and gives 8, and
    // pixel 9 falls in the repeated middle of 4 and gives 3 + 6 % 4 = 5.
    auto source = [](uint32_t at, uint32_t size, uint32_t first, uint32_t last, uint32_t frameSize) {
        if (at < first) return at;
        if (at >= size - last) return frameSize - (size - at);
        // Borders that use up the whole frame leave a middle of 0, which must not become a
        // divisor.
        const uint32_t middle = std::max(1u, frameSize - first - last);
        return first + (at - first) % middle;
    };
    // Bit 0 keeps the top and bottom borders, bit 1 the left and right ones. In a direction
    // without its bit the whole frame is repeated.
    const bool rows = b.flags & 1;
    const bool columns = b.flags & 2;
    Image out(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t sx = columns ? source(x, width, b.left, b.right, frame.width) : x % frame.width;
            const uint32_t sy = rows ? source(y, height, b.top, b.bottom, frame.height) : y % frame.height;
            out.at(x, y) = frame.at(sx, sy);
        }
    return out;
}

// UTF-8 text, converted to Windows-1252 before it is set. One literal is split before an "e"
// because a hex escape takes in every hex digit that follows, and the letter would become part of
// the code.
const char* const samples[] = {
    "SelvaneCX  126.00 BPM  +2.4%  02:41.7  -03:12  320K  Deck A",
    "Midnight Motion (Original Mix) \xe2\x80\x94 Velvet Horizon feat. Ana",
    "Se\xc3\xb1orita Groove \xc2\xb7 Stra\xc3\x9f"
    "e (Dub) \xc2\xb7 M\xc3\xbcller & Co \xc2\xb7 \xc3\x89t\xc3\xa9 "
    "\xc3\x89lectrique \xc2\xb7 \xc3\x85ngstr\xc3\xb6m \xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x82\xac 9,99 "
    "\xe2\x84\xa2",
};

void stripBlock(Sheet& sheet, const PictureSpec& spec, const Image& strip, uint32_t background) {
    std::vector<uint32_t> cellX;
    std::vector<uint32_t> cellWidth;
    // Without a usable marker row there are no cells to set text from, so a message takes the
    // place of the block.
    if (!readMarkerRow(strip, cellX, cellWidth)) {
        sheet.label(margin, "marker row does not hold 256 markers", 0xFFE63200);
        sheet.advance(18);
        return;
    }
    (void)spec;
    const int x = margin + 8;
    for (const char* sample : samples) {
        Image line = setText(strip, cellX, cellWidth, toWindows1252(sample));
        sheet.paint(line, x, sheet.y() + 4, background, 1, 4);
        sheet.advance(static_cast<int>(line.height) + 8);
    }
    // Seven rows of 32 codes, from 0x20 to 0xFF; the codes below 0x20 are not shown.
    for (int first = 0x20; first < 0x100; first += 0x20) {
        std::string codes;
        for (int c = first; c < first + 0x20; ++c)
            codes += static_cast<char>(c);
        Image line = setText(strip, cellX, cellWidth, codes);
        sheet.paint(line, x, sheet.y() + 4, background, 1, 4);
        sheet.paint(line, x + 420, sheet.y() + 4, background, 2, 4);
        // The copy at double size on the right is the taller one, so it decides the step.
        sheet.advance(static_cast<int>(line.height) * 2 + 8);
    }
}

void pictureBlock(Sheet& sheet, const PictureSpec& spec, const Image& picture, uint32_t background) {
    const int count = spec.frames;
    // The first frame gives the size used to place all the others.
    const Image first = frameOf(picture, spec.layout, count, 0);
    const int fw = static_cast<int>(first.width);
    const int fh = static_cast<int>(first.height);
    std::vector<int> shown;
    const int limit = std::min(count, fw > 200 ? 6 : 24);
    if (count <= limit) {
        for (int i = 0; i < count; ++i)
            shown.push_back(i);
    } else {
        // Spreads the choice evenly and always includes the first and last frame: 11 frames with a
        // limit of 6 show 0, 2, 4, 6, 8 and 10. As count is above the limit here, the steps are
        // longer than 1 and no frame comes twice.
        for (int i = 0; i < limit; ++i)
            shown.push_back(static_cast<int>(std::lround(double(i) * (count - 1) / (limit - 1))));
        std::string which = "frames shown:";
        for (int i : shown)
            which += " " + std::to_string(i);
        sheet.label(margin + 8, which, noteColour, 10);
        sheet.advance(14);
    }
    int x = margin + 8;
    int y = sheet.y() + 6;
    for (int i : shown) {
        // Starts a new row when the frame would pass the right margin. Frames 200 wide start at
        // 20, 230, 440, 650 and 860; a sixth at 1070 would end at 1270, beyond 1268.
        if (x + fw > sheetWidth - margin) {
            x = margin + 8;
            y += fh + 12;
        }
        sheet.paint(frameOf(picture, spec.layout, count, i), x, y, background);
        x += fw + 10;
    }
    // y is the top of the last row here, so the step covers the earlier rows and that row's own
    // height.
    sheet.advance(y - sheet.y() + fh + 12);
    // Small pictures again, enlarged, to see the pixel grid.
    if (fw <= 32 && fh <= 32) {
        // Up to 16 x 16 grows four times, to at most 64 pixels; up to 32 x 32 three times, to at
        // most 96.
        const int zoom = fw <= 16 && fh <= 16 ? 4 : 3;
        x = margin + 8;
        y = sheet.y() + 4;
        for (int i : shown) {
            if (x + fw * zoom > sheetWidth - margin) {
                x = margin + 8;
                y += fh * zoom + 12;
            }
            sheet.paint(frameOf(picture, spec.layout, count, i), x, y, background, zoom, 2);
            x += fw * zoom + 8;
        }
        sheet.advance(y - sheet.y() + fh * zoom + 12);
    }
    // Bordered backgrounds as controls show them: stretched in the directions their borders allow.
    if (spec.borders.flags != 0) {
        // A direction without its border bit keeps the frame's own size, so the picture appears
        // there once, unrepeated.
        const uint32_t w = (spec.borders.flags & 2) ? 96 : first.width;
        const uint32_t h = (spec.borders.flags & 1) ? 30 : first.height;
        x = margin + 8;
        y = sheet.y() + 4;
        for (int i = 0; i < std::min(count, 8); ++i) {
            sheet.paint(tiled(frameOf(picture, spec.layout, count, i), spec.borders, w, h), x, y, background);
            x += static_cast<int>(w) + 10;
        }
        sheet.advance(static_cast<int>(h) + 14);
    }
}

// The pictures must stand in the same order as the table, since both are read with one index.
bool layOut(Sheet& sheet, const std::vector<PictureSpec>& table, const std::vector<Image>& pictures,
            const Palette& palette) {
    sheet.label(margin,
                "SelvaneCX pictures: " + std::to_string(table.size()) + " from resources/pictures.txt",
                labelColour, 16, true);
    sheet.advance(28);
    for (size_t i = 0; i < table.size(); ++i) {
        const PictureSpec& spec = table[i];
        const Image& picture = pictures[i];
        const std::string* on = spec.argument("on");
        // A picture is shown on the colour it names with "on", otherwise on "panel"; the fixed
        // colour steps in when the palette does not know the name.
        const uint32_t background = palette.colour(on ? *on : "panel").value_or(0xFF1E2A2A);
        const Image first = frameOf(picture, spec.layout, spec.frames, 0);
        sheet.label(margin, std::to_string(spec.id) + "  " + spec.name, labelColour, 12, true);
        // Shares its line with the name, as labels do not move y; the advance follows after both.
        sheet.label(margin + 230,
                    spec.painter + ", " + describeProperties(spec) + ", frame " +
                        std::to_string(first.width) + " x " + std::to_string(first.height) +
                        (on ? ", on " + *on : ""),
                    noteColour, 11);
        sheet.advance(18);
        if (spec.painter == "strip")
            stripBlock(sheet, spec, picture, background);
        else
            pictureBlock(sheet, spec, picture, background);
        sheet.advance(10);
    }
    // The measuring pass gets this answer before any large canvas is made.
    return sheet.height() < 32000;
}

} // namespace

bool writeContactSheet(const std::vector<PictureSpec>& table, const Palette& palette, Fonts& fonts,
                       const std::string& pictureDir, const std::string& output, std::string& error) {
    std::vector<Image> pictures;
    for (const PictureSpec& spec : table) {
        std::vector<unsigned char> bytes;
        Image picture;
        const std::string path = pictureDir + "/" + generatedPicturePath(spec.id);
        // The first picture that cannot be read or decoded ends the work, with its path in error
        // and no sheet written.
        if (!readWholeFile(path, bytes) || !decodeTga(bytes, picture)) {
            error = path + ": missing or unreadable";
            return false;
        }
        pictures.push_back(std::move(picture));
    }
    Sheet measure(fonts, 0);
    if (!layOut(measure, table, pictures, palette)) {
        error = "the contact sheet would be taller than a PNG viewer takes";
        return false;
    }
    Sheet sheet(fonts, measure.height());
    // The result needs no test: the same input gives the same height, which the measuring pass has
    // already accepted.
    layOut(sheet, table, pictures, palette);
    if (!sheet.write(output)) {
        error = output + ": cannot be written";
        return false;
    }
    return true;
}
