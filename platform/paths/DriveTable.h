#pragma once
// The table of synthetic drive letters: which native root each letter stands for, and what kind of drive it
// is. The path boundary reads it on every conversion; the drive list fills it. By default it holds "C:" =
// "/", or what the environment variable SELVANECX_DRIVES says (for example
// "C:=/tmp/t/c;E:=/tmp/t/cd.img(cdrom)"). Thread-safe: every function takes the table's own lock; lookups
// hand out copies.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class DriveKind { Fixed, Cdrom, Removable };

struct DriveEntry {
    char letter = 'C'; // 'A' to 'Z'
    std::string root;  // absolute native name, no trailing '/' except for "/" itself
    DriveKind kind = DriveKind::Fixed;

    bool operator==(const DriveEntry&) const = default;
};

// Replaces the whole table. False (table unchanged) when an entry is invalid (letter, root) or a letter is
// given twice. Letters are kept in upper case and roots normalised.
bool setDriveTable(const std::vector<DriveEntry>& entries);
// Adds an entry, or replaces the one with the same letter. False for an invalid entry.
bool addDrive(const DriveEntry& entry);
// Removes the entry of that letter; false when there is none.
bool removeDrive(char letter);
std::optional<DriveEntry> findDrive(char letter);
// The entries in letter order.
std::vector<DriveEntry> driveEntries();
// The entry with the longest root that contains the absolute, normalised native name (NativeName.h).
std::optional<DriveEntry> findDriveOfNative(std::string_view native);
// Back to the default table (SELVANECX_DRIVES when set and valid, else "C:" = "/").
void resetDriveTable();

// Parses the text form "L:=root[(kind)];..." with kind fixed, cdrom or removable. False on any error.
bool parseDriveTable(std::string_view text, std::vector<DriveEntry>& out);
// "fixed", "cdrom", "removable".
const char* driveKindName(DriveKind kind);
bool parseDriveKind(std::string_view word, DriveKind& kind);

} // namespace platform
