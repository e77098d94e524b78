// Creation, parameters, reset and release of the vocoder core, and its tables.

#include "engine/dsp/VocoderCore.h"

#include "engine/dsp/RealFft.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

bool validHops(int window, int outputPerChunk, int analysisHop, int synthesisHop) {
    if (window != kVocoderWindow) return false;
    // The lower bound is tested before the remainder, so a zero hop never divides.
    if (analysisHop < kVocoderMinAnalysisHop || analysisHop > window || window % analysisHop != 0)
        return false;
    if (synthesisHop < 1 || synthesisHop > window) return false;
    // A chunk is a whole number of frames, each giving one synthesis hop: window 2048 with hops
    // 512 and 640 makes 4 frames and needs outputPerChunk 2560.
    return outputPerChunk == window / analysisHop * synthesisHop;
}

// The square root of a periodic Blackman window whose constant is 0.4201: the edges stay above zero.
void fillWindow(VocoderCore* core) {
    // The root is taken because the table is applied twice, before the forward transform and again
    // at overlap-add. At i = 0 the sum is 0.4201 - 0.5 + 0.08 = 0.0001, so w[0] is about 0.01 and
    // the overlap sums that fillNorm divides by stay above zero.
    float* w = core->windowTable.data();
    for (int i = 0; i < core->window; ++i) {
        const double t = 2.0 * M_PI * i / core->window;
        w[i] = static_cast<float>(std::sqrt(0.4201 - 0.5 * std::cos(t) + 0.08 * std::cos(2.0 * t)));
    }
}

// The phase a sinusoid at the centre of bin k gains over one analysis hop, not wrapped: for k = 1,
// hop 512 and N = 4096 it is pi / 4.
void fillAdvance(VocoderCore* core, int analysisHop) {
    float* adv = core->advance.data();
    for (int k = 0; k < core->fftSize; ++k)
        adv[k] = static_cast<float>(2.0 * M_PI * k * analysisHop / core->fftSize);
}

// Needs the window table filled. Entries from synthesisHop on keep their old values, which
// overlapAdd does not read.
void fillNorm(VocoderCore* core, int synthesisHop) {
    for (int i = 0; i < synthesisHop; ++i)
        core->normTable.data()[i] =
            1.0f / vocoderOverlap(core->windowTable.data(), core->window, synthesisHop, i);
}

bool allocateChannel(VocoderChannel& ch, int window, int fftSize, int bins) {
    return ch.history.allocate(2 * window) && ch.spectrum.allocate(fftSize) &&
           ch.outputSpectrum.allocate(fftSize) && ch.accumulator.allocate(window) &&
           ch.analysisPhase.allocate(bins) && ch.synthesisPhase.allocate(bins);
}

bool allocateWork(VocoderCore* c) {
    // The arrays of b + 1 have a place for the Nyquist bin at index b.
    const int b = c->bins;
    return c->fftBuffer.allocate(c->fftSize) && c->real.allocate(b + 1) && c->imag.allocate(b + 1) &&
           c->magnitude.allocate(b + 1) && c->previousMagnitude.allocate(b) &&
           c->earlierMagnitude.allocate(b) && c->phase.allocate(b + 1) && c->frequency.allocate(b + 1) &&
           c->rotationCos.allocate(b) && c->rotationSin.allocate(b) && c->peakRotation.allocate(b) &&
           c->peakCos.allocate(b) && c->peakSin.allocate(b) && c->peakWork.allocate(b);
}

bool allocateAll(VocoderCore* c) {
    if (!c->windowTable.allocate(c->window) || !c->normTable.allocate(c->window) ||
        !c->advance.allocate(c->fftSize) || !allocateWork(c))
        return false;
    // Both channels and all frame decisions get their arrays whatever the current channel count
    // and hops, so a later change to more frames needs no allocation.
    for (VocoderChannel& ch : c->channel)
        if (!allocateChannel(ch, c->window, c->fftSize, c->bins)) return false;
    for (VocoderFrameDecision& d : c->decision)
        if (!d.allocate(c->bins)) return false;
    return true;
}

void zero(FloatBuffer& b) {
    std::fill_n(b.data(), b.size(), 0.0f);
}

} // namespace

bool vocoderCoreAccepts(int window, int outputPerChunk, int analysisHop, int synthesisHop) {
    return validHops(window, outputPerChunk, analysisHop, synthesisHop);
}

