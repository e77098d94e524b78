/*
 * Computes the mixer's lookup tables once, in the constructor, so that reading a curve later costs
 * an array access instead of a power, root or cosine call. The helpers each give one entry from
 * its index, and the constructor loops over them before it copies the two grids. Afterwards
 * lawIndex turns a control value into an entry number for the four curves, while interpolatedGain
 * and gridValue blend neighbouring entries.
 */
#include "engine/mixer/MixerTables.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLinearEnd = 65; // entries below this rise linearly (or softly, for the power curve)

// The program's coefficient grids for the filter design are not available to us; the design runs on zero
// grids, which no audio path reads.
constexpr float kGridOne[MixerTables::kGridSize][MixerTables::kGridSize] = {};
constexpr float kGridTwo[MixerTables::kGridSize][MixerTables::kGridSize] = {};

// The exponent is 0 at a quarter of the range and 1 at the end, so the curve climbs from 0.1 to
// 0.1 × base. With base 10 the linear part ends at 0.0988 (entry 64) and the curve starts at
// 0.1003 (entry 65).
float lawEntry(int i, double base) {
    if (i < kLinearEnd) return static_cast<float>(i * 0.4 / 259.0);
    return static_cast<float>(0.1 * std::pow(base, (i / 259.0 - 0.25) * 4.0 / 3.0));
}

float cosineEntry(int i) {
    if (i == MixerTables::kLawSize - 1) return 1.0f; // the curve's end, which its own formula leaves out
    return static_cast<float>(0.5 + 0.5 * std::cos(i / 259.0 * 3.1415 - 3.1415));
}

float powerEntry(int i) {
    double p = std::sqrt(i / 259.0);
    // The factor grows from about 0 to 0.9997 at entry 64, so the root joins without a jump.
    if (i < kLinearEnd) p *= 0.5 + 0.5 * std::cos(12.566 * i / 259.0 - 3.1415);
    return static_cast<float>(p);
}

void copyGrid(MixerTables::Grid& to, const float (&from)[MixerTables::kGridSize][MixerTables::kGridSize]) {
    for (int r = 0; r < MixerTables::kGridSize; ++r)
        for (int c = 0; c < MixerTables::kGridSize; ++c)
            to[r][c] = from[r][c];
}

} // namespace

MixerTables::MixerTables() {
    for (int i = 0; i < kLawSize; ++i) {
        deckLaw[i] = lawEntry(i, 10.0);
        masterLaw[i] = lawEntry(i, 31.62);
        cosine[i] = cosineEntry(i);
        power[i] = powerEntry(i);
    }
    for (int i = 0; i < kGainSize; ++i)
        gain[i] = static_cast<float>(std::exp2((i - 1200) / 60.0));
    for (int i = 0; i + 1 < kGainSize; ++i)
        gainStep[i] = gain[i + 1] - gain[i];
    gainStep[kGainSize - 1] = 0.0f;
    copyGrid(grids[0], kGridOne);
    copyGrid(grids[1], kGridTwo);
}

int MixerTables::lawIndex(double v) {
    // Written as a negation so that NaN, which fails every comparison, also returns before the
    // cast.
    if (!(v > 0.0)) return 0;
    if (v >= 1.0) return kLawSize - 1;
    return static_cast<int>(259.0 * v);
}

float MixerTables::interpolatedGain(double index) const {
    if (!(index >= 0.0)) return 0.0f;
    if (index >= kGainSize - 1) return gain[kGainSize - 1];
    const int i = static_cast<int>(index);
    return static_cast<float>(gain[i] + (index - i) * gainStep[i]);
}

float MixerTables::gridValue(int grid, int row, double rowFraction, int column, double columnFraction) const {
    const Grid& g = grids[grid == 0 ? 0 : 1];
    // Stopping at 9 keeps row + 1 and column + 1 inside the 11 entries.
    row = std::clamp(row, 0, kGridSize - 2);
    column = std::clamp(column, 0, kGridSize - 2);
    const double top = g[row][column] + columnFraction * (g[row][column + 1] - g[row][column]);
    const double bottom = g[row + 1][column] + columnFraction * (g[row + 1][column + 1] - g[row + 1][column]);
    return static_cast<float>(top + rowFraction * (bottom - top));
}
