/*
 * Reads the text form of the drive table and translates drive kinds to and from words. Items are
 * split at ';' and cut into letter, root and optional kind; parsing a kind compares against
 * driveKindName, so both directions share one spelling. Only the shape is checked here: letter
 * case, unclean roots and duplicates pass through.
 */
#include "platform/paths/DriveTable.h"

namespace platform {

namespace {

// One item "L:=root" or "L:=root(kind)".
bool parseDriveItem(std::string_view item, DriveEntry& entry) {
    // The shortest valid item has four bytes, as in "C:=/".
    if (item.size() < 4 || item[1] != ':' || item[2] != '=') return false;
    entry.letter = item[0];
    std::string_view root = item.substr(3);
    entry.kind = DriveKind::Fixed;
    if (!root.empty() && root.back() == ')') {
        // The last '(' opens the kind, so "E:=/a(b)/c(cdrom)" gives the root "/a(b)/c". A root
        // that itself ends in ')' needs a kind written after it.
        size_t open = root.rfind('(');
        if (open == std::string_view::npos) return false;
        if (!parseDriveKind(root.substr(open + 1, root.size() - open - 2), entry.kind)) return false;
        root = root.substr(0, open);
    }
    if (root.empty()) return false;
    entry.root.assign(root);
    char letter = entry.letter;
    return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

} // namespace

bool parseDriveTable(std::string_view text, std::vector<DriveEntry>& out) {
    out.clear();
    size_t start = 0;
    // Empty items are passed over, so a trailing ';' does no harm, but a text without a single
    // item fails at the end.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view item = text.substr(start, end - start);
        if (!item.empty()) {
            DriveEntry entry;
            if (!parseDriveItem(item, entry)) {
                out.clear();
                return false;
            }
            out.push_back(std::move(entry));
        }
        start = end + 1;
    }
    return !out.empty();
}

const char* driveKindName(DriveKind kind) {
    switch (kind) {
    case DriveKind::Cdrom:
        return "cdrom";
    case DriveKind::Removable:
        return "removable";
    case DriveKind::Fixed:
        break;
    }
    return "fixed";
}

bool parseDriveKind(std::string_view word, DriveKind& kind) {
    for (DriveKind k : {DriveKind::Fixed, DriveKind::Cdrom, DriveKind::Removable}) {
        if (word == driveKindName(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

} // namespace platform
