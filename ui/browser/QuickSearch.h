#pragma once
// The browser's quick search: the text the user types (or picks from the history) is searched in the
// collection, the matches become the search results list and stay selected in the collection, and the
// text goes into a ring of ten recent searches. The browser panel is the host: it switches the shown list
// through the application and redraws. GUI thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Playlist;
class PopupMenu;
class Track;

// The ten most recent distinct search texts; an empty slot is free.
class SearchHistory {
public:
    static constexpr int32_t slotCount = 10;

    // Stores a text that no slot holds at the write index, which then advances (9 wraps to 0). False
    // (nothing stored) for a text already there or an empty one.
    bool remember(const std::string& text);
    // The used slots from the write index backwards (0 wraps to 9): the oldest first when the ring is full.
    std::vector<int32_t> menuSlots() const;
    // The slot's text; empty for a free slot or an index out of range.
    const std::string& entry(int32_t slot) const;
    int32_t writeIndex() const { return writeIndex_; }

private:
    std::array<std::string, slotCount> slots_;
    int32_t writeIndex_ = 0;
};

// What the quick search needs of the browser panel.
class QuickSearchHost {
public:
    virtual ~QuickSearchHost() = default;
    // The application's list switch (the collection 2, the search results 4), which shows the list.
    virtual void selectList(int32_t index) = 0;
    // The list the browser shows, and the application's search results list; null when there is none.
    virtual Playlist* shownList() = 0;
    virtual Playlist* searchResults() = 0;
    virtual void refresh(bool force) = 0;
    // The search field shows the text.
    virtual void showSearchText(const std::string& text) = 0;
};

class QuickSearch {
public:
    explicit QuickSearch(QuickSearchHost& host) : host_(host) {}

    // Searches the collection for text and shows the results; the text joins the history and stays in
    // the search field.
    void runSearch(const std::string& text);
    // Clears the search results and fills them with the shown list's rows that match text (or, when text
    // is empty, the pattern's fields), which end up the only selected rows of the shown list. The number
    // of matches.
    int32_t search(const std::string& text, const Track& pattern);
    // A history menu item was chosen: runs the slot's text. False for a free slot.
    bool runHistoryEntry(int32_t slot);
    // Replaces the menu's items by the history (command id = slot, see SearchHistory::menuSlots); false
    // when there is nothing to show.
    bool fillSearchHistoryMenu(PopupMenu& menu) const;

    SearchHistory& history() { return history_; }
    const SearchHistory& history() const { return history_; }

private:
    QuickSearchHost& host_;
    SearchHistory history_;
};
