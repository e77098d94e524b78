#pragma once
// What a row of the browser's track list shows: the text of each column's cell for a track, and the marks
// (highlight, icon frame, marker frame, selection) that the row state word gives. Pure functions; the
// browser panel calls them on the GUI thread while it redraws changed rows.

#include <cstdint>
#include <string>

class BrowserColumns;
class List;
class Track;

// The row state word the browser keeps as each List row's data.
enum BrowserRowState : uint32_t {
    RowInDeckA = 0x001,
    RowInDeckB = 0x002,
    RowFileMissing = 0x008,
    RowMember = 0x010, // Track::flags bit 0
    RowInPreview = 0x020,
    RowWasLoaded = 0x040, // Track::flags bit 1
    RowWasPlayed = 0x080, // Track::flags bit 2
    RowLocked = 0x100,
    RowSelected = 0x200,
};

struct BrowserRowMarks {
    bool highlighted = false;
    int32_t iconFrame = -1;   // frame of the list's icon picture, -1 none
    int32_t markerFrame = -1; // frame of the marker picture, -1 none
    bool selected = false;

    bool operator==(const BrowserRowMarks&) const = default;
};

BrowserRowMarks browserRowMarks(uint32_t state);

// The text of a column's cell for the track on the 0-based row; empty for a column out of range. out is
// replaced (its storage reused).
void browserCellText(int32_t column, const Track& track, int32_t row, std::string& out);
std::string browserCellText(int32_t column, const Track& track, int32_t row);

// Writes every shown column's cell of a List row from the track, at the positions of the layout.
void writeBrowserRow(List& list, const BrowserColumns& columns, int32_t row, const Track& track);
