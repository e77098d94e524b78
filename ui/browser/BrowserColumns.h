#pragma once
// The 23 columns of the browser's track list and their layout: which columns show, at which position of
// the List and how wide, as the preferences page edits them and the window settings keep them. The
// browser panel holds one BrowserColumns and binds its List once the form is loaded; until then widths
// live in the layout alone. Everything the settings store or the preferences page hands in is checked:
// positions outside the List's slots count as hidden, widths end up between 1 and 400 pixels
// (0 or less becomes 36).
// GUI thread only; the panel takes its browser lock around setColumns.

#include <array>
#include <cstdint>

class List;

enum BrowserColumn : int32_t {
    OrderColumn = 0,
    TitleColumn,
    ArtistColumn,
    TimeColumn,
    BpmColumn,
    AlbumTrackColumn,
    AlbumColumn,
    LabelColumn,
    GenreColumn,
    KeyColumn,
    CommentColumn,
    KeyLyricsColumn,
    RatingColumn,
    FileColumn,
    StripeColumn,
    RemixerColumn,
    ProducerColumn,
    ReleaseDateColumn,
    BitRateColumn,
    RankingColumn,
    PlayCountColumn,
    LastPlayedColumn,
    ImportDateColumn,
    browserColumnCount
};

struct BrowserColumnInfo {
    const char* keySuffix; // after "Window.PlaylistColumnWidth" / "Window.PlaylistColumnOrder"
    const char* title;
    int32_t defaultWidth;
};

// The column's fixed data; valid indexes only.
const BrowserColumnInfo& browserColumnInfo(int32_t column);

class BrowserColumns {
public:
    using Values = std::array<int32_t, browserColumnCount>;

    // A width of 0 or less becomes this; none is wider than maximumWidth.
    static constexpr int32_t fallbackWidth = 36;
    static constexpr int32_t maximumWidth = 400;
    // The highest List position a column may take (the List has 24 column slots).
    static constexpr int32_t lastPosition = 23;
    static constexpr const char* widthKey = "Window.PlaylistColumnWidth";
    static constexpr const char* orderKey = "Window.PlaylistColumnOrder";

    // Every column hidden, default widths; resetColumnWidths gives the default layout.
    BrowserColumns();

    // The List the layout is shown in (null: none); not owned. Nothing is written to it until buildHeaders.
    void bindList(List* list) { list_ = list; }
    List* list() const { return list_; }

    // Default widths, every column at its own index. The headers are not rebuilt.
    void resetColumnWidths();
    // Titles and widths of the List's columns from the layout: widths brought within 36..400, columns
    // sharing a position separated (the lower index keeps it, every other at or after it moves right).
    void buildHeaders();
    // A layout from the preferences page: the current widths are stored, the layout taken (column 0 at
    // position 0), the stored widths read back for the columns now shown, and the headers rebuilt.
    void setColumns(const Values& layout);

    // 0 for a column out of range or hidden; the List's width when a List is bound.
    int32_t columnWidth(int32_t column) const;
    // Nothing for a column out of range or hidden.
    void setColumnWidth(int32_t column, int32_t width);

    // The window settings (Window.PlaylistColumnWidth<suffix> for all 23, Window.PlaylistColumnOrder<suffix>
    // for columns 1 to 22), through the installed settings store; nothing without one.
    void storeColumnWidths() const;
    void loadColumnWidths();
    void storeColumns() const;
    void loadColumns();

    // The column shown at a List position (a header click), or -1.
    int32_t columnAtPosition(int32_t position) const;

    const Values& layout() const { return layout_; }
    const Values& widths() const { return widths_; }
    int32_t position(int32_t column) const { return validColumn(column) ? layout_[column] : -1; }

    static bool validColumn(int32_t column) { return column >= 0 && column < browserColumnCount; }

private:
    static int32_t checkedPosition(int32_t position);
    static int32_t checkedWidth(int32_t width);
    void separatePositions();
    void compactPositions();

    Values layout_;
    Values widths_;
    List* list_ = nullptr;
};