float vocoderOverlap(const float* window, int windowLength, int synthesisHop, int i) {
    float sum = 0.0f;
    // Adds the squared window at every hop-spaced place that covers offset i: for hop 640, i = 0
    // takes 0, 640, 1280 and 1920, while i = 200 takes 200, 840 and 1480. The bound lets the place
    // reach windowLength itself, which the remainder turns into index 0.
    for (int j = 0; j <= windowLength / synthesisHop && i <= windowLength - j * synthesisHop; ++j) {
        const float w = window[(i + j * synthesisHop) % windowLength];
        sum += w * w;
    }
    return sum;
}

DspResult createVocoderCore(VocoderCore** out, int window, int outputPerChunk, int analysisHop,
                            int synthesisHop, int zeroPad, float ratioPercent, int channels, DspRoad road) {
    *out = nullptr;
    if (!validHops(window, outputPerChunk, analysisHop, synthesisHop) || zeroPad != kVocoderZeroPad ||
        channels < 1 || channels > 2 || !std::isfinite(ratioPercent))
        return DSP_PARAM_OUT_OF_RANGE;
    VocoderCore* core = new (std::nothrow) VocoderCore;
    if (!core) return DSP_NO_MEMORY;
    core->window = window;
    core->fftSize = window * zeroPad;
    core->bins = core->fftSize / 2;
    core->outputPerChunk = outputPerChunk;
    core->analysisHop = analysisHop;
    core->synthesisHop = synthesisHop;
    core->frames = window / analysisHop;
    core->channels = channels;
    core->ratioPercent = ratioPercent;
    core->road = road;
    // The size is always 4096 here, which isFftSize accepts, so a failed transform is reported as
    // lack of memory.
    if (!allocateAll(core) || createRealFft(&core->fft, core->fftSize, road) != DSP_OK) {
        freeVocoderCore(core);
        return DSP_NO_MEMORY;
    }
    fillWindow(core);
    fillAdvance(core, analysisHop);
    fillNorm(core, synthesisHop);
    *out = core;
    return DSP_OK;
}

DspResult setVocoderCoreParams(VocoderCore* core, int window, int outputPerChunk, int analysisHop,
                               int synthesisHop, float ratioPercent) {
    if (!validHops(window, outputPerChunk, analysisHop, synthesisHop)) return DSP_PARAM_OUT_OF_RANGE;
    if (ratioPercent == core->ratioPercent) return DSP_OK;
    // The advance table depends on the analysis hop alone. The old hop is still needed here and
    // below, so the new values are stored last.
    if (analysisHop != core->analysisHop) fillAdvance(core, analysisHop);
    fillNorm(core, synthesisHop);
    // Accepted analysis hops are 128, 256, 512, 1024 and 2048, so any change between them exceeds
    // 64; a new synthesis hop alone leaves the accumulators as they are.
    if (std::abs(analysisHop - core->analysisHop) > 64) {
        for (int c = 0; c < core->channels; ++c) {
            float* acc = core->channel[c].accumulator.data();
            // Dividing by the new norm cancels the multiplication the next overlapAdd makes, so
            // the sums already held in these places come out unscaled and only the new frame's
            // share is normalised.
            for (int i = 0; i < synthesisHop; ++i)
                acc[i] /= core->normTable.data()[i];
        }
    }
    core->outputPerChunk = outputPerChunk;
    core->analysisHop = analysisHop;
    core->synthesisHop = synthesisHop;
    core->ratioPercent = ratioPercent;
    core->frames = window / analysisHop;
    return DSP_OK;
}

// Hops, ratio and tables stay, so the core can run again at once. The other work arrays need no
// clearing, because each frame writes them before reading them.
void resetVocoderCore(VocoderCore* core) {
    for (VocoderChannel& ch : core->channel) {
        zero(ch.history);
        zero(ch.spectrum);
        zero(ch.outputSpectrum);
        zero(ch.accumulator);
        zero(ch.analysisPhase);
        zero(ch.synthesisPhase);
    }
    zero(core->magnitude);
    zero(core->previousMagnitude);
    zero(core->earlierMagnitude);
    for (VocoderFrameDecision& d : core->decision)
        d.clear(core->bins);
}

void freeVocoderCore(VocoderCore* core) {
    if (!core) return;
    // The record holds the transform by plain pointer, so deleting the core would not release it.
    destroyDspObject(core->fft);
    delete core;
}
