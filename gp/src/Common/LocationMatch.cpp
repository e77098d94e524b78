/*
 * Compares and hashes location texts under one rule: bytes must match, except that a leading drive
 * letter counts in either case. Both functions fold that letter the same way, which keeps equal
 * locations on equal hashes.
 */
#include "gp/src/Common/LocationMatch.h"

namespace {

bool startsWithDrive(std::string_view text) {
    if (text.size() < 2 || text[1] != ':') return false;
    const char letter = text[0];
    return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

char driveLetterUpper(char letter) {
    return (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
}

} // namespace

bool sameLocation(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // "d:\Zed.wav" equals "D:\Zed.wav" but not "D:\zed.wav": from the colon on, the bytes must
    // match.
    if (startsWithDrive(a) && startsWithDrive(b))
        return driveLetterUpper(a[0]) == driveLetterUpper(b[0]) && a.substr(1) == b.substr(1);
    return a == b;
}

uint32_t locationHash(std::string_view location) {
    // FNV-1a over the bytes, the drive letter upper-cased.
    uint32_t hash = 2166136261u;
    const bool drive = startsWithDrive(location);
    for (size_t i = 0; i < location.size(); ++i) {
        const char c = i == 0 && drive ? driveLetterUpper(location[0]) : location[i];
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    // Tables take the low bits: fold the high ones in.
    return hash ^ (hash >> 15);
}
