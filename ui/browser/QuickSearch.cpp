/*
 * Runs a text search over the list the host shows, copies the matches into the results list and
 * remembers the text. Typed text and history menu choices both go through runSearch, which
 * switches lists around search.
 */
#include "ui/browser/QuickSearch.h"

#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"
#include "xgl/src/PopupMenu.h"

#include <algorithm>

namespace {

// The application's list indexes the quick search switches between.
constexpr int32_t collectionList = 2;
constexpr int32_t searchResultsList = 4;

} // namespace

bool SearchHistory::remember(const std::string& text) {
    // A repeated text keeps its old slot; it does not become the newest.
    if (text.empty() || std::find(slots_.begin(), slots_.end(), text) != slots_.end()) return false;
    slots_[static_cast<size_t>(writeIndex_)] = text;
    writeIndex_ = (writeIndex_ + 1) % slotCount;
    return true;
}

std::vector<int32_t> SearchHistory::menuSlots() const {
    std::vector<int32_t> out;
    int32_t slot = writeIndex_;
    // A do loop, since the start slot is also the end mark. With slots 0 to 2 used and the write
    // index at 3, the result is 2, 1, 0.
    do {
        if (!slots_[static_cast<size_t>(slot)].empty()) out.push_back(slot);
        slot = (slot + slotCount - 1) % slotCount;
    } while (slot != writeIndex_);
    return out;
}

const std::string& SearchHistory::entry(int32_t slot) const {
    static const std::string none;
    if (slot < 0 || slot >= slotCount) return none;
    return slots_[static_cast<size_t>(slot)];
}

void QuickSearch::runSearch(const std::string& text) {
    // search works on whatever list is shown, so the collection has to be selected first and the
    // results only once they are filled.
    host_.selectList(collectionList);
    search(text, Track());
    host_.selectList(searchResultsList);
    host_.refresh(true);
    history_.remember(text);
    host_.showSearchText(text);
}

int32_t QuickSearch::search(const std::string& text, const Track& pattern) {
    Playlist* results = host_.searchResults();
    Playlist* shown = host_.shownList();
    if (results != nullptr) results->clear(true);
    if (shown == nullptr) return 0;
    shown->deselectAll();
    int32_t found = 0;
    for (int32_t row = shown->search().start(text, pattern); row >= 0; row = shown->search().findNext()) {
        // When the results list is itself the one shown, adding to it would change the list being
        // walked.
        if (results != nullptr && results != shown)
            results->addTrack(shown->track(row), true, false, false, false, false);
        shown->setSelected(row, true);
        ++found;
    }
    return found;
}

bool QuickSearch::runHistoryEntry(int32_t slot) {
    const std::string& text = history_.entry(slot);
    if (text.empty()) return false;
    runSearch(std::string(text));
    return true;
}

bool QuickSearch::fillSearchHistoryMenu(PopupMenu& menu) const {
    menu.clear();
    // The slot serves as command id, which runHistoryEntry takes back.
    for (int32_t slot : history_.menuSlots())
        menu.addItem(history_.entry(slot).c_str(), nullptr, slot);
    return menu.itemCount() > 0;
}
