/*
 * Reads and writes named settings over two RegistryKey levels, user and machine. Public calls take
 * lock_, directly or through the method they forward to; query, readDword and closeLocked expect
 * it to be held already. Reads choose their levels by scope and put the fallback in out when they
 * fail. Writes change the tree in memory, and flush or close carries them to the file.
 */
#include "gp/src/Common/RegistrySettings.h"

#include "platform/settings/SettingsFolders.h"

#include <cstring>

RegistrySettings::~RegistrySettings() {
    close();
}

RegistrySettings& RegistrySettings::open(std::string_view name) {
    std::string userFolder;
    std::string machineFolder;
    // A folder that cannot be found is passed on as empty, which leaves its level closed. No lock
    // is taken here, as openFolders takes it and a std::mutex must not be locked twice by one
    // thread.
    if (!platform::userSettingsFolder(name, userFolder)) userFolder.clear();
    if (!platform::machineSettingsFolder(name, machineFolder)) machineFolder.clear();
    return openFolders(userFolder, machineFolder);
}

RegistrySettings& RegistrySettings::openFolders(const std::string& userFolder,
                                                const std::string& machineFolder) {
    std::lock_guard guard(lock_);
    closeLocked();
    if (!userFolder.empty()) user_.openLevel(platform::settingsFileIn(userFolder), true);
    // The machine level belongs to the administrator and the installation: the program only reads it.
    if (!machineFolder.empty()) machine_.openLevel(platform::settingsFileIn(machineFolder), false);
    open_ = true;
    return *this;
}

void RegistrySettings::close() {
    std::lock_guard guard(lock_);
    closeLocked();
}

void RegistrySettings::closeLocked() {
    // The explicit flush is needed because closing stores the level only when its last key goes,
    // and a key opened from userKey() may still hold it.
    user_.flush();
    user_.close();
    machine_.close();
    open_ = false;
}

bool RegistrySettings::isOpen() const {
    std::lock_guard guard(lock_);
    return open_;
}

bool RegistrySettings::query(std::string_view name, int32_t scope, platform::SettingsValue& value) const {
    // With both levels in scope, a user value hides the machine's value of the same name. A scope
    // that matches none of the constants finds nothing.
    bool userFirst = scope == settingsUserScope || scope == settingsUserThenMachineScope;
    bool machineToo = scope == settingsMachineScope || scope == settingsUserThenMachineScope;
    if (userFirst && user_.queryValue(name, value)) return true;
    return machineToo && machine_.queryValue(name, value);
}

bool RegistrySettings::readDword(std::string_view name, uint32_t& out, int32_t scope) const {
    platform::SettingsValue value;
    if (!query(name, scope, value) || value.bytes.size() > 4) return false;
    uint32_t number = 0;
    // The bytes are little-endian, so the loop starts at the last one: 2C 01 00 00 gives 0, 0, 1,
    // then 1 * 256 + 44 = 300. Shorter values work too, and an empty one reads as 0.
    for (size_t i = value.bytes.size(); i-- > 0;)
        number = (number << 8) | static_cast<unsigned char>(value.bytes[i]);
    out = number;
    return true;
}

bool RegistrySettings::readLong(std::string_view name, int32_t fallback, int32_t& out, int32_t scope) {
    uint32_t number = 0;
    std::lock_guard guard(lock_);
    bool found = readDword(name, number, scope);
    out = found ? static_cast<int32_t>(number) : fallback;
    return found;
}

bool RegistrySettings::readUInt(std::string_view name, uint32_t fallback, uint32_t& out, int32_t scope) {
    uint32_t number = 0;
    std::lock_guard guard(lock_);
    bool found = readDword(name, number, scope);
    out = found ? number : fallback;
    return found;
}

// Takes no lock itself, because readLong does.
bool RegistrySettings::readInt(std::string_view name, int32_t fallback, int32_t& out, int32_t scope) {
    return readLong(name, fallback, out, scope);
}

// Strings of any length read back: a folder name longer than 255 bytes is common here and must not reset
// itself at every start.
bool RegistrySettings::readString(std::string_view name, std::string_view fallback, std::string& out,
                                  int32_t scope) {
    platform::SettingsValue value;
    std::lock_guard guard(lock_);
    if (!query(name, scope, value)) {
        out.assign(fallback);
        return false;
    }
    // The text ends at the first zero byte, so a stored terminator does not become part of it.
    out.assign(value.bytes.c_str(), std::strlen(value.bytes.c_str()));
    return true;
}

bool RegistrySettings::writeDword(std::string_view name, uint32_t value, bool toMachine) {
    std::lock_guard guard(lock_);
    return (toMachine ? machine_ : user_).setValue(name, platform::dwordValue(value));
}

// The cast keeps the bits: -1 is stored as 0xFFFFFFFF, and readLong casts it back to -1.
bool RegistrySettings::writeLong(std::string_view name, int32_t value, bool toMachine) {
    return writeDword(name, static_cast<uint32_t>(value), toMachine);
}

bool RegistrySettings::writeUInt(std::string_view name, uint32_t value, bool toMachine) {
    return writeDword(name, value, toMachine);
}

bool RegistrySettings::writeInt(std::string_view name, int32_t value, bool toMachine) {
    return writeDword(name, static_cast<uint32_t>(value), toMachine);
}

bool RegistrySettings::writeString(std::string_view name, std::string_view text, bool toMachine) {
    // Cuts at the first zero byte, where readString would stop as well; without one, find gives
    // npos and the whole text is kept.
    text = text.substr(0, text.find('\0'));
    std::lock_guard guard(lock_);
    return (toMachine ? machine_ : user_).setValue(name, platform::stringValue(text));
}

bool RegistrySettings::deleteValue(std::string_view name, bool inMachine) {
    std::lock_guard guard(lock_);
    return (inMachine ? machine_ : user_).deleteValue(name);
}

bool RegistrySettings::deleteKey(std::string_view subKey, bool inMachine) {
    std::lock_guard guard(lock_);
    RegistryKey& top = inMachine ? machine_ : user_;
    if (!top.isWritable()) return false;
    // Delete the last level of the path from its parent: the parent may be a sub-key itself.
    size_t slash = subKey.rfind('\\');
    // "Devices\Audio" gives the parent "Devices" and the leaf "Audio". Without a backslash the
    // parent path is empty, and openSubKey then yields the top key itself.
    std::string_view parentPath =
        slash == std::string_view::npos ? std::string_view() : subKey.substr(0, slash);
    std::string_view leaf = slash == std::string_view::npos ? subKey : subKey.substr(slash + 1);
    RegistryKey parent;
    if (!top.openSubKey(parentPath, parent)) return false;
    return parent.deleteSubKeyTree(leaf) == RegistrySuccess;
}

void RegistrySettings::flush() {
    std::lock_guard guard(lock_);
    // The results are dropped: changes that could not be stored stay pending for the next flush or
    // close. The machine level is opened read-only, so its flush writes nothing.
    user_.flush();
    machine_.flush();
}
