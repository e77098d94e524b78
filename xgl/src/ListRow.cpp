#include "xgl/src/ListRow.h"

#include <algorithm>

// The packed texts: entries ordered by tag (column x 2, + 1 for a sort key), each a tag byte, the size as
// a little-endian base-128 number, then the bytes.

namespace {

constexpr int32_t tagOf(int32_t column, bool key) {
    return column * 2 + (key ? 1 : 0);
}

// Reads the size at packed[position], moving position past it.
size_t readSize(const std::string& packed, size_t& position) {
    size_t value = 0;
    int shift = 0;
    while (position < packed.size() && shift < 64) {
        const auto byte = static_cast<uint8_t>(packed[position++]);
        value |= size_t{byte & 0x7Fu} << shift;
        if (!(byte & 0x80u)) break;
        shift += 7;
    }
    return value;
}

// The size in base 128 into out (at most 10 bytes); the count of bytes.
size_t encodeSize(size_t value, char (&out)[10]) {
    size_t n = 0;
    while (value >= 0x80) {
        out[n++] = static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out[n++] = static_cast<char>(value);
    return n;
}

struct Entry {
    size_t begin = 0; // the tag byte
    size_t data = 0;  // the first byte of the text
    size_t size = 0;
    size_t end() const { return data + size; }
};

// The entry of tag, or (found false) the place where it belongs.
Entry locate(const std::string& packed, int32_t tag, bool& found) {
    size_t position = 0;
    while (position < packed.size()) {
        Entry entry;
        entry.begin = position;
        const int32_t current = static_cast<uint8_t>(packed[position++]);
        entry.size = readSize(packed, position);
        entry.data = position;
        if (current == tag) {
            found = true;
            return entry;
        }
        if (current > tag) {
            position = entry.begin;
            break;
        }
        position = entry.end();
    }
    found = false;
    Entry place;
    place.begin = place.data = std::min(position, packed.size());
    return place;
}

} // namespace

std::string_view ListRow::find(int32_t column, bool key) const {
    if (column < 0 || column >= columnCount) return {};
    bool found = false;
    const Entry entry = locate(packed_, tagOf(column, key), found);
    if (!found) return {};
    return std::string_view(packed_).substr(entry.data, entry.size);
}

void ListRow::set(int32_t column, bool key, std::string_view value) {
    if (column < 0 || column >= columnCount) return;
    const int32_t tag = tagOf(column, key);
    bool found = false;
    const Entry entry = locate(packed_, tag, found);
    const size_t oldLength = found ? entry.end() - entry.begin : 0;
    char header[11];
    size_t headerBytes = 0;
    if (!value.empty()) {
        char size[10];
        const size_t sizeBytes = encodeSize(value.size(), size);
        header[0] = static_cast<char>(tag);
        std::copy_n(size, sizeBytes, header + 1);
        headerBytes = sizeBytes + 1;
    }
    const size_t newSize = packed_.size() - oldLength + headerBytes + value.size();
    if (newSize <= packed_.capacity()) {
        packed_.erase(entry.begin, oldLength);
        packed_.insert(entry.begin, header, headerBytes);
        packed_.insert(entry.begin + headerBytes, value.data(), value.size());
        return;
    }
    // Grown to the size needed and no more: a whole collection of rows would otherwise carry the slack of
    // doubling capacities.
    std::string grown;
    grown.reserve(newSize);
    grown.append(packed_, 0, entry.begin);
    grown.append(header, headerBytes);
    grown.append(value);
    grown.append(packed_, entry.begin + oldLength);
    packed_.swap(grown);
}
