#pragma once
// The letters handed to drives beyond C:, kept across runs so that paths stored in collections and playlists
// keep naming the same drive. Each drive has a key ("device:/dev/sr0" for an optical drive, "mount:<folder>"
// for a mounted file system); the table of key and letter is stored in the user's settings folder.
// Plain functions; the caller serialises access to one table file.

#include <map>
#include <string>
#include <vector>

namespace platform {

// Letters go from D to Z: A and B mean floppy drives to the program, C is the root file system.
constexpr char firstExtraLetter = 'D';
constexpr char lastExtraLetter = 'Z';

// Gives each key a letter: its stored one when no other present key holds it, else the lowest letter that
// is neither present nor stored, else the lowest letter not present (the absent key that held it loses it).
// Keys beyond the letters available get 0. Returns whether the stored table changed.
bool assignDriveLetters(std::map<std::string, char>& stored, const std::vector<std::string>& keys,
                        std::vector<char>& letters);

// Reads and writes the table file; a missing or unreadable file gives an empty table, bad lines are skipped.
std::map<std::string, char> loadDriveLetters(const std::string& native);
bool saveDriveLetters(const std::string& native, const std::map<std::string, char>& stored);

} // namespace platform
