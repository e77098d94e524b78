// The list: row operations and their bounds, the selection (orders, modes, Shift, Ctrl, the rubber band),
// sorting by header clicks, column resizing, text fitting, drawing only what is in view, drops with their
// marker and automatic scroll, listeners that change the list while they are told, and the record.

#include "support/ItemResources.h"
#include "support/ToolkitFixture.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/GlyphStrips.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/FontManager.h"
#include "xgl/src/Form.h"
#include "xgl/src/List.h"
#include "xgl/src/TextFit.h"
#include "xgl/src/TextStyle.h"

#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The record is copied by value, so a test can look at it after the list's own record for that
// notification is gone.
struct Seen {
    int32_t notification;
    ListNotification record;
};

// Keeps a copy of every list notification in the order told, then lets the test's hook decide the
// answer. Storing comes before the hook, so a hook that removes rows or deletes the list still
// leaves its notification in seen.
class Recorder : public ControlListener {
public:
    bool onControlEvent(int32_t, int32_t notification, const void* data) override {
        // The keyboard focus news carries the shared record, not the kind's.
        if (notification == NotifyFocusChanged) return false;
        // The cast holds only because the focus news has already returned above; another
        // notification with a different record type would need the same early return.
        const auto& record = *static_cast<const ListNotification*>(data);
        seen.push_back({notification, record});
        // The hook gets the caller's record, not the copy in seen. Without a hook the answer is
        // false, which for a drag over the list means that the drop is not accepted.
        return hook ? hook(notification, record) : false;
    }
    // Reduces seen to its ids, so that one comparison checks both which notifications came and
    // their order, and also that no others came between them.
    std::vector<int32_t> notifications() const {
        std::vector<int32_t> ids;
        for (const Seen& s : seen)
            ids.push_back(s.notification);
        return ids;
    }
    // The rows of the notifications of one id, in order.
    std::vector<int32_t> rowsOf(int32_t notification) const {
        std::vector<int32_t> rows;
        for (const Seen& s : seen)
            if (s.notification == notification) rows.push_back(s.record.row);
        return rows;
    }
    std::vector<Seen> seen;
    std::function<bool(int32_t, const ListNotification&)> hook;
};

// A derived list that counts the cells it is asked to draw.
class CountingList : public List {
public:
    // The text arrives already fitted to the column, so drawn shows what the list chose to paint.
    // The base is still called, because other tests read the pixels.
    void drawCell(Picture& picture, int32_t row, int32_t column, const Rect& cell, const std::string& text,
                  bool marked) override {
        drawn.push_back({row, column, text});
        List::drawCell(picture, row, column, cell, text, marked);
    }
    struct Cell {
        int32_t row;
        int32_t column;
        std::string text;
    };
    // Grows with each paint and is never emptied here; a test that paints twice clears it in
    // between.
    std::vector<Cell> drawn;
};

// Geometry with the coded style in both boxes (margins 1, 8 rows): rows and the header are 12 high (10 and
// the spacing of 2); the content starts at (3, 3), the header spans y 3 to 15 and row i starts at 15 + 12 i.
// Columns 0, 1 and 2 are 60, 60 and 40 wide with gaps of 3.
constexpr int32_t rowHeight = 12;
// 3 for the content's top and 12 for the header. It holds only while no icons are set, since
// 16-pixel icons make the header and the rows 18 high.
constexpr int32_t firstRowTop = 15;
// Each start is the previous start plus its width and the gap: 3 + 60 + 3 = 66, and 66 + 60 + 3 =
// 129. Column 2 ends at 169, so any x between there and the content's right edge at 303 is on no
// column.
constexpr int32_t columnX[] = {3, 66, 129};

// Puts one list into a real form and sends input through the form, so that focus, capture and
// routing take part. The raw list pointer is only valid while the form keeps the control: nothing
// here deletes it.
class ListTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        addItemResources(table);
        // The item resources are put in the table before this call, and their pictures are
        // described afterwards on the provider that then exists.
        reopen();
        describeItemPictures(*provider->pictureManager());
        form = std::make_unique<Form>();
        form->setResourceProvider(provider.get());
        form->setHost(&host);
        form->setSize(Size{400, 300});
        form->acquireResources();
        list = new CountingList;
        // With 3 pixels taken on each side the content is 300 by 200; the scrolling tests
        // calculate with that 200.
        list->setBounds(Rect{0, 0, 306, 206});
        list->headerBox().style().setId(items::codedStyle, nullptr, false);
        list->cellBox().style().setId(items::codedStyle, nullptr, false);
        list->column(0).width = 60;
        list->column(1).width = 60;
        list->column(2).width = 40;
        list->column(0).title = "Number";
        list->column(1).title = "Title";
        list->column(2).title = "Artist";
        form->addControl(list);
        // Added last, so nothing that the setup does to the list is recorded.
        list->addListener(&recorder);
    }
    void TearDown() override {
        // The form goes while the provider and the recorder are still there. Left to the member
        // destructors, recorder would be destroyed before form, because it is declared after it,
        // and the list would outlive its listener.
        form.reset();
        ResourceTest::TearDown();
    }

    // count rows whose column 0 reads "row N" and column 1 the given texts in turn.
    void fill(int32_t count, const std::vector<std::string>& titles = {}) {
        // i starts at 0 on every call, while the row is whatever index addRow gives. Filling a
        // list that already has rows would therefore repeat the labels from "row 0".
        for (int32_t i = 0; i < count; ++i) {
            const int32_t row = list->addRow();
            list->setCell(row, 0, ("row " + std::to_string(i)).c_str(), nullptr);
            // Rows beyond the given titles get no text in column 1, which then reads as empty.
            if (static_cast<size_t>(i) < titles.size()) list->setCell(row, 1, titles[i].c_str(), nullptr);
        }
    }
    // Reads the texts in the present row order, so it shows the result of a sort directly.
    std::vector<std::string> column(int32_t c) const {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < list->rowCount(); ++i)
            texts.emplace_back(list->row(i).cell(c));
        return texts;
    }
    // Collected from the flag of each row and not from selectedCount(), so the two can be checked
    // against each other.
    std::vector<int32_t> selectedRows() const {
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < list->rowCount(); ++i)
            if (list->row(i).isSelected()) rows.push_back(i);
        return rows;
    }
    // A y 4 pixels inside the row, for example 15 + 24 + 4 = 43 for row 2. It knows nothing of
    // scrolling: after a scroll the same y meets another row.
    static int32_t rowY(int32_t row) { return firstRowTop + row * rowHeight + 4; }

    bool button(int32_t x, int32_t y, int32_t action, int32_t modifiers = 0,
                int32_t which = MouseButtonLeft) {
        MouseButtonEventData data{x, y, modifiers, which, action};
        return form->event(EventMouseButton, &data);
    }
    void click(int32_t x, int32_t y, int32_t modifiers = 0) {
        button(x, y, MouseActionDown, modifiers);
        button(x, y, MouseActionUp, modifiers);
    }
    bool moveTo(int32_t x, int32_t y, int32_t modifiers = 0) {
        MouseMoveEventData data{x, y, modifiers};
        return form->event(EventMouseMove, &data);
    }
    // The target is cleared before each event, so a target found afterwards was set by this event.
    // The position stays in drop, and a later EventDrop uses it again.
    bool dragOver(int32_t x, int32_t y) {
        drop.x = x;
        drop.y = y;
        drop.target = nullptr;
        return form->event(EventDragOver, &drop);
    }
    // Every call paints the whole form on a fresh opaque black picture, so pictures from two calls
    // can be compared pixel by pixel.
    std::unique_ptr<Picture> paint() {
        auto picture = canvas(400, 300, 0xFF000000);
        const Region whole(Rect{0, 0, 400, 300});
        form->draw(*picture, whole);
        return picture;
    }

    RecordingHost host;
    std::unique_ptr<Form> form;
    CountingList* list = nullptr;
    Recorder recorder;
    DropState drop;
};

