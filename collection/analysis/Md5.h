#pragma once
// The digest that names stripe files: the MD5 block transform of RFC 1321 over every whole 64-byte block,
// then once more over the remaining bytes filled up with zeros to a block. There is no 0x80 marker and no
// length field, so it differs from a standard MD5 and no library MD5 can stand in for it: the names of
// stripe files already on disk depend on it. A plain value; any thread.

#include <array>
#include <cstddef>
#include <cstdint>

using Md5Words = std::array<uint32_t, 4>; // A, B, C, D

class Md5 {
public:
    // Starts from the initial state each time.
    Md5Words digest(const uint8_t* bytes, size_t length);

private:
    void transform(const uint8_t* block);

    Md5Words state_{};
};
