/*
 * Draws the generated pictures of a table onto one tall PNG for looking them over.
 * writeContactSheet loads the pictures, then runs layOut twice: on a measuring sheet that draws
 * nothing and adds up the height, and on a real sheet of exactly that height. layOut first shows
 * the scenes, which combine pictures through a Kit as the program's controls would, and then a
 * block for each table row, by stripBlock for fonts and pictureBlock for the rest. The blocks
 * share the sheet's vertical position, so both passes must advance it by the same amounts, and
 * pictures and table rows are matched by index.
 */
#include "resources/compiler/ContactSheet.h"

#include "resources/compiler/Canvas.h"
#include "resources/compiler/Embed.h"
#include "resources/compiler/GlyphStrip.h"
#include "resources/compiler/Tga.h"
#include "resources/compiler/Windows1252.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int sheetWidth = 1280;
constexpr int margin = 12;
constexpr uint32_t sheetColour = 0xFF0C1212;
constexpr uint32_t labelColour = 0xFFF2EEDC;
constexpr uint32_t noteColour = 0xFF81BDB7;

// The blocks are drawn one below the other. A sheet made with height 0 only measures, so that the real one
// can be made exactly as tall as its blocks.
class Sheet {
public:
    // A height of 0 still needs a valid cairo surface, hence the 1 x 1 canvas. The drawing methods
    // return early while measuring, but advance() does not, and that is what makes the first pass
    // yield the height.
    Sheet(Fonts& fonts, int height)
        : canvas_(height > 0 ? sheetWidth : 1, std::max(height, 1)), fonts_(fonts), measuring_(height <= 0) {
        setColour(canvas_.cr(), sheetColour);
        cairo_paint(canvas_.cr());
    }

    cairo_t* cr() { return canvas_.cr(); }
    int y() const { return y_; }
    void advance(int pixels) { y_ += pixels; }

    void label(int x, const std::string& text, uint32_t colour, double size = 12, bool bold = false) {
        if (measuring_) return;
        cairo_set_font_face(cr(), fonts_.cairoFace(bold ? "sans-bold" : "sans"));
        cairo_set_font_size(cr(), size);
        setColour(cr(), colour);
        // Cairo places text by its baseline, so the pen goes down by the font size to put the
        // letters below y_ instead of above it. The position itself is not advanced, which lets
        // two labels share a line.
        cairo_move_to(cr(), x, y_ + size);
        cairo_show_text(cr(), text.c_str());
    }

    // The picture at (x, y) over a swatch of the background colour, enlarged by zoom without smoothing.
    void paint(const Image& image, int x, int y, uint32_t background, int zoom = 1, int pad = 4) {
        if (measuring_) return;
        cairo_rectangle(cr(), x - pad, y - pad, image.width * zoom + 2 * pad, image.height * zoom + 2 * pad);
        setColour(cr(), background);
        cairo_fill(cr());
        cairo_surface_t* surface = surfaceFromImage(image);
        cairo_save(cr());
        // Translating before scaling keeps x and y in sheet pixels; the other way round they would
        // be multiplied by zoom as well.
        cairo_translate(cr(), x, y);
        cairo_scale(cr(), zoom, zoom);
        cairo_set_source_surface(cr(), surface, 0, 0);
        // The filter belongs to the source pattern, so it can be set only once the surface is the
        // source. Cairo's default filter would blur the enlarged pixels.
        cairo_pattern_set_filter(cairo_get_source(cr()), CAIRO_FILTER_NEAREST);
        cairo_paint(cr());
        cairo_restore(cr());
        cairo_surface_destroy(surface);
    }

    // The picture composited over what is there, as a control draws it.
    void place(const Image& image, int x, int y) {
        if (measuring_) return;
        cairo_surface_t* surface = surfaceFromImage(image);
        cairo_set_source_surface(cr(), surface, x, y);
        cairo_paint(cr());
        // The context keeps its own reference while the surface is its source; this gives up ours.
        cairo_surface_destroy(surface);
    }