// --- Rows -------------------------------------------------------------------------------------------------

TEST_F(ListTest, RowOperationsRefuseIndexesOutOfRange) {
    EXPECT_EQ(list->addRow(), 0);
    EXPECT_EQ(list->addRow(), 1);
    // 23 is the last column index and 24 is refused below, so a row has 24 cells.
    EXPECT_TRUE(list->setCell(1, 23, "last", "key"));
    EXPECT_EQ(list->row(1).cell(23), "last");
    EXPECT_EQ(list->row(1).sortKey(23), "key");
    // A null text and a null key clear what was there; they do not mean "leave unchanged".
    EXPECT_TRUE(list->setCell(1, 23, nullptr, nullptr));
    EXPECT_EQ(list->row(1).cell(23), "");
    EXPECT_EQ(list->row(1).sortKey(23), "");
    EXPECT_TRUE(list->setRowData(0, 77));
    EXPECT_TRUE(list->setRowStyle(0, 3));
    EXPECT_TRUE(list->setRowMarker(0, 2));
    EXPECT_EQ(list->row(0).userValue(), 77);
    EXPECT_EQ(list->row(0).style(), 3);
    EXPECT_EQ(list->row(0).marker(), 2);

    // With two rows, 2 is the first index past the end, so an off-by-one in a bound would show
    // there.
    for (int32_t bad : {-1, 2, 1000}) {
        EXPECT_FALSE(list->setCell(bad, 0, "x", nullptr)) << bad;
        EXPECT_FALSE(list->setRowData(bad, 1)) << bad;
        EXPECT_FALSE(list->setRowStyle(bad, 1)) << bad;
        EXPECT_FALSE(list->setRowMarker(bad, 1)) << bad;
        EXPECT_FALSE(list->removeRow(bad)) << bad;
        EXPECT_FALSE(list->selectRow(bad, true, true, false)) << bad;
        EXPECT_FALSE(list->setRowHighlighted(bad, true)) << bad;
        EXPECT_FALSE(list->scrollToRow(bad, true)) << bad;
    }
    EXPECT_FALSE(list->setCell(0, 24, "x", nullptr));
    EXPECT_FALSE(list->setCell(0, -1, "x", nullptr));
    // This call returns nothing to check. The row count and the empty record below show that a
    // column out of range has no effect and tells no one.
    list->sortByColumn(24);
    list->sortByColumn(-1);
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_TRUE(recorder.seen.empty());

    // Many cells of one row, set and reset in any order, keep each its own text.
    for (int32_t c = 23; c >= 0; c -= 2)
        list->setCell(0, c, std::string(static_cast<size_t>(c) * 9, char('a' + c % 26)).c_str(), "k");
    // Replaces 45 characters by 4 and drops the key "k". The texts of the neighbouring columns
    // must not shift or be cut by it.
    list->setCell(0, 5, "five", nullptr);
    for (int32_t c = 0; c < 24; ++c) {
        // Odd columns hold c * 9 copies of a letter of their own, such as 63 times 'h' in column
        // 7. The even ones were never set and must read as empty.
        const std::string expected =
            c == 5 ? "five" : (c % 2 ? std::string(static_cast<size_t>(c) * 9, char('a' + c % 26)) : "");
        EXPECT_EQ(list->row(0).cell(c), expected) << c;
        EXPECT_EQ(list->row(0).sortKey(c), std::string_view(c % 2 && c != 5 ? "k" : "")) << c;
    }
}

TEST_F(ListTest, RemovingRowsClearsWhatPointsAtThem) {
    fill(5);
    list->setSelectionMode(SelectMultiple);
    list->selectRow(1, true, false, false);
    list->selectRow(3, true, false, false);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_TRUE(list->removeRow(3));
    // Row 3 was the current one, and its removal leaves no current row; the index does not pass to
    // the row that moves up.
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_EQ(list->selectedCount(), 1);
    EXPECT_TRUE(list->removeRow(0));
    // The selected row 1 moved up to index 0 with its flag.
    EXPECT_EQ(selectedRows(), std::vector<int32_t>{0});
    list->selectRow(2, true, false, false);
    // Row 3 had order 2 and was removed, which leaves order 1 as the largest; the next selection
    // takes 1 + 1 = 2.
    EXPECT_EQ(list->row(2).selectionOrder(), 2) << "one above the largest order still selected";
    list->removeAllRows();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(list->selectedCount(), 0);
    EXPECT_EQ(list->currentRow(), -1);
    fill(1);
    list->selectRow(0, true, false, false);
    // With all rows gone the orders start again at 1.
    EXPECT_EQ(list->row(0).selectionOrder(), 1);
}

// --- Selection --------------------------------------------------------------------------------------------

