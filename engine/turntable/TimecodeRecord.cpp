#include "engine/turntable/TimecodeRecord.h"

#include "engine/turntable/CoarsePositionTable.h"

namespace {

constexpr int32_t kWindowWords = 393; // per two coarse windows
constexpr int32_t kLastWindow = (kCoarseCodeCount - 1) / 4;

// A frame of "1110" and v with two low half-cycles in a row lets channel 1 show its lowest level.
bool hasLowPair(int32_t v) {
    const int32_t frame = 0xE000 | v;
    return (~frame & ~(frame >> 1) & 0x7FFF) != 0;
}

} // namespace

// Frame f's marker is the top bit of word f / 2 (f even) or the middle of word (f + 1) / 2 - 1 (f odd);
// find() searches the word that follows the marker by whole words, and bits 1 and 2 of the index say which.
int32_t TimecodeRecord::coarseIndexOfFrame(int64_t f) {
    const int64_t k = (f + 1) / 2;
    const int32_t whole = f % 2 == 0 ? 1 : 0;
    int64_t window = (2 * k + 1) / kWindowWords;
    if (window > kLastWindow) window = kLastWindow;
    const int32_t w = static_cast<int32_t>(window);
    const int32_t c = 4 * w + 2 * ((w & 1) ^ 1 ^ whole);
    // Bit 0 of the index is free; take the code that gives channel 1 all three levels when one does.
    if (!hasLowPair(coarseCodeForIndex(c)) && c + 1 < kCoarseCodeCount &&
        hasLowPair(coarseCodeForIndex(c + 1)))
        return c + 1;
    return c;
}

int32_t TimecodeRecord::bit(int32_t channel, int64_t n) const {
    const int64_t j = n - kFirstCodeExtremum;
    if (j < 0 || j >= PositionCode::kBits) return 0;
    if (channel == 0) return code_.codeBit(j);
    const int64_t place = j % 16;
    if (place < 4) return place < 3 ? 1 : 0;
    const int32_t v = coarseCodeForIndex(coarseIndexOfFrame(j / 16));
    return (v >> (15 - place)) & 1;
}
