#include "engine/turntable/TimecodeDecoder.h"

#include "engine/turntable/TimecodeWeight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr float kLongestRatePeriod = 1323.0f;
constexpr float kLongestSilence = 882.0f;
constexpr int32_t kRebaseFrames = 65536;
// The smallest swing taken for an extremum: well under the lowest level of a record played at -40 dBFS, well
// over the hiss of a quiet input.
constexpr float kMinimumSwing = 200.0f;
// Before the levels are calibrated, a swing must be this part of the channel's mean swing, so that noise on
// a loud signal does not split its half-cycles.
constexpr float kEnvelopeGate = 0.25f;
constexpr float kEnvelopeFollow = 1.0f / 16.0f;
constexpr float kOutputMark = 16000.0f;
constexpr float kQuietPeriods = 3.0f;

// The carrier low-pass keeps broadband noise from splitting the half-cycles or shifting their peaks. Two
// poles with the damping of a Bessel filter (trapezoidal state-variable form, stable at any cutoff): its
// delay is nearly the same across the carrier's band, so the bits do not move the extrema in time and the
// speed stays as steady as without it. The cutoff is 2.5 times the carrier, never under 1800 Hz so that a
// record that speeds up suddenly is not cut off, and wide open (4x) while the speed is unknown.
constexpr double kLowPassDamping = 1.7320508075688772; // sqrt(3)
constexpr int kLowPassEntries = 501;

std::array<TimecodeDecoder::LowPass, kLowPassEntries> buildLowPassTable() {
    std::array<TimecodeDecoder::LowPass, kLowPassEntries> table{};
    for (int i = 0; i < kLowPassEntries; ++i) {
        const double rate = i == 0 ? 4.0 : 0.01 * i;
        const double cutoff = std::min(1200.0 * std::max(2.5 * rate, 1.5), 0.45 * 44100.0);
        const double g = std::tan(std::numbers::pi * cutoff / 44100.0);
        const double a1 = 1.0 / (1.0 + g * (g + kLowPassDamping));
        table[i] = {static_cast<float>(a1), static_cast<float>(g * a1), static_cast<float>(g * g * a1)};
    }
    return table;
}

const std::array<TimecodeDecoder::LowPass, kLowPassEntries>& lowPassTable() {
    static const std::array<TimecodeDecoder::LowPass, kLowPassEntries> table = buildLowPassTable();
    return table;
}

int16_t toSample(float value) {
    // The filters can swing past the 16-bit range; converting such a float to int16 would be undefined.
    return static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
}

} // namespace

// The tables are built here, never first on the real-time thread, which keeps their addresses.
TimecodeDecoder::TimecodeDecoder() : weights_(&timecodeWeightTable()), lowPass_(lowPassTable().data()) {
    code_ = std::make_unique<PositionCode>(PositionCode::kTaps, PositionCode::kSeed, PositionCode::kBits);
}

TimecodeDecoder::~TimecodeDecoder() = default;

void TimecodeDecoder::restart() {
    state_.store(WaitingForSignal, std::memory_order_relaxed);
    clearTracking();
    clearCalibration();
}

void TimecodeDecoder::setVariant(int32_t v) {
    variant_ = v & 3;
    phaseFixed_.store(v & 1, std::memory_order_relaxed);
    swapped_.store((v >> 1) & 1, std::memory_order_relaxed);
}

void TimecodeDecoder::clearStatistics() {
    readRate_.store(0.0f, std::memory_order_relaxed);
    errorRate_.store(0.0f, std::memory_order_relaxed);
    readsTotal_.store(0, std::memory_order_relaxed);
    errorsTotal_.store(0, std::memory_order_relaxed);
}

float TimecodeDecoder::quality() const {
    switch (state()) {
    case Calibrating: {
        float q = 0.0f;
        for (const Channel& ch : ch_) {
            const int32_t n = ch.periodCount.load(std::memory_order_relaxed);
            q += n < 1000 ? 0.5f * static_cast<float>(n) / 1000.0f : 0.5f;
        }
        return 0.5f * q;
    }
    case Verifying:
        return std::min(1.0f, 0.5f + 0.001f * static_cast<float>(bitCount()));
    case Tracking:
        if (publishedRate_.load(std::memory_order_relaxed) <= 0.0f) return 0.0f;
        return std::max(0.0f, 1.0f - (errorRate() + 1.0f) / (0.5f * readRate() + 1.0f));
    default:
        return 0.0f;
    }
}

