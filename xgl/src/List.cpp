// The list's rows, its selection, sorting and resources.

#include "xgl/src/List.h"

#include "xgl/src/ControlEvents.h"
#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"

#include "uia/src/Cursor.h"

#include <algorithm>
#include <limits>
#include <numeric>

// Holds the rows in a deque beside running facts about the selection: the number of selected rows,
// the largest selection order and the current row. Removing, selecting and deselecting rows update
// these facts, so common cases need no walk over the rows. Listeners are told through send, whose
// result says whether the list outlived the call; code that uses members afterwards depends on it.
// Sorting works out an order of indexes first and then moves the rows once. Pictures and text
// boxes are given back while the form they were taken under is still set, before the base class
// changes it.
List::List() {
    setFocusable(true);
}

List::~List() = default;

// The copy of the flag outlives the list, so it can still be read after a listener has deleted the
// object. The result is that flag, not whether a listener handled the notification; that goes to
// answer, which belongs to the caller and stays valid either way.
bool List::send(int32_t notification, const ListNotification& record, bool stopAtFirst, bool* answer) {
    const std::shared_ptr<const bool> alive = aliveFlag();
    const bool handled = notifyListeners(notification, &record, stopAtFirst);
    if (answer) *answer = handled;
    return *alive;
}

// Indexes are int32_t, so a list that already holds the largest countable number of rows refuses
// another and returns -1.
int32_t List::addRow() {
    if (rows_.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return -1;
    rows_.emplace_back();
    invalidate(0);
    return rowCount() - 1;
}

bool List::removeRow(int32_t row) {
    if (!validRow(row)) return false;
    if (currentRow_ == row) currentRow_ = -1;
    const ListRow& doomed = rows_[static_cast<size_t>(row)];
    // The totals are corrected before the erase, while the row can still be read.
    if (doomed.selected_) {
        --selectedCount_;
        if (doomed.selectionOrder_ == largestOrder_) largestOrderKnown_ = false;
    }
    rows_.erase(rows_.begin() + row);
    // With nothing selected the largest order is known to be 0 without a walk, and the next
    // selected row starts again at 1.
    if (selectedCount_ == 0) {
        largestOrder_ = 0;
        largestOrderKnown_ = true;
    }
    // A drop marker past the end would hand a listener a row that no longer exists.
    if (dropMarkerRow_ >= rowCount()) dropMarkerRow_ = -1;
    invalidate(0);
    return true;
}

void List::removeAllRows() {
    rows_.clear();
    rows_.shrink_to_fit();
    currentRow_ = -1;
    dropMarkerRow_ = -1;
    selectedCount_ = 0;
    largestOrder_ = 0;
    largestOrderKnown_ = true;
    invalidate(0);
}

bool List::setCell(int32_t row, int32_t column, const char* text, const char* sortKey) {
    if (!validRow(row) || column < 0 || column >= columnCount) return false;
    ListRow& r = rows_[static_cast<size_t>(row)];
    // A null pointer becomes an empty view, because building a string_view from null is undefined.
    // An empty sort key counts as no key when the column is sorted.
    r.set(column, false, text ? std::string_view(text) : std::string_view());
    r.set(column, true, sortKey ? std::string_view(sortKey) : std::string_view());
    invalidate(0);
    return true;
}

bool List::setRowData(int32_t row, int32_t value) {
    if (!validRow(row)) return false;
    rows_[static_cast<size_t>(row)].userValue_ = value;
    return true;
}

bool List::setRowStyle(int32_t row, int32_t frame) {
    if (!validRow(row)) return false;
    rows_[static_cast<size_t>(row)].style_ = frame;
    return true;
}

bool List::setRowMarker(int32_t row, int32_t frame) {
    if (!validRow(row)) return false;
    rows_[static_cast<size_t>(row)].marker_ = frame;
    return true;
}

bool List::setRowHighlighted(int32_t row, bool highlighted) {
    if (!validRow(row)) return false;
    rows_[static_cast<size_t>(row)].highlighted_ = highlighted;
    invalidate(0);
    return true;
}

// Gives the order for a newly selected row, one above the largest in use. Losing the row with the
// largest order only marks the value unknown; the walk waits until here. With orders 1, 2 and 3,
// deselecting the row with 3 makes the walk find 2 and return 3 again. At the int32_t maximum the
// value repeats instead of overflowing.
int32_t List::nextSelectionOrder() {
    if (!largestOrderKnown_) {
        largestOrder_ = 0;
        for (const ListRow& row : rows_)
            if (row.selected_) largestOrder_ = std::max(largestOrder_, row.selectionOrder_);
        largestOrderKnown_ = true;
    }
    return largestOrder_ < std::numeric_limits<int32_t>::max() ? largestOrder_ + 1 : largestOrder_;
}

bool List::selectRow(int32_t row, bool select, bool notify, bool onIcon) {
    if (!validRow(row)) return false;
    // This also runs in SelectNone mode, where the call clears any selection and then returns
    // false below. In single mode a row that is already selected is deselected and selected anew,
    // so with notify its listeners hear both.
    if (select && selectionMode_ != SelectMultiple) {
        if (!deselectAll(notify)) return false;
        if (!validRow(row)) return false; // a listener removed rows meanwhile
    }
    if (selectionMode_ == SelectNone) return false;
    ListRow& r = rows_[static_cast<size_t>(row)];
    if (r.selected_ == select) return false;
    if (select) {
        currentRow_ = row;
        r.selectionOrder_ = nextSelectionOrder();
        largestOrder_ = r.selectionOrder_;
        r.selected_ = true;
        ++selectedCount_;
    } else {
        if (currentRow_ == row) currentRow_ = -1;
        if (r.selectionOrder_ == largestOrder_) largestOrderKnown_ = false;
        r.selected_ = false;
        r.selectionOrder_ = 0;
        if (--selectedCount_ == 0) {
            largestOrder_ = 0;
            largestOrderKnown_ = true;
        }
    }
    invalidate(0);
    // Told last, when flags and totals agree: the listener may delete the list, and no member is
    // touched after this.
    if (notify)
        send(select ? NotifyItemSelected : NotifyItemDeselected,
             ListNotification{0, nullptr, row, -1, 0, static_cast<uint8_t>(onIcon ? 1 : 0)}, false);
    return true;
}

// Each row is cleared and counted off before its listener is told, so a listener that asks sees it
// deselected. After a false result the caller must not touch the list.
bool List::deselectAll(bool notify) {
    const std::shared_ptr<const bool> alive = aliveFlag();
    if (selectedCount_ > 0) invalidate(0);
    // The current row is the selected one in single selection: no walk over the rows for it.
    if (selectedCount_ == 1 && validRow(currentRow_) && rows_[static_cast<size_t>(currentRow_)].selected_) {
        const int32_t row = currentRow_;
        ListRow& r = rows_[static_cast<size_t>(row)];
        r.selected_ = false;
        r.selectionOrder_ = 0;
        selectedCount_ = 0;
        if (notify && !send(NotifyItemDeselected, ListNotification{0, nullptr, row, -1, 0, 0}, false))
            return false;
    }
    // After the short way above the count is normally 0 and the loop ends at once. Size and count
    // are read again on each turn because a listener may change both, and r is not used after send
    // because its row may be gone.
    for (size_t i = 0; i < rows_.size() && selectedCount_ > 0; ++i) {
        ListRow& r = rows_[i];
        if (!r.selected_) continue;
        r.selected_ = false;
        r.selectionOrder_ = 0;
        --selectedCount_;
        if (notify && !send(NotifyItemDeselected,
                            ListNotification{0, nullptr, static_cast<int32_t>(i), -1, 0, 0}, false))
            return false;
    }
    currentRow_ = -1;
    if (selectedCount_ == 0) {
        largestOrder_ = 0;
        largestOrderKnown_ = true;
    } else {
        largestOrderKnown_ = false; // a listener selected rows while being told
    }
    return *alive;
}

int32_t List::selectedRow() const {
    if (selectionMode_ != SelectSingle || selectedCount_ == 0) return -1;
    if (validRow(currentRow_) && rows_[static_cast<size_t>(currentRow_)].selected_) return currentRow_;
    // The current row need not be a selected one, for instance after rows were removed, so the
    // flags decide.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].selected_) return static_cast<int32_t>(i);
    return -1;
}

namespace {

// Reduces a comparison result to -1, 0 or 1, so -7 gives -1, and multiplying by the direction only
// flips or keeps it.
int32_t sign(int value) {
    return (value > 0) - (value < 0);
}

// The rows in the order given (indexes into rows), moved.
std::deque<ListRow> permuted(std::deque<ListRow>& rows, const std::vector<uint32_t>& order) {
    // Each index must occur once in order, since a row named twice would already have been moved
    // from.
    std::deque<ListRow> sorted;
    for (uint32_t index : order)
        sorted.push_back(std::move(rows[index]));
    return sorted;
}

} // namespace

void List::sortByColumn(int32_t column) {
    if (column < 0 || column >= columnCount || rows_.size() < 2) return;
    size_t keyed = 0;
    for (const ListRow& row : rows_)
        if (!row.sortKey(column).empty()) ++keyed;
    // With every row keyed, or none, each pair compares the same kind of value: a consistent order, which a
    // stable sort puts in the same sequence as passes of neighbour swaps would.
    if (keyed == 0 || keyed == rows_.size())
        stableSort(column, keyed != 0);
    else
        pairwiseSort(column);
    invalidate(0);
}

// Sorts indexes while the rows stay put. Values b, a, c with direction 1 give the order 1, 0, 2; a
// direction of 0 makes all pairs equal and keeps the sequence.
void List::stableSort(int32_t column, bool byKey) {
    const int64_t direction = sign(columns_[static_cast<size_t>(column)].sortDirection);
    std::vector<std::string_view> values(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        values[i] = byKey ? rows_[i].sortKey(column) : rows_[i].cell(column);
    std::vector<uint32_t> order(rows_.size());
    std::iota(order.begin(), order.end(), 0u);
    // Byte-wise, unsigned (the char traits compare like memcmp).
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        // Strictly less, so equal values keep their sequence in both directions.
        return sign(values[a].compare(values[b])) * direction < 0;
    });
    rows_ = permuted(rows_, order);
}

