#pragma once

#include <array>

// The lookup tables of the mixer model: volume laws, cross-fader curves, the gain table that the EQ and the
// filter design share, and the filter design's two coefficient grids. Built once by each MixerDsp; read-only
// afterwards.
struct MixerTables {
    static constexpr int kLawSize = 260;
    static constexpr int kGainSize = 2401;
    static constexpr int kGridSize = 11;
    using Law = std::array<float, kLawSize>;
    using Grid = std::array<std::array<float, kGridSize>, kGridSize>;

    MixerTables();

    // trunc(259 v) for a control value v in 0..1; values outside (and NaN) land on the nearest end, so a
    // control value out of range never reads past a table.
    static int lawIndex(double v);

    // Entry i of the gain table is 2^((i - 1200) / 60); a fractional index is interpolated linearly. An
    // index of 2400 or more gives the last entry, a negative one (or NaN) gives 0.
    float interpolatedGain(double index) const;

    // Bilinear interpolation in one of the two grids; row and column in 0..9, fractions in 0..1.
    float gridValue(int grid, int row, double rowFraction, int column, double columnFraction) const;

    Law deckLaw;
    Law masterLaw;
    Law cosine;
    Law power;
    std::array<float, kGainSize> gain;
    std::array<float, kGainSize> gainStep; // difference to the next entry
    std::array<Grid, 2> grids;
};
