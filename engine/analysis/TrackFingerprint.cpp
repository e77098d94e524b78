#include "engine/analysis/TrackFingerprint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

TrackFingerprint::TrackFingerprint(int64_t frames44, float lengthSeconds, StripeData& stripe, AudioId* id)
    : stripe_(stripe), id_(id),
      groupLength_(std::max<int64_t>(frames44 - (nibbleCount - 1), 0) / nibbleCount) {
    stripe_.resize(nominalStripeBytes(frames44));
    if (id_ != nullptr) {
        const auto seconds = static_cast<uint32_t>(std::max(0.0, std::trunc(lengthSeconds + 0.5)));
        id_->setByte(0, uint8_t(seconds >> 8));
        id_->setByte(1, uint8_t(seconds));
    }
}

namespace {

// A signed byte; a render that overshoots full scale is held at its ends.
uint8_t stripeByte(int32_t level) {
    return uint8_t(int8_t(std::clamp(level / 256, -128, 127)));
}

} // namespace

void TrackFingerprint::addFrame(int32_t mono) {
    runMax_ = std::max(runMax_, mono);
    runMin_ = std::min(runMin_, mono);
    // A track shorter than two frames a group has no points to describe: its nibbles stay zero.
    if (groupLength_ >= 2) {
        const int64_t a = std::abs(mono / 32);
        const int64_t inGroup = frame_ % groupLength_;
        const double w = double(inGroup) / double(groupLength_ - 1);
        accRise_ = int64_t(double(accRise_) + double(a) * w);
        accFall_ = int64_t(double(accFall_) + double(a) * (1.0 - w));
        if (inGroup == 0 && frame_ != 0) closeGroup();
    }
    if (frame_ % stripeFrames == 0) writeStripePair();
    ++frame_;
}

void TrackFingerprint::closeGroup() {
    const auto mean = static_cast<uint64_t>((prevRise_ + accFall_) / groupLength_);
    const auto v = static_cast<uint8_t>(std::min<uint64_t>((mean + 7) >> 4, 15));
    if (id_ != nullptr) {
        if ((frame_ / groupLength_) % 2 == 1) {
            id_->setByte(idIndex_, uint8_t(v << 4));
        } else {
            id_->setByte(idIndex_, uint8_t(uint8_t(id_->byte(idIndex_)) | v));
            ++idIndex_;
        }
    }
    prevRise_ = accRise_;
    accRise_ = 0;
    accFall_ = 0;
}

// The render may run past the nominal length; what does not fit the grown stripe is dropped.
void TrackFingerprint::writeStripePair() {
    if (stripeIndex_ + 1 < stripe_.length()) {
        stripe_.data()[stripeIndex_] = stripeByte(runMax_);
        stripe_.data()[stripeIndex_ + 1] = stripeByte(runMin_);
        stripeIndex_ += 2;
    }
    runMax_ /= 2;
    runMin_ /= 2;
}
