#include "gp/src/Common/StringCompare.h"

namespace {

// ASCII only: the result must not depend on the process locale.
int upper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// The byte at i, or 0 past the end (the terminator of the text).
unsigned char byteAt(std::string_view text, size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

} // namespace

int compareStrings(std::string_view a, std::string_view b, bool caseSensitive) {
    size_t length = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < length; ++i) {
        unsigned char ca = byteAt(a, i);
        unsigned char cb = byteAt(b, i);
        if (caseSensitive) {
            if (ca != cb) return ca < cb ? -1 : 1;
        } else if (upper(ca) != upper(cb)) {
            return upper(ca) - upper(cb);
        }
    }
    return 0;
}

int compareStrings(const char* a, const char* b, bool caseSensitive) {
    return compareStrings(std::string_view(a ? a : ""), std::string_view(b ? b : ""), caseSensitive);
}

int compareNoCase(const char* a, const char* b) {
    return compareStrings(a, b, false);
}

int compareNoCase(const char* a, const std::string& b) {
    return compareStrings(std::string_view(a ? a : ""), std::string_view(b), false);
}

int compareNoCase(std::string_view a, std::string_view b) {
    return compareStrings(a, b, false);
}
