// One run of the vocoder core: analysis, the peak decisions of channel 0, synthesis and overlap-add.

#include "engine/dsp/RealFft.h"
#include "engine/dsp/VocoderCore.h"
#include "engine/dsp/VocoderKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = static_cast<float>(M_PI);

// Windows the frame ending Ha frames ago with its centre moved to index 0, transforms it, and leaves
// the scaled bins, their phases and measured frequencies in the work arrays.
void analyse(VocoderCore* core, VocoderChannel& ch, const float* input) {
    const int w = core->window, half = w / 2, n = core->fftSize, b = core->bins;
    float* history = ch.history.data();
    const float* window = core->windowTable.data();
    float* buffer = core->fftBuffer.data();
    std::memcpy(history + w, input, sizeof(float) * static_cast<size_t>(core->analysisHop));
    for (int i = 0; i < half; ++i) {
        buffer[i] = history[half + i] * window[half + i];
        buffer[n - half + i] = history[i] * window[i];
    }
    std::fill(buffer + half, buffer + n - half, 0.0f);
    core->fft->forward(buffer, ch.spectrum.data());
    std::memmove(history, history + core->analysisHop, sizeof(float) * static_cast<size_t>(w));

    float* re = core->real.data();
    float* phase = core->phase.data();
    unpackSpectrum(ch.spectrum.data(), re, core->imag.data(), n, 1.0f / static_cast<float>(b), core->road);
    binPhases(re, core->imag.data(), phase, b, core->road);
    phase[0] = re[0] < 0.0f ? kPi : 0.0f;
    phase[b] = re[b] < 0.0f ? kPi : 0.0f;
    binFrequencies(phase, ch.analysisPhase.data(), core->advance.data(), core->frequency.data(), b,
                   core->road);
    core->magnitude.data()[0] = std::fabs(re[0]) * 0.5f;
    core->magnitude.data()[b] = std::fabs(re[b]) * 0.5f;
}

// Channel 0 only: the frame's peaks, their bins and their transient test.
void decide(VocoderCore* core, VocoderFrameDecision& d) {
    const int b = core->bins;
    float* mag = core->magnitude.data();
    const size_t bytes = sizeof(float) * static_cast<size_t>(b);
    if (core->ratioPercent < 80.0f)
        std::memcpy(core->earlierMagnitude.data(), core->previousMagnitude.data(), bytes);
    std::memcpy(core->previousMagnitude.data(), mag, bytes);
    const float dc = mag[0];
    binMagnitudes(core->real.data(), core->imag.data(), mag, b, core->road);
    mag[0] = dc;

    int* reassigned = core->peakWork.reassigned.get();
    reassignBins(core->frequency.data(), b, core->fftSize, core->analysisHop, reassigned);
    d.peakCount = pickPeaks(mag, reassigned, b, core->peakWork.candidates.get(), d.peaks.get());
    if (d.peakCount == 0) return;
    mapBinsToPeaks(reassigned, b, d.peaks.get(), d.peakCount, d.binPeak.get());
    // Small synthesis hops are compared with the frame before the previous one: a change builds up over
    // more than one short hop.
    const float* reference =
        core->ratioPercent > 80.0f ? core->previousMagnitude.data() : core->earlierMagnitude.data();
    peakMultipliers(mag, reference, b, d.peaks.get(), d.peakCount, d.binPeak.get(),
                    core->ratioPercent / 100.0f, d.multiplier.get());
}

// The rotation of every peak: its phase advances by its measured frequency times its multiplier from
// where its synthesis phase stood; a multiplier of 1.0 lands it exactly on its analysis phase.
void rotatePeaks(VocoderCore* core, VocoderChannel& ch, const VocoderFrameDecision& d) {
    const float* phase = core->phase.data();
    const float* adv = core->advance.data();
    float* freq = core->frequency.data();
    const float* previous = ch.synthesisPhase.data();
    for (int p = 0; p < d.peakCount; ++p) {
        const int k = d.peaks[p];
        const float m = d.multiplier[p];
        if (m == 1.0f) freq[k] = adv[k] + princarg(phase[k] - previous[k] - adv[k]);
        // Folded into (-pi, pi]: the same turn, but the synthesis phases stay small and keep their
        // precision over hours of play.
        const float rotation = princarg(previous[k] + freq[k] * m - phase[k]);
        core->peakRotation.data()[p] = rotation;
        core->peakCos.data()[p] = std::cos(rotation);
        core->peakSin.data()[p] = std::sin(rotation);
    }
}

