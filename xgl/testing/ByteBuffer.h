#pragma once
// A byte stream over a growing block of memory: records are written into it with a BinaryStream and read
// back from it, without files. Writes past the end grow the block; reads past the end fail the stream.
// One thread at a time.

#include "gp/src/Common/BinaryStream.h"
#include "gp/src/Common/ByteStream.h"

#include <cstdint>
#include <functional>
#include <vector>

class ByteBuffer : public ByteStream {
public:
    ByteBuffer();
    explicit ByteBuffer(std::vector<uint8_t> bytes);

    size_t read(void* destination, size_t count) override;
    size_t write(const void* source, size_t count) override;
    int64_t tell() override;
    bool seek(int64_t offset, int32_t origin) override;

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Back to the start, for reading what was written.
    void rewind();

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

// The bytes that write puts into a little-endian BinaryStream; empty when write returns false.
std::vector<uint8_t> recordBytes(const std::function<bool(BinaryStream&)>& write);
