#pragma once
// The toolkit's table ("List"): rows of up to 24 text cells under a header of column titles, on the
// scrolling base. Rows are selected singly or several at once (Shift extends from the current row, Ctrl
// toggles, a rubber band drawn from empty space selects what it touches); a header click sorts by its
// column; dragging a header edge resizes a column; two icon columns draw frames of two pictures at each
// row's left; rows may be highlighted; the list may be a drag source and a drop target, scrolling by itself
// while something is dragged near the top or bottom of its rows. The browser's track list, a preferences
// page and the audio layer's routing lists (which override drawCell) are lists.
//
// Notifications carry a ListNotification: 100101 every mouse button event (with what lies under the point),
// 100105 / 100106 a row selected / deselected (row -1: all rows deselected by a press on empty space),
// 100107 a selected row activated, 100110 a column width being dragged, 100111 the sort column changed,
// 100102 a drag starts (the listener begins it), 100103 something is dragged over a row (the first listener
// that answers true accepts it, and the drop marker shows), 100104 it was dropped.
//
// Geometry: a row is max(cell box height, icon height) + rowSpacing high; the header row (unless hidden)
// has the same height and does not scroll vertically; rows follow below it. Every shown column (width 0
// or more) takes its width and then columnGap; hidden ones (width -1) take nothing. Only the rows in view
// are drawn, so the cost of a paint does not grow with the row count.
//
// Row operations refuse indexes out of range (false). Selecting keeps the largest selection order and the
// number of selected rows, so that selecting row after row stays linear in the row count. Sorting is
// stable: a stable sort when every row or no row has a key in the column, the pairwise passes otherwise
// (a row without a key is compared by text with each neighbour, which is no consistent order).
//
// Record (after the common control part, little-endian), version 9: header TextBox, cell TextBox, uint32
// selectionMode, columnGap, rowSpacing, iconGap, int32 scroll-area colour, scroll-bar colour, selection
// colour, highlight colour, band colour, uint8 gridLines, int32 grid colour, int32 icon picture, int32
// marker picture, uint8 sortable, uint8 fillUnderText. Versions 1 to 8 are read as ListRecord.cpp says;
// the column attributes are not stored. Listeners may change the rows or delete the list while they are
// told. GUI thread only.

#include "xgl/src/ListRow.h"
#include "xgl/src/SubForm.h"
#include "xgl/src/TextBox.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class Cursor;
class Picture;
struct MouseButtonEventData;

enum ListSelectionMode : uint32_t { SelectNone = 0, SelectSingle = 1, SelectMultiple = 2 };

// The record of every List notification.
struct ListNotification {
    // 1000 mouse button, 1001 mouse move, 1300 drag over, 1301 drop, or 0 (none)
    int32_t event = 0;
    void* eventData = nullptr; // that event's record (a DropState for 1300 and 1301); null with 0
    int32_t row = -1;
    int32_t column = -1;
    uint8_t onHeader = 0; // the point was on the header row
    uint8_t onIcon = 0;   // the point was on the icon area of the row
};

// What the application sets per column after loading (not stored in the record).
struct ListColumn {
    int32_t width = -1; // pixels; -1 hides the column
    int32_t minimumWidth = 0;
    int32_t sortDirection = 1; // +1 or -1, flipped by each header click
    std::string title;
};

class List : public SubForm {
public:
    static constexpr const char* kind = "List";
    static constexpr int32_t recordVersion = 9;
    static constexpr int32_t columnCount = ListRow::columnCount;
    static constexpr uint32_t defaultSelectionColour = 0x80FFFFFF;
    static constexpr uint32_t defaultHighlightColour = 0x80000080;
    static constexpr uint32_t defaultBandColour = 0xC0000000;
    static constexpr uint32_t defaultGridColour = 0xFF808080;
    static constexpr uint32_t dropMarkerColour = 0x80FF0000;
    static constexpr int32_t dropMarkerHeight = 3;
    static constexpr uint32_t defaultColumnGap = 3;
    static constexpr uint32_t defaultRowSpacing = 2;
    static constexpr uint32_t defaultIconGap = 1;
    // The form timer that drives the automatic scroll while something is dragged near an edge.
    static constexpr int32_t autoScrollTimer = 1;
    static constexpr int32_t autoScrollZone = 16;
    static constexpr int32_t autoScrollReach = 20;
    // The cursor kinds the list shows: the window's own, the arrow, west-east sizing, the cross.
    enum CursorKind : int32_t { CursorWindow = 0, CursorArrow = 1, CursorSizing = 2, CursorBand = 4 };
    static const char* name() { return kind; }
    static Control* create() { return new List; }

    List();
    ~List() override;

