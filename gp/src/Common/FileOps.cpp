/*
 * Turns Paths into native names and runs one file or folder operation on each through the system's
 * own calls. Questions about folders go through nativeFolder, which looks at the folder part only,
 * while the rest use the full path. The helpers hand on their reason for failing in errno:
 * moveFile reads what renameNoReplace left there to decide whether copying and deleting can do the
 * move instead.
 */
#include "gp/src/Common/FileOps.h"

#include "gp/src/Common/FileCopy.h"
#include "gp/src/Common/Path.h"
#include "platform/paths/TempFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr size_t maxTempFolderLength = 1024;

// The native name of the path's folder, asked for without its one trailing backslash, so the root of a
// drive is asked for as "C:".
bool nativeFolder(const Path& path, std::string& native) {
    // An empty folder part gives false here, so folderExists and createFolder fail on it and
    // syncFolder does nothing.
    std::string folder = path.folder();
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return !folder.empty() && toNativeText(folder, native);
}

bool isFolder(const std::string& native) {
    struct stat info;
    return stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// lstat does not follow links, so a link whose target is gone still counts as something that holds
// the name.
bool exists(const std::string& native) {
    struct stat info;
    return lstat(native.c_str(), &info) == 0;
}

// rename that never replaces an existing target.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Other errors return with errno untouched; moveFile depends on seeing EXDEV here.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: check first (a small race, no worse than the system's own move).
    if (exists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Takes regular files only; a folder or a link on another file system is refused before anything
// is copied.
bool moveAcrossFileSystems(const std::string& from, const std::string& to) {
    struct stat info;
    if (lstat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // The exclusive copy means the target was created by this call, so the unlink below cannot hit
    // an older file. The sync puts the data on disk before the source goes.
    if (!copyNativeFile(from, to, true, true)) return false;
    if (::unlink(from.c_str()) == 0) return true;
    ::unlink(to.c_str());
    return false;
}

} // namespace

bool fileExists(const Path& path) {
    std::string native;
    return toNative(path, native) && exists(native);
}

bool fileSize(const Path& path, uint64_t& size) {
    size = 0;
    std::string native;
    struct stat info;
    if (!toNative(path, native) || ::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

bool readingRefused(const Path& path) {
    std::string native;
    if (!toNative(path, native)) return false;
    // Without O_NONBLOCK a FIFO would hold the open until some writer came.
    int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    // A missing file gives ENOENT and so false: only a denial counts as refused.
    return errno == EACCES || errno == EPERM;
}

bool folderExists(const Path& path) {
    std::string native;
    return nativeFolder(path, native) && isFolder(native);
}

bool createFolder(const Path& path) {
    std::string native;
    if (!nativeFolder(path, native)) return false;
    if (isFolder(native)) return true;
    // EEXIST can mean that another process made the folder after the check above, which is
    // success, or that a file holds the name, which is not.
    return mkdir(native.c_str(), 0777) == 0 || (errno == EEXIST && isFolder(native));
}

bool createFileIfMissing(const Path& path) {
    if (path.kind() != PathKind::File || path.type().isNone()) return false;
    std::string native;
    if (!toNative(path, native)) return false;
    if (exists(native)) return true;
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL leaves a file that appeared since the check untouched, and its presence is all the
    // caller asked for.
    if (fd < 0) return errno == EEXIST;
    return ::close(fd) == 0;
}

bool moveFile(const Path& from, const Path& to) {
    std::string source, target;
    if (!toNative(from, source) || !toNative(to, target)) return false;
    if (renameNoReplace(source, target)) return true;
    return errno == EXDEV && moveAcrossFileSystems(source, target);
}

bool copyFile(const Path& from, const Path& to, bool failIfExists) {
    std::string source, target;
    if (!toNative(from, source) || !toNative(to, target)) return false;
    // Sync is the opposite of failIfExists: a copy that may replace an old file reaches the disk
    // first, one that can only make a new file does not wait.
    return copyNativeFile(source, target, failIfExists, !failIfExists);
}

bool deleteFile(const Path& path) {
    std::string native;
    return toNative(path, native) && ::unlink(native.c_str()) == 0;
}

bool deleteFileIfPresent(const Path& path) {
    std::string native;
    // ENOENT also covers a missing folder on the way, so that counts as nothing to remove.
    return toNative(path, native) && (::unlink(native.c_str()) == 0 || errno == ENOENT);
}

bool replaceFile(const Path& from, const Path& to) {
    std::string source, target;
    return toNative(from, source) && toNative(to, target) && ::rename(source.c_str(), target.c_str()) == 0;
}

HardLink hardLink(const Path& from, const Path& to) {
    std::string source, target;
    if (!toNative(from, source) || !toNative(to, target)) return HardLink::Failed;
    if (::link(source.c_str(), target.c_str()) == 0) return HardLink::Made;
    return errno == EEXIST ? HardLink::NameTaken : HardLink::Failed;
}

void syncFolder(const Path& path) {
    std::string native;
    if (!nativeFolder(path, native)) return;
    int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool sameFile(const Path& a, const Path& b) {
    if (a.fullPath() == b.fullPath()) return true;
    std::string first, second;
    struct stat one, two;
    // Inode numbers are unique only within one device, so both must match. Two hard links to one
    // file compare as the same.
    return toNative(a, first) && toNative(b, second) && stat(first.c_str(), &one) == 0 &&
           stat(second.c_str(), &two) == 0 && one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

bool tempFolder(Path& out) {
    out.clear();
    std::string native;
    if (!platform::privateTempFolder(native) || native.empty() || native.size() >= maxTempFolderLength)
        return false;
    return fromNative(native + "/", out);
}
