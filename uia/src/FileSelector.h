#pragma once
// The open, save and choose-folder choosers of the program. The caller adds the selectable file types as
// file-type groups, a default type and a start location; the selector builds the filter list, runs the
// chooser modally (the program's loop keeps ticking meanwhile) and hands back the chosen Path with its file
// type. A save remembers the type chosen and preselects it in the next run. GUI thread; one chooser at a
// time. The selector owns its texts and entries; the groups and types are handles into the registry.

#include "gp/src/Common/Path.h"

#include <cstdint>
#include <string>
#include <vector>

class Window;

enum FileSelectorMode : int32_t { FileSelectorOpen = 0, FileSelectorSave = 1, FileSelectorFolder = 2 };

// One line of the chooser's filter list: a group (open mode) or a single type, shown by its singular or
// plural name.
struct FileFilterEntry {
    FileTypeGroup group;
    FileType type;
    bool singular = false;

    bool operator==(const FileFilterEntry&) const = default;
};

// The text of an entry as the chooser shows it ("Audio Files (*.wav;*.aif;*.aiff)") and its patterns
// ("*.wav;*.aif;*.aiff").
struct FileFilterText {
    std::string display;
    std::string pattern;
};

class FileSelector {
public:
    FileSelector() = default;

    void reset();
    // Appends to the selectable types; a single type is given as its own group.
    void addFileType(FileTypeGroup group);
    void setDefaultFileType(FileTypeGroup group);
    // A file (the chooser starts in its folder with its name filled in) or a folder.
    void setInitialPath(const Path& path);
    // Empty: the chooser's own title.
    void setTitle(const std::string& title);

    // Clears the result and shows the chooser; true when the user chose something. Modes: FileSelectorMode.
    bool run(int32_t mode, Window* owner);
    bool show(int32_t mode, Window* owner);
    // Rebuilds the filter entries for a mode; selected is the entry shown first, -1 for none.
    void buildFilters(int32_t mode, int32_t& selected);
    // The texts of the current entries; defaultExtension becomes the first plain extension met (no '*' or
    // '?'), empty when there is none.
    std::vector<FileFilterText> filterTexts(std::string& defaultExtension) const;

    const Path& result() const { return result_; }
    const std::vector<FileFilterEntry>& filterEntries() const { return entries_; }
    FileType chosenType() const { return chosenType_; }
    bool allFilesListed() const { return allFiles_; }

private:
    bool showFile(int32_t mode);
    bool showFolder();
    void addOpenGroupEntries(FileTypeGroup all, int32_t& selected);
    void addTypeEntries(int32_t mode, FileTypeGroup all, int32_t& selected);
    bool takeFileAnswer(int32_t mode, const std::string& native, int filter);
    bool refusedReplacing(const std::string& answered);

    Path result_;
    Path initial_;
    std::vector<FileTypeGroup> groups_;
    std::vector<FileFilterEntry> entries_;
    FileTypeGroup defaultGroup_;
    FileType chosenType_;
    bool allFiles_ = false;
    std::string title_;
};