    bool handleEvent(int32_t id, void* data) override;
    // Acquires the icon pictures and the boxes' resources, takes the cursors and starts the
    // automatic-scroll timer.
    void setForm(Form* form) override;
    void clearForm() override;
    void paint(Picture& picture) override;
    bool read(BinaryStream& stream) override;
    bool write(BinaryStream& stream) override;
    // Width: the shown columns with their gaps; height: the rows, and the header unless hidden.
    void contentSize(int32_t& width, int32_t& height) override;
    // The row height.
    int32_t lineHeight() override;

    // The shown columns with their gaps.
    virtual int32_t totalWidth();
    // The taller frame of the two icon pictures; 0 without.
    virtual int32_t iconHeight();
    // Room of the icon columns at a row's left: icon frame + iconGap, and iconGap + marker frame.
    virtual int32_t iconAreaWidth();
    // Draws row index with its left edge at x and its top at y, within clip.
    virtual void drawRow(Picture& picture, int32_t x, int32_t y, int32_t row, const Rect& clip);
    // Draws one cell's (fitted) text in cell; marked rows draw in the style's filled rendering.
    virtual void drawCell(Picture& picture, int32_t row, int32_t column, const Rect& cell,
                          const std::string& text, bool marked);

    // Appends an empty row; its index.
    int32_t addRow();
    // False for an index out of range.
    bool removeRow(int32_t row);
    void removeAllRows();
    // The text and sort key of a cell (null: empty); false when the row or the column is out of range.
    bool setCell(int32_t row, int32_t column, const char* text, const char* sortKey);
    // Stored without a redraw; false when the row is out of range.
    bool setRowData(int32_t row, int32_t value);
    bool setRowStyle(int32_t row, int32_t frame);
    bool setRowMarker(int32_t row, int32_t frame);
    // Selects or deselects a row (selecting deselects the others first unless the mode is multiple), each
    // change told with 100105 / 100106 when notify. False when nothing changed: an index out of range, the
    // mode SelectNone, or the row already in that state.
    bool selectRow(int32_t row, bool select, bool notify, bool onIcon);
    // Deselects every row (each with 100106 when notify); false when a listener deleted the list.
    bool deselectAll(bool notify);
    // False for an index out of range.
    bool setRowHighlighted(int32_t row, bool highlighted);
    // In SelectSingle mode the selected row; otherwise, and when none is, -1.
    int32_t selectedRow() const;
    // The rows that fit below the header.
    int32_t visibleRowCount();
    // Brings the row into view (centred, or by the least scroll); false for an index out of range.
    bool scrollToRow(int32_t row, bool centre);
    // Sorts the rows by that column in its sort direction; rows keep their flags. Out of range: nothing.
    void sortByColumn(int32_t column);
    const Picture* iconPicture() const { return icon_.picture; }
    const Picture* markerPicture() const { return marker_.picture; }

    struct Hit {
        int32_t row = -1;
        int32_t column = -1;
        bool onHeader = false;
        bool onIcon = false;
        int32_t edgeColumn = -1; // the header column whose right edge is under the point
    };
    Hit hitTest(int32_t x, int32_t y);

    int32_t rowCount() const { return static_cast<int32_t>(rows_.size()); }
    // The row of that index; valid indexes only.
    const ListRow& row(int32_t index) const { return rows_[static_cast<size_t>(index)]; }
    int32_t selectedCount() const { return selectedCount_; }
    int32_t currentRow() const { return currentRow_; }
    int32_t dropMarkerRow() const { return dropMarkerRow_; }
    int32_t rowHeight();
    // The column's attributes; valid indexes (0 to 23) only.
    ListColumn& column(int32_t index) { return columns_[static_cast<size_t>(index)]; }
    const ListColumn& column(int32_t index) const { return columns_[static_cast<size_t>(index)]; }

