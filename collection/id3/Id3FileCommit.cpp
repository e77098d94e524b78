#include "collection/id3/Id3FileCommit.h"

#include "platform/files/OwnTemporaryFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t chunkSize = 64 * 1024;
// The tag library keeps file names in fixed buffers of this many bytes, with room for its own suffix.
constexpr size_t maxNameLength = 4000;

bool writeFully(int fd, const uint8_t* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(fd, buffer + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

constexpr uint64_t version1Size = 128;

bool hasVersion1(int fd, uint64_t size) {
    uint8_t mark[3];
    return size >= version1Size && readId3Bytes(fd, mark, 3, size - version1Size) && mark[0] == 'T' &&
           mark[1] == 'A' && mark[2] == 'G';
}

std::string folderOf(const std::string& target) {
    size_t slash = target.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : target.substr(0, slash);
}

void syncFolder(const std::string& target) {
    int fd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The kind of a tag the library cannot rewrite whole.
TagWriteFault refusalOf(const Id3RawTag& raw) {
    if (!raw.wellFormed) return TagWriteFault::damagedTag;
    if (raw.major == 2) return TagWriteFault::version22Tag;
    if (raw.major == 4) return TagWriteFault::version24Tag;
    return TagWriteFault::unusualTag;
}

} // namespace

Id3FileCommit::~Id3FileCommit() {
    release();
}

bool Id3FileCommit::fail(const char* reason, TagWriteFault fault) {
    reason_ = reason;
    fault_ = fault;
    release();
    return false;
}

void Id3FileCommit::release() {
    if (!copy_.empty()) ::unlink(copy_.c_str());
    copy_.clear();
    if (original_ >= 0) ::close(original_);
    original_ = -1;
}

bool Id3FileCommit::begin(const std::string& native) {
    release();
    if (!takeOriginal(native)) return false;
    if (!scanId3v2(original_, static_cast<uint64_t>(info_.st_size), raw_))
        return fail("file cannot be read", TagWriteFault::cannotOpen);
    // The tag library rewrites only ID3v2.3 whole; other versions would lose frames it does not know.
    if (raw_.present && (!raw_.wellFormed || raw_.major != 3 || raw_.specialFrames > 0))
        return fail("the ID3v2 tag is damaged or of a version or kind that cannot be rewritten",
                    refusalOf(raw_));
    // Linked to the copy, the library would parse the tag behind as well, unchecked, and fold it into ours.
    if (raw_.present && raw_.followedByTag)
        return fail("a second ID3v2 tag follows the first", TagWriteFault::unusualTag);
    if (raw_.totalSize >= static_cast<uint64_t>(info_.st_size))
        return fail("no audio after the tag", TagWriteFault::damagedTag);
    if (!mayReplace())
        return fail("file cannot be made writable or belongs to another user", TagWriteFault::cannotOpen);
    return makeCopy();
}

bool Id3FileCommit::takeOriginal(const std::string& native) {
    char resolved[PATH_MAX];
    // A link is followed so that the link survives and the file it names is the one rewritten.
    if (native.empty() || ::realpath(native.c_str(), resolved) == nullptr)
        return fail("file not found", TagWriteFault::notFound);
    target_ = resolved;
    if (target_.size() > maxNameLength) return fail("file name too long");
    original_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (original_ < 0) return fail("file cannot be opened", TagWriteFault::cannotOpen);
    if (::fstat(original_, &info_) != 0 || !S_ISREG(info_.st_mode)) return fail("not a regular file");
    if (::flock(original_, LOCK_EX | LOCK_NB) != 0) return fail("file is in use", TagWriteFault::inUse);
    // Copies of this file that a killed tag write left beside it; a writer that still runs keeps its own.
    platform::removeTagCopyLeftovers(target_);
    return true;
}

// The new file must end up with the old owner, and only the owner may make a read-only file writable:
// so the owner may have the file replaced, and root, who can hand the new file back to its owner.
bool Id3FileCommit::mayReplace() const {
    uid_t user = ::geteuid();
    if (user == 0) return true;
    return info_.st_uid == user;
}

bool Id3FileCommit::makeCopy() {
    // A new name nobody can have planted: O_EXCL and O_NOFOLLOW.
    int fd = platform::createOwnTemporary(target_, platform::OwnTemporaryKind::TagCopy, O_RDWR, 0600, copy_);
    if (fd < 0) return fail("no new file can be made in the folder", TagWriteFault::notCopied);
    std::vector<uint8_t> buffer(chunkSize);
    uint64_t size = static_cast<uint64_t>(info_.st_size);
    bool ok = true;
    for (uint64_t offset = 0; ok && offset < size; offset += chunkSize) {
        size_t length = static_cast<size_t>(size - offset < chunkSize ? size - offset : chunkSize);
        ok = readId3Bytes(original_, buffer.data(), length, offset) && writeFully(fd, buffer.data(), length);
    }
    // No sync yet: the finished copy is synced once, just before it replaces the original.
    ok = ::close(fd) == 0 && ok;
    return ok ? true : fail("the working copy cannot be written", TagWriteFault::notCopied);
}

bool Id3FileCommit::finish() {
    if (original_ < 0 || copy_.empty()) return fail("nothing to commit");
    int fd = ::open(copy_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return fail("the working copy vanished", TagWriteFault::notReplaced);
    struct stat copyInfo {};
    Id3RawTag copyTag;
    bool ok = ::fstat(fd, &copyInfo) == 0 && S_ISREG(copyInfo.st_mode) &&
              scanId3v2(fd, static_cast<uint64_t>(copyInfo.st_size), copyTag) && copyTag.wellFormed &&
              (!copyTag.present || copyTag.major == 3);
    ok = ok && sameAudio(fd, copyTag, static_cast<uint64_t>(copyInfo.st_size));
    if (!ok) {
        ::close(fd);
        return fail("the written file does not hold the original audio");
    }
    ok = settle(fd);
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        return fail("the written file cannot be given the original's permissions and times",
                    TagWriteFault::notReplaced);
    if (::rename(copy_.c_str(), target_.c_str()) != 0)
        return fail("the written file cannot replace the original", TagWriteFault::notReplaced);
    copy_.clear();
    syncFolder(target_);
    release();
    return true;
}

// The audio lies between the ID3v2 tag and an ID3v1 tag; the tag library replaces those two only and
// leaves anything else (Lyrics3, APE) where it was.
bool Id3FileCommit::sameAudio(int copyFd, const Id3RawTag& copyTag, uint64_t copySize) const {
    uint64_t size = static_cast<uint64_t>(info_.st_size);
    uint64_t appendedBefore = hasVersion1(original_, size) ? version1Size : 0;
    uint64_t appendedAfter = hasVersion1(copyFd, copySize) ? version1Size : 0;
    uint64_t start = raw_.present ? raw_.totalSize : 0;
    uint64_t copyStart = copyTag.present ? copyTag.totalSize : 0;
    if (start + appendedBefore > size || copyStart + appendedAfter > copySize) return false;
    uint64_t length = size - start - appendedBefore;
    if (copySize - copyStart - appendedAfter != length) return false;
    std::vector<uint8_t> a(chunkSize), b(chunkSize);
    for (uint64_t done = 0; done < length; done += chunkSize) {
        size_t n = static_cast<size_t>(length - done < chunkSize ? length - done : chunkSize);
        if (!readId3Bytes(original_, a.data(), n, start + done) ||
            !readId3Bytes(copyFd, b.data(), n, copyStart + done))
            return false;
        if (!std::equal(a.begin(), a.begin() + static_cast<ptrdiff_t>(n), b.begin())) return false;
    }
    return true;
}

// The copy takes the original's owner, permissions and times, and is on disk before it replaces it.
bool Id3FileCommit::settle(int copyFd) const {
    if (info_.st_uid != ::geteuid() || info_.st_gid != ::getegid())
        if (::fchown(copyFd, info_.st_uid, info_.st_gid) != 0 && info_.st_uid != ::geteuid()) return false;
    if (::fchmod(copyFd, info_.st_mode & 07777) != 0) return false;
    const struct timespec times[2] = {info_.st_atim, info_.st_mtim};
    if (::futimens(copyFd, times) != 0) return false;
    return ::fsync(copyFd) == 0;
}
