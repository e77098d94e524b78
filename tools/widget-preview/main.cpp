// widget-preview: draws the toolkit's tree view and list as the browser uses them (a folder tree beside a
// track list, with selections, marks, deck highlights, icons, a drop target and a rubber band) to a PNG
// file, for reviewing their look outside the program.
//
//   widget-preview OUT.png
//
// Text comes from the fixture styles and the icons are drawn here until the program ships its own.

#include "xgl/testing/PngFile.h"

#include "xgl/testing/FixtureResources.h"
#include "xgl/testing/ResourceTable.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"
#include "xgl/src/Init_XGL.h"
#include "xgl/src/List.h"
#include "xgl/src/PictureManager.h"
#include "xgl/src/ResourceProvider.h"
#include "xgl/src/TreeView.h"

#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"
#include "uia/src/Picture.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Both pictures are vertical strips: frame f starts at row f * 16. The frame counts here set the
// height of the strips and are passed to the picture manager in main, so the two stay in step.
constexpr int32_t iconPicture = 9001;   // 16 x 16 frames
constexpr int32_t markerPicture = 9002; // 10 x 16 frames
constexpr int32_t iconFrames = 16;
constexpr int32_t markerFrames = 8;
constexpr uint32_t panel = 0xFF1E2A2A;
constexpr uint32_t sunken = 0xFF141C1C;
constexpr uint32_t line = 0xFF516861;
constexpr uint32_t gold = 0xFFDAC981;
constexpr uint32_t teal = 0xFF81BDB7;
constexpr uint32_t cream = 0xFFF2EEDC;
constexpr uint32_t warn = 0xFFE63200;

// Writes straight into the pixels without clipping, so the rectangle must lie inside the picture.
// It replaces the colour and does not blend, alpha included.
void fill(Picture& p, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    for (int32_t r = y; r < y + h; ++r)
        for (int32_t c = x; c < x + w; ++c)
            p.pixels()[size_t(r) * p.width() + size_t(c)] = colour;
}

// Simple silhouettes in the palette: folders (closed, open), a list, a disc, a drive, a note, lamps.
std::unique_ptr<Picture> icons() {
    auto p = std::make_unique<Picture>();
    p->setSize(16, 16 * iconFrames, true);
    // Pixels that no shape covers stay 0, which has zero alpha; main marks the strip as
    // transparent.
    std::fill_n(p->pixels(), 16 * 16 * iconFrames, 0u);
    for (int32_t f = 0; f < iconFrames; ++f) {
        const int32_t y = f * 16;
        // The strip holds eight drawings twice over: frame 9 looks like frame 1.
        switch (f % 8) {
        case 0: // deck A
            fill(*p, 3, y + 3, 10, 10, gold);
            break;
        case 1: // deck B
            fill(*p, 3, y + 3, 10, 10, teal);
            break;
        case 2: // open folder
            // Tab, body and front are drawn in this order because each fill overwrites what is
            // below it; the darker front has to come last.
            fill(*p, 1, y + 4, 6, 2, gold);
            fill(*p, 1, y + 6, 14, 8, gold);
            fill(*p, 3, y + 8, 12, 5, 0xFFB8A860);
            break;
        case 3: // closed folder
            fill(*p, 1, y + 4, 6, 2, gold);
            fill(*p, 1, y + 6, 14, 8, gold);
            break;
        case 4: // list
            // Four bars of 2 pixels at rows 3, 6, 9 and 12 of the frame, with one empty row
            // between them.
            for (int32_t r = 0; r < 4; ++r)
                fill(*p, 2, y + 3 + r * 3, 12, 2, cream);
            break;
        case 5: // member mark
            fill(*p, 6, y + 3, 4, 10, teal);
            fill(*p, 3, y + 6, 10, 4, teal);
            break;
        case 6: // drive
            fill(*p, 1, y + 5, 14, 7, line);
            fill(*p, 11, y + 9, 2, 2, teal);
            break;
        default: // played
            fill(*p, 4, y + 4, 8, 8, 0xFF7D6847);
            break;
        }
    }
    return p;
}

// Only frames 3, 4 and 6 get a shape. The others stay empty, so a row given one of those shows no
// mark.
std::unique_ptr<Picture> markers() {
    auto p = std::make_unique<Picture>();
    p->setSize(10, 16 * markerFrames, true);
    std::fill_n(p->pixels(), 10 * 16 * markerFrames, 0u);
    for (int32_t f = 0; f < markerFrames; ++f) {
        const int32_t y = f * 16;
        if (f == 3) fill(*p, 2, y + 4, 6, 8, warn); // missing file
        if (f == 4) fill(*p, 3, y + 5, 4, 6, line); // locked
        if (f == 6) fill(*p, 1, y + 6, 8, 4, teal); // in the preview deck
    }
    return p;
}

// Says yes to a drag over an item and to nothing else, which is what the hover events in main need
// in order to be accepted by the tree and the list.
class Accepting : public ControlListener {
public:
    bool onControlEvent(int32_t, int32_t notification, const void*) override {
        return notification == NotifyItemDragOver;
    }
};

