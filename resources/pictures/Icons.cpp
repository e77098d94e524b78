// The browser's icons, 16 x 16 on the pixel grid: the list's row icons (deck A and B, missing, locked,
// member, preview, played) and the tree's node icons (lists, folders, drives, discs, the collection).

#include "resources/pictures/Look.h"
#include "resources/pictures/Painters.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Colours shared by the drawings of one paintIcons call, looked up once in the constructor. The
// last argument of mix is the share of its second colour, so folder is 70 percent gold and 30
// percent bronze.
struct Ink {
    uint32_t teal, gold, bronze, cream, ink, warn, line, panel, folder, folderEdge, muted;
    explicit Ink(PaintContext& c)
        : teal(c.token("teal-light")), gold(c.token("gold")), bronze(c.token("bronze")),
          cream(c.token("cream")), ink(c.token("ink")), warn(c.token("warn")), line(c.token("line")),
          panel(c.token("panel")), folder(mix(c.token("gold"), c.token("bronze"), 0.3)),
          folderEdge(mix(c.token("bronze"), 0xFF000000, 0.2)),
          muted(mix(c.token("line"), c.token("cream"), 0.35)) {}
};

void fillRect(cairo_t* cr, double x, double y, double w, double h, uint32_t colour) {
    cairo_rectangle(cr, x, y, w, h);
    setColour(cr, colour);
    cairo_fill(cr);
}

// Cairo centres a stroke on its path, so the path runs half a pixel inside the box to keep the
// line sharp. With x 3 and w 10 it runs from 3.5 to 12.5 and paints columns 3 to 12, the same
// extent fillRect would cover.
void strokeRect(cairo_t* cr, double x, double y, double w, double h, uint32_t colour) {
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    setColour(cr, colour);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The tab and body are filled first, then outlined along half-pixel points so that the outline
// covers their outermost pixels. The light line comes last and spans only columns 2 to 13, between
// the outline's sides at columns 1 and 14.
void folderShape(cairo_t* cr, const Ink& k) {
    fillRect(cr, 1, 3, 6, 2, k.folder);
    fillRect(cr, 1, 4, 14, 10, k.folder);
    cairo_move_to(cr, 1.5, 13.5);
    cairo_line_to(cr, 1.5, 3.5);
    cairo_line_to(cr, 6.5, 3.5);
    cairo_line_to(cr, 7.5, 4.5);
    cairo_line_to(cr, 14.5, 4.5);
    cairo_line_to(cr, 14.5, 13.5);
    cairo_close_path(cr);
    setColour(cr, k.folderEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    fillRect(cr, 2, 6, 12, 1, mix(k.folder, 0xFFFFFFFF, 0.35));
}

// Both circles run the same way, so only the even-odd rule leaves the inner one as a hole. The
// fill keeps the path so that the stroke edges rim and hole together. The winding rule is put back
// for shapes drawn later on the same canvas.
void disc(cairo_t* cr, double cx, double cy, double r, uint32_t colour, uint32_t edge) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    // Without a new subpath, cairo_arc would join the rim to the hole with a straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, 1.5, 0, 2 * M_PI);
    setColour(cr, colour);
    cairo_fill_preserve(cr);
    setColour(cr, edge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// The round caps reach one pixel past the end points, so the tick spans x from 2 to 14. Width, cap
// and join stay set on the context afterwards.
void check(cairo_t* cr, uint32_t colour) {
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 3, 8.5);
    cairo_line_to(cr, 6.5, 12);
    cairo_line_to(cr, 13, 4.5);
    setColour(cr, colour);
    cairo_stroke(cr);
}

// The square covers 1 to 15, which leaves a one-pixel margin for withHalo at the 16 x 16 size, and
// the letter is centred on its middle, 8, 8.
void badge(cairo_t* cr, PaintContext& context, const std::string& letter, uint32_t face, uint32_t ink) {
    roundedRect(cr, 1, 1, 14, 14, 3);
    setColour(cr, face);
    cairo_fill(cr);
    showTextCentred(cr, context, "sans-bold", 11, 8, 8, letter, ink);
}

using IconDraw = std::function<void(cairo_t*, PaintContext&, const Ink&)>;

// The position in this list is the frame number, since paintIcons makes one frame per entry in
// order. The empty drawings at 2 and 7 must stay, or the icons after them would move to other
// numbers. The list is built once; colours arrive with each call, so none are kept in it.
const std::vector<IconDraw>& listIcons() {
    static const std::vector<IconDraw> icons = {
        // 0 loaded into deck A, 1 into deck B
        [](cairo_t* cr, PaintContext& c, const Ink& k) { badge(cr, c, "A", k.gold, k.ink); },
        [](cairo_t* cr, PaintContext& c, const Ink& k) { badge(cr, c, "B", k.teal, k.ink); },
        // 2 has no meaning
        [](cairo_t*, PaintContext&, const Ink&) {},
        // 3 the file is missing
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            cairo_move_to(cr, 8, 1);
            cairo_line_to(cr, 15, 14);
            cairo_line_to(cr, 1, 14);
            cairo_close_path(cr);
            setColour(cr, k.warn);
            cairo_fill(cr);
            fillRect(cr, 7, 5, 2, 5, 0xFFFFFFFF);
            fillRect(cr, 7, 11, 2, 2, 0xFFFFFFFF);
        },
        // 4 locked
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            // Angles grow clockwise because y points down, so this arc runs from the left over the
            // top to the right. The left leg is a second subpath, and both legs end at y 8, where
            // the body begins.
            cairo_arc(cr, 8, 7, 3.5, M_PI, 2 * M_PI);
            cairo_line_to(cr, 11.5, 8);
            cairo_move_to(cr, 4.5, 8);
            cairo_line_to(cr, 4.5, 7);
            setColour(cr, k.cream);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            fillRect(cr, 3, 8, 10, 7, k.cream);
            fillRect(cr, 7, 10, 2, 3, k.ink);
        },
        // 5 member
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            cairo_move_to(cr, 8, 3);
            cairo_line_to(cr, 13, 8);
            cairo_line_to(cr, 8, 13);
            cairo_line_to(cr, 3, 8);
            cairo_close_path(cr);
            setColour(cr, k.teal);
            cairo_fill(cr);
        },
        // 6 on the preview deck
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            cairo_arc(cr, 8, 9, 5.5, M_PI, 2 * M_PI);
            setColour(cr, k.teal);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            fillRect(cr, 2, 9, 3, 5, k.teal);
            fillRect(cr, 11, 9, 3, 5, k.teal);
        },
        // 7 has no meaning
        [](cairo_t*, PaintContext&, const Ink&) {},
        // 8 played
        [](cairo_t* cr, PaintContext&, const Ink& k) { check(cr, k.muted); },
    };
    return icons;
}

