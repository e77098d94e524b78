#include "engine/dsp/PhaseVocoder.h"

#include "engine/dsp/VocoderCore.h"

#include <cmath>
#include <cstring>

namespace {

// The analysis hop for a ratio: smaller hops at higher ratios keep the synthesis hop below the window.
// The bounds are compared as floats, so that a caller's 2.2f still counts as 2.2.
int analysisHopFor(float ratio) {
    if (ratio <= 1.65f) return 1024;
    if (ratio <= 2.2f) return 512;
    if (ratio <= 3.2f) return 256;
    return 128;
}

size_t bytes(int frames) {
    return sizeof(float) * static_cast<size_t>(frames);
}

} // namespace

DspResult createPhaseVocoder(PhaseVocoder** out, int blockFrames, int channels, DspRoad road) {
    *out = nullptr;
    if (blockFrames < 0 || blockFrames > PhaseVocoder::kMaxOutputFrames || channels < 1 || channels > 2)
        return DSP_PARAM_OUT_OF_RANGE;
    return makeDspObject(out, blockFrames, channels, road);
}

DspResult PhaseVocoder::setUp() {
    for (int c = 0; c < channels_; ++c)
        // The chunk in progress stays in front of the input until its last frame: room for it besides.
        if (!input_[c].allocate(kCapacity + kChunk) || !output_[c].allocate(kHeadroom + kCapacity))
            return DSP_NO_MEMORY;
    const DspResult result =
        createVocoderCore(&core_, kChunk, kChunk, 1024, 1024, 2, 100.0f, channels_, road_);
    return result == DSP_OK ? DSP_OK : DSP_NO_MEMORY;
}

PhaseVocoder::~PhaseVocoder() {
    freeVocoderCore(core_);
}

DspResult PhaseVocoder::setRatio(float* ratio) {
    const float wanted = *ratio;
    // A refused ratio leaves everything as it was, so that a later reset still applies the start offset.
    if (!(wanted >= kMinRatio && wanted <= kMaxRatio)) return DSP_PARAM_OUT_OF_RANGE;
    const int ha = analysisHopFor(wanted);
    const int hs = static_cast<int>(wanted * static_cast<float>(ha)) & ~1;
    const int perChunk = kChunk * hs / ha;
    const float inForce = static_cast<float>(hs) / static_cast<float>(ha);
    if (!vocoderCoreAccepts(kChunk, perChunk, ha, hs)) return DSP_PARAM_OUT_OF_RANGE;
    applyCoreParams(perChunk, ha, hs, inForce * 100.0f);
    analysisHop_ = ha;
    synthesisHop_ = hs;
    outputPerChunk_ = perChunk;
    ratio_ = inForce;
    inverseRatio_ = static_cast<float>(ha) / static_cast<float>(hs);
    *ratio = inForce;
    if (startPending_) {
        // The core's first output frames fall into the headroom and are dropped: its latency.
        startPending_ = false;
        outputFill_ = -(perChunk / 2) - 1024;
    }
    return DSP_OK;
}

// Between chunks the core takes new hops at once. During a chunk they wait for its end: of several
// changes with one analysis hop only the last one's tables count, while a new analysis hop also rescales
// the core's overlap, which must happen in turn, so that chunk is finished first.
void PhaseVocoder::applyCoreParams(int perChunk, int ha, int hs, float ratioPercent) {
    if (chunkFramesLeft_ > 0) {
        const int latestHop = paramsPending_ ? pendingParams_.analysisHop : core_->analysisHop;
        if (ha != latestHop) finishChunk();
    }
    if (chunkFramesLeft_ > 0) {
        pendingParams_ = CoreParams{perChunk, ha, hs, ratioPercent};
        paramsPending_ = true;
        return;
    }
    setVocoderCoreParams(core_, kChunk, perChunk, ha, hs, ratioPercent);
}

void PhaseVocoder::applyPendingParams() {
    if (!paramsPending_) return;
    paramsPending_ = false;
    setVocoderCoreParams(core_, kChunk, pendingParams_.perChunk, pendingParams_.analysisHop,
                         pendingParams_.synthesisHop, pendingParams_.ratioPercent);
}

