/*
 * Lets one process at a time hold a named block of shared memory, backed by a file in a private
 * folder. The lock on that file, not its existence, tells whether another instance runs, as
 * release() leaves the file in place. create() opens, checks, locks, sizes and maps the file in
 * that order, and the descriptor stays open because the lock lives as long as it does. The
 * instanceFolder functions find or make a folder for such files.
 */
#include "platform/instance/InstanceBlock.h"

#include "platform/paths/TempFolder.h"

#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>

namespace platform {

namespace {

bool isAbsolute(const char* name) {
    return name && name[0] == '/';
}

// A regular file of ours that nobody else may read or write.
bool isPrivateFile(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

// The name must stay a single path component, so that it cannot lead out of the parent folder.
bool usableName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool privateSubfolder(const std::string& parent, const std::string& name, std::string& native) {
    std::string folder = parent == "/" ? "/" + name : parent + "/" + name;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // Checked after mkdir in either case, as a folder that already existed may belong to someone
    // else or be open to others.
    if (!isPrivateFolder(folder)) return false;
    native = std::move(folder);
    return true;
}

} // namespace

InstanceBlock::~InstanceBlock() {
    release();
}

InstanceBlockResult InstanceBlock::create(const std::string& folder, const std::string& name, size_t size) {
    // A block already held is given up first, even if the new request then fails.
    release();
    if (folder.empty() || !usableName(name) || size == 0 || !isPrivateFolder(folder))
        return InstanceBlockResult::Unavailable;
    std::string file = folder + "/" + name + ".instance";
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return InstanceBlockResult::Unavailable;
    if (!isPrivateFile(fd)) {
        close(fd);
        return InstanceBlockResult::Unavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno.
        bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? InstanceBlockResult::AlreadyRunning : InstanceBlockResult::Unavailable;
    }
    struct stat info;
    // Done only under the lock, so a second instance never resizes a file in use. If the size
    // already matches, the bytes of the previous run remain.
    if (fstat(fd, &info) != 0 ||
        (static_cast<size_t>(info.st_size) != size && ftruncate(fd, static_cast<off_t>(size)) != 0)) {
        close(fd);
        return InstanceBlockResult::Unavailable;
    }
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        close(fd);
        return InstanceBlockResult::Unavailable;
    }
    // The members are set only once everything has succeeded; each failure above closes the
    // descriptor itself, which also drops the lock.
    fd_ = fd;
    view_ = static_cast<uint8_t*>(view);
    size_ = size;
    return InstanceBlockResult::Created;
}

void InstanceBlock::release() {
    if (view_) munmap(view_, size_);
    view_ = nullptr;
    size_ = 0;
    if (fd_ >= 0) close(fd_); // closing the last descriptor drops the lock
    fd_ = -1;
}

bool instanceFolder(const char* runtimeDir, const char* tmpDir, std::string& native) {
    native.clear();
    if (isAbsolute(runtimeDir) && isPrivateFolder(runtimeDir) &&
        privateSubfolder(runtimeDir, "SelvaneCX", native))
        return true;
    // The fallback folder may be shared by several users, so the user id goes into the name: it
    // ends in -1000 for user 1000. Trailing slashes are stripped, but a lone "/" stays.
    std::string base = isAbsolute(tmpDir) ? tmpDir : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return privateSubfolder(base, "SelvaneCX-" + std::to_string(geteuid()), native);
}

bool instanceFolder(std::string& native) {
    return instanceFolder(std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), native);
}

} // namespace platform
