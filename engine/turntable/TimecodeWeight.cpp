/*
 * Evaluates the weight curve in double precision and samples it once, in rate steps of 0.01, into
 * one shared table that later lookups read.
 */
#include "engine/turntable/TimecodeWeight.h"

#include <cmath>

double timecodeWeight(double rate) {
    const double f = 1200.0 * rate;
    const double F = f * f;
    if (F <= 0.0) return 0.0;
    const double high = F + 3500.0 * 3500.0;
    const double numerator =
        std::pow(10.0, -8.17) * (F + 3000.0 * 3000.0) * (F + 50.0 * 50.0) * high * high * high;
    const double denominator = (F + 1e14) * (F + 600.0 * 600.0) * F;
    return std::sqrt(numerator / denominator);
}

namespace {

std::array<float, kTimecodeWeightEntries> buildTable() {
    std::array<float, kTimecodeWeightEntries> table{};
    for (int i = 0; i < kTimecodeWeightEntries; ++i) {
        const float rate = static_cast<float>(i) * 0.01f;
        // F alone in the denominator makes W grow without bound towards rate 0, so the slowest
        // entries are held flat; entry 5, the first computed, is about 2.28.
        table[i] = i < 5 ? 2.0f : static_cast<float>(timecodeWeight(rate));
    }
    return table;
}

} // namespace

const std::array<float, kTimecodeWeightEntries>& timecodeWeightTable() {
    static const std::array<float, kTimecodeWeightEntries> table = buildTable();
    return table;
}

float timecodeWeightLookup(float rate) {
    return timecodeWeightIn(timecodeWeightTable(), rate);
}