    void fill(int x, int y, int width, int height, uint32_t colour) {
        if (measuring_) return;
        cairo_rectangle(cr(), x, y, width, height);
        setColour(cr(), colour);
        cairo_fill(cr());
    }

    // Meaningful once the blocks are laid out: y_ started at the top margin and the bottom one is
    // added here, so blocks of 500 px need 12 + 500 + 12 = 524.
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
    // Both cell tables are indexed by the character code and need 256 entries. Reading the text as
    // unsigned char matters where char is signed: codes from 0x80 up would otherwise become
    // negative indices.
    uint32_t width = 0;
    for (unsigned char c : text)
        width += cellWidth[c];
    // An empty text, or one of zero-width cells, still gives a picture one pixel wide, so callers
    // can place it without a special case.
    Image line(std::max(width, 1u), strip.height - 1);
    uint32_t pen = 0;
    for (unsigned char c : text) {
        // Row 0 of the strip holds the markers, so row y of the strip lands in row y - 1 of the
        // line.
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
    // Maps a pixel of the control to a pixel of the frame along one axis. With a frame of 20,
    // borders of 6 and 6 and a control of 96, pixel 3 stays 3, pixel 50 becomes 6 + 44 % 8 = 10
    // and pixel 95 becomes 20 - 1 = 19. The arithmetic is unsigned, so size must not be less than
    // last.
    auto source = [](uint32_t at, uint32_t size, uint32_t first, uint32_t last, uint32_t frameSize) {
        if (at < first) return at;
        if (at >= size - last) return frameSize - (size - at);
        // Borders that fill the whole frame leave no middle; the 1 keeps the modulus from being
        // zero.
        const uint32_t middle = std::max(1u, frameSize - first - last);
        return first + (at - first) % middle;
    };
    // Bit 0 turns on the top and bottom borders, bit 1 the left and right ones. In a direction
    // without its bit the whole frame is simply repeated.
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

// UTF-8 text, converted to Windows-1252 before it is set. The literal is broken after \x9f because
// a hex escape takes in every hex digit that follows, and the next letter, e, is one.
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
    // Without a usable marker row the cells cannot be located, so the block shrinks to one line of
    // warning and the sheet goes on with the next picture.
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
        // The 8 covers the swatch's padding of 4 above and below the line, so consecutive swatches
        // touch without overlapping.
        sheet.advance(static_cast<int>(line.height) + 8);
    }
    // Goes through the codes 0x20 to 0xFF in seven rows of 32, so that cells missing from the
    // sample texts are seen too. Codes below 0x20 are left out.
    for (int first = 0x20; first < 0x100; first += 0x20) {
        std::string codes;
        for (int c = first; c < first + 0x20; ++c)
            codes += static_cast<char>(c);
        Image line = setText(strip, cellX, cellWidth, codes);
        sheet.paint(line, x, sheet.y() + 4, background, 1, 4);
        sheet.paint(line, x + 420, sheet.y() + 4, background, 2, 4);
        // The enlarged copy beside the plain one sets the height of the row: a line of 14 px
        // advances by 14 * 2 + 8 = 36.
        sheet.advance(static_cast<int>(line.height) * 2 + 8);
    }
}

