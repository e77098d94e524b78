/*
 * Reads files up to a size limit and replaces files through a temporary one, so that a reader
 * finds either the old content or the new. A write makes missing folders, follows a link to its
 * target, fills and syncs the temporary file and only then renames it over the target. Renaming
 * before the sync could leave an incomplete file under the real name after a crash. If a step
 * fails once the temporary file exists, up to and including the rename, it is unlinked.
 */
#include "platform/settings/SmallFile.h"

#include "platform/files/OwnTemporaryFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) ::close(fd);
    }
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take only part of the bytes, so the rest is offered again. A result of zero
        // counts as failure, which keeps the loop from spinning.
        ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(done));
    }
    return true;
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".".
std::string folderOf(const std::string& native) {
    size_t slash = native.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

// The rename is durable only once the folder entry itself is on disk.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // No error is reported: the rename has already taken effect by then.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

SmallFileRead readSmallFile(const std::string& native, size_t maxBytes, std::string& out) {
    out.clear();
    // Without O_NONBLOCK a FIFO would hold the open until some writer came.
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? SmallFileRead::Missing : SmallFileRead::Failed;
    FileCloser closer{fd};
    struct stat info {};
    // The open descriptor is examined rather than the name, so the file checked is the one that is
    // read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return SmallFileRead::Failed;
    // Non-blocking mode was wanted for the open alone; the reads below expect a blocking
    // descriptor.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return SmallFileRead::Failed;
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) return SmallFileRead::TooLarge;
    char buffer[8192];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return SmallFileRead::Failed;
        if (got == 0) break;
        // The file may grow while it is read.
        if (out.size() + static_cast<size_t>(got) > maxBytes) return SmallFileRead::TooLarge;
        out.append(buffer, static_cast<size_t>(got));
    }
    return SmallFileRead::Ok;
}

bool makeFolders(const std::string& native) {
    if (native.empty()) return false;
    struct stat info {};
    if (::stat(native.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    std::string parent = folderOf(native);
    // The recursion ends at "/" or ".", which are their own parents.
    if (parent != native && !makeFolders(parent)) return false;
    // EEXIST counts as success because another process may make the folder after the stat above.
    return ::mkdir(native.c_str(), 0700) == 0 || errno == EEXIST;
}

// A rename over a link would replace the link itself, so the file behind it becomes the target. A
// name that does not exist yet is its own target.
bool replacementTarget(const std::string& native, std::string& target) {
    target = native;
    struct stat info {};
    if (::lstat(native.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISLNK(info.st_mode)) return true;
    char* resolved = ::realpath(native.c_str(), nullptr);
    // For a link to nothing, target keeps the link's own name, and the later rename puts a regular
    // file in its place.
    if (resolved == nullptr) return errno == ENOENT;
    target = resolved;
    std::free(resolved);
    return true;
}

bool writeFileAtomically(const std::string& native, std::string_view bytes) {
    if (!makeFolders(folderOf(native))) return false;
    std::string target;
    if (!replacementTarget(native, target)) return false;
    std::string folder = folderOf(target);
    // Named like every replacement of the program, so that one a killed run left is found at the next start.
    std::string temporary;
    int fd = createOwnTemporary(target, OwnTemporaryKind::Replacement, O_WRONLY, 0600, temporary);
    if (fd < 0) return false;
    struct stat old {};
    // A replaced file passes its permission bits on; a new one stays at the 0600 asked for above.
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close stands first in the condition so that it runs even after a failed write; its own error
    // also makes the write fail.
    written = (::close(fd) == 0) && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

} // namespace platform