// Expects the tree to be in its form already, as main arranges. The frame numbers refer to the
// drawings in icons(): 2 and 3 are the open and closed folder, 4 the list, 6 the drive.
void buildTree(TreeView& tree) {
    tree.setScrollAreaColour(sunken);
    tree.setScrollBarColour(line);
    tree.setTextStyleId(3);
    tree.setIconPictureId(iconPicture);
    // With the root hidden, the nodes added directly to it form the top level.
    tree.setShowRoot(false);
    TreeNode* root = tree.root();
    // Returns the node, so that the caller can hang children on it or set further flags. The same
    // number for closed and open gives a node whose icon does not change.
    auto add = [&](TreeNode* parent, const char* name, int32_t closed, int32_t open) {
        TreeNode* node = tree.addNode(parent, name, 0, false, nullptr);
        node->closedFrame = closed;
        node->openFrame = open;
        return node;
    };
    add(root, "Current Playlist", 4, 4);
    add(root, "Search Results", 4, 4);
    TreeNode* collection = add(root, "Track Collection", 4, 4);
    TreeNode* artists = add(collection, "Artists", 3, 2);
    for (const char* name : {"Aurora Lane", "Blue Meridian", "Cassiopeia", "Delta Shore"}) {
        TreeNode* n = add(artists, name, 3, 2);
        n->openWhenSelected = true;
    }
    add(collection, "Albums", 3, 2);
    add(collection, "Genres", 3, 2);
    TreeNode* explorer = add(root, "Explorer", 6, 6);
    add(explorer, "C:", 6, 6);
    TreeNode* plain = add(explorer, "Music Folder", -1, -1); // no frames: a "+"
    plain->marked = true;
    add(root, "Playlists", 3, 2);
    // The temporary string lives until the end of the whole call, so its c_str() is valid while
    // addNode runs.
    for (int i = 1; i <= 3; ++i)
        add(root, ("Case " + std::to_string(i)).c_str(), 4, 4);
    // These three are the nodes below the root that have children; left closed, they would hide
    // most of the tree from the preview.
    collection->expanded = true;
    artists->expanded = true;
    explorer->expanded = true;
    // Children count from 0, so this selects "Blue Meridian", one of the nodes with
    // openWhenSelected.
    artists->child(1)->selected = true;
}

