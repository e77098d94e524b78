/*
 * Keeps a byte vector and one position that reading and writing share. A read that comes up short
 * marks the stream failed; from then on reads and writes return 0 until a seek within the block
 * makes it good again. recordBytes runs a writer over a fresh buffer and returns the bytes it
 * left.
 */
#include "xgl/testing/ByteBuffer.h"

#include <algorithm>
#include <cstring>

ByteBuffer::ByteBuffer() {
    setMode(FileMode::Update);
    setState(ByteStreamState::Ok);
}

ByteBuffer::ByteBuffer(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    setMode(FileMode::Update);
    setState(ByteStreamState::Ok);
}

size_t ByteBuffer::read(void* destination, size_t count) {
    if (!isGood()) return 0;
    const size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    const size_t n = std::min(count, available);
    if (n != 0) std::memcpy(destination, bytes_.data() + position_, n);
    position_ += n;
    // A short read still delivers what there is: with 3 bytes left and a count of 4 it copies 3,
    // returns 3 and fails the stream.
    if (n < count) setState(ByteStreamState::Failed);
    return n;
}

size_t ByteBuffer::write(const void* source, size_t count) {
    if (!isGood()) return 0;
    if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
    if (count != 0) std::memcpy(bytes_.data() + position_, source, count);
    position_ += count;
    return count;
}

int64_t ByteBuffer::tell() {
    return static_cast<int64_t>(position_);
}

bool ByteBuffer::seek(int64_t offset, int32_t origin) {
    int64_t base = 0;
    if (origin == SeekFromCurrent) base = static_cast<int64_t>(position_);
    if (origin == SeekFromEnd) base = static_cast<int64_t>(bytes_.size());
    const int64_t target = base + offset;
    // The end itself is a valid target, so that a write can append there.
    if (target < 0 || target > static_cast<int64_t>(bytes_.size())) {
        setState(ByteStreamState::Failed);
        return false;
    }
    position_ = static_cast<size_t>(target);
    setState(ByteStreamState::Ok);
    return true;
}

void ByteBuffer::rewind() {
    seek(0, SeekFromBegin);
}

std::vector<uint8_t> recordBytes(const std::function<bool(BinaryStream&)>& write) {
    ByteBuffer buffer;
    BinaryStream stream(buffer);
    stream.setByteOrder(BinaryStream::littleEndian);
    if (!write(stream)) return {};
    return buffer.bytes();
}