// As in listIcons, the position is the frame number. The open and closed forms do not come in one
// order: the browse entry has open first (2, 3), while the folder (9, 10) and the collection (11,
// 12) have closed first.
const std::vector<IconDraw>& treeIcons() {
    static const std::vector<IconDraw> icons = {
        // 0 the current playlist
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            for (int y : {3, 7, 11})
                fillRect(cr, 1, y, 8, 2, k.teal);
            cairo_move_to(cr, 10, 4);
            cairo_line_to(cr, 15, 8);
            cairo_line_to(cr, 10, 12);
            cairo_close_path(cr);
            setColour(cr, k.gold);
            cairo_fill(cr);
        },
        // 1 a playlist file or a case
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            strokeRect(cr, 3, 1, 10, 14, k.teal);
            for (int y : {4, 7, 10})
                fillRect(cr, 5, y, 6, 1, k.teal);
        },
        // 2 a browse entry, open; 3 closed
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            roundedRect(cr, 3, 3, 10, 10, 2);
            setColour(cr, k.teal);
            cairo_fill(cr);
        },
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            // The path from 3.5 to 12.5 plus half the line width covers 3 to 13, the same square
            // as the filled form, so the icon keeps its size when it changes state.
            roundedRect(cr, 3.5, 3.5, 9, 9, 2);
            setColour(cr, k.teal);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        },
        // 4 a removable drive: a stick with its plug
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            fillRect(cr, 5, 1, 6, 4, k.line);
            fillRect(cr, 6, 2, 1, 1, k.cream);
            fillRect(cr, 9, 2, 1, 1, k.cream);
            roundedRect(cr, 4, 5, 8, 10, 1.5);
            setColour(cr, k.cream);
            cairo_fill(cr);
            fillRect(cr, 6, 11, 4, 2, k.ink);
        },
        // 5 a CD drive: a drive with a disc in its tray
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            roundedRect(cr, 1.5, 6.5, 13, 7, 1.5);
            setColour(cr, mix(k.cream, k.panel, 0.7));
            cairo_fill_preserve(cr);
            setColour(cr, k.cream);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            fillRect(cr, 3, 10, 5, 1, k.cream);
            // Drawn last so that the disc, which reaches down to about y 8.5, covers the drive's
            // top edge at 6.5.
            disc(cr, 11.5, 5, 3.5, mix(k.gold, k.panel, 0.35), k.gold);
        },
        // 6 a fixed drive
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            roundedRect(cr, 1.5, 4.5, 13, 8, 1.5);
            setColour(cr, mix(k.cream, k.panel, 0.7));
            cairo_fill_preserve(cr);
            setColour(cr, k.cream);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            fillRect(cr, 3, 9, 6, 1, k.cream);
            fillRect(cr, 11, 8, 2, 2, k.teal);
        },
        // 7 a network drive: a drive on a wire between two nodes
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            roundedRect(cr, 1.5, 1.5, 13, 7, 1.5);
            setColour(cr, mix(k.cream, k.panel, 0.7));
            cairo_fill_preserve(cr);
            setColour(cr, k.cream);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            fillRect(cr, 11, 4, 2, 2, k.teal);
            fillRect(cr, 7, 9, 2, 4, k.cream);
            fillRect(cr, 1, 13, 14, 1, k.cream);
            // The nodes are painted after the wire and cover both its ends.
            fillRect(cr, 0, 12, 3, 3, k.teal);
            fillRect(cr, 13, 12, 3, 3, k.teal);
        },
        // 8 an audio CD
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            disc(cr, 8, 8, 6.5, mix(k.gold, k.panel, 0.35), k.gold);
            // From 207 to 261 degrees clockwise is the upper left, midway between hole and rim.
            // The stroke that ends disc has cleared the path, so no line leads into this arc.
            cairo_arc(cr, 8, 8, 4.5, 1.15 * M_PI, 1.45 * M_PI);
            setColour(cr, withAlpha(0xFFFFFFFF, 0.7));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        },
        // 9 a folder, 10 an open folder
        [](cairo_t* cr, PaintContext&, const Ink& k) { folderShape(cr, k); },
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            fillRect(cr, 1, 3, 6, 2, k.folderEdge);
            fillRect(cr, 1, 4, 13, 10, k.folderEdge);
            // The front is as wide at the bottom as at the top but sits 3 pixels further left
            // there, which makes it lean open over the darker back.
            cairo_move_to(cr, 3.5, 7.5);
            cairo_line_to(cr, 15.5, 7.5);
            cairo_line_to(cr, 13.5, 14.5);
            cairo_line_to(cr, 0.5, 14.5);
            cairo_close_path(cr);
            setColour(cr, k.folder);
            cairo_fill_preserve(cr);
            setColour(cr, k.folderEdge);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        },
        // 11 the collection, 12 the collection open: a record crate
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            for (int x : {3, 6, 9, 12})
                fillRect(cr, x, 4, 1, 3, k.cream);
            // The crate is painted over the records, hiding their last row, so they seem to stand
            // inside it.
            fillRect(cr, 1, 6, 14, 9, k.bronze);
            strokeRect(cr, 1, 6, 14, 9, mix(k.gold, k.bronze, 0.4));
            fillRect(cr, 5, 9, 6, 2, mix(k.bronze, 0xFF000000, 0.45));
        },
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            fillRect(cr, 3, 1, 4, 8, k.teal);
            fillRect(cr, 7, 2, 4, 7, k.gold);
            fillRect(cr, 10, 3, 4, 6, k.cream);
            // The three sleeves all end at y 9, behind the crate, and show 5, 4 and 3 rows above
            // its top at y 6.
            fillRect(cr, 1, 6, 14, 9, k.bronze);
            strokeRect(cr, 1, 6, 14, 9, mix(k.gold, k.bronze, 0.4));
            fillRect(cr, 5, 9, 6, 2, mix(k.bronze, 0xFF000000, 0.45));
        },
        // 13 search results
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            cairo_arc(cr, 6.5, 6.5, 4.5, 0, 2 * M_PI);
            setColour(cr, k.cream);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            // The handle starts about 4.95 from the lens centre, inside the ring's 3.5 to 5.5, so
            // no gap shows. Its round cap ends at 15.75, still within the 16 units.
            cairo_move_to(cr, 10, 10);
            cairo_line_to(cr, 14.5, 14.5);
            cairo_set_line_width(cr, 2.5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        },
        // 14 the desktop
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            fillRect(cr, 2, 3, 12, 8, mix(k.teal, k.panel, 0.55));
            strokeRect(cr, 1, 2, 14, 10, k.cream);
            fillRect(cr, 7, 12, 2, 2, k.cream);
            fillRect(cr, 4, 14, 8, 1, k.cream);
        },
        // 15 the music folder
        [](cairo_t* cr, PaintContext&, const Ink& k) {
            folderShape(cr, k);
            cairo_arc(cr, 7, 11, 1.8, 0, 2 * M_PI);
            setColour(cr, k.ink);
            cairo_fill(cr);
            fillRect(cr, 8, 6, 1.2, 5, k.ink);
            fillRect(cr, 8, 6, 3, 1.2, k.ink);
        },
    };
    return icons;
}

