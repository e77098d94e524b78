#pragma once
// A file-system location in the program's own form: backslash separators, a drive ("C:") or a network root
// ("\\server\share"), folders ending in a backslash. It is the form stored in collections, playlists and
// settings; the native form exists only at the system boundary (NativePath.h).
// A Path keeps its full text split into drive, directory, name and extension, plus a FileType and a
// PathKind; every change rebuilds the full text and splits it again, so the parts always agree with it.
// A plain value: copy it to hand it to another thread.

#include "gp/src/Common/FileType.h"

#include <cstdint>
#include <string>

enum class PathKind : int32_t { None = 0, File = 1, Folder = 2, Volume = 3 };

class Path {
public:
    Path() = default;
    // Split leniently; the kind comes from the text.
    explicit Path(const std::string& text);
    explicit Path(const char* text);

    // All texts empty, no type, kind None.
    void clear();
    // Replace the full text, keeping type and kind. assign always succeeds; assignChecked returns the
    // verdict of the strict split (the parts are split as far as the rules go either way).
    bool assign(const std::string& text);
    bool assignChecked(const std::string& text);
    // Returns whether the type changed.
    bool setType(FileType type);

    // Drive and directory from text (slashes become backslashes, a trailing backslash is added).
    void setFolder(const std::string& text);
    void setVolume(const std::string& drive);
    // Only the directory, normalised like a folder; the drive is kept.
    void setDirectory(const std::string& text);
    // Name and extension; a Folder or Volume path loses its type, and the kind becomes File.
    void setFileName(const std::string& fileName);
    // Name only, extension kept; a Folder or Volume path loses its type, and the kind becomes File.
    void setBaseName(const std::string& baseName);
    // An empty text removes the extension.
    void setExtension(const std::string& extension, bool includesDot);
    // file.wav becomes file.wav.ext.
    void appendExtension(const std::string& extension, bool includesDot);

    // Drive + directory.
    std::string folder() const;

    const std::string& fullPath() const { return full_; }
    const std::string& drive() const { return drive_; }
    const std::string& directory() const { return directory_; }
    const std::string& name() const { return name_; }
    const std::string& extension() const { return extension_; }
    FileType type() const { return type_; }
    PathKind kind() const { return kind_; }
    bool isEmpty() const { return full_.empty(); }

private:
    void rebuild(const std::string& drive, const std::string& directory, const std::string& name,
                 const std::string& extension);
    bool split(bool strict);

    std::string full_;
    std::string drive_;
    std::string directory_;
    std::string name_;
    std::string extension_;
    FileType type_;
    PathKind kind_ = PathKind::None;
};

#include "gp/src/Common/FileOps.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/StringCompare.h"
