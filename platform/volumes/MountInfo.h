#pragma once
// The lines of /proc/self/mountinfo that the drive list needs. Pure functions; any thread.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string mountPoint; // octal escapes (\040 for a space) decoded
    std::string fsType;
    std::string source;

    bool operator==(const MountEntry&) const = default;
};

// One line; false when it lacks a field or a number is malformed.
bool parseMountInfoLine(std::string_view line, MountEntry& entry);
// Every well-formed line, in the kernel's order; malformed lines are skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);

} // namespace platform
