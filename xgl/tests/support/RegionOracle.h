#pragma once
// A bitmap of a small grid that region tests compare against, and the check of the band rules.

#include "xgl/src/Region.h"

#include <array>
#include <string>

constexpr int oracleSize = 48;

class PixelSet {
public:
    void add(const Rect& r, bool value = true);
    bool at(int x, int y) const { return pixels_[y * oracleSize + x]; }
    bool empty() const;
    PixelSet operator|(const PixelSet& o) const;
    PixelSet operator&(const PixelSet& o) const;
    PixelSet operator-(const PixelSet& o) const;
    bool operator==(const PixelSet& o) const = default;
    // 1 none of r set, 0 all of r set, 2 some (the answers of Region::classify).
    int classify(const Rect& r) const;
    // The pixels of a region; coordinates outside the grid are a test error.
    static PixelSet of(const Region& region);

private:
    std::array<bool, oracleSize * oracleSize> pixels_{};
};

// Empty text when the region keeps every band rule and its box; else what is wrong.
std::string regionFault(const Region& region);

// Nodes of the region's list (0 for a region of its box alone).
int nodeCount(const Region& region);
