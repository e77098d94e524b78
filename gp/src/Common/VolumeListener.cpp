#include "gp/src/Common/VolumeListener.h"

#include <mutex>
#include <vector>

namespace {

struct ListenerEntry {
    std::string root;
    uint32_t kindMask = allVolumeKinds;
    uint32_t letter = 0;
    VolumeListener* listener = nullptr;
};

struct ListenerList {
    // Recursive, so that a listener that adds a listener from its call is kept waiting on nothing.
    std::recursive_mutex lock;
    std::vector<ListenerEntry> entries; // in the order of adding
};

ListenerList& listenerList() {
    static ListenerList list;
    return list;
}

constexpr uint32_t everyKindBit = 0x1F;

bool kindPasses(uint32_t mask, VolumeKind kind) {
    if (mask == 0) return true;
    if (kind == VolumeKind::Unknown) return (mask & everyKindBit) == everyKindBit;
    return (mask & static_cast<uint32_t>(kind)) != 0;
}

bool matches(const ListenerEntry& entry, const Volume& volume) {
    if (!entry.root.empty() && entry.root != volume.root) return false;
    if (!kindPasses(entry.kindMask, volume.kind)) return false;
    return entry.letter == 0 || entry.letter == volume.letter;
}

} // namespace

void addVolumeListener(VolumeListener* listener) {
    Volume any;
    any.kind = static_cast<VolumeKind>(allVolumeKinds);
    addVolumeListenerFiltered(any, listener);
}

void addVolumeListenerFiltered(const Volume& filter, VolumeListener* listener) {
    if (!listener) return;
    ListenerList& list = listenerList();
    std::lock_guard guard(list.lock);
    list.entries.push_back(
        ListenerEntry{filter.root, static_cast<uint32_t>(filter.kind), filter.letter, listener});
}

void callVolumeListeners(VolumeChange change, const Volume& volume) {
    ListenerList& list = listenerList();
    std::lock_guard guard(list.lock);
    // By index and over the count at the start: an entry added from within a call is not visited and cannot
    // move the ones still to come.
    for (size_t i = list.entries.size(); i-- > 0;) {
        ListenerEntry entry = list.entries[i];
        if (matches(entry, volume)) entry.listener->onVolumeChange(change, volume);
    }
}

void clearVolumeListeners() {
    ListenerList& list = listenerList();
    std::lock_guard guard(list.lock);
    list.entries.clear();
}
