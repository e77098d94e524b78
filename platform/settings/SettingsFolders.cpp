/*
 * Builds the names of the user and machine settings folders as text; nothing is created or looked
 * up in the file system here. The program name is checked first because it becomes a single path
 * component. At the user level the program's own variable wins over XDG_CONFIG_HOME, which wins
 * over the home folder.
 */
#include "platform/settings/SettingsFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

bool absoluteValue(const char* value) {
    return value && value[0] == '/';
}

bool homeFolder(std::string& home) {
    // An empty or relative HOME is treated like a missing one.
    if (const char* value = std::getenv("HOME"); absoluteValue(value)) {
        home = value;
        return true;
    }
    // No HOME (a service or a stripped environment): the password database still knows.
    if (const passwd* entry = getpwuid(geteuid()); entry && absoluteValue(entry->pw_dir)) {
        home = entry->pw_dir;
        return true;
    }
    return false;
}

} // namespace

bool isValidSettingsName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    // The unsigned cast keeps UTF-8 bytes from 0x80 up from comparing as negative and being
    // refused as control bytes.
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

bool userSettingsFolder(std::string_view name, std::string& folder) {
    if (!isValidSettingsName(name)) return false;
    // This value is the folder itself: neither "/Kyrelle/" nor the name is appended.
    if (const char* own = std::getenv("SELVANECX_CONFIG_HOME"); absoluteValue(own)) {
        folder = own;
        return true;
    }
    std::string base;
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); absoluteValue(xdg)) {
        base = xdg;
    } else {
        if (!homeFolder(base)) return false;
        base += "/.config";
    }
    folder = base + "/Kyrelle/" + std::string(name);
    return true;
}

bool machineSettingsFolder(std::string_view name, std::string& folder) {
    if (!isValidSettingsName(name)) return false;
    folder = "/etc/xdg/Kyrelle/" + std::string(name);
    return true;
}

std::string settingsFileIn(const std::string& folder) {
    return folder + "/settings.conf";
}

} // namespace platform