void pictureBlock(Sheet& sheet, const PictureSpec& spec, const Image& picture, uint32_t background) {
    const int count = spec.frames;
    const Image first = frameOf(picture, spec.layout, count, 0);
    const int fw = static_cast<int>(first.width);
    const int fh = static_cast<int>(first.height);
    std::vector<int> shown;
    // Long animations are thinned out to keep the sheet short: at most 24 frames, or 6 when a
    // frame is wider than 200 px.
    const int limit = std::min(count, fw > 200 ? 6 : 24);
    if (count <= limit) {
        for (int i = 0; i < count; ++i)
            shown.push_back(i);
    } else {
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
        // Starts a new row when the frame would run into the right margin. Frames 100 px wide
        // start at 20, 130, 240 and so on, and eleven fit before x + 100 passes 1268.
        if (x + fw > sheetWidth - margin) {
            x = margin + 8;
            y += fh + 12;
        }
        sheet.paint(frameOf(picture, spec.layout, count, i), x, y, background);
        x += fw + 10;
    }
    // The loop moved only the local y, so the whole block is advanced at once: the top gap and
    // finished rows as y - sheet.y(), then the last row and its gap. One row of 20 px frames takes
    // 6 + 20 + 12 = 38.
    sheet.advance(y - sheet.y() + fh + 12);
    // Small pictures again, enlarged, to see the pixel grid.
    if (fw <= 32 && fh <= 32) {
        // Frames up to 16 x 16 are enlarged four times, larger ones three times, so an enlarged
        // side stays within 96 px.
        const int zoom = fw <= 16 && fh <= 16 ? 4 : 3;
        x = margin + 8;
        y = sheet.y() + 4;
        for (int i : shown) {
            if (x + fw * zoom > sheetWidth - margin) {
                x = margin + 8;
                y += fh * zoom + 12;
            }
            // The padding is 2 here instead of 4, because the enlarged frames stand just 8 px
            // apart and the default swatches would touch.
            sheet.paint(frameOf(picture, spec.layout, count, i), x, y, background, zoom, 2);
            x += fw * zoom + 8;
        }
        sheet.advance(y - sheet.y() + fh * zoom + 12);
    }
    // Bordered backgrounds as controls show them: stretched in the directions their borders allow.
    if (spec.borders.flags != 0) {
        // A direction without borders keeps the frame's own size, since tiled would merely repeat
        // the frame there. In a stretched direction the two borders together have to fit into 96
        // or 30 px.
        const uint32_t w = (spec.borders.flags & 2) ? 96 : first.width;
        const uint32_t h = (spec.borders.flags & 1) ? 30 : first.height;
        x = margin + 8;
        y = sheet.y() + 4;
        // Takes the first frames in order, at most eight, not the spread picked above. Stretched
        // to 96 px they need 8 * 106 = 848 px, so this row has no wrapping.
        for (int i = 0; i < std::min(count, 8); ++i) {
            sheet.paint(tiled(frameOf(picture, spec.layout, count, i), spec.borders, w, h), x, y, background);
            x += static_cast<int>(w) + 10;
        }
        sheet.advance(static_cast<int>(h) + 14);
    }
}

// Pictures and strips by their table names, for the scenes that show them together as the program will.
class Kit {
public:
    // Keeps references, so the table, pictures and palette must outlive the kit. pictures[i] has
    // to belong to table[i], because one index is used for both.
    Kit(const std::vector<PictureSpec>& table, const std::vector<Image>& pictures, const Palette& palette)
        : table_(table), pictures_(pictures), palette_(palette) {}

    bool has(const char* name) const { return find(name) != nullptr; }
    // An unknown colour name shows as opaque magenta, which stands out on the sheet, and the
    // drawing continues.
    uint32_t colour(const char* token) const { return palette_.colour(token).value_or(0xFFFF00FF); }

    Image frame(const char* name, int n) const {
        const size_t i = index(name);
        return frameOf(pictures_[i], table_[i].layout, table_[i].frames, n);
    }
    // Frame n at a control's size: stretched by the picture's borders.
    Image sized(const char* name, int n, uint32_t width, uint32_t height) const {
        const size_t i = index(name);
        return tiled(frame(name, n), table_[i].borders, width, height);
    }
    Image text(const char* strip, const std::string& utf8) const {
        const Image& picture = pictures_[index(strip)];
        std::vector<uint32_t> x;
        std::vector<uint32_t> w;
        // A strip with an unreadable marker row gives a tiny picture here; its own block further
        // down carries the warning.
        if (!readMarkerRow(picture, x, w)) return Image(1, 1);
        return setText(picture, x, w, toWindows1252(utf8));
    }

private:
    const PictureSpec* find(const char* name) const {
        for (const PictureSpec& spec : table_)
            if (spec.name == name) return &spec;
        return nullptr;
    }
    // The name must exist: find returns null for an unknown one and the subtraction would then be
    // meaningless. scenes() checks the names with has() before anything gets here.
    size_t index(const char* name) const { return static_cast<size_t>(find(name) - table_.data()); }

