/*
 * Changes the duration of a stream by writing marker-to-marker segments of the input, repeating or
 * skipping some, with a crossfade at each joint. process appends input, writes segments until
 * enough output lies ahead, drops old input, delivers one block and trims the marker list. Marker
 * positions count frames from the last reset, and inputTotal_ and inputFill_ map them onto the
 * buffered input. inputNeeded rehearses the same steps on local copies to tell how much input the
 * next block wants, so it and writeSegments must change together.
 */
#include "engine/dsp/MarkerStretcher.h"

#include "engine/dsp/MarkerList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxChannels = 2;
// Analysed segments are 1..1023 frames and grid segments 1024; longer intervals (from an adopted list)
// are cut so that every write stays inside the buffers.
constexpr int kMaxSegment = 1024;
constexpr int kKeptBeforeMarker = 4096;
constexpr int kTrimAbove = 150;
constexpr int kTrimKeep = 100;

size_t floatBytes(int64_t n) {
    return sizeof(float) * static_cast<size_t>(n);
}

} // namespace

DspResult createMarkerStretcher(MarkerStretcher** out, MarkerList* markers, int blockFrames, int channels) {
    *out = nullptr;
    if (!markers || blockFrames < 0 || blockFrames > MarkerStretcher::kMaxOutputFrames || channels < 1 ||
        channels > kMaxChannels)
        return DSP_PARAM_OUT_OF_RANGE;
    return makeDspObject(out, markers, blockFrames, channels);
}

DspResult MarkerStretcher::setUp() {
    for (int c = 0; c < channels_; ++c)
        if (!input_[c].allocate(kCapacity) || !output_[c].allocate(kCapacity)) return DSP_NO_MEMORY;
    return DSP_OK;
}

// Rate, scale and block size survive. The buffers need no clearing, as reads are bounded by the
// fill counts. Positions count from 0 again, so the marker list has to restart with the stream.
void MarkerStretcher::reset() {
    readPosition_ = 0.0;
    repeatCount_ = 1;
    inputFill_ = 0;
    outputFill_ = 0;
    lastSegmentStart_ = 0;
    inputTotal_ = 0;
    segmentLength_ = 0;
    markerPosition_ = 0;
    previousIndex_ = 0;
}

void MarkerStretcher::setRate(const float* rate) {
    // std::clamp would let a NaN through, and it would then spread into the read position.
    if (!rate || std::isnan(*rate)) return;
    rate_ = std::clamp(*rate, kMinRate, kMaxRate);
    inverseRate_ = 1.0 / rate_;
    rateBound_ = std::max(inverseRate_, 1.0);
}

void MarkerStretcher::setSegmentScale(float scale) {
    if (std::isnan(scale)) return;
    scale_ = std::clamp(scale, 0.5f, 2.0f);
    // The larger of the scale and its inverse, so 0.5 and 2 both give 2; inputNeeded uses it as a
    // margin.
    scaleBound_ = std::max(scale_, 1.0 / scale_);
}

int MarkerStretcher::setOutputFrames(int frames) {
    outputFrames_ = std::clamp(frames, 0, kMaxOutputFrames);
    return inputNeeded();
}

int64_t MarkerStretcher::wantedAhead(int repeats, int length) const {
    // Frames kept written beyond the block, so that the next crossfade never reaches delivered output.
    return outputFrames_ + int64_t{repeats} * length;
}

MarkerStretcher::Plan MarkerStretcher::nextStep(int fromIndex, double readPosition, int outputFill,
                                                Step& step) const {
    // Converting a double beyond the int range is undefined, so the value is capped first.
    const int target = static_cast<int>(std::min(readPosition, 2147483647.0));
    const int index = markers_->findNearest(fromIndex, target);
    if (index < 0) return Plan::NoMarker;
    const int length = markers_->interval(index);
    if (length < 0) return Plan::NoMarker;
    step.index = index;
    // A length of at least 1 makes each step move the read position forward, even when adopted
    // markers share a position.
    step.length = std::clamp(length, 1, kMaxSegment);
    // A segment of 500 frames at scale 2 writes 250; one of 1 frame would truncate to 0 and is
    // raised to 1.
    step.copyLength = std::max(1, static_cast<int>(step.length / scale_));
    // Only a list whose markers lie much farther apart than segments fills the output; the block is then
    // delivered from what was written.
    return outputFill + step.copyLength <= kCapacity ? Plan::Ready : Plan::NoRoom;
}

