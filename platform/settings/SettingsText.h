#pragma once
// The text form of one settings level: one value a line, sub-keys as sections, readable and editable by
// hand while the program is not running.
//
//     # comment
//     Window.PositionX = dword:-4
//     LastTrack = string:C:\home\ana\Music\intro.mp3
//     Colours = binary:00ff7f
//     [Devices\Audio]
//     Output = string:DS Default
//
// Bytes that would be ambiguous (control bytes, '%', '=' in names, ']' and '\' in key names, spaces at either
// end, '[' or '#' opening a name) are written as %HH. Pure functions; any thread.

#include "platform/settings/SettingsTree.h"

#include <string>
#include <string_view>

namespace platform {

// Fills root (emptied first) from the text; a UTF-8 byte-order mark in front is passed over. Lines that break
// the rules or the limits are skipped; the result is the number of lines skipped, so 0 means the text was
// read whole.
size_t parseSettingsText(std::string_view text, SettingsKey& root);

std::string formatSettingsText(const SettingsKey& root);

} // namespace platform