// Two keyed rows compare by key, any other pair by text, which can run in a circle. Take text a
// with key 3, text b without a key, and text c with key 1: a precedes b and b precedes c by text,
// yet c precedes a by key. In that sequence the first pass swaps nothing and the rows stay as they
// are, since only neighbours are compared.
void List::pairwiseSort(int32_t column) {
    const int64_t direction = sign(columns_[static_cast<size_t>(column)].sortDirection);
    const size_t n = rows_.size();
    std::vector<std::string_view> texts(n);
    std::vector<std::string_view> keys(n);
    for (size_t i = 0; i < n; ++i) {
        texts[i] = rows_[i].cell(column);
        keys[i] = rows_[i].sortKey(column);
    }
    auto compare = [&](uint32_t a, uint32_t b) {
        if (!keys[a].empty() && !keys[b].empty()) return sign(keys[a].compare(keys[b]));
        return sign(texts[a].compare(texts[b]));
    };
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // Passes until one swaps nothing; n passes settle any order, and the bound keeps a comparison that is
    // no order at all from running on.
    for (size_t pass = 0; pass < n; ++pass) {
        bool swapped = false;
        for (size_t i = 0; i + 1 < n; ++i) {
            if (compare(order[i], order[i + 1]) * direction > 0) {
                std::swap(order[i], order[i + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
    rows_ = permuted(rows_, order);
}

void List::attachPicture(HeldPicture& slot) {
    if (slot.id == 0 || !form()) return;
    slot.picture = Control::acquirePicture(slot.id);
    // The id acquired is kept apart from id, so the release names the same picture even if id has
    // changed since.
    slot.heldId = slot.id;
    slot.held = true;
}

void List::detachPicture(HeldPicture& slot) {
    if (slot.held && form()) Control::releasePicture(slot.heldId);
    slot.picture = nullptr;
    slot.held = false;
}

void List::acquireResources() {
    if (!form()) return;
    attachPicture(icon_);
    attachPicture(marker_);
    attachTextBox(headerBox_);
    attachTextBox(cellBox_);
    arrowCursor_ = systemCursor(::CursorKind::Arrow);
    sizingCursor_ = systemCursor(::CursorKind::SizeWE);
    bandCursor_ = systemCursor(::CursorKind::Cross);
    attached_ = true;
}

void List::releaseResources() {
    if (form()) {
        detachTextBox(cellBox_);
        detachTextBox(headerBox_);
    }
    detachPicture(marker_);
    detachPicture(icon_);
    attached_ = false;
}

// The old resources go back before the base class replaces the form, and the new ones are taken
// after it, because both steps work only with form() set. The layout comes last, when the icon
// pictures that affect row height are known.
void List::setForm(Form* form) {
    if (attached_) releaseResources();
    SubForm::setForm(form);
    acquireResources();
    startTimer(autoScrollTimer, 0);
    updateLayout();
}

// The base call comes last because the timer and the resources need the form. Any band, column
// resize, pending drag or automatic scroll is dropped, so none continues in the next form.
void List::clearForm() {
    stopTimer(autoScrollTimer);
    releaseResources();
    bandActive_ = false;
    resizeColumn_ = -1;
    dragPending_ = false;
    autoScrollStep_ = 0;
    cursorKind_ = CursorWindow;
    SubForm::clearForm();
}

void List::setIconPictureId(int32_t id) {
    if (id == icon_.id) return;
    const bool reattach = attached_ && form();
    // The old picture is released before the id changes. A list that is not attached only stores
    // the id, and acquireResources picks it up later.
    if (reattach) detachPicture(icon_);
    icon_.id = id;
    if (reattach) attachPicture(icon_);
    updateLayout();
    invalidate(0);
}

void List::setMarkerPictureId(int32_t id) {
    if (id == marker_.id) return;
    const bool reattach = attached_ && form();
    if (reattach) detachPicture(marker_);
    marker_.id = id;
    if (reattach) attachPicture(marker_);
    updateLayout();
    invalidate(0);
}

void List::setColumnGap(uint32_t pixels) {
    columnGap_ = pixels;
    updateLayout();
    invalidate(0);
}

void List::setRowSpacing(uint32_t pixels) {
    rowSpacing_ = pixels;
    updateLayout();
    invalidate(0);
}

void List::setIconGap(uint32_t pixels) {
    iconGap_ = pixels;
    updateLayout();
    invalidate(0);
}

void List::setHeaderHidden(bool hidden) {
    headerHidden_ = hidden;
    updateLayout();
    invalidate(0);
}

void registerListKind() {
    registerControlKind(List::name, List::create);
}
