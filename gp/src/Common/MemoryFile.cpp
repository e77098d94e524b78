/*
 * Presents a caller's memory block as a byte stream with a position between 0 and size_. Both open
 * overloads go through wrap, and read and write copy what fits, then let advance move the position
 * and set the state.
 */
#include "gp/src/Common/MemoryFile.h"

#include <algorithm>
#include <cstring>

bool MemoryFile::open(FileMode mode, void* block, int32_t size) {
    auto* bytes = static_cast<unsigned char*>(block);
    // Read mode drops the writable pointer, which is what write tests, so even a writable block is
    // refused there.
    return wrap(mode, bytes, mode == FileMode::Read ? nullptr : bytes, size);
}

bool MemoryFile::open(const void* block, int32_t size) {
    return wrap(FileMode::Read, static_cast<const unsigned char*>(block), nullptr, size);
}

bool MemoryFile::wrap(FileMode mode, const unsigned char* data, unsigned char* writable, int32_t size) {
    bool validMode = mode == FileMode::Read || mode == FileMode::Write || mode == FileMode::Update;
    // Checked before any member changes, so a refused open leaves the stream as it was. A null
    // block of size 0 is accepted.
    if (!validMode || size < 0 || (data == nullptr && size > 0)) return false;
    data_ = data;
    writable_ = writable;
    size_ = size;
    position_ = 0;
    setMode(mode);
    setState(ByteStreamState::Ok);
    return true;
}

void MemoryFile::close() {
    data_ = nullptr;
    writable_ = nullptr;
    size_ = 0;
    position_ = 0;
    setMode(FileMode::None);
    setState(ByteStreamState::Closed);
}

// Moves the position by a transfer that has happened; reaching the end is AtEnd unless it was short.
void MemoryFile::advance(size_t count, bool shortTransfer) {
    // With size 10 and position 8, a read of 5 moves 2 bytes and ends Failed, while a read of 2
    // ends AtEnd; both leave the position at 10.
    position_ += static_cast<int32_t>(count);
    if (shortTransfer)
        setState(ByteStreamState::Failed);
    else if (position_ == size_)
        setState(ByteStreamState::AtEnd);
}

size_t MemoryFile::read(void* destination, size_t count) {
    if (!isGood()) return 0;
    size_t left = static_cast<size_t>(size_ - position_);
    size_t n = std::min(count, left);
    // An empty block may be null, and memcpy must not be given a null pointer even for zero bytes.
    if (n > 0) std::memcpy(destination, data_ + position_, n);
    advance(n, n < count);
    return n;
}

size_t MemoryFile::write(const void* source, size_t count) {
    if (!isGood()) return 0;
    if (writable_ == nullptr) {
        // A Read-mode block may be constant data; writing into it is refused like a write to a read-only
        // file.
        setState(ByteStreamState::Failed);
        return 0;
    }
    size_t left = static_cast<size_t>(size_ - position_);
    size_t n = std::min(count, left);
    if (n > 0) std::memcpy(writable_ + position_, source, n);
    advance(n, n < count);
    return n;
}

int64_t MemoryFile::tell() {
    return isOpen() ? position_ : -1;
}

bool MemoryFile::seek(int64_t offset, int32_t origin) {
    if (!isOpen() || (origin == SeekFromCurrent && !isGood())) return false;
    int64_t target = position_;
    if (origin == SeekFromBegin)
        target = offset;
    else if (origin == SeekFromCurrent)
        target = offset > INT64_MAX - position_ ? INT64_MAX : position_ + offset;
    else if (origin == SeekFromEnd)
        target = offset > INT64_MAX - size_ ? INT64_MAX : size_ + offset;
    if (target < 0 || target > size_) {
        setState(ByteStreamState::Failed);
        return false;
    }
    position_ = static_cast<int32_t>(target);
    // A successful seek from the start or the end brings a stream that is no longer good back to
    // Ok.
    if (!isGood()) setState(ByteStreamState::Ok);
    return true;
}
