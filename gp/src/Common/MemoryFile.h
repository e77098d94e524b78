#pragma once
// A byte stream over a block of memory that the caller owns and keeps alive while the stream is open; the
// block never grows, a read or write beyond its end transfers what fits and leaves the stream Failed.
// One thread at a time.

#include "gp/src/Common/ByteStream.h"

#include <cstdint>

class MemoryFile : public ByteStream {
public:
    MemoryFile() = default;

    // Wraps a writable block in the given mode. False for a negative size, a null block of non-zero size or
    // a mode that is not Read, Write or Update.
    bool open(FileMode mode, void* block, int32_t size);
    // Wraps a read-only block; the stream is in Read mode and refuses writes.
    bool open(const void* block, int32_t size);
    void close();

    size_t read(void* destination, size_t count) override;
    size_t write(const void* source, size_t count) override;
    int64_t tell() override;
    // Seeks past the end or before the start fail and keep the position; any origin other than the three
    // standard ones stands for the current position.
    bool seek(int64_t offset, int32_t origin) override;

private:
    bool wrap(FileMode mode, const unsigned char* data, unsigned char* writable, int32_t size);
    void advance(size_t count, bool shortTransfer);

    const unsigned char* data_ = nullptr;
    unsigned char* writable_ = nullptr; // null when the block is read-only
    int32_t size_ = 0;
    int32_t position_ = 0;
};
