/*
 * Translates between the program's paths (drive letter, backslashes) and native names. Going out,
 * toNativeText picks a drive, finds its root in the drive table and joins the cleaned components
 * to it; coming in, fromNative makes the name absolute, finds the drive whose root holds it and
 * swaps that root for the letter. Failure is reported as false, with the output left empty by
 * toNativeText.
 */
#include "gp/src/Common/NativePath.h"

#include "gp/src/Common/Path.h"
#include "platform/paths/DriveTable.h"
#include "platform/paths/NativeName.h"

#include <unistd.h>

#include <vector>

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The components of a drive-relative text with "." dropped and ".." resolved, never above the start.
std::vector<std::string_view> cleanComponents(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // start may equal the size, where substr gives an empty part that is dropped; the step past
    // end then stops the loop. "\Music\.\House\..\a.wav" leaves "Music" and "a.wav". The parts are
    // views into text, which must outlive them.
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        std::string_view part = text.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

// root (absolute, or empty for a relative name) + the cleaned components of rest.
std::string joinNative(const std::string& root, std::string_view rest) {
    std::string native = root;
    for (std::string_view part : cleanComponents(rest)) {
        if (!native.empty() && native.back() != '/') native += '/';
        native += part;
    }
    bool folder = !rest.empty() && isSeparator(rest.back());
    // A trailing separator marks a folder and is kept. An empty result gets none, because "/"
    // would turn a relative name such as ".\" into the file system's root.
    if (folder && !native.empty() && native.back() != '/') native += '/';
    return native;
}

bool currentDirectory(std::string& out) {
    std::vector<char> buffer(4096);
    if (!getcwd(buffer.data(), buffer.size())) return false;
    out = buffer.data();
    return true;
}

} // namespace

bool toNativeText(std::string_view text, std::string& native) {
    native.clear();
    // A NUL inside the text would cut the name short once it is passed on as a C string.
    if (text.empty() || text.find('\0') != std::string_view::npos) return false;
    if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1])) return false; // network path
    // A text that starts with a single separator and names no drive belongs to C.
    char letter = 'C';
    std::string_view rest = text;
    if (text.size() >= 2 && text[1] == ':') {
        letter = text[0];
        // What follows the colon is taken from the drive's root, so "D:Music" and "D:\Music" give
        // the same name.
        rest = text.substr(2);
    } else if (!isSeparator(text[0])) {
        native = joinNative(std::string(), rest);
        if (native.empty()) native = ".";
        return true;
    }
    std::optional<platform::DriveEntry> drive = platform::findDrive(letter);
    if (!drive) return false;
    native = joinNative(drive->root, rest);
    return true;
}

bool toNative(const Path& path, std::string& native) {
    return toNativeText(path.fullPath(), native);
}

std::string toNative(const Path& path) {
    std::string native;
    toNative(path, native);
    return native;
}

bool fromNative(std::string_view native, Path& out) {
    out.clear();
    // A backslash is legal in a native name but would read as a separator in the program's form.
    if (native.empty() || native.find('\\') != std::string_view::npos) return false;
    std::string absolute(native);
    if (absolute.front() != '/') {
        std::string cwd;
        if (!currentDirectory(cwd)) return false;
        absolute = cwd + "/" + absolute;
    }
    std::string clean;
    if (!platform::normaliseAbsoluteName(absolute, clean)) return false;
    std::optional<platform::DriveEntry> drive = platform::findDriveOfNative(clean);
    if (!drive) return false;
    std::string text{drive->letter, ':', '\\'};
    // Skips the root and the slash after it. With root "/mnt/d" and letter D, 7 characters go and
    // "/mnt/d/Music/a.wav" becomes "D:\Music\a.wav"; the root itself is shorter than the skip and
    // gives "D:\".
    size_t skip = drive->root == "/" ? 1 : drive->root.size() + 1;
    if (clean.size() > skip) text.append(clean, skip, std::string::npos);
    for (char& c : text)
        if (c == '/') c = '\\';
    // Decided from the spelling, without asking the disk: "/mnt/d/Music/" is set as a folder,
    // "/mnt/d/Music" goes to assign. The drive's root counts as a folder however it is written.
    bool folder = native.back() == '/' || native.ends_with("/.") || native.ends_with("/..") ||
                  native == "." || native == ".." || clean == drive->root;
    if (folder)
        out.setFolder(text);
    else
        out.assign(text);
    return true;
}