TEST_F(ListTest, SelectingKeepsTheLargestOrderAndTheModesRules) {
    fill(6);
    list->setSelectionMode(SelectMultiple);
    struct Step {
        int32_t row;
        bool select;
        bool changed;
        int32_t order; // of row afterwards
    };
    // A new selection gets the largest order still in use plus one, so gaps are not filled. After
    // 0, 1 and 2 are selected and 2 is dropped, row 3 gets 3. Later only row 1 with order 2 is
    // left, and row 5 gets 3. Once nothing is selected, row 0 gets 1 again. Selecting or
    // deselecting twice reports no change.
    const Step steps[] = {
        {0, true, true, 1},  {1, true, true, 2},   {2, true, true, 3},  {2, true, false, 3},
        {2, false, true, 0}, {3, true, true, 3},   {0, false, true, 0}, {4, true, true, 4},
        {3, false, true, 0}, {4, false, true, 0},  {5, true, true, 3},  {5, false, true, 0},
        {1, false, true, 0}, {1, false, false, 0}, {0, true, true, 1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(list->selectRow(s.row, s.select, true, false), s.changed) << s.row << " " << s.select;
        EXPECT_EQ(list->row(s.row).selectionOrder(), s.order) << s.row << " " << s.select;
    }
    EXPECT_EQ(list->selectedCount(), 1);
    EXPECT_EQ(list->selectedRow(), -1) << "only single selection names its row";

    // Single selection: selecting deselects the others first, each told.
    list->setSelectionMode(SelectSingle);
    list->selectRow(3, true, false, false);
    recorder.seen.clear();
    EXPECT_TRUE(list->selectRow(4, true, true, true));
    // Only row 3 is told as deselected: it was the single one left when row 4 was selected, and
    // the deselection comes before the selection.
    ASSERT_EQ(recorder.notifications(), (std::vector<int32_t>{NotifyItemDeselected, NotifyItemSelected}));
    EXPECT_EQ(recorder.seen[0].record.row, 3);
    EXPECT_EQ(recorder.seen[1].record.row, 4);
    // The event is 0 because a call and not an input event caused the selection.
    EXPECT_EQ(recorder.seen[1].record.event, 0);
    EXPECT_EQ(recorder.seen[1].record.onIcon, 1);
    EXPECT_EQ(list->selectedRow(), 4);
    EXPECT_EQ(list->currentRow(), 4);

    // No selection: nothing is ever selected.
    list->setSelectionMode(SelectNone);
    // The refused call is not without effect: it returns false for row 2, but row 4 does not stay
    // selected.
    EXPECT_FALSE(list->selectRow(2, true, true, false));
    EXPECT_EQ(list->selectedCount(), 0) << "the others were deselected first";
    EXPECT_EQ(list->selectedRow(), -1);
}

TEST_F(ListTest, ShiftAndCtrlExtendTheSelectionAndAPressKeepsItForADrag) {
    fill(10);
    list->setSelectionMode(SelectMultiple);
    click(20, rowY(2));
    click(20, rowY(5), KeyShift);
    // The first click made row 2 the current row, and Shift selects everything from there to the
    // row clicked.
    EXPECT_EQ(selectedRows(), (std::vector<int32_t>{2, 3, 4, 5}));
    click(20, rowY(3), KeyCtrl);
    // Ctrl toggles: row 3 was selected, so it alone is taken out, while row 7 below is added.
    EXPECT_EQ(selectedRows(), (std::vector<int32_t>{2, 4, 5}));
    click(20, rowY(7), KeyCtrl);
    EXPECT_EQ(selectedRows(), (std::vector<int32_t>{2, 4, 5, 7}));
    // Shift reaches back from the current row (the last one selected).
    click(20, rowY(6), KeyShift);
    // The range is 6 to 7, from the current row 7 back to the row clicked. Shift adds it to the
    // selection, so 2, 4 and 5 stay.
    EXPECT_EQ(selectedRows(), (std::vector<int32_t>{2, 4, 5, 6, 7}));

    // A press on a selected row keeps them all (and activates it); the release leaves it alone.
    recorder.seen.clear();
    button(20, rowY(4), MouseActionDown);
    EXPECT_EQ(selectedRows(), (std::vector<int32_t>{2, 4, 5, 6, 7}));
    // No selection or deselection is told on the press, since it changes nothing yet. Deselecting
    // here would lose the group that the user may be about to drag.
    EXPECT_EQ(recorder.notifications(), (std::vector<int32_t>{NotifyItemMouse, NotifyItemActivated}));
    EXPECT_EQ(recorder.seen[1].record.row, 4);
    EXPECT_EQ(recorder.seen[1].record.column, 0);
    button(20, rowY(4), MouseActionUp);
    // Without a drag in between, the release reduces the selection to the row clicked, and each of
    // the other four rows is told by its own notification.
    EXPECT_EQ(selectedRows(), std::vector<int32_t>{4});
    EXPECT_EQ(recorder.rowsOf(NotifyItemDeselected), (std::vector<int32_t>{2, 5, 6, 7}));
    // The row clicked is where Shift reaches from now, though the last row selected before went.
    click(20, rowY(7), KeyShift);
    // Row 7 was the current row before and lost its selection at the release. The range 4 to 7
    // shows that the press on row 4 made that row current.
    EXPECT_EQ(selectedRows(), (std::vector<int32_t>{4, 5, 6, 7}));

    // A plain press on another row selects it alone; Shift and Ctrl mean nothing in single selection.
    click(80, rowY(8));
    EXPECT_EQ(selectedRows(), std::vector<int32_t>{8});
    list->setSelectionMode(SelectSingle);
    // In multiple selection this would have added the range from row 8 back to row 1, and the Ctrl
    // click after it would have taken row 1 out again.
    click(80, rowY(1), KeyShift);
    EXPECT_EQ(selectedRows(), std::vector<int32_t>{1});
    click(80, rowY(1), KeyCtrl);
    EXPECT_EQ(selectedRows(), std::vector<int32_t>{1});
}

TEST_F(ListTest, APressOnEmptySpaceDeselectsOnceAndDrawsARubberBand) {
    fill(10);
    list->setSelectionMode(SelectMultiple);
    click(20, rowY(0));
    click(20, rowY(1), KeyShift);
    recorder.seen.clear();

    // Right of the columns is no row: one 100106 for all, row -1, with the causing event.
    button(250, rowY(2), MouseActionDown);
    // Two rows were selected but only one deselection is told. A listener must read row -1 as "all
    // of them" and not use it as an index.
    ASSERT_EQ(recorder.notifications(), (std::vector<int32_t>{NotifyItemMouse, NotifyItemDeselected}));
    EXPECT_EQ(recorder.seen[1].record.row, -1);
    EXPECT_EQ(recorder.seen[1].record.event, EventMouseButton);
    EXPECT_TRUE(selectedRows().empty());
    EXPECT_TRUE(list->isBandActive());
    // During the band the list is the form's focus control; the release and the loss of the
    // capture both have to give that back.
    EXPECT_EQ(form->focusControl(), list);

    moveTo(150, rowY(4));
    // The band runs from (250, 43) to (150, 67). It crosses column 2, which ends at 169, and
    // touches rows 2 to 4.
    EXPECT_EQ(selectedRows(), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(list->cursorKind(), List::CursorBand);
    moveTo(150, rowY(3));
    // The rows are worked out again on each move, so row 4 is deselected when the band shrinks.
    EXPECT_EQ(selectedRows(), (std::vector<int32_t>{2, 3}));
    auto picture = paint();
    // x 200 lies right of the columns, where no cell text can disturb the comparison. The y of row
    // 2 is where the press began and so the band's edge; row 6 is outside the band.
    EXPECT_NE(pixelAt(*picture, 200, rowY(2)), pixelAt(*picture, 200, rowY(6)))
        << "the band's top edge is drawn";
    recorder.seen.clear();
    button(150, rowY(3), MouseActionUp);
    EXPECT_FALSE(list->isBandActive());
    EXPECT_EQ(form->focusControl(), nullptr);
    EXPECT_TRUE(recorder.seen.empty()) << "a release that ends the band tells nothing";

    // With Shift the band adds to the selection and the press deselects nothing.
    click(20, rowY(8), KeyCtrl);
    button(250, rowY(5), MouseActionDown, KeyShift);
    moveTo(150, rowY(6), KeyShift);
    button(150, rowY(6), MouseActionUp);
    // Rows 2 and 3 come from the first band, 8 from the Ctrl click, and 5 and 6 from this band.
    // The release carries no Shift and still keeps them all.
    EXPECT_EQ(selectedRows(), (std::vector<int32_t>{2, 3, 5, 6, 8}));

    // The capture lost ends a band too.
    button(250, rowY(1), MouseActionDown);
    EXPECT_TRUE(list->isBandActive());
    form->event(NotifyActivated, nullptr);
    EXPECT_FALSE(list->isBandActive());
    EXPECT_EQ(form->focusControl(), nullptr);
}

TEST_F(ListTest, NoSelectionActivatesAndADragSourceWaitsForTheMove) {
    fill(4);
    list->setSelectionMode(SelectNone);
    click(20, rowY(1));
    EXPECT_TRUE(selectedRows().empty());
    // Without selection a simple click still activates its row, so a list in this mode can serve
    // as a menu of actions.
    EXPECT_EQ(recorder.rowsOf(NotifyItemActivated), std::vector<int32_t>{1});

    // A drag source activates only on a double-click, and starts its drag on the next move.
    list->setSelectionMode(SelectSingle);
    list->setDragSource(true);
    recorder.seen.clear();
    button(20, rowY(2), MouseActionDown);
    EXPECT_TRUE(list->isDragPending());
    // Two pixels of movement are enough: the first move after the press starts the drag.
    EXPECT_TRUE(moveTo(22, rowY(2)));
    EXPECT_EQ(recorder.notifications(),
              (std::vector<int32_t>{NotifyItemMouse, NotifyItemSelected, NotifyItemDragStart}));
    EXPECT_EQ(recorder.seen[2].record.event, EventMouseMove);
    button(22, rowY(2), MouseActionUp);
    recorder.seen.clear();
    button(20, rowY(2), MouseActionDown);
    // Row 2 is already selected, and in a list that is no drag source such a press would activate
    // it. Here it must stay silent, as it may be the start of a drag.
    EXPECT_TRUE(recorder.rowsOf(NotifyItemActivated).empty());
    button(20, rowY(2), MouseActionUp);
    button(20, rowY(2), MouseActionDoubleClick);
    EXPECT_EQ(recorder.rowsOf(NotifyItemActivated), std::vector<int32_t>{2});
    EXPECT_FALSE(list->isDragPending()) << "a double-click starts no drag";

    // Clicks on the icon area do not activate.
    list->setIconPictureId(items::iconPicture);
    recorder.seen.clear();
    // The y is the content's top, the header, two rows and 4 pixels: 3 + 18 + 36 + 4 = 61, which
    // is row 2. x 5 is 2 pixels into the icon area.
    button(5, 3 + 18 + 2 * 18 + 4, MouseActionDoubleClick); // rows are 18 high with the icons
    EXPECT_TRUE(recorder.rowsOf(NotifyItemActivated).empty());
    EXPECT_EQ(recorder.seen[0].record.onIcon, 1);
}

TEST_F(ListTest, ListenersMayRemoveRowsOrDeleteTheListWhileTheyAreTold) {
    fill(6);
    list->setSelectionMode(SelectMultiple);
    for (int32_t r : {0, 2, 4})
        list->selectRow(r, true, false, false);
    // Each deselection removes the last row: the walk stays within the rows that are left.
    recorder.hook = [&](int32_t n, const ListNotification&) {
        // The guard leaves at least one row. The rows removed may themselves be selected and
        // waiting to be told, which is what makes the list's walk delicate.
        if (n == NotifyItemDeselected && list->rowCount() > 1) list->removeRow(list->rowCount() - 1);
        return false;
    };
    click(20, rowY(1));
    // Told from the top, row 0 takes row 5 away and row 2 takes row 4, which was itself selected.
    // Four rows are then left, and row 4 must not be visited any more.
    EXPECT_LE(list->rowCount(), 4);
    // Removing selected rows in the middle of the walk must leave the count in step with the
    // flags.
    EXPECT_EQ(list->selectedCount(), static_cast<int32_t>(selectedRows().size()));

    recorder.hook = [&](int32_t n, const ListNotification&) {
        // Deletes the list from inside its own notification. From then on the list pointer is
        // dangling, so the rest of the test uses only the form and the recorder.
        if (n == NotifyItemSelected) form->deleteControl(list->id());
        return false;
    };
    recorder.seen.clear();
    button(20, rowY(0), MouseActionDown);
    EXPECT_EQ(form->controls().size(), 0u);
    // The list must tell nothing more and touch none of its members once the listener has deleted
    // it.
    EXPECT_EQ(recorder.notifications().back(), NotifyItemSelected);
}

// --- The header -------------------------------------------------------------------------------------------

TEST_F(ListTest, HeaderClicksSortDescendingThenAscending) {
    fill(4, {"b", "D", "a", "c"});
    list->setSelectionMode(SelectMultiple);
    list->selectRow(0, true, false, false);
    click(90, 8);
    // The first click on a column sorts it downwards. 'D' is 0x44 and 'a' is 0x61, so "D" counts
    // as the smallest and comes last.
    EXPECT_EQ(column(1), (std::vector<std::string>{"c", "b", "a", "D"})) << "bytes: upper case comes first";
    ASSERT_EQ(recorder.rowsOf(NotifySortColumnChanged), std::vector<int32_t>{-1});
    // Entry 0 is the mouse notification of the press; the sort follows as entry 1.
    const ListNotification& record = recorder.seen[1].record;
    EXPECT_EQ(record.column, 1);
    EXPECT_EQ(record.onHeader, 1);
    EXPECT_EQ(record.event, EventMouseButton);
    // The selected row "b" was at index 0 and is now at 1. The current row stays at index 0, which
    // is now "c", so after a sort the two no longer belong together.
    EXPECT_TRUE(list->row(1).isSelected()) << "flags travel with their rows";
    EXPECT_EQ(list->currentRow(), 0) << "the current row index stays";
    click(90, 8);
    EXPECT_EQ(column(1), (std::vector<std::string>{"D", "a", "b", "c"}));
    EXPECT_EQ(list->column(1).sortDirection, 1);

    // Not sortable: a header press is a press on no row, which starts no band.
    list->setSortable(false);
    recorder.seen.clear();
    click(90, 8);
    EXPECT_EQ(column(1), (std::vector<std::string>{"D", "a", "b", "c"}));
    // As on empty space, the press deselects everything with one notification for row -1.
    EXPECT_EQ(recorder.rowsOf(NotifyItemDeselected), std::vector<int32_t>{-1});
    EXPECT_FALSE(list->isBandActive());
}

TEST_F(ListTest, SortingComparesKeysOnlyWhenBothRowsHaveOne) {
    struct Row {
        const char* text;
        const char* key;
    };
    struct Case {
        std::vector<Row> rows;
        int32_t direction;
        std::vector<std::string> texts;
    };
    // The mixed cases have no consistent order: by key c comes before a, but by text a before b
    // before c. The same three rows therefore end as a, b, c or as c, a, b, depending on where
    // they started. The results rest on which pairs are compared, so another algorithm could break
    // them, and std::sort may not be given such a comparison at all.
    const Case cases[] = {
        // Keys everywhere: by key.
        {{{"a", "3"}, {"b", "1"}, {"c", "2"}}, 1, {"b", "c", "a"}},
        // Keys nowhere: by text, bytes unsigned (UTF-8 letters after ASCII), equal texts keep their order.
        {{{"\xC3\xA9", nullptr}, {"z", nullptr}, {"e", nullptr}, {"z", nullptr}},
         1,
         {"e", "z", "z", "\xC3\xA9"}},
        {{{"x1", nullptr}, {"y", nullptr}, {"x2", nullptr}}, -1, {"y", "x2", "x1"}},
        // Mixed: a row without a key is compared by text with each neighbour, pair by pair.
        {{{"b", nullptr}, {"a", "2"}, {"c", "1"}}, 1, {"a", "b", "c"}},
        {{{"c", "1"}, {"a", "2"}, {"b", nullptr}}, 1, {"c", "a", "b"}},
        {{{"c", "1"}, {"a", "2"}, {"b", nullptr}}, -1, {"a", "c", "b"}},
    };
    for (const Case& c : cases) {
        list->removeAllRows();
        for (const Row& r : c.rows)
            list->setCell(list->addRow(), 2, r.text, r.key);
        // sortByColumn uses the direction stored in the column and does not flip it; the flipping
        // belongs to the header click. It must therefore be set first.
        list->column(2).sortDirection = c.direction;
        list->sortByColumn(2);
        EXPECT_EQ(column(2), c.texts) << c.texts.front();
    }
    // The equal "z" rows kept their order: the first one had row data 1.
    list->removeAllRows();
    for (int32_t i = 0; i < 3; ++i) {
        list->setCell(list->addRow(), 0, "same", nullptr);
        list->setRowData(i, i);
    }
    // Descending with equal texts: a sort that ran upwards and then reversed the rows would give
    // 2, 1, 0 here.
    list->column(0).sortDirection = -1;
    list->sortByColumn(0);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(list->row(i).userValue(), i);
}

TEST_F(ListTest, DraggingAColumnEdgeResizesDownToTheMinimum) {
    fill(3);
    list->column(0).minimumWidth = 20;
    // Column 0 covers x 3 to 63 and column 1 starts at 66. The edge can be gripped from 62 to 66,
    // which is the gap and one pixel on either side.
    EXPECT_EQ(list->hitTest(62, 8).edgeColumn, 0);
    EXPECT_EQ(list->hitTest(66, 8).edgeColumn, 0);
    EXPECT_EQ(list->hitTest(67, 8).edgeColumn, -1);
    EXPECT_EQ(list->hitTest(61, 8).edgeColumn, -1);

    moveTo(63, 8);
    EXPECT_EQ(list->cursorKind(), List::CursorSizing);
    EXPECT_TRUE(host.saw("cursor"));
    moveTo(30, 8);
    EXPECT_EQ(list->cursorKind(), List::CursorArrow);
    moveTo(30, rowY(1));
    EXPECT_EQ(list->cursorKind(), List::CursorWindow);
    EXPECT_TRUE(host.saw("reset cursor"));

    recorder.seen.clear();
    button(63, 8, MouseActionDown);
    EXPECT_EQ(list->resizingColumn(), 0);
    // The press on the edge is only told as a mouse event: it neither sorts nor deselects.
    EXPECT_EQ(recorder.notifications(), std::vector<int32_t>{NotifyItemMouse});
    recorder.seen.clear();
    moveTo(83, 8);
    // The width follows the distance from the press, 60 + (83 - 63) = 80, and not the distance
    // from the previous move.
    EXPECT_EQ(list->column(0).width, 80);
    moveTo(13, 8);
    // 60 + (13 - 63) would be 10, so the minimum of 20 takes over.
    EXPECT_EQ(list->column(0).width, 20);
    moveTo(-40, 8);
    EXPECT_EQ(list->column(0).width, 20);
    // Three moves give three notifications, though the last one left the width at 20. A listener
    // may be told without a change.
    EXPECT_EQ(recorder.rowsOf(NotifyColumnResizing), (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(recorder.seen[0].record.column, 0);
    EXPECT_EQ(recorder.seen[0].record.event, 0);
    // The release lies outside the list and must still reach it, or the column would go on
    // following the mouse.
    button(-40, 8, MouseActionUp);
    EXPECT_EQ(list->resizingColumn(), -1);
    // Each column counts with its gap of 3, the last one too: 20 + 3, 60 + 3 and 40 + 3.
    EXPECT_EQ(list->totalWidth(), 23 + 63 + 43);
}

// --- Text and drawing -------------------------------------------------------------------------------------

TEST_F(ListTest, TextThatDoesNotFitEndsInATildeBetweenCharacters) {
    // Acquired directly from the font manager, so the test has to give it back itself at the end.
    TextStyle* style = provider->fontManager()->acquire(items::codedStyle, false);
    ASSERT_NE(style, nullptr);
    struct Case {
        const char* text;
        int32_t width;
        const char* fitted;
    };
    // Every character of this style is 6 pixels wide, whatever its number of bytes. In 35 pixels
    // "abcdef" becomes four letters and the tilde, 30 pixels. The tilde stays even where it does
    // not fit, as at width 0, but an empty text gets none. The literals are split after \xA9
    // because a following 'b' would be read as another hexadecimal digit.
    const Case cases[] = {
        {"abcdef", 36, "abcdef"},
        {"abcdef", 35, "abcd~"},
        {"abcdef", 12, "a~"},
        {"abcdef", 11, "~"},
        {"abcdef", 0, "~"},
        {"", 0, ""},
        {"a\xC3\xA9"
         "b",
         18,
         "a\xC3\xA9"
         "b"},
        {"a\xC3\xA9"
         "bc",
         18, "a\xC3\xA9~"},
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 13, "\xE2\x82\xAC~"},
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 11, "~"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitText(style, c.text, c.width), c.fitted) << c.text << " in " << c.width;
    const std::string longText(5000, 'x');
    EXPECT_EQ(fitText(style, longText, 60), std::string(9, 'x') + "~") << "no length limit";
    // Without a style nothing can be measured, and the text comes back whole.
    EXPECT_EQ(fitText(nullptr, "abcdef", 1), "abcdef");
    provider->fontManager()->release(items::codedStyle);
}

TEST_F(ListTest, PaintsOnlyTheRowsInViewWithFittedCells) {
    fill(100000, {"a title much too long for its column"});
    // A column of width 0 is hidden: no cell of it is drawn, which leaves the two columns counted
    // below.
    list->column(2).width = 0;
    paint();
    // 188 pixels of rows (200 less the header) make 16 rows, the last one partly; two columns each.
    ASSERT_EQ(list->drawn.size(), 16u * 2);
    EXPECT_EQ(list->drawn[0].text, "row 0");
    EXPECT_EQ(list->drawn[1].text, "a title m~") << "60 pixels: 9 characters and the tilde";
    EXPECT_EQ(list->drawn.back().row, 15);

    list->drawn.clear();
    EXPECT_TRUE(list->scrollToRow(50000, true));
    paint();
    ASSERT_FALSE(list->drawn.empty());
    // Once scrolled, a row may be cut at the top and another at the bottom, so one more than the
    // 16 rows can be in view.
    EXPECT_LE(list->drawn.size(), 17u * 2);
    const int32_t middle = list->drawn[list->drawn.size() / 2].row;
    // The cells are recorded from top to bottom, so the middle entry belongs to the row in the
    // middle of the view. One row of tolerance covers the rows cut at the edges.
    EXPECT_NEAR(middle, 50000, 1);

    // A first column no wider than the icon area shows no text.
    list->setIconPictureId(items::iconPicture);
    list->setMarkerPictureId(items::markerPicture);
    // The icon is 16 wide and the marker 10, with a gap of 1 after each: 28 in all.
    EXPECT_EQ(list->iconAreaWidth(), 16 + 1 + 1 + 10);
    list->column(0).width = 28;
    list->drawn.clear();
    paint();
    for (const CountingList::Cell& cell : list->drawn)
        EXPECT_NE(cell.column, 0);
}

TEST_F(ListTest, DrawsHeaderIconsMarksGridAndDropMarker) {
    fill(4, {"one", "two"});
    list->setIconPictureId(items::iconPicture);
    list->setMarkerPictureId(items::markerPicture);
    // The row's style picks the frame of the icon picture and its marker the frame of the marker
    // picture, so the pixels checked below must come from frames 2 and 3.
    list->setRowStyle(0, 2);
    list->setRowMarker(0, 3);
    list->setRowHighlighted(1, true);
    list->selectRow(1, true, false, false);
    list->setGridLines(true);
    // With 16-pixel icons a row is 18 high (16 and the spacing); the header as well.
    const int32_t height = 18;
    const int32_t rowsTop = 3 + height;
    auto picture = paint();
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, columnX[1] + 1, 4)).code, 'T') << "the header's title";
    EXPECT_EQ(pixelAt(*picture, columnX[0] + 4, rowsTop + 4), items::frameColour(items::iconPicture, 2));
    EXPECT_EQ(pixelAt(*picture, columnX[0] + 16 + 1 + 4, rowsTop + 4),
              items::frameColour(items::markerPicture, 3));
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, columnX[0] + 1 + 28, rowsTop + 1)).code, 'r')
        << "column 0 text starts after the icon area";
    EXPECT_EQ(pixelAt(*picture, columnX[1] - 1, rowsTop + 3), List::defaultGridColour) << "column separator";
    // The line lies in the row's spacing: 16 pixels of icon height come first, so it starts at
    // offset 16 of the 18.
    EXPECT_EQ(pixelAt(*picture, 100, rowsTop + 16), List::defaultGridColour) << "row line";
    // Row 1 is highlighted and selected: both fills are laid over its text.
    const uint32_t selected = pixelAt(*picture, columnX[1] + 1, rowsTop + height + 1);
    // Only the colour is compared, without alpha. It must differ from the plain glyph of "two",
    // since the fills were blended over it.
    EXPECT_NE(selected & 0xFFFFFF, codedGlyphPixel('t', 0, 0) & 0xFFFFFF);

    // With fillUnderText the fills go first and the text of a marked row is drawn over them.
    list->setFillUnderText(true);
    picture = paint();
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, columnX[1] + 1, rowsTop + height + 1)).code, 't');

    list->setDropTarget(true);
    recorder.hook = [](int32_t n, const ListNotification&) { return n == NotifyItemDragOver; };
    dragOver(100, rowsTop + 2 * height + 5);
    EXPECT_EQ(list->dropMarkerRow(), 2);
    // Taken from the picture painted before the drag, so the marker is the difference between this
    // pixel and the next one.
    const uint32_t before = pixelAt(*picture, 100, rowsTop + 2 * height);
    picture = paint();
    const uint32_t marker = pixelAt(*picture, 100, rowsTop + 2 * height);
    EXPECT_NE(marker, before);
    EXPECT_GT((marker >> 16) & 0xFF, (before >> 16) & 0xFF);
    // The marker covers offsets 0 to 2 from the top of its row, and offset 3 is the first pixel
    // left untouched.
    EXPECT_EQ(pixelAt(*picture, 100, rowsTop + 2 * height + 3), before) << "three rows of red";
}