int MarkerStretcher::inputNeeded() const {
    if (markers_->count() == 0) return -1;
    // Same test as the loop in writeSegments: enough is written already, so the next block needs
    // no input.
    if (lastSegmentStart_ >= wantedAhead(repeatCount_, segmentLength_)) return 0;
    double readPosition = readPosition_;
    int previous = previousIndex_;
    int repeats = repeatCount_;
    int length = segmentLength_;
    int start = lastSegmentStart_;
    int fill = outputFill_;
    double answer = 0.0;
    do {
        Step step;
        const Plan plan = nextStep(previous, readPosition, fill, step);
        if (plan == Plan::NoMarker) return -1;
        if (plan == Plan::NoRoom) break;
        // With a marker at 1000, length 500 and both bounds 1, the end is 1500; if 1200 frames
        // have been appended, 300 are still needed.
        const double end = markers_->position(step.index) + step.length * scaleBound_ * rateBound_;
        answer = std::max(answer, std::trunc(end - static_cast<double>(inputTotal_)));
        repeats = step.index == previous ? repeats + 1 : 1;
        previous = step.index;
        start = fill;
        fill += step.copyLength;
        length = step.length;
        readPosition += step.length / scale_ * inverseRate_;
    } while (start < wantedAhead(repeats, length));
    return static_cast<int>(std::min(answer, 2147483647.0));
}

int MarkerStretcher::process(const float* const* input, int frames, float* const* output) {
    if (!output) return -1;
    for (int c = 0; c < channels_; ++c)
        if (!output[c]) return -1;
    // Bad input is refused before any state changes. A failure in writeSegments comes later: the
    // appended input and the segments written so far then stay, and nothing is delivered.
    if (!appendInput(input, frames)) return -1;
    if (inputFill_ == 0) return 0;
    if (writeSegments() < 0) return -1;
    // Runs after writeSegments, whose last marker and repeat count decide what may go. trimMarkers
    // comes last because it renumbers the marker index.
    dropInput();
    deliver(output);
    trimMarkers();
    return 0;
}

bool MarkerStretcher::appendInput(const float* const* input, int frames) {
    // Subtracting on the right avoids an overflowing sum. Input that does not fit is refused
    // whole.
    if (frames < 0 || frames > kCapacity - inputFill_) return false;
    if (frames == 0) return true;
    if (!input) return false;
    // All pointers are checked before the first copy, so the channels cannot get out of step.
    for (int c = 0; c < channels_; ++c)
        if (!input[c]) return false;
    for (int c = 0; c < channels_; ++c)
        std::memcpy(input_[c].data() + inputFill_, input[c], floatBytes(frames));
    inputFill_ += frames;
    inputTotal_ += frames;
    return true;
}

int MarkerStretcher::writeSegments() {
    while (lastSegmentStart_ < wantedAhead(repeatCount_, segmentLength_)) {
        Step step;
        const Plan plan = nextStep(previousIndex_, readPosition_, outputFill_, step);
        if (plan == Plan::NoMarker) return -1;
        if (plan == Plan::NoRoom) break;
        markerPosition_ = markers_->position(step.index);
        // Must run before segmentLength_ is replaced: the fade is as long as the previous segment.
        splice(segmentLength_, step.copyLength, markerPosition_);
        repeatCount_ = step.index == previousIndex_ ? repeatCount_ + 1 : 1;
        previousIndex_ = step.index;
        segmentLength_ = step.length;
        // At scale 1 and rate 2 a 400-frame segment writes 400 frames but moves the read position
        // by 200, so with markers 400 apart each is used about twice and the output lasts twice as
        // long.
        readPosition_ += step.length / scale_ * inverseRate_;
    }
    return 0;
}