    // The boxes, for those who author forms; while the list is in a form their text styles change through
    // Control::setTextStyle, which gives the old style back and acquires the new one.
    TextBox& headerBox() { return headerBox_; }
    TextBox& cellBox() { return cellBox_; }
    uint32_t selectionMode() const { return selectionMode_; }
    void setSelectionMode(uint32_t mode) { selectionMode_ = mode; }
    uint32_t columnGap() const { return columnGap_; }
    void setColumnGap(uint32_t pixels);
    uint32_t rowSpacing() const { return rowSpacing_; }
    void setRowSpacing(uint32_t pixels);
    uint32_t iconGap() const { return iconGap_; }
    void setIconGap(uint32_t pixels);
    uint32_t selectionColour() const { return selectionColour_; }
    void setSelectionColour(uint32_t colour) { selectionColour_ = colour; }
    uint32_t highlightColour() const { return highlightColour_; }
    void setHighlightColour(uint32_t colour) { highlightColour_ = colour; }
    uint32_t bandColour() const { return bandColour_; }
    void setBandColour(uint32_t colour) { bandColour_ = colour; }
    bool gridLines() const { return gridLines_; }
    void setGridLines(bool on) { gridLines_ = on; }
    uint32_t gridColour() const { return gridColour_; }
    void setGridColour(uint32_t colour) { gridColour_ = colour; }
    int32_t iconPictureId() const { return icon_.id; }
    int32_t markerPictureId() const { return marker_.id; }
    // Each releases the old picture and acquires the new one while the list is in a form.
    void setIconPictureId(int32_t id);
    void setMarkerPictureId(int32_t id);
    bool isSortable() const { return sortable_; }
    void setSortable(bool on) { sortable_ = on; }
    bool fillUnderText() const { return fillUnderText_; }
    void setFillUnderText(bool on) { fillUnderText_ = on; }
    bool headerHidden() const { return headerHidden_; }
    void setHeaderHidden(bool hidden);
    bool isDragSource() const { return dragSource_; }
    void setDragSource(bool on) { dragSource_ = on; }
    bool isDropTarget() const { return dropTarget_; }
    void setDropTarget(bool on) { dropTarget_ = on; }

    bool isBandActive() const { return bandActive_; }
    int32_t resizingColumn() const { return resizeColumn_; }
    bool isDragPending() const { return dragPending_; }
    int32_t autoScrollStep() const { return autoScrollStep_; }
    int32_t cursorKind() const { return cursorKind_; }

private:
    struct HeldPicture {
        int32_t id = 0;
        Picture* picture = nullptr;
        int32_t heldId = 0;
        bool held = false;
    };

    bool validRow(int32_t row) const { return row >= 0 && row < rowCount(); }
    int32_t headerHeight();
    int64_t rowsTop();
    int32_t nextSelectionOrder();
    bool send(int32_t notification, const ListNotification& record, bool stopAtFirst, bool* answer = nullptr);
    void stableSort(int32_t column, bool byKey);
    void pairwiseSort(int32_t column);
    void drawHeader(Picture& picture, const Rect& clip);
    void drawBand(Picture& picture);
    bool press(const MouseButtonEventData& event, void* data, Hit hit);
    bool release(const MouseButtonEventData& event, const Hit& hit);
    bool move(int32_t x, int32_t y, int32_t modifiers, void* data);
    bool moveBand(int32_t x, int32_t y, bool shift);
    bool dragOver(void* data);
    void endBandAndResize();
    void showCursor(int32_t kind);
    void attachPicture(HeldPicture& slot);
    void detachPicture(HeldPicture& slot);
    void acquireResources();
    void releaseResources();

    // A deque: no doubling slack over a whole collection, and rows never move while others are added.
    std::deque<ListRow> rows_;
    std::array<ListColumn, columnCount> columns_;
    TextBox headerBox_;
    TextBox cellBox_;
    uint32_t selectionMode_ = SelectSingle;
    uint32_t columnGap_ = defaultColumnGap;
    uint32_t rowSpacing_ = defaultRowSpacing;
    uint32_t iconGap_ = defaultIconGap;
    uint32_t selectionColour_ = defaultSelectionColour;
    uint32_t highlightColour_ = defaultHighlightColour;
    uint32_t bandColour_ = defaultBandColour;
    bool gridLines_ = false;
    uint32_t gridColour_ = defaultGridColour;
    HeldPicture icon_;
    HeldPicture marker_;
    bool sortable_ = true;
    bool fillUnderText_ = false;
    bool headerHidden_ = false;
    bool dragSource_ = false;
    bool dropTarget_ = false;
    bool attached_ = false;

    int32_t currentRow_ = -1;
    int32_t dropMarkerRow_ = -1;
    int32_t selectedCount_ = 0;
    // The largest selection order among the selected rows, while known; found again by one walk when the
    // row that held it was deselected.
    int32_t largestOrder_ = 0;
    bool largestOrderKnown_ = true;
    int32_t resizeColumn_ = -1;
    int32_t resizeStartWidth_ = 0;
    int32_t resizeStartX_ = 0;
    int32_t autoScrollStep_ = 0;
    bool dragPending_ = false;
    bool bandActive_ = false;
    // The band's corners in content coordinates (relative to the first row's top left), so that they move
    // with the scroll.
    int64_t bandX0_ = 0;
    int64_t bandY0_ = 0;
    int64_t bandX1_ = 0;
    int64_t bandY1_ = 0;
    int32_t cursorKind_ = CursorWindow;
    const Cursor* arrowCursor_ = nullptr;
    const Cursor* sizingCursor_ = nullptr;
    const Cursor* bandCursor_ = nullptr;
};

void registerListKind();
