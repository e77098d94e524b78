#include "gp/src/Common/FileReplacement.h"

#include "platform/settings/SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace {

// The file the name finally stands for: a link to a file is followed, so that the link itself survives.
bool resolveTarget(const std::string& name, std::string& target, struct stat& info, bool& exists) {
    exists = false;
    if (!platform::replacementTarget(name, target)) return false;
    if (stat(target.c_str(), &info) != 0)
        return errno == ENOENT; // a dangling link is replaced like a missing file
    exists = true;
    return S_ISREG(info.st_mode);
}

void splitName(const std::string& target, std::string& folder, std::string& name) {
    size_t slash = target.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash == 0 ? 1 : slash);
    name = slash == std::string::npos ? target : target.substr(slash + 1);
}

// Makes rename durable; a folder that cannot be synced costs durability only, never the data.
void syncFolder(const std::string& target) {
    std::string folder, name;
    splitName(target, folder, name);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// An exclusive new file beside the target; O_EXCL and O_NOFOLLOW keep a planted name from redirecting it.
int FileReplacement::createTemporary(const std::string& folder, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        std::string candidate = folder + "/." + name.substr(0, 200) + "." + std::to_string(getpid()) + "-" +
                                std::to_string(counter++) + "-" + std::to_string(tick % 1000000) + ".tmp";
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temporary_ = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

std::FILE* FileReplacement::begin(const std::string& name) {
    abandon();
    struct stat info {};
    bool exists = false;
    if (!resolveTarget(name, target_, info, exists)) return nullptr;
    std::string folder, base;
    splitName(target_, folder, base);
    int fd = createTemporary(folder, base);
    if (fd < 0) return nullptr;
    if (exists) ::fchmod(fd, info.st_mode & 07777); // the replacement keeps the old file's permissions
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
        ::close(fd);
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    return stream_;
}

bool FileReplacement::commit() {
    if (stream_ == nullptr) return false;
    bool written = std::fflush(stream_) == 0 && ::fsync(::fileno(stream_)) == 0;
    written = std::fclose(stream_) == 0 && written;
    stream_ = nullptr;
    if (!written || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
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
