// The bit decisions and the calibration of the timecode decoder: the three amplitude levels of each channel
// are learnt from a histogram of half-cycle amplitudes, and the variant of the wiring from the read errors.

#include "engine/turntable/TimecodeDecoder.h"

#include "engine/turntable/RealtimeDiagnostic.h"
#include "engine/turntable/TimecodeWeight.h"

#include <cmath>

namespace {

// Amplitudes are binned on a logarithmic scale, 24 bins an octave from 64 up: the three levels then lie the
// same number of bins apart at any input level, from a quiet phono stage to a hot line signal.
constexpr int32_t kBins = 256;
constexpr float kBinsPerOctave = 24.0f;
constexpr float kLowestBinned = 64.0f;
constexpr int32_t kClusterCount = 10;
constexpr int32_t kClusterGap = 2;
constexpr double kMostVariance = 0.0049;
constexpr int32_t kVerifyBits = 500;
constexpr int32_t kVariantErrors = 250;
// A wiring reads when at least this many lookups succeeded, and at least one in this many.
constexpr int32_t kProvenReads = 8;
constexpr int32_t kReadShare = 16;
// A channel that collects alone (the other one silent) starts over long before its counters could overflow.
constexpr int32_t kMostPeriods = 1 << 24;

constinit RealtimeDiagnostic zeroHalfCycle("delta_t <= 0.0f\n");

} // namespace

void TimecodeDecoder::onExtrema() {
    for (Channel& ch : ch_) {
        if (ch.accepted) decideBit(ch);
    }
    if (state() == Calibrating) tryCalibration();
    const int32_t s = state();
    // Across a bridged gap the bits are not read: the rings start over once the rate is measured again.
    if ((s == Verifying || s == Tracking) && !bridging_) {
        pushBits();
        lookUpPosition();
        if (state() == Verifying && bitCount() > kVerifyBits) stepVariant();
    }
}

// Three amplitude levels: low reads 0, high reads 1, the middle one flips the channel's previous bit.
void TimecodeDecoder::decideBit(Channel& ch) {
    ch.amplitude = std::fabs(ch.latestValue - ch.previousValue);
    const float x = ch.amplitude * timecodeWeightIn(*weights_, rate_);
    ch.definite = true;
    if (x < ch.lowThreshold) {
        ch.bit = 0;
    } else if (x > ch.highThreshold) {
        ch.bit = 1;
    } else {
        ch.bit = 1 - ch.bit;
        ch.definite = false;
    }
    ch.previousValue = ch.latestValue;

    const float d = ch.latestTime - ch.previousTime;
    if (!(d > 0.0f)) {
        zeroHalfCycle.note();
        return;
    }
    // Only calibration reads the histogram; collecting it while tracking would only let the sums grow.
    if (state() != Calibrating || ch.extremaSeen < 2) return;
    const int32_t bin = amplitudeBin(ch.amplitude);
    if (bin < 0) return;
    ch.periodSum += d;
    ch.periodSquareSum += static_cast<double>(d) * d;
    ch.binSum[bin] += static_cast<int32_t>(ch.amplitude);
    ++ch.binCount[bin];
    ch.periodCount.fetch_add(1, std::memory_order_relaxed);
}

int32_t TimecodeDecoder::amplitudeBin(float amplitude) {
    if (!(amplitude >= kLowestBinned && amplitude < 65536.0f)) return -1;
    const auto bin = static_cast<int32_t>(kBinsPerOctave * std::log2(amplitude / kLowestBinned));
    return bin < kBins ? bin : -1;
}

void TimecodeDecoder::tryCalibration() {
    const int32_t n0 = ch_[0].periodCount.load(std::memory_order_relaxed);
    const int32_t n1 = ch_[1].periodCount.load(std::memory_order_relaxed);
    if (n0 > kMostPeriods || n1 > kMostPeriods) {
        clearCalibration();
        return;
    }
    if (n0 <= calibrationThreshold_ || n1 <= calibrationThreshold_) return;
    Levels levels[2];
    if (!findLevels(ch_[0], levels[0]) || !findLevels(ch_[1], levels[1])) {
        clearCalibration();
        return;
    }
    for (int c = 0; c < 2; ++c) {
        ch_[c].lowThreshold = (levels[c].low + levels[c].middle) * 0.5f;
        ch_[c].acceptLevel = ch_[c].lowThreshold;
        ch_[c].highThreshold = (levels[c].middle + levels[c].high) * 0.5f;
    }
    readRate_.store(0.0f, std::memory_order_relaxed);
    errorRate_.store(0.0f, std::memory_order_relaxed);
    bitCount_.store(0, std::memory_order_relaxed);
    errorsTotal_.store(0, std::memory_order_relaxed);
    readsTotal_.store(0, std::memory_order_relaxed);
    // The bits decided so far used no thresholds, and the needle may be anywhere by now.
    forgetBits();
    guard_.forget();
    wiringReads_ = 0;
    wiringLookups_ = 0;
    state_.store(Verifying, std::memory_order_relaxed);
}

