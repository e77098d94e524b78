/*
 * Copies a regular file with its contents, permission bits and times. copyNativeFile opens and
 * checks the source, then either creates a target that must not exist yet or fills a temporary
 * file and renames it over the target. Both routes fill their file through copyInto and try to
 * remove it when a step fails.
 */
#include "gp/src/Common/FileCopy.h"

#include "platform/settings/SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, so that a failed close (a late write error) can be seen.
    bool close() {
        int fd = fd_;
        // Forgotten before the close, so the destructor cannot close the same number again, even
        // after a failure.
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// A write may take fewer bytes than asked: of 100 it may take 60, and the loop goes on with the
// remaining 40. A result of 0 counts as failure, or the loop might never end.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool copyData(int from, int to) {
    std::vector<char> buffer(128 * 1024);
    for (;;) {
        ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!writeAll(to, buffer.data(), static_cast<size_t>(got))) return false;
    }
}

bool copyInto(int from, const struct stat& info, Descriptor& target, bool sync) {
    if (!copyData(from, target.get())) return false;
    if (fchmod(target.get(), info.st_mode & 07777) != 0) return false;
    // Times are set after the data, because writing would change the modification time again; the
    // sync follows so that it covers mode and times too.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (futimens(target.get(), times) != 0) return false;
    if (sync && fsync(target.get()) != 0) return false;
    return target.close();
}

// "a/b" gives "a", "/b" gives "/", and "b" gives ".".
std::string folderOf(const std::string& name) {
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

bool copyExclusive(int from, const struct stat& info, const std::string& to, bool sync) {
    Descriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    // Returns without unlinking, since a file already at this name is not ours to remove.
    if (target.get() < 0) return false;
    if (copyInto(from, info, target, sync)) return true;
    ::unlink(to.c_str());
    return false;
}

// A link at the target stays a link: the copy replaces the file it names.
bool copyReplacing(int from, const struct stat& info, const std::string& to, bool sync) {
    std::string target;
    if (!platform::replacementTarget(to, target)) return false;
    std::string folder = folderOf(target);
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    // For the root the folder part is left empty, which avoids a double slash.
    std::string pattern = (folder == "/" ? "" : folder) + "/.selvanecx-copy-XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    // mkostemp needs a terminated, writable array, in which it replaces the X's with the name it
    // chose.
    temp.push_back('\0');
    Descriptor copy(mkostemp(temp.data(), O_CLOEXEC));
    if (copy.get() < 0) return false;
    // The rename comes only after the copy is complete and closed, so the target name shows either
    // the old file or the whole new one.
    if (copyInto(from, info, copy, sync) && ::rename(temp.data(), target.c_str()) == 0) return true;
    ::unlink(temp.data());
    return false;
}

} // namespace

// The source is opened without blocking and checked before a byte is read: a FIFO would otherwise hold the
// open (and then the read) until some writer came.
bool copyNativeFile(const std::string& from, const std::string& to, bool exclusive, bool sync) {
    Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (source.get() < 0) return false;
    struct stat info;
    if (fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // Blocking is restored for the reads, as copyData treats any error but an interruption as
    // failure.
    if (fcntl(source.get(), F_SETFL, fcntl(source.get(), F_GETFL) & ~O_NONBLOCK) != 0) return false;
    if (exclusive) return copyExclusive(source.get(), info, to, sync);
    return copyReplacing(source.get(), info, to, sync);
}
