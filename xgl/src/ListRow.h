#pragma once
// One row of a List: up to 24 cell texts, each with an optional sort key, an application value, the
// selection and highlight flags, the order in which it was selected, and the frames of its two icon
// columns. The List owns its rows and changes them; others read them through List::row.
//
// The browser shows whole collections in a List, so a row is kept small: the texts and keys that are set
// live packed in one string (a tag byte, a variable-length size, the bytes), and empty ones take no room.
// GUI thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ListRow {
public:
    static constexpr int32_t columnCount = 24;

    // Empty when unset or when the column is out of range.
    std::string_view cell(int32_t column) const { return find(column, false); }
    std::string_view sortKey(int32_t column) const { return find(column, true); }
    int32_t userValue() const { return userValue_; }
    bool isSelected() const { return selected_; }
    bool isHighlighted() const { return highlighted_; }
    // 1 + the largest order among the rows selected when this one was; 0 while not selected.
    int32_t selectionOrder() const { return selectionOrder_; }
    // Frames of the list's icon and marker pictures; -1 draws nothing.
    int32_t style() const { return style_; }
    int32_t marker() const { return marker_; }

private:
    friend class List;

    std::string_view find(int32_t column, bool key) const;
    // An empty value removes the entry.
    void set(int32_t column, bool key, std::string_view value);

    std::string packed_;
    int32_t userValue_ = 0;
    int32_t selectionOrder_ = 0;
    int32_t style_ = -1;
    int32_t marker_ = -1;
    bool selected_ = false;
    bool highlighted_ = false;
};
