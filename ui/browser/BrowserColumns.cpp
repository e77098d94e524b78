/*
 * Holds a position and a width for each browser column and brings them into line with the List and
 * the settings store. Values from the store or the preferences page are range-checked, then
 * buildHeaders resolves clashes and writes titles and widths into the List's slots. With a List
 * bound, the width of a shown column is read from its slot, so the slots and the positions must
 * match whenever widths are read or stored. Without one, widths_ serves alone.
 */
#include "ui/browser/BrowserColumns.h"

#include "gp/src/Common/SettingsStore.h"
#include "xgl/src/List.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Indexed by BrowserColumn, so the rows must stay in the enum's order. The first text is part of
// the stored setting's name and may differ from the title, as "KeyLyrics" and "Keywords" do;
// changing it would orphan the values users have saved.
const BrowserColumnInfo columnTable[browserColumnCount] = {
    {"Order", "#", 58},
    {"Title", "Title", 120},
    {"Artist", "Artist", 100},
    {"Time", "Time", 36},
    {"BPM", "BPM", 80},
    {"Track", "A#", 26},
    {"Album", "Album", 120},
    {"Label", "Label", 100},
    {"Genre", "Genre", 80},
    {"Key", "Key", 36},
    {"Comment", "Comment", 110},
    {"KeyLyrics", "Keywords", 110},
    {"Rating", "Rating", 110},
    {"File", "File", 300},
    {"Stripe", "Analysed (Peak, Perceived)", 300},
    {"Remixer", "Remixer", 70},
    {"Producer", "Producer", 70},
    {"ReleaseDate", "Release Date", 70},
    {"BitRate", "Bitrate", 70},
    {"Ranking", "Ranking", 50},
    {"PlayCount", "Play Count", 70},
    {"LastPlayed", "Last Played", 70},
    {"ImportDate", "Import Date", 70},
};

// The order keys go out in: Comment is written before Key, as older settings files have them.
const int32_t orderWriteSequence[browserColumnCount - 1] = {
    TitleColumn,   ArtistColumn,    TimeColumn,       BpmColumn,       AlbumTrackColumn,  AlbumColumn,
    LabelColumn,   GenreColumn,     CommentColumn,    KeyColumn,       KeyLyricsColumn,   RatingColumn,
    FileColumn,    StripeColumn,    RemixerColumn,    ProducerColumn,  ReleaseDateColumn, BitRateColumn,
    RankingColumn, PlayCountColumn, LastPlayedColumn, ImportDateColumn};

std::string keyOf(const char* prefix, int32_t column) {
    return std::string(prefix) + columnTable[column].keySuffix;
}

} // namespace

const BrowserColumnInfo& browserColumnInfo(int32_t column) {
    return columnTable[column];
}

BrowserColumns::BrowserColumns() {
    layout_.fill(-1);
    for (int32_t c = 0; c < browserColumnCount; ++c)
        widths_[c] = columnTable[c].defaultWidth;
}

// Out of range means hidden, not moved to the nearest slot: 24 gives -1, 23 stays.
int32_t BrowserColumns::checkedPosition(int32_t position) {
    return position >= 0 && position <= lastPosition ? position : -1;
}

// 0 gives 36 and 1000 gives 400, but a small positive width such as 12 is kept.
int32_t BrowserColumns::checkedWidth(int32_t width) {
    if (width <= 0) return fallbackWidth;
    return std::min(width, maximumWidth);
}

// With a List bound, columnWidth goes on giving the slots' old widths until buildHeaders copies
// these over.
void BrowserColumns::resetColumnWidths() {
    for (int32_t c = 0; c < browserColumnCount; ++c) {
        widths_[c] = columnTable[c].defaultWidth;
        layout_[c] = c;
    }
}

// Two columns at one position: the lower index keeps it and every other column at or after it moves one
// to the right.
void BrowserColumns::separatePositions() {
    // Columns 1, 2 and 3 at positions 1, 1, 2: column 1 keeps 1, the others move to 2 and 3, and
    // no clash is left. Moving everything at or after p keeps the order and cannot create a new
    // clash. Hidden columns stay at -1, as p is never negative here.
    for (int32_t c = 0; c < browserColumnCount; ++c) {
        int32_t p = layout_[c];
        if (p < 0) continue;
        bool shared = false;
        for (int32_t d = 0; d < browserColumnCount; ++d)
            shared = shared || (d != c && layout_[d] == p);
        if (!shared) continue;
        for (int32_t d = 0; d < browserColumnCount; ++d)
            if (d != c && layout_[d] >= p) ++layout_[d];
    }
}