// Fills the output spectrum of channel ch for frame decision d.
void synthesiseSpectrum(VocoderCore* core, VocoderChannel& ch, const VocoderFrameDecision& d) {
    const int b = core->bins;
    if (d.peakCount == 0) {
        std::fill_n(ch.outputSpectrum.data(), core->fftSize, 0.0f);
        return;
    }
    rotatePeaks(core, ch, d);
    const float* phase = core->phase.data();
    float* cosine = core->rotationCos.data();
    float* sine = core->rotationSin.data();
    float* synthesis = ch.synthesisPhase.data();
    cosine[0] = 1.0f;
    sine[0] = 0.0f;
    for (int k = 1; k < b; ++k) {
        const int q = d.binPeak[k];
        synthesis[k] = phase[k] + core->peakRotation.data()[q];
        cosine[k] = core->peakCos.data()[q];
        sine[k] = core->peakSin.data()[q];
    }
    float* re = core->real.data();
    rotateBins(re, core->imag.data(), cosine, sine, b, core->road);
    // Bins 0 and B are never peaks: their synthesis phase stays 0 and they carry the input's magnitude.
    const float* mag = core->magnitude.data();
    re[0] = 2.0f * mag[0];
    re[b] = 2.0f * mag[b];
    packSpectrum(re, core->imag.data(), ch.outputSpectrum.data(), core->fftSize, core->road);
}

void overlapAdd(VocoderCore* core, VocoderChannel& ch, float* output) {
    const int w = core->window, half = w / 2, n = core->fftSize, hs = core->synthesisHop;
    float* y = core->fftBuffer.data();
    const float* window = core->windowTable.data();
    float* acc = ch.accumulator.data();
    core->fft->inverse(ch.outputSpectrum.data(), y);
    for (int i = 0; i < half; ++i) {
        acc[i] += 0.5f * y[n - half + i] * window[i];
        acc[half + i] += 0.5f * y[i] * window[half + i];
    }
    const float* norm = core->normTable.data();
    for (int i = 0; i < hs; ++i)
        output[i] = acc[i] * norm[i];
    std::memmove(acc, acc + hs, sizeof(float) * static_cast<size_t>(w - hs));
    std::fill(acc + w - hs, acc + w, 0.0f);
}

// A frame whose output is all dropped: its spectrum still moves the phases on, but nothing of it is
// transformed back; the accumulator moves on by Hs as after any frame.
void skipOverlapAdd(VocoderCore* core, VocoderChannel& ch) {
    const int w = core->window, hs = core->synthesisHop;
    float* acc = ch.accumulator.data();
    std::memmove(acc, acc + hs, sizeof(float) * static_cast<size_t>(w - hs));
    std::fill(acc + w - hs, acc + w, 0.0f);
}

// Analysis frame f of channel c: input is the chunk, output receives the frame's Hs finished frames.
void runFrame(VocoderCore* core, int c, int f, const float* input, float* output, bool dropped = false) {
    VocoderChannel& ch = core->channel[c];
    VocoderFrameDecision& d = core->decision[f];
    analyse(core, ch, input + f * core->analysisHop);
    if (c == 0) decide(core, d);
    synthesiseSpectrum(core, ch, d);
    std::memcpy(ch.analysisPhase.data(), core->phase.data(), sizeof(float) * static_cast<size_t>(core->bins));
    if (dropped)
        skipOverlapAdd(core, ch);
    else
        overlapAdd(core, ch, output);
}

} // namespace

DspResult runVocoderCore(VocoderCore* core, const float* const* input, float* const* output) {
    for (int c = 0; c < core->channels; ++c)
        for (int f = 0; f < core->frames; ++f)
            runFrame(core, c, f, input[c], output[c] + f * core->synthesisHop);
    return DSP_OK;
}

// Frame by frame gives what the whole chunk gives: the channels keep their own state, channel 1 only
// reads the decision channel 0 made for the same frame, and every work array a frame reads it has
// written itself first (the magnitudes kept across frames are channel 0's alone).
DspResult runVocoderCoreFrame(VocoderCore* core, const float* const* input, float* const* output, int frame,
                              bool dropped) {
    if (frame < 0 || frame >= core->frames) return DSP_PARAM_OUT_OF_RANGE;
    for (int c = 0; c < core->channels; ++c)
        runFrame(core, c, frame, input[c], output[c], dropped);
    return DSP_OK;
}
