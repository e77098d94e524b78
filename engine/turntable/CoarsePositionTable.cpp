/*
 * Numbers the 12-bit codes that do not contain the bits 1110, and maps both ways between code and
 * index.
 */
#include "engine/turntable/CoarsePositionTable.h"

namespace {

bool containsMarker(int32_t value) {
    // Nine shifts cover every 4-bit window of a 12-bit value; 0x01C is caught at shift 1.
    for (int shift = 0; shift <= 8; ++shift) {
        if (((value >> shift) & 0xF) == 0xE) return true;
    }
    return false;
}

struct CoarseTables {
    std::array<int32_t, 4096> indexOfCode{};
    std::array<int32_t, kCoarseCodeCount> codeOfIndex{};

    CoarseTables() {
        int32_t rank = 0;
        for (int32_t v = 0; v < 4096; ++v) {
            if (containsMarker(v)) {
                indexOfCode[v] = -1;
                continue;
            }
            indexOfCode[v] = rank;
            // kCoarseCodeCount must equal the number of accepted codes, or this runs past the
            // array. Code 14 is skipped, so code 15 gets index 14.
            codeOfIndex[rank++] = v;
        }
    }
};

const CoarseTables& tables() {
    // Built once, on first use; the references handed out stay valid afterwards.
    static const CoarseTables built;
    return built;
}

} // namespace

const std::array<int32_t, 4096>& coarsePositionTable() {
    return tables().indexOfCode;
}

int32_t coarseCodeForIndex(int32_t index) {
    if (index < 0 || index >= kCoarseCodeCount) return -1;
    return tables().codeOfIndex[index];
}
