#pragma once
// The fine position code of a timecode record's channel 0: a 22-stage shift-register sequence, stored as a
// table of 32-bit register states one word apart, and the search that turns the latest bits read into a bit
// index. Owned by one TimecodeDecoder; find() runs on that decoder's real-time thread and allocates nothing.
//
// Code bit j of the record is bit (31 - j % 32) of table word j / 32: the words, read most significant bit
// first, are the sequence itself. Channel-1 frames ("1110" and a 12-bit coarse code) start at code bits that
// are multiples of 16.

#include <cstdint>
#include <vector>

class PositionCode {
public:
    static constexpr int32_t kTaps[] = {22, 21, 0};
    static constexpr uint32_t kSeed = 726244;
    static constexpr int32_t kBits = 3312000;
    // find() yields, added to the number of bits searched, the code index of the latest bit plus this lead.
    static constexpr int32_t kLatestBitLead = 33;

    // Builds the table: taps is zero-terminated, only its first entry shapes the register.
    PositionCode(const int32_t* taps, uint32_t seed, int32_t bits);

    // The register moves one bit: the newest bit enters at bit 0.
    void step();

    // The bit index for the latest w bits of channel 0 (word), the coarse index c of the frame read on
    // channel 1 and the marker offset d of that frame (where it starts, counted from the word's first bit;
    // it may lie before the word), or -1 when the word is not in c's window.
    int32_t find(int32_t word, int32_t w, int32_t c, int32_t d);

    int32_t tableSize() const { return static_cast<int32_t>(table_.size()); }
    uint32_t tableWord(int32_t k) const { return static_cast<uint32_t>(table_[k]); }
    // Code bit j (0 <= j < tableSize() * 32).
    int32_t codeBit(int64_t j) const;
    uint32_t registerState() const { return state_; }
    void setRegisterState(uint32_t state) { state_ = state; }

    // How often a window was cut at the table's end (diagnostics only).
    uint32_t windowCuts() const { return windowCuts_; }

private:
    uint32_t state_;
    int32_t tapBit_;
    int32_t taps_[3];
    std::vector<int32_t> table_;
    uint32_t windowCuts_ = 0;
};