float MarkerStretcher::inputAt(int channel, int64_t index) const {
    // Input before the first buffered frame (and never-appended input) reads as silence.
    return (index >= 0 && index < inputFill_) ? input_[channel].data()[index] : 0.0f;
}

// Fades the tail of what was written (fadeLength frames) into the input that leads up to the marker, then
// writes the marker's segment after it.
void MarkerStretcher::splice(int fadeLength, int copyLength, int markerPosition) {
    // Turns a stream position into a buffer index: with 10000 frames appended and 6000 still
    // buffered, marker 7000 is at index 3000.
    const int64_t at = int64_t{markerPosition} + inputFill_ - inputTotal_;
    const float step = fadeLength > 1 ? 1.0f / static_cast<float>(fadeLength - 1) : 1.0f;
    const int fadeStart = outputFill_ - fadeLength;
    lastSegmentStart_ = outputFill_;
    for (int c = 0; c < channels_; ++c) {
        // Example: 250 frames written and a fade of 500 give fadeStart -250, so the loop begins at
        // j = 250, about halfway through the fade.
        float* out = output_[c].data();
        // Frames before the buffer start were delivered already or never existed.
        for (int j = std::max(0, -fadeStart); j < fadeLength; ++j) {
            const float w = static_cast<float>(j) * step;
            // The weight reaches 1 on the frame just before the marker, so the segment copied next
            // continues the input without a jump.
            out[fadeStart + j] = (1.0f - w) * out[fadeStart + j] + w * inputAt(c, at - fadeLength + j);
        }
        for (int k = 0; k < copyLength; ++k)
            out[lastSegmentStart_ + k] = inputAt(c, at + k);
    }
    outputFill_ = lastSegmentStart_ + copyLength;
}

void MarkerStretcher::dropInput() {
    // With marker 20000, 2 repeats and length 500, input is kept from 14904; if the buffer begins
    // at 13000, 1904 frames go. inputTotal_ stays unchanged, which keeps the mapping of marker
    // positions right.
    const int64_t keepFrom = markerPosition_ - kKeptBeforeMarker - int64_t{repeatCount_} * segmentLength_;
    const int64_t firstBuffered = inputTotal_ - inputFill_;
    const int64_t drop = std::min<int64_t>(keepFrom - firstBuffered, inputFill_);
    if (drop <= 0) return;
    inputFill_ -= static_cast<int>(drop);
    for (int c = 0; c < channels_; ++c)
        std::memmove(input_[c].data(), input_[c].data() + drop, floatBytes(inputFill_));
}

void MarkerStretcher::deliver(float* const* output) {
    // When less than a block has been written, only that much is copied and the rest of the
    // caller's array is left untouched.
    const int n = std::min(outputFrames_, outputFill_);
    for (int c = 0; c < channels_; ++c) {
        float* out = output_[c].data();
        std::memcpy(output[c], out, floatBytes(n));
        std::memmove(out, out + n, floatBytes(outputFill_ - n));
    }
    outputFill_ -= n;
    // Moves with the shifted buffer, and becomes negative if the last segment began inside the
    // delivered frames.
    lastSegmentStart_ -= n;
}

// Keeps the list short: once more than 150 markers lie behind, only the last 100 (or all from the one in
// use, when more lie ahead) stay, and the index moves with them.
void MarkerStretcher::trimMarkers() {
    if (previousIndex_ <= kTrimAbove) return;
    const int count = markers_->count();
    // With 200 markers and index 160, 100 stay and the index becomes 60; with 300 markers, 140
    // stay and it becomes 0.
    markers_->keepLast(std::max(kTrimKeep, count - previousIndex_));
    const int kept = markers_->count();
    previousIndex_ = std::clamp(previousIndex_ - (count - kept), 0, std::max(kept - 1, 0));
}
