#pragma once
// One level of the settings as the program's callers see the registry: a tree of keys, each with named,
// typed values and named sub-keys. Names compare without regard to ASCII case and keep the case they were
// first written with. A plain value owned by whoever holds it; no lock.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

enum class SettingsValueType : uint32_t { String = 1, Binary = 3, Dword = 4 };

// A String holds its text followed by the terminating zero; a Dword its four bytes, least significant first.
struct SettingsValue {
    SettingsValueType type = SettingsValueType::Binary;
    std::string bytes;

    bool operator==(const SettingsValue&) const = default;
};

struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

struct SettingsKey {
    std::map<std::string, SettingsValue, NoCaseLess> values;
    std::map<std::string, std::unique_ptr<SettingsKey>, NoCaseLess> subKeys;
};

// Limits of what a level holds, checked on every write and every load.
constexpr size_t maxKeyNameBytes = 255;
constexpr size_t maxValueNameBytes = 16383;
constexpr size_t maxValueBytes = 1024 * 1024;
constexpr size_t maxKeyDepth = 64;

bool isValidKeyName(std::string_view name);
bool isValidValueName(std::string_view name);

SettingsValue dwordValue(uint32_t value);
SettingsValue stringValue(std::string_view text);

} // namespace platform