void buildList(List& list) {
    list.setScrollAreaColour(sunken);
    list.setScrollBarColour(line);
    // The list is in its form already: styles change through the control, which re-acquires them.
    list.setTextStyle(list.headerBox(), 7);
    list.headerBox().setKind(Background::KindColour);
    list.headerBox().setColour(0xFF2B4544);
    list.setTextStyle(list.cellBox(), 3);
    // Brings the layout up to date after the changes to the header and cell boxes, before columns
    // and rows are filled in.
    list.updateLayout();
    list.setSelectionMode(SelectMultiple);
    list.setIconPictureId(iconPicture);
    list.setMarkerPictureId(markerPicture);
    // The top byte is alpha: both colours are translucent, so that a row that is selected and one
    // that is highlighted can be told apart without hiding what lies beneath.
    list.setSelectionColour(0x60FFFFFF);
    list.setHighlightColour(0x70DAC981);
    const char* titles[] = {"#", "Title", "Artist", "BPM", "Time"};
    // The widths add up to 518 in a list 588 pixels wide. The rest on the right is the empty space
    // in which main starts the rubber band, so wider columns would need another starting point
    // there.
    const int32_t widths[] = {64, 230, 130, 50, 44};
    for (int32_t c = 0; c < 5; ++c) {
        list.column(c).title = titles[c];
        list.column(c).width = widths[c];
    }
    const char* names[] = {"Northern Lights", "Harbour at Dawn (Extended Mix)",
                           "Glass Pavilion",  "A Very Long Title That Will Not Fit In Its Column",
                           "Cobalt",          "Saltwater",
                           "Night Ferry",     "Deep Current",
                           "Mirrors",         "Slow Orbit"};
    const char* artists[] = {"Aurora Lane", "Blue Meridian", "Cassiopeia", "Delta Shore"};
    char text[32];
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t row = list.addRow();
        std::snprintf(text, sizeof text, "%03i", i + 1);
        list.setCell(row, 0, text, nullptr);
        // Titles repeat after 10 rows and artists after 4, so a pair comes back only after 20.
        list.setCell(row, 1, names[i % 10], nullptr);
        list.setCell(row, 2, artists[i % 4], nullptr);
        // Invented but repeatable values, the same in every run: row 13 gets 118 + 1 and 481 %
        // 100, that is "119.81".
        std::snprintf(text, sizeof text, "%i.%02i", 118 + i % 12, (i * 37) % 100);
        list.setCell(row, 3, text, nullptr);
        // The remainder of 60 keeps the seconds valid: row 13 gets "5:49".
        std::snprintf(text, sizeof text, "%i:%02i", 4 + i % 4, (i * 13) % 60);
        list.setCell(row, 4, text, nullptr);
    }
    // Rows count from 0, so row 1 is the one labelled "002". The style numbers match the drawings
    // in icons() and the marker numbers those in markers(); renumbering a frame there means
    // changing it here.
    list.setRowHighlighted(1, true);
    list.setRowStyle(1, 0); // deck A
    list.setRowHighlighted(6, true);
    list.setRowStyle(6, 1);  // deck B
    list.setRowStyle(2, 7);  // played
    list.setRowStyle(9, 5);  // member
    list.setRowMarker(4, 3); // missing
    list.setRowMarker(8, 6); // preview
    // Three neighbouring rows, which need the multiple selection mode set above. Rows 4 and 5
    // overlap no highlighted row, and row 4 also carries the missing-file marker.
    for (int32_t row : {3, 4, 5})
        list.selectRow(row, true, false, false);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: widget-preview OUT.png\n");
        return 2;
    }
    if (!xglInit(xglVersion, xglBuild)) return 2;
    int status = 0;
    {
        // The inner block ends the life of the table, provider and form before xglExit() is
        // called.
        ResourceTable table;
        addFixtureResources(table);
        // The picture that icons() returns is destroyed at the end of this statement, and that of
        // markers() after the next.
        table.addPicture(iconPicture, *icons());
        table.addPicture(markerPicture, *markers());
        ResourceProvider provider(table.module());
        if (!provider.init(1, 1)) return 2;
        // Tells the manager to treat the 16 x 256 picture as 16 separate frames; the marker strip
        // of 10 x 128 becomes 8.
        provider.pictureManager()->pictureEntry(iconPicture).setFrameCount(iconFrames);
        provider.pictureManager()->pictureEntry(iconPicture).setTransparent(true);
        provider.pictureManager()->pictureEntry(markerPicture).setFrameCount(markerFrames);
        provider.pictureManager()->pictureEntry(markerPicture).setTransparent(true);

        Form form;
        form.setUpdateMode(Form::UpdateLayers);
        form.setResourceProvider(&provider);
        form.setSize(Size{780, 300});
        form.background().setColour(panel);
        form.acquireResources();
        // Created with new and released by form.deleteAllControls() at the end, as is the list.
        auto* tree = new TreeView;
        tree->setBounds(Rect{4, 4, 184, 296});
        form.addControl(tree);
        // Filled only after addControl, because the styles and pictures it asks for come through
        // the form; buildList follows the same order.
        buildTree(*tree);
        auto* list = new List;
        list->setId(1);
        list->setBounds(Rect{188, 4, 776, 296});
        form.addControl(list);
        buildList(*list);

        // A rubber band drawn from the empty space right of the columns, with Shift (adding to the rows
        // selected), held still halfway.
        MouseButtonEventData press{760, 4 + 3 + 18 * 12 + 6, KeyShift, MouseButtonLeft, MouseActionDown};
        // The press is at (760, 229), right of the last column, which ends near 188 + 518 = 706.
        form.event(EventMouseButton, &press);
        MouseMoveEventData move{700, 4 + 3 + 18 * 14 + 10, KeyShift};
        // Moves to (700, 269), far enough left to reach the columns. No release is sent, so the
        // band is still open when the form is drawn.
        form.event(EventMouseMove, &move);

        // A drag hovering over a tree node and a list row, both accepted.
        Accepting accepting;
        // Target flag and listener must be in place before the drag events below, or nobody would
        // accept them.
        tree->setDropTarget(true);
        tree->addListener(&accepting);
        list->setDropTarget(true);
        list->addListener(&accepting);
        DropState drop;
        drop.x = 60;
        drop.y = 4 + 3 + 2 * 17 + 8;
        // The point (60, 49) lies in the tree, which spans x from 4 to 184.
        form.event(EventDragOver, &drop);
        drop.x = 400;
        drop.y = 4 + 3 + 19 * 10 + 8;
        // The same state moved to (400, 205), inside the list.
        form.event(EventDragOver, &drop);

        Picture picture;
        picture.setSize(780, 300, true);
        // Size, clip and region all repeat the form's 780 x 300; a smaller one would cut the
        // preview off.
        picture.setClipRect(Rect{0, 0, 780, 300});
        const Region whole(Rect{0, 0, 780, 300});
        form.draw(picture, whole);
        // Opaque, as a window shows it.
        for (size_t i = 0; i < size_t(780) * 300; ++i)
            picture.pixels()[i] |= 0xFF000000u;
        std::string error;
        if (!writePng(picture, argv[1], error)) {
            std::fprintf(stderr, "widget-preview: %s\n", error.c_str());
            // Only noted, not returned, so that the cleanup below runs after a failed write too.
            status = 2;
        }
        // The listener is declared after the form and so dies before it; removing it here keeps
        // the controls from holding a dead pointer.
        tree->removeListener(&accepting);
        list->removeListener(&accepting);
        // Taken down in the reverse order of setup: controls, then the form's resources, then the
        // provider they came from.
        form.deleteAllControls();
        form.releaseResources();
        provider.exit();
    }
    xglExit();
    return status;
}
