/*
 * Turns the audio stream into markers with a loop that eats one mono buffer from the front. Each
 * turn correlates the buffer's start with the audio half a window later, derives a segment length
 * from the best lag, rates that segment and drops it, so that the next turn starts at the new
 * marker. Filter states, band peaks and the two onset flags carry over between segments, which
 * must therefore be handled in stream order and once each. Finishing runs the same loop over
 * silence padding.
 */
#include "engine/dsp/OnsetAnalyzer.h"

#include "engine/dsp/Correlator.h"
#include "engine/dsp/Differencer.h"
#include "engine/dsp/MarkerList.h"
#include "engine/dsp/Smoother.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kWindow = 1024;
constexpr int kHalf = kWindow / 2;
constexpr int kPlaceFrom = 4 * kWindow; // frames buffered before a marker is placed
constexpr int kBufferCapacity = 32768;
constexpr int kMinSpacing = 128;
constexpr int kGridStep = 1024;
constexpr int kMaxChannels = 2;
constexpr float kOnsetStrength = 0.7f;
constexpr float kHighBandFloor = 0.01f;
constexpr float kLowBandFloor = 0.1f;
constexpr float kDifferencerA = -0.5f;
constexpr float kSmootherC = -0.9f;

// How sharply a band's peak p rose over the previous segment's peak q, 0 to nearly 1.
float rise(float p, float q) {
    // Keeps the divisions defined when q is 0; a p above the band floors then gives practically 1.
    const double e = 1e-31;
    // With e negligible only the ratio of p to q counts: 0.3 after 0.1 gives tanh(1.5), about
    // 0.91, but a mere doubling gives about 0.58, below kOnsetStrength.
    return static_cast<float>(std::tanh(((p - q) * (e + p) / (e + q) + e) / (e + q + p)));
}

float peakMagnitude(const float* x, int n) {
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

} // namespace

DspResult createOnsetAnalyzer(OnsetAnalyzer** out, MarkerList* markers, int frameSize, int hop, int channels,
                              DspRoad road) {
    *out = nullptr;
    if (!markers || frameSize != kWindow || hop != 0 || channels < 1 || channels > kMaxChannels)
        return DSP_PARAM_OUT_OF_RANGE;
    return makeDspObject(out, markers, channels, road);
}

OnsetAnalyzer::~OnsetAnalyzer() {
    destroyDspObject(correlator_);
    destroyDspObject(smoother_);
    destroyDspObject(differencer_);
}

DspResult OnsetAnalyzer::setUp() {
    lastSegmentLength_ = kHalf;
    if (!buffer_.allocate(kBufferCapacity) || !work_.allocate(kPlaceFrom)) return DSP_NO_MEMORY;
    DspResult result = createCorrelator(&correlator_, 2 * kWindow, road_);
    if (result == DSP_OK) result = createSmoother(&smoother_, kSmootherC);
    if (result == DSP_OK) result = createDifferencer(&differencer_, kDifferencerA);
    // Comes last, so that a failed creation adds nothing to the caller's list.
    if (result == DSP_OK) markers_->append(0, 0, 0.0f);
    return result;
}

DspResult OnsetAnalyzer::reset() {
    lastMarker_ = 0;
    fill_ = 0;
    previousHighPeak_ = 0.0f;
    previousLowPeak_ = 0.0f;
    onset_ = false;
    previousOnset_ = false;
    markers_->keepLast(0);
    markers_->append(0, 0, 0.0f);
    return DSP_OK;
}

DspResult OnsetAnalyzer::process(const float* const* channels, int frames) {
    if (frames < 0) return DSP_PARAM_OUT_OF_RANGE;
    if (channels && frames > 0)
        for (int c = 0; c < channels_; ++c)
            if (!channels[c]) return DSP_PARAM_OUT_OF_RANGE;
    int done = 0;
    // Placing markers drains the buffer below 4096 frames, so any amount fits in turns.
    do {
        if (channels) {
            const int take = std::min(frames - done, kBufferCapacity - fill_);
            appendMono(channels, done, take);
            done += take;
        }
        placeMarkers();
    } while (channels && done < frames);
    return DSP_OK;
}

