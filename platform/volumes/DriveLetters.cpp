/*
 * Hands out drive letters in two passes, stored letters first and new ones second, and keeps the
 * table in a settings text file. In memory the table maps key to letter; on disk the letter is the
 * name and the key its value, so a letter can belong to one key only. A caller loads the table,
 * assigns, and needs to save when assignDriveLetters returns true.
 */
#include "platform/volumes/DriveLetters.h"

#include "platform/settings/SettingsText.h"
#include "platform/settings/SmallFile.h"

#include <algorithm>

namespace platform {

namespace {

bool isExtraLetter(char letter) {
    return letter >= firstExtraLetter && letter <= lastExtraLetter;
}

// The lowest letter no present drive uses, or 0 when there is none. With avoidStored, letters
// remembered for absent drives are passed over too.
char freeLetter(const std::vector<char>& present, const std::map<std::string, char>& stored,
                bool avoidStored) {
    for (char letter = firstExtraLetter; letter <= lastExtraLetter; ++letter) {
        if (std::find(present.begin(), present.end(), letter) != present.end()) continue;
        bool held = std::any_of(stored.begin(), stored.end(),
                                [&](const auto& item) { return item.second == letter; });
        if (avoidStored && held) continue;
        return letter;
    }
    return 0;
}

void forgetLetter(std::map<std::string, char>& stored, char letter) {
    std::erase_if(stored, [&](const auto& item) { return item.second == letter; });
}

} // namespace

bool assignDriveLetters(std::map<std::string, char>& stored, const std::vector<std::string>& keys,
                        std::vector<char>& letters) {
    letters.assign(keys.size(), 0);
    std::vector<char> present;
    // Stored letters are settled for the whole list before new ones are given; otherwise, once
    // unused letters run out, a new key could take the letter of a known key further down.
    for (size_t i = 0; i < keys.size(); ++i) {
        auto found = stored.find(keys[i]);
        if (found == stored.end() || !isExtraLetter(found->second)) continue;
        // When two present keys share a stored letter, the earlier one in keys wins and the later
        // one gets a new letter below.
        if (std::find(present.begin(), present.end(), found->second) != present.end()) continue;
        letters[i] = found->second;
        present.push_back(found->second);
    }
    bool changed = false;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (letters[i] != 0) continue;
        // With D stored for an absent drive, a new key gets E, and D waits for its drive to
        // return.
        char letter = freeLetter(present, stored, true);
        if (letter == 0) letter = freeLetter(present, stored, false);
        if (letter == 0) continue;
        // The absent key must lose the letter before the new one takes it, or both would claim the
        // same name in the saved file.
        forgetLetter(stored, letter);
        stored[keys[i]] = letter;
        letters[i] = letter;
        present.push_back(letter);
        changed = true;
    }
    return changed;
}

std::map<std::string, char> loadDriveLetters(const std::string& native) {
    std::map<std::string, char> stored;
    std::string text;
    if (readSmallFile(native, 64 * 1024, text) != SmallFileRead::Ok) return stored;
    SettingsKey root;
    parseSettingsText(text, root);
    for (const auto& [name, value] : root.values) {
        if (name.size() != 1 || value.type != SettingsValueType::String || value.bytes.size() < 2) continue;
        char letter = name[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        // The last byte of the value is its terminator and not part of the key, hence the minimum
        // of two bytes above.
        std::string key = value.bytes.substr(0, value.bytes.size() - 1);
        // When a key is listed under several letters, the first one met is kept.
        if (isExtraLetter(letter) && !stored.contains(key)) stored[key] = letter;
    }
    return stored;
}

bool saveDriveLetters(const std::string& native, const std::map<std::string, char>& stored) {
    SettingsKey root;
    for (const auto& [key, letter] : stored)
        root.values[std::string(1, letter)] = stringValue(key);
    return writeFileAtomically(native, formatSettingsText(root));
}

} // namespace platform