int PhaseVocoder::setOutputFrames(int frames) {
    outputFrames_ = frames < 0 ? 0 : frames > kMaxOutputFrames ? kMaxOutputFrames : frames;
    return inputNeeded();
}

int PhaseVocoder::inputNeeded() const {
    const int fill = promisedFill();
    if (fill >= outputFrames_) return 0;
    const int missing = outputFrames_ - fill;
    const int runs = (missing + outputPerChunk_ - 1) / outputPerChunk_;
    return runs * kChunk;
}

int PhaseVocoder::promisedFill() const {
    return outputFill_ + chunkFramesLeft_ * core_->synthesisHop;
}

int PhaseVocoder::process(const float* const* input, int frames, float* const* output) {
    if (!appendInput(input, frames)) return -1;
    runChunks();
    if (outputFill_ < outputFrames_) return -1;
    deliver(output);
    return 0;
}

DspResult PhaseVocoder::reset() {
    startPending_ = true;
    inputFill_ = 0;
    outputFill_ = 0;
    // The chunk in progress is dropped with the rest; the core still takes the hops asked meanwhile.
    chunkFramesLeft_ = 0;
    applyPendingParams();
    resetVocoderCore(core_);
    float ratio = ratio_;
    return setRatio(&ratio);
}

int PhaseVocoder::bufferedInputFrames() const {
    return static_cast<int>(static_cast<float>(promisedFill()) * inverseRatio_);
}

bool PhaseVocoder::appendInput(const float* const* input, int frames) {
    const int held = chunkFramesLeft_ > 0 ? kChunk : 0;
    if (frames < 0 || frames > kCapacity - (inputFill_ - held)) return false;
    if (channels_ == 1) {
        std::memcpy(input_[0].data() + inputFill_, input[0], bytes(frames));
    } else {
        float* mid = input_[0].data() + inputFill_;
        float* side = input_[1].data() + inputFill_;
        for (int i = 0; i < frames; ++i) {
            const float l = input[0][i], r = input[1][i];
            mid[i] = 0.5f * l + 0.5f * r;
            side[i] = 0.5f * l - 0.5f * r;
        }
    }
    inputFill_ += frames;
    return true;
}

// A chunk starts when the output it promises is needed, as whole chunks always did; its frames then
// run only as far as the block needs them.
void PhaseVocoder::runChunks() {
    while (outputFill_ < outputFrames_) {
        if (chunkFramesLeft_ == 0) {
            if (inputFill_ < kChunk || outputFill_ + outputPerChunk_ > kCapacity) return;
            chunkFramesLeft_ = core_->frames;
        }
        runNextFrame();
    }
}

void PhaseVocoder::runNextFrame() {
    const float* in[2] = {};
    float* out[2] = {};
    for (int c = 0; c < channels_; ++c) {
        in[c] = input_[c].data();
        out[c] = output_[c].data() + kHeadroom + outputFill_;
    }
    // At the start the first frames overlap only the dropped latency: they need not be heard back.
    const bool dropped = outputFill_ + kVocoderWindow <= 0;
    runVocoderCoreFrame(core_, in, out, core_->frames - chunkFramesLeft_, dropped);
    ++framesRun_;
    outputFill_ += core_->synthesisHop;
    if (--chunkFramesLeft_ > 0) return;
    inputFill_ -= kChunk;
    for (int c = 0; c < channels_; ++c)
        std::memmove(input_[c].data(), input_[c].data() + kChunk, bytes(inputFill_));
    applyPendingParams();
}

void PhaseVocoder::finishChunk() {
    while (chunkFramesLeft_ > 0)
        runNextFrame();
}

void PhaseVocoder::deliver(float* const* output) {
    const float* mid = output_[0].data() + kHeadroom;
    const float* side = output_[1].data() + kHeadroom;
    if (channels_ == 1) {
        std::memcpy(output[0], mid, bytes(outputFrames_));
    } else {
        for (int i = 0; i < outputFrames_; ++i) {
            const float m = mid[i], s = side[i];
            output[0][i] = m + s;
            output[1][i] = m - s;
        }
    }
    outputFill_ -= outputFrames_;
    for (int c = 0; c < channels_; ++c) {
        float* front = output_[c].data() + kHeadroom;
        std::memmove(front, front + outputFrames_, bytes(outputFill_));
    }
}
