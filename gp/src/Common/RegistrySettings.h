#pragma once
// The settings store of the program: the user level in $XDG_CONFIG_HOME/Kyrelle/<name>/settings.conf (or
// under SELVANECX_CONFIG_HOME), read and written; the machine level in /etc/xdg/Kyrelle/<name>/settings.conf,
// only read, so writes and deletes aimed at it report false. Values keep their type; changes reach the file
// at flush and at close, which replace it atomically. Any thread: one lock serialises every call.

#include "gp/src/Common/RegistryKey.h"
#include "gp/src/Common/SettingsStore.h"

#include <memory>
#include <mutex>

class RegistrySettings : public SettingsStore {
public:
    RegistrySettings() = default;
    ~RegistrySettings() override;

    // Opens both levels of the program name (closing first). A level that cannot be had reads as empty
    // and refuses writes.
    RegistrySettings& open(std::string_view name);
    // The same over the given native folders (tests, other profiles); an empty folder is a level that
    // cannot be had.
    RegistrySettings& openFolders(const std::string& userFolder, const std::string& machineFolder);
    // Stores pending changes and closes both levels.
    void close();
    bool isOpen() const;

    bool readLong(std::string_view name, int32_t fallback, int32_t& out, int32_t scope) override;
    bool readUInt(std::string_view name, uint32_t fallback, uint32_t& out, int32_t scope) override;
    bool readInt(std::string_view name, int32_t fallback, int32_t& out, int32_t scope) override;
    bool readString(std::string_view name, std::string_view fallback, std::string& out,
                    int32_t scope) override;
    bool writeLong(std::string_view name, int32_t value, bool toMachine) override;
    bool writeUInt(std::string_view name, uint32_t value, bool toMachine) override;
    bool writeInt(std::string_view name, int32_t value, bool toMachine) override;
    bool writeString(std::string_view name, std::string_view text, bool toMachine) override;
    bool deleteValue(std::string_view name, bool inMachine) override;
    bool deleteKey(std::string_view subKey, bool inMachine) override;
    void flush() override;

    // The top key of a level, for code that works with sub-keys; use only while nothing else uses the store.
    RegistryKey& userKey() { return user_; }
    RegistryKey& machineKey() { return machine_; }

private:
    bool query(std::string_view name, int32_t scope, platform::SettingsValue& value) const;
    bool readDword(std::string_view name, uint32_t& out, int32_t scope) const;
    bool writeDword(std::string_view name, uint32_t value, bool toMachine);
    void closeLocked();

    mutable std::mutex lock_;
    bool open_ = false;
    RegistryKey user_;
    RegistryKey machine_;
};
