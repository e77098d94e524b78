#pragma once
// The user's folders that the program was designed to read from the shell's folder list: "My Music" and
// "Personal" (the documents folder), here the XDG music and documents folders
// (platform/settings/UserFolders.h). Any thread.

#include <string>
#include <string_view>

// The folder in the program's path form without a trailing backslash, as the shell's list holds it
// ("C:\home\ana\Music"). False (out empty) for another value name or a folder no drive holds.
bool readShellFolder(std::string_view valueName, std::string& out);