DspResult OnsetAnalyzer::addGridMarker() {
    lastMarker_ += kGridStep;
    markers_->append(lastMarker_, 0, 0.0f);
    return DSP_OK;
}

DspResult OnsetAnalyzer::finish() {
    // Taken before padding, so silence never moves the end. With lastMarker_ 10000, 700 frames
    // buffered and segments of 512, markers land at 10512 and 11024; the second lies beyond 10700
    // and is dropped again.
    const int end = lastMarker_ + fill_;
    while (lastMarker_ < end) {
        if (fill_ < kPlaceFrom) {
            std::memset(buffer_.data() + fill_, 0, sizeof(float) * static_cast<size_t>(kPlaceFrom - fill_));
            fill_ = kPlaceFrom;
        }
        placeMarkers();
    }
    while (markers_->count() > 0 && markers_->lastPosition() > end)
        markers_->dropLast();
    return DSP_OK;
}

void OnsetAnalyzer::appendMono(const float* const* channels, int offset, int frames) {
    float* to = buffer_.data() + fill_;
    // The channels are summed without scaling, so the band floors apply to the sum: 0.06 in both
    // channels counts as 0.12.
    std::memcpy(to, channels[0] + offset, sizeof(float) * static_cast<size_t>(frames));
    for (int c = 1; c < channels_; ++c)
        for (int i = 0; i < frames; ++i)
            to[i] += channels[c][offset + i];
    fill_ += frames;
}

void OnsetAnalyzer::placeMarkers() {
    while (fill_ >= kPlaceFrom)
        placeMarker();
}

void OnsetAnalyzer::placeMarker() {
    const float* audio = buffer_.data();
    correlator_->correlate(audio, audio + kHalf, kWindow, kWindow);
    // Lag 0 means exactly half a window, 512 frames; lag 100 gives 412.
    int length = kHalf - correlator_->peakLag(kHalf - 1, 0, kHalf - 1);
    // Too close to the list's last marker, the previous length is repeated, which is 512 before
    // any segment was placed.
    if (lastMarker_ + length - markers_->lastPosition() < kMinSpacing) length = lastSegmentLength_;
    // Must precede dropFront, since it reads the segment from the buffer's front.
    const float strength = segmentStrength(length);
    dropFront(length);
    lastMarker_ += length;
    lastSegmentLength_ = length;
    markers_->append(lastMarker_, 0, strength);
    // Shifting the flags makes the hold-off last two segments after an onset; the third can be
    // rated again.
    previousOnset_ = onset_;
    onset_ = strength > kOnsetStrength;
}

// The larger rise of the high and the low band over the previous segment; 0 during the hold-off after an
// onset.
float OnsetAnalyzer::segmentStrength(int length) {
    const bool holdOff = onset_ || previousOnset_;
    float* work = work_.data();

    // Filters and peaks are updated during the hold-off too, so the next rating compares with the
    // segment directly before it.
    differencer_->processBlock(buffer_.data(), work, length);
    const float high = peakMagnitude(work, length);
    const float strengthA = (high > previousHighPeak_ && high > kHighBandFloor && !holdOff)
                                ? rise(high, previousHighPeak_)
                                : 0.0f;
    previousHighPeak_ = high;

    smoother_->processBlock(buffer_.data(), work, length);
    const float low = peakMagnitude(work, length);
    const float strengthB =
        (low > previousLowPeak_ && low > kLowBandFloor && !holdOff) ? rise(low, previousLowPeak_) : 0.0f;
    previousLowPeak_ = low;

    return std::max(strengthA, strengthB);
}

void OnsetAnalyzer::dropFront(int frames) {
    fill_ -= frames;
    // The ranges can overlap, hence memmove; fill_ already counts only the frames that stay.
    std::memmove(buffer_.data(), buffer_.data() + frames, sizeof(float) * static_cast<size_t>(fill_));
}
