#pragma once
// Whole-file reads and atomic whole-file writes for the program's small text files (settings, the drive
// letter table). A write never leaves a half-written file behind: the bytes go to a temporary file in the
// same folder, which is synced and then renamed over the old one. Any thread; no shared state.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class SmallFileRead { Ok, Missing, TooLarge, Failed };

// Reads the whole file when it holds at most maxBytes. Anything but a regular file (a FIFO, a device, a
// folder) fails at once, without waiting for a writer.
SmallFileRead readSmallFile(const std::string& native, size_t maxBytes, std::string& out);

// Replaces the file's contents; missing folders are made (mode 0700). A symbolic link is followed, so the
// link stays and the file it names gets the bytes. False, with the old file untouched, when any step fails.
bool writeFileAtomically(const std::string& native, std::string_view bytes);

// Where a write that replaces the file at native renames its new file to: a symbolic link (or a chain of
// them) is followed to the name it finally stands for, so that the link survives; a dangling link, like a
// name that does not exist, is replaced itself. False when the link cannot be followed (a loop, no access).
bool replacementTarget(const std::string& native, std::string& target);

// Makes the folder and any missing parents (mode 0700 for the new ones).
bool makeFolders(const std::string& native);

} // namespace platform