// The half-cycles must be steady, and the histogram must show three clusters, scanned from the top.
bool TimecodeDecoder::findLevels(const Channel& ch, Levels& levels) const {
    const double n = ch.periodCount.load(std::memory_order_relaxed);
    const double mean = ch.periodSum / n;
    const double variance = ch.periodSquareSum / n - mean * mean;
    if (!(mean > 0.0) || std::fabs(variance) / (mean * mean) > kMostVariance) return false;
    const double weight = timecodeWeight(kFramesPerBit / mean);
    float* found[3] = {&levels.high, &levels.middle, &levels.low};
    int32_t bin = kBins - 1;
    for (float* level : found) {
        while (bin >= 0 && ch.binCount[bin] < kClusterCount)
            --bin;
        if (bin < 0) return false;
        // A level's swings may gather in two close groups (the filters treat a rise into a high half-cycle
        // and a fall out of one a little differently); a gap of a bin or two does not split the level.
        int64_t sum = 0;
        int64_t count = 0;
        int32_t last = bin;
        for (int32_t b = bin; b >= 0 && last - b <= kClusterGap + 1; --b) {
            if (ch.binCount[b] < kClusterCount) continue;
            sum += ch.binSum[b];
            count += ch.binCount[b];
            last = b;
        }
        bin = last - 1;
        *level =
            static_cast<float>(std::trunc(weight * static_cast<double>(sum) / static_cast<double>(count)));
    }
    return bin >= 0; // the lowest cluster may not run into bin 0
}

void TimecodeDecoder::clearCalibration() {
    for (Channel& ch : ch_) {
        for (int32_t b = 0; b < kBins; ++b) {
            ch.binSum[b] = 0;
            ch.binCount[b] = 0;
        }
        ch.periodSum = 0.0;
        ch.periodSquareSum = 0.0;
        ch.periodCount.store(0, std::memory_order_relaxed);
    }
}

void TimecodeDecoder::clearTracking() {
    for (Channel& ch : ch_) {
        ch.acceptLevel = 0.0f;
        ch.latestTime = 0.0f;
        ch.previousTime = 0.0f;
        ch.previousSlope = 0.0f;
        ch.extremaSeen = 0;
        ch.sinceGap = kGapExtrema;
        ch.afterGap = false;
    }
    bridging_ = false;
    frameCounter_ = 0;
    periodSettled_ = false;
    periodHistoryCount_ = 0;
    forgetBits();
}

void TimecodeDecoder::forgetBits() {
    for (Channel& ch : ch_) {
        ch.bitKnown = false;
        ch.steady = false;
    }
    steadyHalf_ = 0.0f;
    newHalfCount_ = 0;
    restartRings();
}

// After 500 bits the wiring is judged on the lookups made with it since the calibration: one that reads
// positions is kept, however noisy the signal (changing it would turn the direction of a record that is
// being followed); one that reads next to nothing in a good many lookups is replaced by the next one: none,
// phase fix, swap, both. Lookups fail with a wrong wiring whichever way the record turns, and succeed with
// the right one in both directions, so failures while the record plays backwards weigh no more than those
// forwards; but a failure alone never condemns a wiring that reads. Until the lookups say one or the other
// (a record scratched in short strokes gives few), the decoder goes on verifying.
void TimecodeDecoder::stepVariant() {
    const bool reads = wiringReads_ * kReadShare >= wiringLookups_;
    if (reads && wiringReads_ >= kProvenReads) {
        state_.store(Tracking, std::memory_order_relaxed);
        return;
    }
    if (reads || wiringLookups_ <= kVariantErrors) return;
    setVariant((variant_ + 1) % 4);
    state_.store(Calibrating, std::memory_order_relaxed);
    clearTracking();
    clearCalibration();
}
