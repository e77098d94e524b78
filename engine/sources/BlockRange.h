#pragma once
// Where an AudioBlock operation reads and writes: the first source sample, the first destination sample and
// the number of samples to write. The operations advance it, so a caller can chain them.

#include <cstdint>

struct BlockRange {
    uint32_t sourceIndex = 0;
    uint32_t destinationIndex = 0;
    uint32_t count = 0;
};
