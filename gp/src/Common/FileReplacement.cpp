#include "gp/src/Common/FileReplacement.h"

#include "platform/files/OwnTemporaryFiles.h"
#include "platform/settings/SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// The file the name finally stands for: a link to a file is followed, so that the link itself survives.
// False with errno set when the name cannot be replaced.
bool resolveTarget(const std::string& name, std::string& target, struct stat& info, bool& exists) {
    exists = false;
    if (!platform::replacementTarget(name, target)) return false;
    if (stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT) return false;
        return true; // a dangling link is replaced like a missing file
    }
    exists = true;
    if (S_ISREG(info.st_mode)) return true;
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return false;
}

// Makes rename durable; a folder that cannot be synced costs durability only, never the data.
void syncFolder(const std::string& target) {
    size_t slash = target.rfind('/');
    std::string folder =
        slash == std::string::npos ? std::string(".") : target.substr(0, slash == 0 ? 1 : slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::FILE* FileReplacement::begin(const std::string& name) {
    abandon();
    error_ = 0;
    struct stat info {};
    bool exists = false;
    int fd = -1;
    if (resolveTarget(name, target_, info, exists))
        fd = platform::createOwnTemporary(target_, platform::OwnTemporaryKind::Replacement, O_WRONLY, 0666,
                                          temporary_);
    if (fd < 0) {
        error_ = errno;
        return nullptr;
    }
    if (exists) ::fchmod(fd, info.st_mode & 07777); // the replacement keeps the old file's permissions
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
        error_ = errno;
        ::close(fd);
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    return stream_;
}

bool FileReplacement::commit() {
    if (stream_ == nullptr) return false;
    bool written = std::fflush(stream_) == 0 && ::fsync(::fileno(stream_)) == 0;
    if (!written) error_ = errno;
    if (std::fclose(stream_) != 0 && written) {
        error_ = errno;
        written = false;
    }
    stream_ = nullptr;
    if (written && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        written = false;
    }
    if (!written) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    syncFolder(target_);
    return true;
}

void FileReplacement::abandon() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}