    const std::vector<PictureSpec>& table_;
    const std::vector<Image>& pictures_;
    const Palette& palette_;
};

// A caption centred in a box, as a switch's text box draws it.
void caption(Sheet& sheet, const Kit& kit, const char* strip, const std::string& text, int x, int y, int w,
             int h) {
    // The widths are cast to int before subtracting, as unsigned arithmetic would wrap when the
    // text is wider than its box. That way such a caption sticks out on both sides. A text of 30
    // in a box of 70 starts 20 px in.
    const Image line = kit.text(strip, text);
    sheet.place(line, x + (w - static_cast<int>(line.width)) / 2,
                y + (h - static_cast<int>(line.height)) / 2);
}

// A switch with its caption; the caption of a menu button stays left of its arrow.
void button(Sheet& sheet, const Kit& kit, const char* picture, int frame, const char* strip,
            const std::string& text, int x, int y, int w, int h) {
    sheet.place(kit.sized(picture, frame, w, h), x, y);
    // Compared as a std::string because comparing two char pointers would compare addresses. A
    // menu button 66 px wide centres its caption in the left 48.
    const int arrow = std::string(picture) == "button.menu" ? 18 : 0;
    caption(sheet, kit, strip, text, x, y, w - arrow, h);
}

void headerScene(Sheet& sheet, const Kit& kit, int x, int y) {
    sheet.fill(x, y, 800, 47, kit.colour("panel-raised"));
    sheet.place(kit.frame("header.logo", 0), x, y);
    const char* buttons[] = {"header.about", "header.preferences", "header.fullscreen", "header.minimise",
                             "header.quit"};
    // Works back from the right edge: a margin of 10, five buttons of 30 and four gaps of 6 put
    // the first at x + 616. Steps of 36 bring the last one's right edge to x + 790.
    int bx = x + 800 - 10 - 5 * 30 - 4 * 6;
    // The second button is drawn from frame 2 so that a different state is seen beside the others.
    for (int i = 0; i < 5; ++i, bx += 36)
        sheet.place(kit.frame(buttons[i], i == 1 ? 2 : 0), bx, y + 10);
}

void deckScene(Sheet& sheet, const Kit& kit, int x, int y) {
    const int w = 400;
    sheet.fill(x, y, w, 150, kit.colour("panel"));
    sheet.place(kit.frame("deck.focus", 1), x + 10, y + 8);
    sheet.place(kit.text("text.label", "DECK A"), x + 38, y + 10);
    // Right-aligned texts are set first, because their width is needed to find where they start:
    // 28 px of text would go to x + 400 - 12 - 28 = x + 360.
    const Image rate = kit.text("text.label", "320K");
    sheet.place(rate, x + w - 12 - static_cast<int>(rate.width), y + 10);
    sheet.place(kit.text("text.title", "Midnight Motion (Original Mix)"), x + 10, y + 28);
    sheet.place(kit.text("text.medium", "Velvet Horizon"), x + 10, y + 46);
    sheet.place(kit.text("text.digits", "02:41.7"), x + 10, y + 64);
    sheet.place(kit.text("text.digits", "-03:12"), x + 150, y + 64);
    const Image bpm = kit.text("text.digits", "126.00");
    sheet.place(bpm, x + w - 12 - static_cast<int>(bpm.width), y + 64);
    const Image tempo = kit.text("text.label", "+2.4%  BPM");
    sheet.place(tempo, x + w - 12 - static_cast<int>(tempo.width), y + 90);
    sheet.place(kit.frame("lamp.teal", 1), x + 8, y + 88);
    sheet.place(kit.text("text.small", "CALDRIX  tracking"), x + 26, y + 89);
    // Needs a picture of at least 201 frames, as frames are counted from 0.
    sheet.place(kit.frame("deck.signal", 200), x + w - 10, y + 8);
    const int by = y + 116;
    button(sheet, kit, "button.toggle", 1, "text.caption", "PLAY", x + 10, by, 70, 20);
    button(sheet, kit, "button.push", 0, "text.caption", "LOAD", x + 86, by, 70, 20);
    button(sheet, kit, "button.toggle", 4, "text.caption", "VINYL", x + 162, by, 70, 20);
    button(sheet, kit, "button.toggle", 1, "text.caption.lit", "ANALYSE", x + 238, by, 80, 20);
    // The menu button is 2 px taller than its neighbours, and starting 1 px higher keeps their
    // centres level. The gaps are 6 px and the row ends at x + 390, leaving the same 10 px as on
    // the left.
    button(sheet, kit, "button.menu", 0, "text.caption", "MODE", x + 324, by - 1, 66, 22);
}