// Separating many columns stored at one high position can push some past the List's last slot; the shown
// columns then take the positions 0, 1, 2, ... in the order they had.
void BrowserColumns::compactPositions() {
    // Three columns stored at 23 leave separatePositions at 23, 24 and 25; if no others are shown
    // they become 0, 1 and 2. The 23 columns need at most positions 0 to 22, so the result always
    // fits.
    if (*std::max_element(layout_.begin(), layout_.end()) <= lastPosition) return;
    std::vector<int32_t> shown;
    for (int32_t c = 0; c < browserColumnCount; ++c)
        if (layout_[c] >= 0) shown.push_back(c);
    std::stable_sort(shown.begin(), shown.end(),
                     [this](int32_t a, int32_t b) { return layout_[a] < layout_[b]; });
    for (size_t i = 0; i < shown.size(); ++i)
        layout_[shown[i]] = static_cast<int32_t>(i);
}

void BrowserColumns::buildHeaders() {
    if (list_ != nullptr) {
        // Every slot is blanked first, or one that a column has left would keep its old title and
        // width.
        for (int32_t p = 0; p < List::columnCount; ++p) {
            list_->column(p).width = -1;
            list_->column(p).title.clear();
        }
    }
    for (int32_t c = 0; c < browserColumnCount; ++c) {
        widths_[c] = checkedWidth(widths_[c]);
        layout_[c] = checkedPosition(layout_[c]);
    }
    // The order matters: separating expects checked positions and may push some past the last
    // slot, compacting brings them back, and only then can a position index the List's slots
    // below.
    separatePositions();
    compactPositions();
    if (list_ == nullptr) return;
    for (int32_t c = 0; c < browserColumnCount; ++c) {
        if (layout_[c] < 0) continue;
        ListColumn& slot = list_->column(layout_[c]);
        slot.width = widths_[c];
        slot.title = columnTable[c].title;
    }
    list_->updateLayout();
}

void BrowserColumns::setColumns(const Values& layout) {
    // Must come before the layout changes: columnWidth finds a column's slot through its position,
    // and with the new positions it would read another column's width. Hidden columns are stored
    // with width 0, which comes back as 36 when they are shown again.
    storeColumnWidths();
    for (int32_t c = 0; c < browserColumnCount; ++c)
        layout_[c] = checkedPosition(layout[c]);
    // Having the lowest index, this column also keeps position 0 in separatePositions; a Title
    // column given 0 as well moves to 1.
    layout_[OrderColumn] = 0;
    loadColumnWidths();
    buildHeaders();
}

int32_t BrowserColumns::columnWidth(int32_t column) const {
    int32_t p = position(column);
    if (p < 0) return 0;
    if (list_ != nullptr) return list_->column(p).width;
    return widths_[column];
}

void BrowserColumns::setColumnWidth(int32_t column, int32_t width) {
    int32_t p = position(column);
    if (p < 0) return;
    // Taken unchecked; loadColumnWidths checks before calling, and buildHeaders checks widths_
    // again.
    widths_[column] = width;
    if (list_ == nullptr) return;
    list_->column(p).width = width;
    list_->updateLayout();
}

int32_t BrowserColumns::columnAtPosition(int32_t position) const {
    // Hidden columns hold -1, so without this test a search for -1 would find one of them.
    if (position < 0) return -1;
    for (int32_t c = 0; c < browserColumnCount; ++c)
        if (layout_[c] == position) return c;
    return -1;
}

void BrowserColumns::storeColumnWidths() const {
    if (settingsStore == nullptr) return;
    for (int32_t c = 0; c < browserColumnCount; ++c)
        settingsStore->writeInt(keyOf(widthKey, c), columnWidth(c), false);
}

void BrowserColumns::loadColumnWidths() {
    if (settingsStore == nullptr) return;
    for (int32_t c = 0; c < browserColumnCount; ++c) {
        int32_t value = columnWidth(c);
        settingsStore->readInt(keyOf(widthKey, c), value, value, settingsUserThenMachineScope);
        // Hidden columns are passed over here, so their stored width is not taken up.
        setColumnWidth(c, checkedWidth(value));
    }
}

void BrowserColumns::storeColumns() const {
    storeColumnWidths();
    if (settingsStore == nullptr) return;
    // OrderColumn has no order key, which is why loadColumns starts at 1.
    for (int32_t c : orderWriteSequence)
        settingsStore->writeInt(keyOf(orderKey, c), layout_[c], false);
}

void BrowserColumns::loadColumns() {
    // Runs under the layout held on entry, so only columns shown at this point take their stored
    // width; after resetColumnWidths that is all 23.
    loadColumnWidths();
    if (settingsStore != nullptr) {
        for (int32_t c = 1; c < browserColumnCount; ++c) {
            int32_t value = layout_[c];
            settingsStore->readInt(keyOf(orderKey, c), value, value, settingsUserThenMachineScope);
            // Two columns may still share a position here; buildHeaders separates them.
            layout_[c] = checkedPosition(value);
        }
    }
    buildHeaders();
}
