#pragma once
// Where preferences, window and device settings persist: typed reads with defaults and writes by value
// name, at two levels, the user's own and the machine's (read as a fallback). One store is installed at
// start as the global settingsStore and owned by the library from then on. The installed store serialises
// its own calls; install and release happen on the main thread.

#include <cstdint>
#include <string>
#include <string_view>

// Scope of a read.
constexpr int32_t settingsUserScope = 0;
constexpr int32_t settingsMachineScope = 1;
constexpr int32_t settingsUserThenMachineScope = 2;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // Integer reads take any value of at most four bytes (least significant first). A missing value gives
    // the default and false.
    virtual bool readLong(std::string_view name, int32_t fallback, int32_t& out, int32_t scope) = 0;
    virtual bool readUInt(std::string_view name, uint32_t fallback, uint32_t& out, int32_t scope) = 0;
    virtual bool readInt(std::string_view name, int32_t fallback, int32_t& out, int32_t scope) = 0;
    // The value's text up to its first zero byte.
    virtual bool readString(std::string_view name, std::string_view fallback, std::string& out,
                            int32_t scope) = 0;

    virtual bool writeLong(std::string_view name, int32_t value, bool toMachine) = 0;
    virtual bool writeUInt(std::string_view name, uint32_t value, bool toMachine) = 0;
    virtual bool writeInt(std::string_view name, int32_t value, bool toMachine) = 0;
    // Stores the text up to its first zero byte, with a terminating zero.
    virtual bool writeString(std::string_view name, std::string_view text, bool toMachine) = 0;

    virtual bool deleteValue(std::string_view name, bool inMachine) = 0;
    // Deletes the sub-key with everything below it.
    virtual bool deleteKey(std::string_view subKey, bool inMachine) = 0;
    virtual void flush() = 0;
};

// The installed store, null before setSettingsStore and after releaseSettingsStore.
extern SettingsStore* settingsStore;

// False when the store is null or one is installed already (the caller then keeps its store).
bool setSettingsStore(SettingsStore* store);
// Flushes and deletes the installed store; true, also when there was none.
bool releaseSettingsStore();