// --- Drops and scrolling ----------------------------------------------------------------------------------

TEST_F(ListTest, ADropTargetShowsItsMarkerOnlyWhenAListenerAccepts) {
    fill(40);
    EXPECT_TRUE(dragOver(50, rowY(2))) << "handled also when not a drop target";
    EXPECT_TRUE(recorder.seen.empty());

    list->setDropTarget(true);
    dragOver(50, rowY(2));
    ASSERT_EQ(recorder.notifications(), std::vector<int32_t>{NotifyItemDragOver});
    EXPECT_EQ(recorder.seen[0].record.row, 2);
    EXPECT_EQ(recorder.seen[0].record.event, EventDragOver);
    // The listener was asked but answered false, so neither the marker nor the target is set.
    EXPECT_EQ(list->dropMarkerRow(), -1);
    EXPECT_EQ(drop.target, nullptr);

    recorder.hook = [](int32_t n, const ListNotification&) { return n == NotifyItemDragOver; };
    dragOver(50, rowY(2));
    EXPECT_EQ(list->dropMarkerRow(), 2);
    EXPECT_EQ(drop.target, list);

    // Near the top of the rows (below the header) and the bottom of the content the list scrolls itself.
    struct Case {
        int32_t y;
        int32_t step;
    };
    // Near the top the steps fit 35 - y, as in 35 - 18 = 17, and near the bottom 183 - y, as in
    // 183 - 202 = -19. At 187 that would be -4, but so small a step does not scroll. y 8 is in the
    // header, where nothing scrolls either.
    const Case cases[] = {{firstRowTop + 3, 17}, {100, 0}, {8, 0}, {187, 0}, {190, -7}, {202, -19}};
    for (const Case& c : cases) {
        dragOver(50, c.y);
        EXPECT_EQ(list->autoScrollStep(), c.step) << c.y;
    }
    form->event(EventTimer, nullptr);
    // The drag only sets the step and the timer applies it. The last case left -19, and the scroll
    // position becomes more negative as the list moves down.
    EXPECT_EQ(list->scrollY(), -19);

    // Rows removed under the marker take it along; the drop then names no row.
    dragOver(50, rowY(10));
    // Row 10's usual y is 139. With 19 pixels scrolled that is 158 in the content, and (158 - 15)
    // / 12 gives row 11.
    ASSERT_EQ(list->dropMarkerRow(), 11) << "one row scrolled";
    while (list->rowCount() > 5)
        list->removeRow(list->rowCount() - 1);
    // The marker must not keep an index past the end, because the drop would then name a row that
    // no longer exists.
    EXPECT_EQ(list->dropMarkerRow(), -1);
    recorder.seen.clear();
    list->event(EventDrop, &drop);
    ASSERT_EQ(recorder.notifications(), std::vector<int32_t>{NotifyItemDrop});
    EXPECT_EQ(recorder.seen[0].record.row, -1);
    DragEventData finished;
    form->event(EventDragFinished, &finished);
    // The end of the drag clears the step; otherwise each further timer event would go on
    // scrolling.
    EXPECT_EQ(list->autoScrollStep(), 0);
}

