#pragma once
// Four-character chunk ids of RIFF and IFF files, compared as bytes.

#include <cstdint>
#include <cstring>

struct ChunkId {
    char bytes[4] = {};

    bool is(const char* text) const { return std::memcmp(bytes, text, 4) == 0; }
    // Printable ASCII, as every registered id is; used to tell a chunk header from padding or garbage.
    bool isPlausible() const {
        for (char c : bytes) {
            if (c < 0x20 || c > 0x7E) return false;
        }
        return true;
    }
};