// A soft dark edge one pixel around the ink: invisible on the dark surfaces, it keeps an icon readable on a
// light selection (mint) drawn under a selected row.
Image withHalo(const Image& icon, uint32_t colour, double strength) {
    // The halo goes to a separate image because each pixel looks at its neighbours' original
    // alpha; written in place, the edge would feed on itself and spread.
    Image out(icon.width, icon.height);
    for (uint32_t y = 0; y < icon.height; ++y)
        for (uint32_t x = 0; x < icon.width; ++x) {
            uint32_t around = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = static_cast<int>(x) + dx;
                    const int ny = static_cast<int>(y) + dy;
                    if (nx < 0 || ny < 0 || nx >= static_cast<int>(icon.width) ||
                        ny >= static_cast<int>(icon.height))
                        continue;
                    // The strongest alpha in the 3 x 3 block, the pixel itself included, decides
                    // the halo; neighbours outside the image are skipped.
                    around = std::max(around, icon.at(nx, ny) >> 24);
                }
            const uint32_t halo = static_cast<uint32_t>(around * strength);
            const uint32_t ink = icon.at(x, y);
            const double a = (ink >> 24) / 255.0;
            // The halo lies under the ink, so it only fills what the ink leaves open. At strength
            // 0.7 beside an opaque pixel, halo is 178: an empty pixel gets alpha 178, one with ink
            // alpha 128 gets 217, and an opaque one stays as it was.
            const double h = halo / 255.0 * (1 - a);
            const double alpha = a + h;
            // Skipping these pixels also keeps the division by alpha below from dividing by zero.
            if (alpha <= 0) continue;
            uint32_t pixel = static_cast<uint32_t>(std::lround(alpha * 255)) << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                // The colours are weighted by their alphas and divided by the sum, because the
                // channels are treated as straight values, not multiplied by alpha.
                const double c = (((ink >> shift) & 0xFF) * a + ((colour >> shift) & 0xFF) * h) / alpha;
                pixel |= static_cast<uint32_t>(std::lround(c)) << shift;
            }
            out.at(x, y) = pixel;
        }
    return out;
}

} // namespace

// Chooses a list by name and turns each entry into one frame: draw on a canvas, then add the halo.
// A missing or unknown set reports a failure and gives no frames.
std::vector<Image> paintIcons(PaintContext& context) {
    const std::string set = context.text("set", "");
    const Size2 size = context.size("size", {16, 16});
    const std::vector<IconDraw>* icons = set == "list"   ? &listIcons()
                                         : set == "tree" ? &treeIcons()
                                                         : nullptr;
    if (!icons) {
        context.fail("set is list or tree");
        return {};
    }
    const Ink ink(context);
    std::vector<Image> frames;
    for (const IconDraw& draw : *icons) {
        // A fresh canvas for each icon keeps line widths, caps and the scale from carrying over to
        // the next.
        Canvas canvas(size.width, size.height);
        // Drawings use 16 x 16 units whatever the size; at 32 x 32 one unit is 2 pixels, while the
        // halo stays one output pixel wide.
        cairo_scale(canvas.cr(), size.width / 16.0, size.height / 16.0);
        draw(canvas.cr(), context, ink);
        frames.push_back(withHalo(canvas.image(), context.token("panel-sunken"), 0.7));
    }
    return frames;
}