TEST_F(ListTest, ScrollsARowIntoViewCentredOrByTheLeastMove) {
    fill(100);
    // Nothing has been painted yet, so the layout is brought up to date before its results are
    // read.
    list->updateLayout();
    // 200 / 12 gives 16 whole rows, less one for the header, which takes the height of a row.
    EXPECT_EQ(list->visibleRowCount(), 200 / rowHeight - 1);
    const int32_t height = list->contentRect().bottom - list->contentRect().top;
    EXPECT_TRUE(list->scrollToRow(50, true));
    // Brings the top of row 50 to the middle of the content: 100 - (12 + 600) = -512.
    EXPECT_EQ(list->scrollY(), height / 2 - (rowHeight + 50 * rowHeight));
    EXPECT_TRUE(list->scrollToRow(10, false));
    EXPECT_EQ(list->scrollY(), -10 * rowHeight) << "above the rows: to the top";
    EXPECT_TRUE(list->scrollToRow(12, false));
    EXPECT_EQ(list->scrollY(), -10 * rowHeight) << "in view: no move";
    EXPECT_TRUE(list->scrollToRow(60, false));
    // The bottom of row 60 meets the bottom of the content: 200 - (12 + 732) = -544.
    EXPECT_EQ(list->scrollY(), height - (rowHeight + 61 * rowHeight)) << "below: to the bottom";
    EXPECT_TRUE(list->scrollToRow(99, true));
    // Centring row 99 would need 100 - 1200 = -1100. The header and 100 rows are 1212 high, so the
    // list stops at 200 - 1212 = -1012.
    EXPECT_EQ(list->scrollY(), height - 101 * rowHeight) << "clamped at the end";
}

