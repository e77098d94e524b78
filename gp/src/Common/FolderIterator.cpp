/*
 * Keeps one slot per level of the walk: an open directory handle, the sorted names read from it
 * and the index of the next name. next() opens a level on first use, classifies one name at a time
 * and hands it out, goes a level down or, when the names run out, closes the level and goes back
 * up. depth_, folder_ and the slots must move together, since a sub-folder is opened relative to
 * the handle one level up.
 */
#include "gp/src/Common/FolderIterator.h"

#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Path.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DIR* dirOf(void* handle) {
    return static_cast<DIR*>(handle);
}

} // namespace

FolderIterator::FolderIterator(bool recursive, FileType filter, const Path& start)
    : recursive_(recursive), filter_(filter), folder_(start.folder()) {
    // An empty start stays empty, which makes openLevel fail and the walk end at the first call.
    if (!folder_.empty() && folder_.back() != '\\') folder_ += '\\';
    firstCall_[0] = true;
}

FolderIterator::~FolderIterator() {
    for (void* handle : handles_)
        if (handle) ::closedir(dirOf(handle));
}

// Opens the current level: the start folder through the path boundary, a sub-folder relative to its parent.
bool FolderIterator::openLevel() {
    int fd = -1;
    if (depth_ == 0) {
        std::string native;
        if (folder_.empty() || !toNativeText(folder_, native)) return false;
        fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        // The trailing backslash goes first, so that "D:\Music\House\" gives "House", looked up in
        // the parent that is still open.
        std::string name = folder_.substr(0, folder_.size() - 1);
        name = name.substr(name.rfind('\\') + 1);
        fd = ::openat(::dirfd(dirOf(handles_[depth_ - 1])), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) return false;
    struct stat info {};
    // classify records sub-folders before the descent; the start folder has to be recorded here,
    // or a link back to it would be entered.
    if (::fstat(fd, &info) == 0 && depth_ == 0) entered_.insert({info.st_dev, info.st_ino});
    // On success the stream owns fd and closedir closes it; on failure fd still has to be closed
    // here.
    DIR* handle = ::fdopendir(fd);
    if (!handle) {
        ::close(fd);
        return false;
    }
    handles_[depth_] = handle;
    std::vector<std::string>& names = names_[size_t(depth_)];
    names.clear();
    nextName_[size_t(depth_)] = 0;
    while (const dirent* entry = ::readdir(handle)) names.emplace_back(entry->d_name);
    std::sort(names.begin(), names.end(), folderNameBefore);
    return true;
}

void FolderIterator::closeLevel() {
    if (handles_[depth_]) ::closedir(dirOf(handles_[depth_]));
    handles_[depth_] = nullptr;
    firstCall_[depth_] = false;
    std::vector<std::string>().swap(names_[size_t(depth_)]);
    nextName_[size_t(depth_)] = 0;
}

// A folder met a second time is still reported as a folder, only without descend. The insert into
// entered_ is the last condition, so a folder refused for its depth is not marked and can still be
// entered through a shallower link.
FolderIterator::Entry FolderIterator::classify(const char* name, bool& descend) {
    descend = false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return Entry::Skip;
    if (std::strchr(name, '\\')) return Entry::Skip;
    struct stat info {};
    if (::fstatat(::dirfd(dirOf(handles_[depth_])), name, &info, 0) != 0) return Entry::Skip;
    if (S_ISREG(info.st_mode)) return Entry::File;
    if (!S_ISDIR(info.st_mode)) return Entry::Skip;
    // Enter a folder only once per walk: the guard against links that lead back up the tree.
    if (recursive_ && depth_ + 1 < maxLevels && entered_.insert({info.st_dev, info.st_ino}).second)
        descend = true;
    return Entry::Folder;
}

bool FolderIterator::handOutFolder(const std::string& entryFolder, Path& out) const {
    if (filter_ != standardFileType(UnknownFileTypeIndex) &&
        filter_ != standardFileType(DirectoryFileTypeIndex))
        return false;
    out.setFolder(entryFolder);
    return true;
}

// The type is identified from the filled path, so out is set before the filter is tested and
// cleared again on a mismatch.
bool FolderIterator::handOutFile(const std::string& name, Path& out) const {
    if (filter_ == standardFileType(DirectoryFileTypeIndex)) return false;
    out.setFolder(folder_);
    out.setFileName(name);
    identifyFileType(out);
    if (filter_ == standardFileType(UnknownFileTypeIndex) || out.type() == filter_) return true;
    out.clear();
    return false;
}

bool FolderIterator::next(Path& out, int32_t* depth) {
    for (;;) {
        out.clear();
        if (firstCall_[depth_]) {
            // Cleared before the attempt: a folder that fails to open leaves no handle and is
            // treated as exhausted below, not tried again.
            firstCall_[depth_] = false;
            openLevel();
        }
        const std::vector<std::string>& names = names_[size_t(depth_)];
        size_t& at = nextName_[size_t(depth_)];
        const bool more = handles_[depth_] && at < names.size();
        if (!more) {
            // The start level has no parent to go back to. A further call finds no handle and
            // returns false again.
            if (depth_ == 0) {
                closeLevel();
                return false;
            }
            closeLevel();
            --depth_;
            folder_ = parentFolder(folder_);
            continue;
        }
        if (depth) *depth = depth_;
        bool descend = false;
        std::string name = names[at++];
        Entry kind = classify(name.c_str(), descend);
        if (kind == Entry::Skip) continue;
        if (kind == Entry::File) {
            if (handOutFile(name, out)) return true;
            continue;
        }
        std::string entryFolder = folder_ + name + '\\';
        // The descent is set up even when the filter hides the folder, so that matching files
        // inside it are still found. The new level is opened by a later pass of the loop, which
        // puts the folder before its entries.
        if (descend) {
            ++depth_;
            firstCall_[depth_] = true;
            folder_ = entryFolder;
        }
        if (handOutFolder(entryFolder, out)) return true;
    }
}

// "aB" comes before "a_b" because 'B' (66) is below '_' (95). "ABC" and "abc" are equal once
// folded, and the final byte comparison puts "ABC" first.
bool folderNameBefore(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        // Folded to capitals as that system's file tables compare names: "_" sorts after the letters.
        const int lx = (x >= 'a' && x <= 'z') ? x - 32 : x;
        const int ly = (y >= 'a' && y <= 'z') ? y - 32 : y;
        if (lx != ly) return lx < ly;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::string parentFolder(const std::string& folder) {
    if (folder.empty()) return folder;
    std::string text = folder;
    if (text.back() == '\\') text.pop_back();
    size_t slash = text.rfind('\\');
    if (slash == std::string::npos) return text;
    return text.substr(0, slash + 1);
}