void browserScene(Sheet& sheet, const Kit& kit, int x, int y) {
    const int w = 560;
    const int rowHeight = 18;
    // Eight rows of 18 plus 4 px above and below. Adding a row to the table means enlarging this,
    // and the advance after the scene in scenes() too.
    sheet.fill(x, y, w, 8 * rowHeight + 8, kit.colour("panel-sunken"));
    const struct {
        int icon;
        int marker;
        const char* title;
        const char* artist;
        const char* bpm;
        int state; // 0 plain, 1 highlighted (playing), 2 selected
    } rows[] = {
        {0, -1, "Midnight Motion (Original Mix)", "Velvet Horizon", "126.00", 1},
        {-1, -1, "Ocean Drive", "Mirror Garden", "122.50", 0},
        {-1, 6, "Soleil Deep Dub", "\xc3\x89t\xc3\xa9 \xc3\x89lectrique", "123.00", 2},
        {8, -1, "Golden Hour", "Paris Echo", "125.00", 0},
        {1, -1, "Electric Garden", "Silver Pulse feat. Ana", "127.50", 1},
        {-1, 3, "Se\xc3\xb1orita Groove", "Coraz\xc3\xb3n", "124.50", 0},
        {5, 4,
         "Stra\xc3\x9f"
         "e (Dub)",
         "M\xc3\xbcller & Co", "123.00", 0},
        {-1, -1, "Berlin Morning", "Shadow Rhythm", "124.00", 0},
    };
    int ry = y + 4;
    for (const auto& r : rows) {
        const bool selected = r.state == 2;
        // The bar is 2 px lower than the row, so a strip of background separates neighbouring
        // rows. It has to be filled before the icons and texts or it would cover them.
        if (selected) sheet.fill(x, ry, w, rowHeight - 2, kit.colour("mint"));
        if (r.state == 1)
            sheet.fill(x, ry, w, rowHeight - 2, mix(kit.colour("panel-sunken"), kit.colour("bronze"), 0.5));
        if (r.icon >= 0) sheet.place(kit.frame("list.icons", r.icon), x + 2, ry);
        if (r.marker >= 0) sheet.place(kit.frame("list.icons", r.marker), x + 20, ry);
        // Text colour comes from the strip's own pixels and cannot be set while drawing, so a
        // selected row switches to another strip.
        const char* strip = selected ? "text.medium.selected" : "text.medium";
        sheet.place(kit.text(strip, r.title), x + 40, ry + 1);
        sheet.place(kit.text(strip, r.artist), x + 270, ry + 1);
        sheet.place(kit.text(strip, r.bpm), x + 470, ry + 1);
        ry += rowHeight;
    }
}

