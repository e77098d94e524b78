/*
 * Turns mount table text into entries, line by line. Each line is split at spaces first and its
 * fields are decoded afterwards, because a decoded name may itself contain a space. The split
 * fields are views into the caller's text; the entries own their strings.
 */
#include "platform/volumes/MountInfo.h"

#include <charconv>

namespace platform {

namespace {

// Turns a backslash and three octal digits into one byte: "\040" gives 4 * 8 = 32, a space. Other
// sequences, such as "\400" (256) or a cut-off "\04", are copied unchanged.
std::string decodeField(std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            int value = 0;
            bool digits = true;
            for (size_t k = 1; k <= 3; ++k) {
                char c = field[i + k];
                if (c < '0' || c > '7') digits = false;
                value = value * 8 + (c - '0');
            }
            if (digits && value < 256) {
                out += static_cast<char>(value);
                // Skips the three digits; the loop's own step passes the backslash.
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        if (end > start) fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// Both numbers must fill their side of the colon, so "8:1" passes while "8:" and "8:1x" fail. The
// outputs may be partly written on failure.
bool parseDevice(std::string_view field, unsigned& major, unsigned& minor) {
    size_t colon = field.find(':');
    if (colon == std::string_view::npos) return false;
    auto first = std::from_chars(field.data(), field.data() + colon, major);
    auto second = std::from_chars(field.data() + colon + 1, field.data() + field.size(), minor);
    return first.ec == std::errc() && first.ptr == field.data() + colon && second.ec == std::errc() &&
           second.ptr == field.data() + field.size();
}

} // namespace

// Fields: id parent major:minor root mountpoint options [optional...] - fstype source superoptions
bool parseMountInfoLine(std::string_view line, MountEntry& entry) {
    std::vector<std::string_view> fields = splitFields(line);
    // Six fixed fields, the "-" and three fields after it make ten.
    if (fields.size() < 10) return false;
    // The number of optional fields varies, possibly zero, so the "-" is searched for from index
    // 6.
    size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-")
        ++separator;
    if (separator + 2 >= fields.size()) return false;
    if (!parseDevice(fields[2], entry.major, entry.minor)) return false;
    entry.mountPoint = decodeField(fields[4]);
    entry.fsType = decodeField(fields[separator + 1]);
    entry.source = decodeField(fields[separator + 2]);
    return !entry.mountPoint.empty() && entry.mountPoint[0] == '/';
}

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    while (!text.empty()) {
        size_t end = text.find('\n');
        MountEntry entry;
        if (parseMountInfoLine(text.substr(0, end), entry)) entries.push_back(std::move(entry));
        // Without a final newline, the last line is still parsed and the empty view ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return entries;
}

} // namespace platform
