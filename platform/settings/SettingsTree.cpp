/*
 * Provides the name order, the name checks and the value builders that the settings tree rests on.
 * Case folding covers ASCII letters only, so the order does not depend on the locale. The builders
 * fix the byte layout that the text writer later takes apart.
 */
#include "platform/settings/SettingsTree.h"

namespace platform {

namespace {

unsigned char upper(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

} // namespace

// "LEFT" and "left" are neither less than the other, so a map holds them as one name. A name that
// is a prefix of another sorts first.
bool NoCaseLess::operator()(std::string_view a, std::string_view b) const {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = upper(a[i]);
        unsigned char y = upper(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

bool isValidKeyName(std::string_view name) {
    if (name.empty() || name.size() > maxKeyNameBytes) return false;
    // The backslash separates keys in a section path, so no single name may hold one.
    for (char c : name)
        if (c == '\\' || c == '\0') return false;
    return true;
}

bool isValidValueName(std::string_view name) {
    // An empty name passes; only the length is limited.
    return name.size() <= maxValueNameBytes;
}

SettingsValue dwordValue(uint32_t value) {
    SettingsValue out;
    out.type = SettingsValueType::Dword;
    // 258 is 0x102 and is stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

SettingsValue stringValue(std::string_view text) {
    SettingsValue out;
    out.type = SettingsValueType::String;
    out.bytes.assign(text);
    out.bytes.push_back('\0');
    return out;
}

} // namespace platform