void TimecodeDecoder::process(int16_t* frames, int32_t count, double* position, double* speed) {
    if (speed) *speed = 0.0;
    if (position) *position = -1.0;
    if (!frames || !position || !speed || count <= 0) return;
    prepareBlock(frames, count);
    double rateSum = 0.0;
    const double blockTravel = travel_;
    int64_t nearest = INT64_MAX;
    bool carried = false;
    brokenOff_ = false;
    for (int32_t i = 0; i < count; ++i) {
        int16_t* frame = frames + 2 * i;
        trackSilence(frame[0] == 0 && frame[1] == 0);
        // Both filters' cutoffs follow the speed of the frame before.
        const float pace = std::fabs(rate_);
        const float g = std::clamp(pace * 0.0085483f, 0.0011397733f, 0.0170966f);
        const LowPass& lp = lowPass_[pace < 5.0f ? static_cast<int>(pace * 100.0f) : kLowPassEntries - 1];
        filter(ch_[0], static_cast<float>(frame[0]), g, lp);
        filter(ch_[1], static_cast<float>(frame[1]), g, lp);
        detectExtremum(ch_[0]);
        detectExtremum(ch_[1]);
        const bool anyExtremum = ch_[0].accepted || ch_[1].accepted;
        if (anyExtremum && state() == WaitingForSignal) state_.store(Calibrating, std::memory_order_relaxed);
        smooth(ch_[0]);
        smooth(ch_[1]);
        updateRate(anyExtremum);
        rateSum += rate_;
        travel_ += rate_;
        if (anyExtremum) onExtrema();
        // Once a place is delivered, only one read later in the block but nearer its start could replace it:
        // one carried over from the block before is replaced by one read within the first frames.
        if (locked_ && (nearest == INT64_MAX || (positionFrame_ == framesSeen_ && i < nearest)) &&
            deliverPosition(position, i, rateSum, blockTravel, nearest))
            carried = positionFrame_ < framesSeen_ - i;
        for (int c = 0; c < 2; ++c) {
            Channel& ch = ch_[c];
            ch.previous = ch.current;
            frame[c] = toSample(ch.accepted ? kOutputMark : ch.current);
        }
        ++framesSeen_;
        if (++frameCounter_ > kRebaseFrames) rebase();
    }
    // A place read before the block and taken on into it is withdrawn when the signal broke off in the
    // block: the break was under way before it showed, and the speed that took the place on was wrong.
    if (carried && brokenOff_) *position = -1.0;
    const float decay = static_cast<float>(std::pow(0.2, static_cast<double>(count) / 44100.0));
    readRate_.store(readRate() * decay, std::memory_order_relaxed);
    errorRate_.store(errorRate() * decay, std::memory_order_relaxed);
    publishedRate_.store(rate_, std::memory_order_relaxed);
    *speed = rateSum / count;
}

void TimecodeDecoder::prepareBlock(int16_t* frames, int32_t count) const {
    const bool swap = isSwapped();
    const bool fix = isPhaseFixed();
    for (int32_t i = 0; i < count; ++i) {
        int16_t* frame = frames + 2 * i;
        if (swap) std::swap(frame[0], frame[1]);
        if (fix) // -(-32768) does not fit
            frame[0] = static_cast<int16_t>(frame[0] == -32768 ? 32767 : -frame[0]);
    }
}

// A state-variable high-pass with damping 1 whose cutoff follows the speed (60 Hz at nominal, 8 to 120 Hz;
// g is 2 pi f / 44100), then the carrier low-pass.
[[gnu::always_inline]] inline void TimecodeDecoder::filter(Channel& ch, float x, float g, const LowPass& lp) {
    const float hp = x - (ch.bandPass + ch.lowPass);
    ch.bandPass += g * hp;
    ch.lowPass += g * ch.bandPass + 1e-12f; // keeps the state out of denormals
    const float v3 = hp - ch.carrier2;
    const float v1 = lp.a1 * ch.carrier1 + lp.a2 * v3;
    const float v2 = ch.carrier2 + lp.a2 * ch.carrier1 + lp.a3 * v3;
    ch.carrier1 = 2.0f * v1 - ch.carrier1;
    ch.carrier2 = 2.0f * v2 - ch.carrier2;
    ch.current = v2;
}