void treeScene(Sheet& sheet, const Kit& kit, int x, int y) {
    sheet.fill(x, y, 200, 8 * 18 + 8, kit.colour("panel-sunken"));
    const struct {
        int depth;
        int icon;
        const char* name;
        bool selected;
    } nodes[] = {{0, 0, "Current Playlist", false},  {0, 13, "Search Results", true},
                 {0, 12, "Track Collection", false}, {1, 10, "Genres", false},
                 {2, 2, "Deep House", false},        {0, 9, "Playlists", false},
                 {1, 1, "Friday warm-up", false},    {0, 8, "Audio CD", false}};
    int ry = y + 4;
    for (const auto& n : nodes) {
        // Each level indents by 12 px: at depth 2 the icon starts at x + 28 and the name 19 px
        // further, at x + 47.
        const int nx = x + 4 + n.depth * 12;
        sheet.place(kit.frame("tree.icons", n.icon), nx, ry);
        const Image name = kit.text(n.selected ? "text.medium.selected" : "text.medium", n.name);
        // The highlight covers just the name, not the whole row as in the browser list, so the
        // text has to be set first to learn its width.
        if (n.selected)
            sheet.fill(nx + 19, ry, static_cast<int>(name.width), static_cast<int>(name.height),
                       kit.colour("mint"));
        sheet.place(name, nx + 19, ry + 1);
        ry += 18;
    }
}

void menuScene(Sheet& sheet, const Kit& kit, int x, int y) {
    const char* items[] = {"Edit BPM", "Unload Deck", "Add to Playlist", "Analyse"};
    const int itemHeight = 14;
    const int w = 130;
    // A black box 1 px down and right, drawn first; the menu covers all but its right and bottom
    // edges, which remain as a shadow.
    sheet.fill(x + 1, y + 1, w, 4 * itemHeight + 8, 0xFF000000);
    sheet.fill(x, y, w, 4 * itemHeight + 8, kit.colour("menu"));
    for (int i = 0; i < 4; ++i) {
        if (i == 1) sheet.fill(x + 4, y + 4 + i * itemHeight, w - 8, itemHeight, kit.colour("mint"));
        sheet.place(kit.text("text.small.selected", items[i]), x + 12, y + 5 + i * itemHeight);
    }
}

// Dialogs keep the grey background and dark text; editable fields are dark wells with light text, whose
// selection shows as a light tint (text styles 7 and 28).
void dialogScene(Sheet& sheet, const Kit& kit, int x, int y) {
    sheet.fill(x, y, 400, 116, kit.colour("dialog"));
    sheet.place(kit.text("text.dialog", "Playlists directory:"), x + 12, y + 12);
    sheet.place(kit.sized("field", 0, 300, 22), x + 12, y + 32);
    // The path is set in three pieces, with tx moved on by the width of each, so that the tint can
    // be laid exactly under the middle one and the whole still reads as one text.
    const Image before = kit.text("text.medium", "C:\\home\\ana\\");
    const Image selected = kit.text("text.medium", "Music");
    const Image after = kit.text("text.medium", "\\Playlists");
    int tx = x + 18;
    sheet.place(before, tx, y + 36);
    tx += static_cast<int>(before.width);
    sheet.fill(tx, y + 36, static_cast<int>(selected.width), static_cast<int>(selected.height), 0xFF658A8E);
    sheet.place(selected, tx, y + 36);
    tx += static_cast<int>(selected.width);
    sheet.place(after, tx, y + 36);
    button(sheet, kit, "button.push", 0, "text.body", "...", x + 320, y + 32, 68, 22);
    sheet.place(kit.frame("check", 1), x + 12, y + 62);
    sheet.place(kit.text("text.dialog", "Remember this folder"), x + 30, y + 62);
    button(sheet, kit, "button.push", 2, "text.body", "OK", x + 232, y + 84, 76, 22);
    button(sheet, kit, "button.push", 0, "text.body", "Cancel", x + 314, y + 84, 76, 22);
}

void progressScene(Sheet& sheet, const Kit& kit, int x, int y) {
    sheet.fill(x, y, 520, 100, kit.colour("dialog"));
    sheet.place(kit.text("text.dialog", "Preparing operation..."), x + 16, y + 14);
    // Frame 160 shows the bar part of the way, and the picture must therefore have at least 161
    // frames.
    sheet.place(kit.frame("progress", 160), x + 16, y + 40);
    button(sheet, kit, "button.push", 0, "text.body", "Cancel", x + 428, y + 66, 76, 22);
}

