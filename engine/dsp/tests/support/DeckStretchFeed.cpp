/*
 * Runs an in-memory stereo source through an analyser, a marker list and a stretcher, one output
 * block at a time. Each block asks the stretcher how many input frames it needs and feeds the
 * analyser until that count is no longer negative. Those frames are then fetched, stretched in
 * place and copied out. Check ok() before rendering or restarting, because both use the created
 * objects without a null check.
 */
#include "DeckStretchFeed.h"

#include "engine/dsp/MarkerList.h"
#include "engine/dsp/MarkerStretcher.h"
#include "engine/dsp/OnsetAnalyzer.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kAnalyzerFeed = 256;
constexpr int kPrimeFeed = 128;
// A deck's loop asks for markers until it gets them; a bound keeps a broken list from hanging the test.
constexpr int kMaxFeedsPerBlock = 4096;
} // namespace

DeckStretchFeed::DeckStretchFeed(const float* left, const float* right, int64_t frames, bool gridMarkers,
                                 DspRoad road)
    : sourceLeft_(left), sourceRight_(right), sourceFrames_(frames), grid_(gridMarkers) {
    // The marker list comes first because the analyser and stretcher are created on it. A failure
    // returns with ok_ still false, and the destructor later runs on whatever was created.
    if (createMarkerList(&markers_) != DSP_OK ||
        createOnsetAnalyzer(&analyzer_, markers_, 1024, 0, 2, road) != DSP_OK ||
        createMarkerStretcher(&stretcher_, markers_, 128, 2) != DSP_OK ||
        markers_->allocate(1024) != DSP_OK || !workLeft_.allocate(MarkerStretcher::kCapacity) ||
        !workRight_.allocate(MarkerStretcher::kCapacity))
        return;
    float rate = 1.0f;
    stretcher_->setSegmentScale(1.0f);
    stretcher_->setRate(&rate);
    stretcher_->setTransientMode(0);
    stretcher_->setTransientSpan(1024);
    stretcher_->setStrengthThreshold(0.7f);
    const float* silence[2] = {workLeft_.data(), workRight_.data()};
    for (int i = 0; i < kMaxFeedsPerBlock && stretcher_->setOutputFrames(128) < 0; ++i)
        analyzer_->process(silence, kPrimeFeed);
    stretcher_->reset();
    analyzer_->reset();
    ok_ = true;
}

DeckStretchFeed::~DeckStretchFeed() {
    // The list goes last, after the two objects that were created on it.
    destroyDspObject(stretcher_);
    destroyDspObject(analyzer_);
    destroyDspObject(markers_);
}

void DeckStretchFeed::fetch(int64_t from, int frames, float* left, float* right) const {
    for (int i = 0; i < frames; ++i) {
        const int64_t at = from + i;
        const bool inside = at >= 0 && at < sourceFrames_;
        left[i] = inside ? sourceLeft_[at] : 0.0f;
        right[i] = inside ? sourceRight_[at] : 0.0f;
    }
}

bool DeckStretchFeed::feedAnalyzer() {
    if (grid_) return analyzer_->addGridMarker() == DSP_OK;
    // Play position plus lead is the next frame the analyser has not been given. From position 0
    // with a lead of 256, a block that consumes 100 frames leaves position 100 and lead 156, so
    // the next feed still starts at 256.
    fetch(playPosition_ + analyzerLead_, kAnalyzerFeed, workLeft_.data(), workRight_.data());
    const float* channels[2] = {workLeft_.data(), workRight_.data()};
    analyzerLead_ += kAnalyzerFeed;
    return analyzer_->process(channels, kAnalyzerFeed) == DSP_OK;
}

bool DeckStretchFeed::renderBlock(float rate, float* left, float* right, int frames) {
    stretcher_->setRate(&rate);
    int needed = stretcher_->setOutputFrames(frames);
    for (int i = 0; needed < 0 && i < kMaxFeedsPerBlock; ++i) {
        if (!feedAnalyzer()) return false;
        needed = stretcher_->setOutputFrames(frames);
    }
    // The work buffers are allocated for kCapacity frames, so a larger request must stop before
    // fetch writes to them.
    if (needed < 0 || needed > MarkerStretcher::kCapacity) return false;
    fetch(playPosition_, needed, workLeft_.data(), workRight_.data());
    playPosition_ += needed;
    analyzerLead_ -= needed;
    float* work[2] = {workLeft_.data(), workRight_.data()};
    if (stretcher_->process(work, needed, work) != 0) return false;
    std::memcpy(left, work[0], sizeof(float) * static_cast<size_t>(frames));
    std::memcpy(right, work[1], sizeof(float) * static_cast<size_t>(frames));
    return true;
}

void DeckStretchFeed::restart(int64_t position) {
    stretcher_->reset();
    analyzer_->reset();
    playPosition_ = position;
    analyzerLead_ = 0;
}