TEST_F(ListTest, TheCaptureLostEndsAThumbDragOfTheScrollBar) {
    // 100 rows are far higher than the content, so there is a vertical scroll bar with a thumb to
    // drag.
    fill(100);
    paint();
    const Rect thumb = list->verticalThumb();
    ASSERT_FALSE(thumb.isEmpty());
    button(thumb.left + 2, thumb.top + 2, MouseActionDown);
    ASSERT_TRUE(list->isDraggingVertical());
    moveTo(thumb.left + 2, thumb.top + 12);
    const int32_t dragged = list->scrollY();
    EXPECT_LT(dragged, 0);
    form->event(NotifyActivated, nullptr);
    EXPECT_FALSE(list->isDraggingVertical());
    moveTo(thumb.left + 2, thumb.top + 60);
    // The position is kept where the drag had brought it; losing the capture does not put it back.
    EXPECT_EQ(list->scrollY(), dragged) << "a move without the button scrolls nothing";
}

// --- The record -------------------------------------------------------------------------------------------

TEST_F(ListTest, WritesVersionNineAndReadsEveryOlderOne) {
    // This list is in no form, so reading and writing must work without a provider. The numbers
    // set below differ from one another, so two fields swapped in the record would show.
    List original;
    original.setBounds(Rect{1, 2, 300, 200});
    original.headerBox().setTextString("head");
    original.headerBox().style().setId(7, nullptr, false);
    original.cellBox().style().setId(3, nullptr, false);
    original.cellBox().setHorizontalAlignment(TextPart::AlignCentre);
    original.setSelectionMode(SelectMultiple);
    original.setColumnGap(4);
    original.setRowSpacing(5);
    original.setIconGap(6);
    original.setScrollAreaColour(0xFF010101);
    original.setScrollBarColour(0xFF020202);
    original.setSelectionColour(0x80030303);
    original.setHighlightColour(0x80040404);
    original.setBandColour(0x80050505);
    original.setGridLines(true);
    original.setGridColour(0xFF060606);
    original.setIconPictureId(158);
    original.setMarkerPictureId(159);
    original.setSortable(false);
    original.setFillUnderText(true);
    const auto bytes = recordBytes([&](BinaryStream& s) { return original.write(s); });
    List copy;
    {
        ByteBuffer buffer(bytes);
        BinaryStream stream(buffer);
        ASSERT_TRUE(copy.read(stream));
    }
    // Writing the copy again and comparing bytes covers every field in the record, also those that
    // have no check of their own below.
    EXPECT_EQ(recordBytes([&](BinaryStream& s) { return copy.write(s); }), bytes);
    EXPECT_EQ(copy.headerBox().text(), "head");
    EXPECT_EQ(copy.cellBox().style().id(), 3);
    EXPECT_EQ(copy.iconPictureId(), 158);
    EXPECT_FALSE(copy.isSortable());
    EXPECT_TRUE(copy.fillUnderText());

    // Older versions, written field by field as their layouts have them.
    auto older = [&](int32_t version) {
        // Each condition states from which version on, or up to which, a field is in the record.
        // The order of the writes is the layout itself and must not be changed.
        return recordBytes([&](BinaryStream& s) {
            Control control;
            control.setBounds(Rect{1, 2, 300, 200});
            control.write(s);
            s.writeInt32(version);
            if (version == 1) return s.isGood();
            original.headerBox().write(s);
            // Up to version 5 a whole text part stood where the cell box is now. The reader has to
            // get past all of it, though it keeps only part.
            if (version <= 5) {
                TextPart old;
                old.style().setId(8, nullptr, false);
                old.setHorizontalAlignment(TextPart::AlignEnd);
                old.setVerticalAlignment(TextPart::AlignCentre);
                old.setTextString("ignored");
                old.write(s);
            } else {
                original.cellBox().write(s);
            }
            if (version >= 3) s.writeUInt32(SelectMultiple);
            if (version >= 4) {
                s.writeUInt32(4);
                s.writeUInt32(5);
            }
            if (version >= 7) s.writeUInt32(6);
            if (version >= 5) {
                for (uint32_t colour : {0xFF010101u, 0xFF020202u, 0x80030303u, 0x80040404u})
                    s.writeInt32(static_cast<int32_t>(colour));
                // A value present in versions 5 to 7 only. The reader must consume it without
                // using it, or the band colour after it would be read from the wrong place.
                if (version <= 7) s.writeInt32(12345);
                s.writeInt32(static_cast<int32_t>(0x80050505u));
                s.writeUInt8(1);
                s.writeInt32(static_cast<int32_t>(0xFF060606u));
            }
            if (version >= 7) {
                s.writeInt32(158);
                s.writeInt32(159);
            }
            if (version >= 8) s.writeUInt8(0);
            return s.isGood();
        });
    };
    for (int32_t version = 1; version <= 8; ++version) {
        const auto record = older(version);
        List list;
        ByteBuffer buffer(record);
        BinaryStream stream(buffer);
        ASSERT_TRUE(list.read(stream)) << version;
        // The whole record has to be consumed: a field skipped or read too many would leave the
        // stream wrong for whatever follows the list.
        EXPECT_EQ(buffer.tell(), static_cast<int64_t>(record.size())) << version;
        EXPECT_EQ(list.bounds(), (Rect{1, 2, 300, 200})) << version;
        // A field that a version does not have yet must end up with the list's default, as in the
        // checks after this one.
        EXPECT_EQ(list.selectionMode(), version >= 3 ? SelectMultiple : SelectSingle) << version;
        EXPECT_EQ(list.rowSpacing(), version >= 4 ? 5u : List::defaultRowSpacing) << version;
        EXPECT_EQ(list.iconGap(), version >= 7 ? 6u : List::defaultIconGap) << version;
        EXPECT_EQ(list.bandColour(), version >= 5 ? 0x80050505u : List::defaultBandColour) << version;
        EXPECT_EQ(list.gridLines(), version >= 5) << version;
        EXPECT_EQ(list.markerPictureId(), version >= 7 ? 159 : 0) << version;
        // Only version 8 writes the flag here, as 0. Older records do not have it, and their lists
        // are sortable.
        EXPECT_EQ(list.isSortable(), version < 8) << version;
        if (version >= 2 && version <= 5) {
            EXPECT_EQ(list.cellBox().style().id(), 8) << version;
            EXPECT_EQ(list.cellBox().horizontalAlignment(), TextPart::AlignEnd) << version;
            EXPECT_EQ(list.cellBox().verticalAlignment(), TextPart::AlignCentre) << version;
            EXPECT_EQ(list.cellBox().text(), "") << "only style and alignment are taken";
        }
    }
    for (int32_t version : {0, 10, -1}) {
        // In a version 1 record the version is the last field, so the bytes 29 to 32 can be
        // overwritten. The low byte comes first, and -1 needs all four bytes to be 0xFF.
        auto record = older(1);
        record[29] = static_cast<uint8_t>(version);
        record[30] = record[31] = record[32] = version < 0 ? 0xFF : 0;
        List list;
        ByteBuffer buffer(record);
        BinaryStream stream(buffer);
        EXPECT_FALSE(list.read(stream)) << version;
    }
    // One byte short of a full record: reading must fail and not fill in a default for what is cut
    // off.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
    List list;
    ByteBuffer buffer(cut);
    BinaryStream stream(buffer);
    EXPECT_FALSE(list.read(stream));
}

TEST_F(ListTest, ReadingARecordInAFormKeepsTheResourcesBalanced) {
    list->setIconPictureId(items::iconPicture);
    list->setMarkerPictureId(items::markerPicture);
    const auto bytes = recordBytes([&](BinaryStream& s) { return list->write(s); });
    ByteBuffer buffer(bytes);
    BinaryStream stream(buffer);
    // Reads into a list that already holds its pictures through the form. The ids are replaced
    // during the read, and the pictures for them must be there again afterwards.
    EXPECT_TRUE(list->read(stream));
    EXPECT_NE(list->iconPicture(), nullptr);
    EXPECT_NE(list->markerPicture(), nullptr);
    // The height comes from the icon again, 16 and the spacing of 2, so the layout also follows
    // the record that was read.
    EXPECT_EQ(list->rowHeight(), 18);
}

} // namespace