// An extremum is where the slope changes sign; its time is interpolated between the two frames.
[[gnu::always_inline]] inline void TimecodeDecoder::detectExtremum(Channel& ch) {
    const float slope = ch.current - ch.previous;
    const float p = ch.previousSlope;
    ch.previousSlope = slope;
    ch.accepted = false;
    ch.highest = std::max(ch.highest, ch.current);
    ch.lowest = std::min(ch.lowest, ch.current);
    // In digital silence the filters only ring out.
    if (p * slope > 0.0f || slope == 0.0f || silentRun_ > 0) return;
    // After a pause in the signal the swing is counted from the middle: the first extremum after a needle
    // drop may well lie on the same side as the last one before it. A pause long enough to stop the speed
    // is one too, however long the half-cycle before it, and so is a bridged gap. The peak is then the value
    // at this turn: the highest and lowest values go back to before the pause, and with them the filters'
    // fading tail after a needle leaves would pass for an extremum.
    const bool quiet = ch.afterGap || static_cast<float>(frameCounter_) - ch.latestTime >
                                          std::min(kQuietPeriods * std::fabs(period_), kLongestSilence);
    const float peak = quiet ? ch.current : (slope >= 0.0f ? ch.lowest : ch.highest);
    const float a = std::fabs(peak - (quiet ? 0.0f : ch.latestValue));
    if (a < kMinimumSwing) return;
    if (ch.acceptLevel > 0.0f ? a * timecodeWeightIn(*weights_, rate_) < 0.2f * ch.acceptLevel
                              : a < kEnvelopeGate * ch.swingEnvelope)
        return;
    const float t = static_cast<float>(frameCounter_) + p / (p - slope);
    const float dt = t - ch.latestTime;
    if (dt < 3.0f && dt * 1.0526316f >= ch.latestTime - ch.previousTime)
        return; // a glitch far shorter than the half-cycle before it
    ch.previousTime = ch.latestTime;
    ch.latestTime = t;
    ch.previousPolarity = ch.polarity;
    ch.polarity = slope >= 0.0f ? -1 : 1;
    ch.latestValue = peak;
    ch.highest = ch.current;
    ch.lowest = ch.current;
    ch.swingEnvelope += kEnvelopeFollow * (a - ch.swingEnvelope);
    if (ch.extremaSeen < 2) ++ch.extremaSeen;
    if (ch.sinceGap < kGapExtrema) ++ch.sinceGap;
    ch.afterGap = false;
    ch.accepted = true;
}

// The mean of the last four frames. It stays in floating point: rounding it to whole samples would jitter
// the extremum times of a quiet signal.
[[gnu::always_inline]] inline void TimecodeDecoder::smooth(Channel& ch) {
    ch.history[3] = ch.history[2];
    ch.history[2] = ch.history[1];
    ch.history[1] = ch.history[0];
    ch.history[0] = ch.current;
    ch.current = 0.25f * (ch.history[0] + ch.history[1] + ch.history[2] + ch.history[3]);
}

// A USB packet that arrives spoiled comes as 44 frames of digital silence, and a few may follow each other;
// meanwhile the record turns on as before. Such a gap is bridged: the rate from before it holds, and
// across it no half-cycle is measured and no bit read. Only a silence longer than any such run is the
// needle leaving the record.
void TimecodeDecoder::trackSilence(bool silent) {
    if (silent) {
        if (silentRun_ == 0 && !bridging_) {
            bridging_ = true;
            bridgedRate_ = rate_;
            gapOpensBridge_ = true;
        }
        if (silentRun_ <= kNeedleOffFrames) ++silentRun_;
        if (silentRun_ > kNeedleOffFrames) bridging_ = false;
        return;
    }
    if (silentRun_ > 0 && bridging_) {
        if (gapOpensBridge_ && silentRun_ < kShortestGap) {
            // A few silent frames, where a record turning very slowly crosses zero on both channels, lose
            // nothing.
            bridging_ = false;
        } else {
            for (Channel& ch : ch_) {
                ch.afterGap = true;
                ch.sinceGap = 0;
                ch.extremaSeen = 0;
                ch.steady = false;
                ch.bitKnown = false;
            }
            restartRings();
            reentry_ = true;
            sinceGapEnd_ = 0;
        }
    }
    if (silentRun_ > 0) gapOpensBridge_ = false;
    silentRun_ = 0;
    if (bridging_ && sinceGapEnd_ <= kNeedleOffFrames) ++sinceGapEnd_;
}

