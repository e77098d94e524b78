#include "collection/analysis/Md5.h"

#include <cstring>

namespace {

constexpr Md5Words initialState = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

// The sine constants of RFC 1321, step by step.
constexpr uint32_t sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

uint32_t rotateLeft(uint32_t value, int count) {
    return (value << count) | (value >> (32 - count));
}

uint32_t littleEndianWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The round function and message word of step i.
uint32_t mix(int i, uint32_t b, uint32_t c, uint32_t d, int& word) {
    switch (i / 16) {
    case 0:
        word = i;
        return (b & c) | (~b & d);
    case 1:
        word = (5 * i + 1) % 16;
        return (b & d) | (c & ~d);
    case 2:
        word = (3 * i + 5) % 16;
        return b ^ c ^ d;
    default:
        word = (7 * i) % 16;
        return c ^ (b | ~d);
    }
}

} // namespace

void Md5::transform(const uint8_t* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = littleEndianWord(block + 4 * i);
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        int word = 0;
        uint32_t f = mix(i, b, c, d, word);
        uint32_t next = b + rotateLeft(a + f + sines[i] + x[word], shifts[i / 16][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

Md5Words Md5::digest(const uint8_t* bytes, size_t length) {
    state_ = initialState;
    size_t whole = length / 64 * 64;
    for (size_t offset = 0; offset < whole; offset += 64)
        transform(bytes + offset);
    uint8_t last[64] = {};
    if (length > whole) std::memcpy(last, bytes + whole, length - whole);
    transform(last);
    return state_;
}
