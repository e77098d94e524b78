/*
 * Fills the deck's waveform displays with pairs of signed bytes. A stripe covering the track is
 * read once from file and kept under displayLock_. waveOverview shows it one pair per column and
 * lays the sample memory's own overview on top, while renderStripe condenses it into peak and
 * average columns of a chosen width.
 */
#include "engine/deck/DeckPlayer.h"

#include "collection/analysis/StripeFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double secondsPerStripePair = 1024.0 / 44100.0;

// The larger magnitude of a stripe pair's two signed bytes, kept to what fits a signed byte.
int32_t pairPeak(const uint8_t* pair) {
    // Widening to 32 bits comes first, so -128 has the magnitude 128, which is then cut to 127.
    return std::min(127, std::max(std::abs(int32_t(int8_t(pair[0]))), std::abs(int32_t(int8_t(pair[1])))));
}

// The column is symmetric about zero; value must lie in 0 to 127 so that it and its negative both
// fit.
void putPair(uint8_t* out, int32_t j, int32_t value) {
    out[2 * j] = static_cast<uint8_t>(int8_t(value));
    out[2 * j + 1] = static_cast<uint8_t>(int8_t(-value));
}

} // namespace

bool DeckPlayer::loadStripe(const AudioId* id) {
    if (!id) return false;
    {
        // An early check saves the file read. The lock is not held while reading, so the display
        // need not wait for the file.
        std::lock_guard<std::mutex> lock(displayLock_);
        if (stripe_.length() != 0) return false;
    }
    StripeData read;
    if (!readStripe(*id, read, nullptr) || read.length() == 0) return false;
    std::lock_guard<std::mutex> lock(displayLock_);
    // Asked again because another call may have filled the stripe during the read; the first one
    // in stays.
    if (stripe_.length() != 0) return false;
    stripe_.swap(read);
    return true;
}

// Columns from the stripe at one pair per column; (0, 0) before its start and beyond its end.
void DeckPlayer::fillFromStripe(double startMs, uint8_t* out, uint32_t columns) const {
    // Limits and the NaN test come before the cast, which is undefined for values an int64_t
    // cannot hold. 1000 ms becomes 44100, and 44100 / 1024 is pair 43.
    double start = std::clamp(startMs * 44100 * 0.001 + 0.5, -1e15, 1e15);
    int64_t first = std::isnan(start) ? 0 : static_cast<int64_t>(start) / 1024;
    int64_t pairs = stripe_.length() / 2;
    for (uint32_t j = 0; j < columns; ++j) {
        int64_t pair = first + j;
        bool inside = pair >= 0 && pair < pairs;
        out[2 * j] = inside ? stripe_.data()[2 * pair] : 0;
        out[2 * j + 1] = inside ? stripe_.data()[2 * pair + 1] : 0;
    }
}

void DeckPlayer::waveOverview(int32_t kind, double startMs, uint8_t* out, uint32_t columns) const {
    {
        std::lock_guard<std::mutex> lock(displayLock_);
        if (isLoaded() && kind == 1 && stripe_.length() >= 2)
            fillFromStripe(startMs, out, columns);
        else
            std::memset(out, 0, 2 * size_t{columns});
    }
    // Must come last: it overwrites just the columns the sample memory holds and leaves the stripe
    // or zeros elsewhere.
    sampleMemory_.readOverview(kind, startMs, out, columns);
}

void DeckPlayer::renderStripe(int32_t secondsNum, int32_t secondsDen, int32_t firstColumn, uint8_t* peaks,
                              uint8_t* averages, int32_t columns) const {
    if (columns <= 0) return;
    std::memset(peaks, 0, 2 * size_t(columns));
    std::memset(averages, 0, 2 * size_t(columns));
    // The outputs are already cleared, so an unusable scale shows silence and never reaches the
    // division.
    if (secondsDen == 0 || secondsNum <= 0 || secondsDen < 0) return;
    const double width = double(secondsNum) / secondsDen;
    std::lock_guard<std::mutex> lock(displayLock_);
    const int64_t pairs = stripe_.length() / 2;
    int64_t next = 0;
    double time = 0.0;
    // The stripe's time 0 lies at firstColumn. With firstColumn -10 and half a second per column,
    // 5 seconds are passed over, which is 216 pairs.
    const int32_t firstShown = std::max(firstColumn, 0);
    // Pairs of the columns left of the display are passed over, as if those columns had been drawn.
    for (const double skip = (int64_t{firstShown} - firstColumn) * width; next < pairs && time < skip; ++next)
        time += secondsPerStripePair;
    for (int32_t j = firstShown; j < columns && next < pairs; ++j) {
        const double end = (int64_t{j} - firstColumn + 1) * width;
        int32_t peak = 0;
        int64_t sum = 0;
        int64_t used = 0;
        // next and time run on from column to column, so a pair counts once, in the column where
        // it starts.
        for (; next < pairs && time < end; ++next, ++used, time += secondsPerStripePair) {
            const uint8_t* pair = stripe_.data() + 2 * next;
            peak = std::max(peak, pairPeak(pair));
            // Two magnitudes are added per pair, hence the division by 2 * used: a lone pair (100,
            // -60) gives peak 100 and average 80.
            sum += std::abs(int32_t(int8_t(pair[0]))) + std::abs(int32_t(int8_t(pair[1])));
        }
        putPair(peaks, j, peak);
        // A column narrower than one pair may get none: it shows as silence.
        putPair(averages, j, used ? static_cast<int32_t>(std::min<int64_t>(sum / (2 * used), 127)) : 0);
    }
}
