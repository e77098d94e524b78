#pragma once
// Where the settings files live. The user level is $XDG_CONFIG_HOME/Kyrelle/<name> (default ~/.config/...),
// or SELVANECX_CONFIG_HOME when set; the machine level is /etc/xdg/Kyrelle/<name> and only ever read.
// Pure look-ups of the environment; any thread.

#include <string>
#include <string_view>

namespace platform {

// A program name that can be one folder name: not empty, not "." or "..", no '/', '\\' or control bytes.
bool isValidSettingsName(std::string_view name);

// The native folder of each level; false when the name is invalid or no home folder can be found.
bool userSettingsFolder(std::string_view name, std::string& folder);
bool machineSettingsFolder(std::string_view name, std::string& folder);

// The file that holds one level's values inside its folder.
std::string settingsFileIn(const std::string& folder);

} // namespace platform
