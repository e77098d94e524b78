#pragma once
// One key of a settings level, in the registry's terms: named typed values and named sub-keys. A level is
// kept in memory and stored in its file (platform/settings) by flush, and once more when its last key
// object goes. A key object names its key by path, so a key deleted through another object simply reads as
// gone. Not thread-safe: RegistrySettings serialises its use.

#include "platform/settings/SettingsTree.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SettingsLevel;

// Result codes of the key operations that return one, as the registry gives them.
enum RegistryResult : int32_t {
    RegistrySuccess = 0,
    RegistryNotFound = 2,
    RegistryAccessDenied = 5,
    RegistryInvalidName = 87
};

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // The top key of a level stored in a file (native name). A missing file is an empty level; a file that
    // cannot be read whole is kept aside as "<file>.bad" at the first store rather than overwritten. A
    // read-only level refuses every change. False only for an empty name.
    bool openLevel(const std::string& nativeFile, bool writable);
    // Sub-keys by a path relative to this key ("Devices\Audio"). Create makes the missing keys.
    bool openSubKey(std::string_view path, RegistryKey& out) const;
    bool createSubKey(std::string_view path, RegistryKey& out) const;
    void close();

    bool isOpen() const;
    bool isWritable() const;

    bool queryValue(std::string_view name, platform::SettingsValue& out) const;
    bool setValue(std::string_view name, const platform::SettingsValue& value);
    bool deleteValue(std::string_view name);
    // The first sub-key's name; false when there is none.
    bool firstSubKey(std::string& name) const;
    // Deletes the sub-key with every key below it.
    int32_t deleteSubKeyTree(std::string_view name);

    // Stores the level's file when it has changes; false when that failed (the changes stay pending).
    bool flush();

private:
    platform::SettingsKey* node() const;
    bool resolve(std::string_view path, bool create, std::vector<std::string>& full) const;

    std::shared_ptr<SettingsLevel> level_;
    std::vector<std::string> path_;
};
