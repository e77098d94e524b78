#pragma once
// Walks a folder, optionally into its sub-folders, and hands out its entries as Paths of one file type:
// depth first and pre-order (a sub-folder's entries come right after the sub-folder), at most 100 levels,
// each folder's entries sorted by name without regard to case (as the program's home system listed them). Links are followed, but a folder is entered at most once per
// walk, so links that loop end the descent at once. Names the program's paths cannot carry (a backslash)
// and entries that are neither folders nor regular files (pipes, devices, broken links) are skipped.
// Belongs to the thread that made it; takes no lock. Holds one open folder per level it is in.

#include "gp/src/Common/FileType.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Path;

class FolderIterator {
public:
    static constexpr int32_t maxLevels = 100;

    // Starts at the path's folder (drive + directory). The filter is the standard Unknown type for all
    // entries, Directory for folders only, or a type for files of that type.
    FolderIterator(bool recursive, FileType filter, const Path& start);
    ~FolderIterator();
    FolderIterator(const FolderIterator&) = delete;
    FolderIterator& operator=(const FolderIterator&) = delete;

    // The next entry, with its depth (0 in the start folder); false when the walk is over. A folder that
    // cannot be read counts as empty. At the deepest level folders are listed but not entered.
    bool next(Path& out, int32_t* depth = nullptr);

private:
    enum class Entry { Skip, File, Folder };

    bool openLevel();
    void closeLevel();
    Entry classify(const char* name, bool& descend);
    bool handOutFolder(const std::string& name, Path& out) const;
    bool handOutFile(const std::string& name, Path& out) const;

    bool recursive_;
    FileType filter_;
    int32_t depth_ = 0;
    std::array<void*, maxLevels> handles_{}; // DIR* of each level, null when closed
    std::array<bool, maxLevels> firstCall_{};
    std::array<std::vector<std::string>, maxLevels> names_; // each open level's entries, sorted
    std::array<size_t, maxLevels> nextName_{};
    std::string startNative_;
    std::string folder_; // the current folder in the program's form, ending in a backslash
    std::set<std::pair<uint64_t, uint64_t>> entered_; // device and inode of every folder entered
};

// The folder one level up, with its trailing backslash ("D:\Music\House\" gives "D:\Music\"); a text
// without a further backslash comes back without its trailing one ("D:\" gives "D:"); empty stays empty.
std::string parentFolder(const std::string& folder);

// The order of names within a folder: by name with ASCII letters folded to capitals, then byte by byte so that
// the order is total.
bool folderNameBefore(const std::string& a, const std::string& b);