// How the pictures look together, drawn as the program's controls would draw them.
void scenes(Sheet& sheet, const Kit& kit) {
    // Has to list every picture name the scenes use, because Kit looks names up without checking.
    // A picture newly used in a scene must be added here too.
    const char* needed[] = {"header.logo",
                            "header.about",
                            "header.preferences",
                            "header.fullscreen",
                            "header.minimise",
                            "header.quit",
                            "deck.focus",
                            "text.label",
                            "text.title",
                            "text.medium",
                            "text.medium.selected",
                            "text.digits",
                            "text.small",
                            "lamp.teal",
                            "deck.signal",
                            "button.toggle",
                            "button.push",
                            "button.menu",
                            "text.caption",
                            "text.caption.lit",
                            "list.icons",
                            "tree.icons",
                            "text.small.selected",
                            "text.dialog",
                            "field",
                            "text.body",
                            "check",
                            "progress"};
    for (const char* name : needed)
        if (!kit.has(name)) return;
    sheet.label(margin, "Together: header, deck, browser list and tree, menu, dialogs", labelColour, 12,
                true);
    sheet.advance(20);
    headerScene(sheet, kit, margin, sheet.y());
    // The scenes do not advance the sheet themselves; the steps here are the height of the tallest
    // scene in the row plus a gap: 47 + 8 for the header, 150 + 8 for the deck row, 152 + 8 for
    // the lists.
    sheet.advance(55);
    deckScene(sheet, kit, margin, sheet.y());
    menuScene(sheet, kit, margin + 420, sheet.y());
    dialogScene(sheet, kit, margin + 580, sheet.y());
    sheet.advance(158);
    browserScene(sheet, kit, margin, sheet.y());
    treeScene(sheet, kit, margin + 570, sheet.y());
    sheet.advance(160);
    progressScene(sheet, kit, margin, sheet.y());
    sheet.advance(116);
}

// Run once to measure and once to draw, so nothing here may depend on which of the two it is. The
// result tells whether the height stays below the limit.
bool layOut(Sheet& sheet, const std::vector<PictureSpec>& table, const std::vector<Image>& pictures,
            const Palette& palette) {
    sheet.label(margin,
                "SelvaneCX pictures: " + std::to_string(table.size()) + " from resources/pictures.txt",
                labelColour, 16, true);
    sheet.advance(28);
    scenes(sheet, Kit(table, pictures, palette));
    for (size_t i = 0; i < table.size(); ++i) {
        const PictureSpec& spec = table[i];
        const Image& picture = pictures[i];
        const std::string* on = spec.argument("on");
        // A picture may name the colour it is meant to lie on with its "on" argument; otherwise
        // the panel colour is used. The fixed colour covers a name the palette does not know.
        const uint32_t background = palette.colour(on ? *on : "panel").value_or(0xFF1E2A2A);
        const Image first = frameOf(picture, spec.layout, spec.frames, 0);
        sheet.label(margin, std::to_string(spec.id) + "  " + spec.name, labelColour, 12, true);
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
    // A height of exactly 32000 already counts as too tall. Cairo's image surfaces themselves end
    // at 32767 px, so the limit also keeps the real canvas possible.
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
        // The first picture that cannot be read or decoded ends the run before any output is
        // written, and error names its path.
        if (!readWholeFile(path, bytes) || !decodeTga(bytes, picture)) {
            error = path + ": missing or unreadable";
            return false;
        }
        // Added in table order, which keeps pictures[i] paired with table[i] for layOut and Kit.
        pictures.push_back(std::move(picture));
    }
    Sheet measure(fonts, 0);
    if (!layOut(measure, table, pictures, palette)) {
        error = "the contact sheet would be taller than a PNG viewer takes";
        return false;
    }
    Sheet sheet(fonts, measure.height());
    // The result needs no check: the same input has just been measured and found within the limit.
    layOut(sheet, table, pictures, palette);
    if (!sheet.write(output)) {
        error = output + ": cannot be written";
        return false;
    }
    return true;
}
