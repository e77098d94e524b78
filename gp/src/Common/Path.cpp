/*
 * Cuts a path text into its parts and joins them again after a change. The constructors and the
 * assign methods store a text and pass it to split. The part setters give their new part and the
 * kept ones to rebuild, which joins them and calls split as well. Since split reads kind_ before
 * it cuts, a setter that changes the kind does so before the rebuild.
 */
#include "gp/src/Common/Path.h"

#include <algorithm>

namespace {

// Name and extension are cut here; the directory never is, so a rebuild never points elsewhere.
constexpr size_t maxComponentLength = 255;

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isBareDrive(const std::string& text) {
    return text.size() == 2 && text[1] == ':';
}

// Cuts to at most max bytes without splitting a UTF-8 character.
void cutComponent(std::string& text, size_t max) {
    if (text.size() <= max) return;
    size_t end = max;
    // text[end] is the first byte to be dropped. While it is a continuation byte, the cut would
    // fall inside a character, so it moves back: a two-byte character at 254 and 255 goes whole,
    // leaving 254 bytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

// Folder text: slashes become backslashes and a trailing backslash is added to a non-empty text.
std::string folderText(const std::string& text) {
    std::string folder = text;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

// Length of the network root ("\\server" or "\\server\share") at the start of text, 0 when none.
size_t networkRootLength(const std::string& text) {
    if (text.size() < 2 || !isSeparator(text[0]) || !isSeparator(text[1])) return 0;
    size_t pos = 2;
    while (pos < text.size() && !isSeparator(text[pos]))
        ++pos;
    if (pos == text.size()) return pos;
    ++pos;
    while (pos < text.size() && !isSeparator(text[pos]))
        ++pos;
    // The separator after the share stays out of the root and begins the directory: for
    // "\\server\share\x" the result is 14.
    return pos;
}

} // namespace

Path::Path(const std::string& text) : full_(text) {
    split(false);
}

Path::Path(const char* text) : full_(text ? text : "") {
    split(false);
}

void Path::clear() {
    full_.clear();
    drive_.clear();
    directory_.clear();
    name_.clear();
    extension_.clear();
    type_ = FileType();
    kind_ = PathKind::None;
}

// Because the kind is kept, "C:\Music" assigned to a Folder path becomes "C:\Music\", while a new
// Path made from it is a File named Music.
bool Path::assign(const std::string& text) {
    full_ = text;
    split(false);
    return true;
}

bool Path::assignChecked(const std::string& text) {
    full_ = text;
    return split(true);
}

bool Path::setType(FileType type) {
    if (type_ == type) return false;
    type_ = type;
    return true;
}

void Path::setFolder(const std::string& text) {
    if (kind_ == PathKind::None) kind_ = PathKind::Folder;
    rebuild(folderText(text), std::string(), std::string(name_), std::string(extension_));
}

void Path::setVolume(const std::string& drive) {
    if (kind_ == PathKind::None) kind_ = PathKind::Volume;
    rebuild(drive, std::string(directory_), std::string(name_), std::string(extension_));
}

void Path::setDirectory(const std::string& text) {
    if (kind_ == PathKind::None || kind_ == PathKind::Volume) kind_ = PathKind::Folder;
    rebuild(std::string(drive_), folderText(text), std::string(name_), std::string(extension_));
}

void Path::setFileName(const std::string& fileName) {
    // split leaves a file's type alone, so the old folder type would otherwise stay. The kind must
    // also change before the rebuild, or split would put a backslash after the name of a Folder
    // path.
    if (kind_ == PathKind::Folder || kind_ == PathKind::Volume) type_ = FileType();
    kind_ = PathKind::File;
    rebuild(std::string(drive_), std::string(directory_), fileName, std::string());
}

void Path::setBaseName(const std::string& baseName) {
    if (kind_ == PathKind::Folder || kind_ == PathKind::Volume) type_ = FileType();
    kind_ = PathKind::File;
    rebuild(std::string(drive_), std::string(directory_), baseName, std::string(extension_));
}

void Path::setExtension(const std::string& extension, bool includesDot) {
    std::string text = (includesDot || extension.empty()) ? extension : "." + extension;
    rebuild(std::string(drive_), std::string(directory_), std::string(name_), text);
}

void Path::appendExtension(const std::string& extension, bool includesDot) {
    std::string fileName = name_ + extension_;
    if (!includesDot) fileName += '.';
    // The cut is made at the last dot, so "file", ".wav" and "ext" end up as the name "file.wav"
    // and the extension ".ext".
    setFileName(fileName + extension);
}

std::string Path::folder() const {
    return drive_ + directory_;
}

void Path::rebuild(const std::string& drive, const std::string& directory, const std::string& name,
                   const std::string& extension) {
    // Built aside: an argument may be one of this path's own texts.
    std::string full;
    full.reserve(drive.size() + directory.size() + name.size() + extension.size());
    full += drive;
    full += directory;
    full += name;
    full += extension;
    full_.swap(full);
    split(false);
}

bool Path::split(bool strict) {
    drive_.clear();
    directory_.clear();
    name_.clear();
    extension_.clear();
    if (full_.empty()) {
        kind_ = PathKind::None;
        return true;
    }
    // A bare "C:" gets no backslash even in a Folder path, and a Volume's text is left as given,
    // so the search below accepts both separators.
    if (kind_ != PathKind::Volume && !isBareDrive(full_)) {
        std::replace(full_.begin(), full_.end(), '/', '\\');
        if (kind_ == PathKind::Folder && full_.back() != '\\') full_ += '\\';
    }
    size_t rest = networkRootLength(full_);
    if (rest == 0 && full_.size() >= 2 && full_[1] == ':') rest = 2;
    drive_.assign(full_, 0, rest);

    size_t lastSeparator = full_.find_last_of("\\/");
    size_t nameStart = rest;
    // A separator inside the network root starts no directory: "\\server\share" has its last one
    // at 8, before rest at 14.
    if (lastSeparator != std::string::npos && lastSeparator >= rest) {
        directory_.assign(full_, rest, lastSeparator + 1 - rest);
        nameStart = lastSeparator + 1;
    }
    // A dot ahead of the name belongs to a folder: "C:\a.b\file" has it at 4 while the name starts
    // at 7, so the extension stays empty.
    size_t dot = full_.rfind('.');
    if (dot != std::string::npos && dot >= nameStart) {
        name_.assign(full_, nameStart, dot - nameStart);
        extension_.assign(full_, dot, std::string::npos);
    } else {
        name_.assign(full_, nameStart, std::string::npos);
    }
    // A text such as ".conf" is a name without an extension.
    if (name_.empty() && !extension_.empty()) name_.swap(extension_);
    cutComponent(name_, maxComponentLength);
    cutComponent(extension_, maxComponentLength);

    // The text decides the kind only when none is set: "C:\Music\" gives Folder, "C:" gives
    // Volume.
    if (kind_ == PathKind::None) {
        if (!name_.empty())
            kind_ = PathKind::File;
        else if (!directory_.empty())
            kind_ = PathKind::Folder;
        else if (!drive_.empty())
            kind_ = PathKind::Volume;
    }
    if (kind_ == PathKind::Folder) type_ = standardFileType(DirectoryFileTypeIndex);
    if (kind_ == PathKind::Volume) type_ = standardFileType(VolumeFileTypeIndex);
    if (!strict) return true;
    bool placed = kind_ == PathKind::File || kind_ == PathKind::Folder;
    // The strict rules want a directory for files and folders, so "a.wav" and "C:a.wav" are
    // refused, though their parts stay filled in.
    if (placed && directory_.empty()) return false;
    if (kind_ == PathKind::File && name_.empty()) return false;
    return kind_ == PathKind::File || extension_.empty();
}