// The period comes from both channels when their half-cycles agree (the quadrature gives the direction),
// else from the one that agrees with the previous period.
void TimecodeDecoder::updateRate(bool anyExtremum) {
    const float c = period_;
    periodBefore_ = c;
    if (bridging_) {
        const bool whole = ch_[0].sinceGap >= kGapExtrema && ch_[1].sinceGap >= kGapExtrema;
        // A signal that comes back without its carrier is not waited for any longer than a gap lasts.
        if (silentRun_ > 0 || !(whole || sinceGapEnd_ > kNeedleOffFrames)) {
            rate_ = bridgedRate_;
            return;
        }
        bridging_ = false;
    }
    // Without a new extremum the period only moves until it settles; once settled it stays.
    if (anyExtremum || !periodSettled_) updatePeriod(c, anyExtremum);
    const float magnitude = std::fabs(period_);
    if (magnitude >= kLongestRatePeriod)
        rate_ = 0.0f;
    else if (magnitude > 3.0f)
        rate_ = periodRate_;
    // A record that stops, or a needle that leaves it, leaves no extremum to end the last half-cycle: once
    // the carrier stays away for a few of its half-cycles the record no longer turns at the old speed.
    const float latest = std::max(ch_[0].latestTime, ch_[1].latestTime);
    const float quiet = static_cast<float>(frameCounter_) - latest;
    if (quiet > kLongestSilence || (magnitude > 3.0f && quiet > kQuietPeriods * magnitude) ||
        silentRun_ > kNeedleOffFrames) {
        rate_ = 0.0f;
        periodHistoryCount_ = 0;
    }
}

void TimecodeDecoder::updatePeriod(float c, bool anyExtremum) {
    const float dL = ch_[0].latestTime - ch_[0].previousTime;
    const float dR = ch_[1].latestTime - ch_[1].previousTime;
    const float s = c >= 0.0f ? 1.0f : -1.0f;
    const float tolerance = 0.3f * std::fabs(c);
    if (std::fabs(dL - std::fabs(dR)) < tolerance) {
        const float d = ch_[0].latestTime >= ch_[1].latestTime ? 1.0f : -1.0f;
        period_ = 0.5f * (dL + dR) * static_cast<float>(ch_[0].polarity * ch_[1].polarity) * d;
    } else if (std::fabs(std::fabs(dL) - std::fabs(c)) < tolerance) {
        period_ = 0.5f * s * (std::fabs(c) + dL);
    } else if (std::fabs(std::fabs(dR) - std::fabs(c)) < tolerance) {
        period_ = 0.5f * s * (std::fabs(c) + dR);
    } else {
        period_ = s * (0.5f * std::fabs(c) + 0.5f * (dL + dR));
    }
    periodSettled_ = period_ == c;
    if (std::fabs(period_) > 3.0f) periodRate_ = meanRate(anyExtremum);
}

// A new length joins the history; between extrema the period only settles, and the newest length with it.
// A turn, or a length far from the mean (a hand on the record, a needle drop), starts the history again,
// so that the rate follows real changes of speed at once.
float TimecodeDecoder::meanRate(bool newLength) {
    const float length = std::fabs(period_);
    const float sign = period_ >= 0.0f ? 1.0f : -1.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < periodHistoryCount_; ++i)
        sum += periodHistory_[i];
    const float mean = periodHistoryCount_ > 0 ? sum / static_cast<float>(periodHistoryCount_) : 0.0f;
    if (sign != periodHistorySign_ || periodHistoryCount_ == 0 || std::fabs(length - mean) > 0.3f * mean) {
        periodHistory_[0] = length;
        periodHistoryCount_ = 1;
        periodHistorySign_ = sign;
    } else if (newLength) {
        if (periodHistoryCount_ == kPeriodHistory) {
            for (int32_t i = 1; i < kPeriodHistory; ++i)
                periodHistory_[i - 1] = periodHistory_[i];
            --periodHistoryCount_;
        }
        periodHistory_[periodHistoryCount_++] = length;
    } else {
        periodHistory_[periodHistoryCount_ - 1] = length;
    }
    sum = 0.0f;
    for (int32_t i = 0; i < periodHistoryCount_; ++i)
        sum += periodHistory_[i];
    return sign * kFramesPerBit * static_cast<float>(periodHistoryCount_) / sum;
}

// Extremum times move back with the counter. They may go below 0: clamping them there would shorten the
// half-cycle that spans the rebase and jolt the speed. The floor only keeps long-silent channels bounded.
void TimecodeDecoder::rebase() {
    constexpr float span = static_cast<float>(kRebaseFrames);
    frameCounter_ -= kRebaseFrames;
    for (Channel& ch : ch_) {
        ch.latestTime = std::max(ch.latestTime - span, -span);
        ch.previousTime = std::max(ch.previousTime - span, -span);
    }
}
