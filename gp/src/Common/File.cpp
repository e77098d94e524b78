/*
 * Moves bytes through a C stream and turns the results of its calls into the byte stream's sticky
 * state. Read and Update work on the file itself through openExisting, while Write takes its
 * stream from replacement_, which finish later commits or abandons. Reopening and destruction both
 * go through close, so they settle a pending Write as well. A lost write is remembered in
 * writeLost_ apart from the state, since a seek can clear Failed but cannot bring the bytes back.
 */
#include "gp/src/Common/File.h"

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static_assert(sizeof(off_t) == 8, "64-bit file offsets are required for files beyond 2 GiB");

namespace {

// Update creates only a missing file (which needs a type); one that exists opens whatever its name.
bool exists(const std::string& native) {
    // lstat does not follow links, so a link whose target is missing counts as existing and no
    // file is created for it.
    struct stat info {};
    return ::lstat(native.c_str(), &info) == 0;
}

} // namespace

// Compares with the count taken in open: a File opened while one exception is already unwinding
// still commits, and only a further exception abandons it.
File::~File() {
    // Unwinding past a half-written file must not install it over the user's file.
    if (std::uncaught_exceptions() > exceptionsAtOpen_) writeLost_ = true;
    close();
}

bool File::open(const Path& path, FileMode mode) {
    bool validMode = mode == FileMode::Read || mode == FileMode::Write || mode == FileMode::Update;
    if (!validMode) return false;
    if (mode == FileMode::Write && (path.kind() != PathKind::File || path.type().isNone())) return false;
    close();
    // Cleared after close, which may itself note an error for the previous Write open.
    error_ = 0;
    std::string native;
    if (!toNative(path, native)) {
        if (mode == FileMode::Write) error_ = ENOENT;
    } else if (mode == FileMode::Write) {
        stream_ = replacement_.begin(native);
        if (stream_ == nullptr) error_ = replacement_.error();
    } else if (mode == FileMode::Read || exists(native) || createFileIfMissing(path)) {
        stream_ = openExisting(native, mode);
    }
    // Without a stream the state is Failed, not Closed, and read, write and tell stop at their
    // null test.
    if (stream_ == nullptr) {
        setState(ByteStreamState::Failed);
        return false;
    }
    path_ = path;
    exceptionsAtOpen_ = std::uncaught_exceptions();
    setMode(mode);
    setState(ByteStreamState::Ok);
    return true;
}

// Opens without blocking (a FIFO would wait for a writer) and accepts regular files only.
std::FILE* File::openExisting(const std::string& native, FileMode mode) {
    int flags = (mode == FileMode::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(native.c_str(), flags);
    if (fd < 0) return nullptr;
    struct stat info {};
    std::FILE* stream = nullptr;
    // The check is made on the open descriptor, so it concerns the very file that will be read,
    // even if the name changes meanwhile.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        stream = ::fdopen(fd, mode == FileMode::Read ? "rb" : "r+b");
    // Once fdopen succeeds the stream owns the descriptor; only on failure is it still to be
    // closed here.
    if (stream == nullptr) ::close(fd);
    return stream;
}

bool File::close() {
    // finish needs the mode, the state and writeLost_, so they are reset only afterwards.
    bool closed = stream_ != nullptr && finish();
    stream_ = nullptr;
    direction_ = Direction::None;
    writeLost_ = false;
    path_.clear();
    setMode(FileMode::None);
    setState(ByteStreamState::Closed);
    return closed;
}

// Closes the stream; a Write open keeps the new contents only when nothing was lost on the way.
bool File::finish() {
    if (mode() != FileMode::Write) return std::fclose(stream_) == 0;
    if (writeLost_ || state() == ByteStreamState::Failed) {
        replacement_.abandon();
        return false;
    }
    if (replacement_.commit()) return true;
    noteError(replacement_.error());
    return false;
}

void File::noteError(int error) {
    // Keeps the first error, since later ones are often only its consequences.
    if (error_ == 0 && mode() == FileMode::Write) error_ = error;
}

bool File::flush() {
    if (stream_ == nullptr) return false;
    if (std::fflush(stream_) != 0) {
        noteError(errno);
        writeLost_ = true;
        setState(ByteStreamState::Failed);
        return false;
    }
    direction_ = Direction::None;
    return true;
}

// An update stream must be flushed or positioned between a read and a write; C leaves it undefined otherwise.
void File::turnTo(Direction direction) {
    // A seek of 0 from the current position moves nothing but meets the rule. The first transfer
    // after an open, a flush or a seek needs none.
    if (direction_ != Direction::None && direction_ != direction) ::fseeko(stream_, 0, SEEK_CUR);
    direction_ = direction;
}

size_t File::read(void* destination, size_t count) {
    if (stream_ == nullptr || !isGood()) return 0;
    turnTo(Direction::Reading);
    size_t delivered = std::fread(destination, 1, count, stream_);
    // With 5 bytes left, a request for 8 returns 5 and fails the stream; AtEnd is kept for a full
    // read that also met the end.
    if (delivered < count)
        setState(ByteStreamState::Failed);
    else if (std::feof(stream_))
        setState(ByteStreamState::AtEnd);
    return delivered;
}

size_t File::write(const void* source, size_t count) {
    if (stream_ == nullptr || !isGood()) return 0;
    turnTo(Direction::Writing);
    if (std::fwrite(source, 1, count, stream_) != count) {
        noteError(errno);
        writeLost_ = true;
        setState(ByteStreamState::Failed);
        // Part of the data may have been written, yet the result is 0; callers cannot resume from
        // a count.
        return 0;
    }
    setState(ByteStreamState::Ok);
    return count;
}

int64_t File::tell() {
    if (stream_ == nullptr) return -1;
    off_t position = ::ftello(stream_);
    if (position < 0) {
        setState(ByteStreamState::Failed);
        return -1;
    }
    return position;
}

bool File::seek(int64_t offset, int32_t origin) {
    if (stream_ == nullptr || origin < SeekFromBegin || origin > SeekFromEnd) return false;
    // After a failure the current position is not dependable, so only a seek from the beginning or
    // the end can recover the stream.
    if (origin == SeekFromCurrent && !isGood()) return false;
    static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    direction_ = Direction::None;
    if (::fseeko(stream_, static_cast<off_t>(offset), whence[origin]) != 0) {
        setState(ByteStreamState::Failed);
        return false;
    }
    // writeLost_ stays set, so a Write open that lost bytes is still abandoned at close.
    if (state() == ByteStreamState::Failed) setState(ByteStreamState::Ok);
    return true;
}
