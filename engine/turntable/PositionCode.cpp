/*
 * Tabulates the shift-register sequence once, then finds a read word by running the register on
 * from it until it lines up with a table word, and comparing only within the window the coarse
 * index allows. The constructor and find() share state_, so each search overwrites the register.
 */
#include "engine/turntable/PositionCode.h"

#include "engine/turntable/RealtimeDiagnostic.h"

PositionCode::PositionCode(const int32_t* taps, uint32_t seed, int32_t bits) : state_(seed), taps_{} {
    for (int i = 0; i < 2 && taps[i] != 0; ++i)
        taps_[i] = taps[i];
    const int32_t stages = taps_[0] > 0 && taps_[0] <= 32 ? taps_[0] : 22;
    tapBit_ = stages - 1;
    // The first word must hold 32 bits of the sequence: the seed provides `stages` of them.
    for (int32_t i = 0; i < 32 - stages; ++i)
        step();
    // For 3312000 bits this gives 103501 words, one more than the bits fill.
    const int32_t words = (bits > 0 ? bits : 0) / 32 + 1;
    table_.resize(static_cast<size_t>(words));
    for (int32_t k = 0; k < words; ++k) {
        if (k > 0) {
            for (int i = 0; i < 32; ++i)
                step();
        }
        table_[k] = static_cast<int32_t>(state_);
    }
}

void PositionCode::step() {
    state_ = (state_ << 1) | (((state_ >> tapBit_) ^ state_) & 1u);
}

int32_t PositionCode::codeBit(int64_t j) const {
    if (j < 0 || j >= static_cast<int64_t>(table_.size()) * 32) return 0;
    return static_cast<int32_t>((tableWord(static_cast<int32_t>(j / 32)) >> (31 - j % 32)) & 1u);
}

int32_t PositionCode::find(int32_t word, int32_t w, int32_t c, int32_t d) {
    // These steps bring the register to the 32 bits that begin at the frame's start: w = 32 and d
    // = 10 take 10 steps. If word 400 then matches and whole is true, the result is 401 * 32 - 10
    // = 12822, which is 32 past the code index of the word's first bit, 12790.
    const int32_t steps = d - w + 32;
    if (c < 0 || steps < 0 || d < -31) return -1;
    state_ = static_cast<uint32_t>(word);
    for (int32_t i = 0; i < steps; ++i)
        step();
    const bool whole = (((c >> 2) ^ (c >> 1) ^ 1) & 1) != 0;
    if (!whole) {
        for (int i = 0; i < 16; ++i)
            step();
    }
    // c = 8 gives windowStart 786 and so table words 393 to 589.
    const int32_t windowStart = (c / 4) * 393;
    const int32_t lo = windowStart / 2;
    int32_t hi = (windowStart + 393) / 2 + 1;
    if (hi > tableSize()) {
        ++windowCuts_;
        static constinit RealtimeDiagnostic cut("end > mem_size\n");
        cut.note();
        hi = tableSize();
    }
    // A frame that starts before the word (d below 0) leaves the register's top bits unread: only the
    // bits from the word's first one on are compared.
    const int32_t back = d + (whole ? 0 : 16);
    if (d >= 0) {
        for (int32_t k = lo; k < hi; ++k) {
            if (static_cast<uint32_t>(table_[k]) == state_) return (k + 1) * 32 - back;
        }
        return -1;
    }
    const uint32_t mask = ~0u >> -d;
    const uint32_t wanted = state_ & mask;
    for (int32_t k = lo; k < hi; ++k) {
        if ((static_cast<uint32_t>(table_[k]) & mask) == wanted) return (k + 1) * 32 - back;
    }
    return -1;
}
