/*
 * Holds one process-wide list that ties drive letters to native roots. Entries from callers and
 * from the environment text pass the same normalisation before they are stored, so readers can
 * compare letters and roots byte by byte. The list is filled lazily: the first function that needs
 * existing entries loads the defaults under the lock, while replacing the whole list marks it
 * loaded and so skips them. Lookups copy their result while the lock is still held.
 */
#include "platform/paths/DriveTable.h"

#include "platform/paths/NativeName.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

struct Table {
    std::mutex lock;
    std::vector<DriveEntry> entries; // kept in letter order
    bool loaded = false;
};

Table& table() {
    static Table instance;
    return instance;
}

// Entry 'd' with root "/mnt//x/" comes out as 'D' with "/mnt/x". After a false return out may be
// partly filled and must be dropped.
bool normaliseEntry(const DriveEntry& in, DriveEntry& out) {
    char letter = in.letter;
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return false;
    if (in.root.find('\\') != std::string::npos) return false;
    out.letter = letter;
    out.kind = in.kind;
    return normaliseAbsoluteName(in.root, out.root);
}

bool normaliseEntries(const std::vector<DriveEntry>& in, std::vector<DriveEntry>& out) {
    out.clear();
    for (const DriveEntry& entry : in) {
        DriveEntry clean;
        if (!normaliseEntry(entry, clean)) return false;
        // Letters are compared after folding, so 'c' and 'C' in one list count as a duplicate.
        for (const DriveEntry& seen : out)
            if (seen.letter == clean.letter) return false;
        out.push_back(std::move(clean));
    }
    // addDrive finds its place by binary search, which needs this order.
    std::sort(out.begin(), out.end(),
              [](const DriveEntry& a, const DriveEntry& b) { return a.letter < b.letter; });
    return true;
}

std::vector<DriveEntry> defaultEntries() {
    std::vector<DriveEntry> entries;
    if (const char* text = std::getenv("SELVANECX_DRIVES"); text && *text) {
        std::vector<DriveEntry> parsed;
        if (parseDriveTable(text, parsed) && normaliseEntries(parsed, entries)) return entries;
        std::fprintf(stderr, "SELVANECX_DRIVES is not a valid drive table; using C: = /\n");
    }
    // normaliseEntries may have stopped halfway and left the earlier entries behind.
    entries.clear();
    entries.push_back(DriveEntry{'C', "/", DriveKind::Fixed});
    return entries;
}

// The caller holds the lock.
std::vector<DriveEntry>& loadedEntries(Table& t) {
    // A flag rather than an emptiness test: a table whose last drive was removed stays empty
    // instead of getting the defaults back.
    if (!t.loaded) {
        t.entries = defaultEntries();
        t.loaded = true;
    }
    return t.entries;
}

char upperLetter(char letter) {
    return (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
}

} // namespace

bool setDriveTable(const std::vector<DriveEntry>& entries) {
    std::vector<DriveEntry> clean;
    if (!normaliseEntries(entries, clean)) return false;
    Table& t = table();
    std::lock_guard guard(t.lock);
    t.entries = std::move(clean);
    t.loaded = true;
    return true;
}

bool addDrive(const DriveEntry& entry) {
    DriveEntry clean;
    if (!normaliseEntry(entry, clean)) return false;
    Table& t = table();
    std::lock_guard guard(t.lock);
    std::vector<DriveEntry>& entries = loadedEntries(t);
    // Gives the first entry whose letter is not smaller. With C and E stored, D lands on E and is
    // inserted before it, which keeps the order.
    auto at = std::lower_bound(entries.begin(), entries.end(), clean.letter,
                               [](const DriveEntry& e, char letter) { return e.letter < letter; });
    if (at != entries.end() && at->letter == clean.letter)
        *at = std::move(clean);
    else
        entries.insert(at, std::move(clean));
    return true;
}

bool removeDrive(char letter) {
    letter = upperLetter(letter);
    Table& t = table();
    std::lock_guard guard(t.lock);
    std::vector<DriveEntry>& entries = loadedEntries(t);
    auto at =
        std::find_if(entries.begin(), entries.end(), [&](const DriveEntry& e) { return e.letter == letter; });
    if (at == entries.end()) return false;
    entries.erase(at);
    return true;
}

std::optional<DriveEntry> findDrive(char letter) {
    letter = upperLetter(letter);
    Table& t = table();
    std::lock_guard guard(t.lock);
    for (const DriveEntry& entry : loadedEntries(t))
        if (entry.letter == letter) return entry;
    return std::nullopt;
}

std::vector<DriveEntry> driveEntries() {
    Table& t = table();
    std::lock_guard guard(t.lock);
    return loadedEntries(t);
}

std::optional<DriveEntry> findDriveOfNative(std::string_view native) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    // Points into the table, so it is valid only under the lock; the return copies the entry.
    const DriveEntry* best = nullptr;
    for (const DriveEntry& entry : loadedEntries(t)) {
        if (!nameIsUnderRoot(native, entry.root)) continue;
        // With roots "/" and "/mnt/cd", the name "/mnt/cd/a" matches both and the longer root
        // wins. When two letters share a root, the strict comparison keeps the lower letter.
        if (!best || entry.root.size() > best->root.size()) best = &entry;
    }
    if (!best) return std::nullopt;
    return *best;
}

void resetDriveTable() {
    std::vector<DriveEntry> entries = defaultEntries();
    Table& t = table();
    std::lock_guard guard(t.lock);
    t.entries = std::move(entries);
    t.loaded = true;
}

} // namespace platform
