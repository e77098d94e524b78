/*
 * Builds two separate groups: a marker list handed to both the onset analyser and the marker
 * stretcher, and a phase vocoder. Each group is run on silence and then reset, which moves
 * first-use work into open and out of the render. A failing step leaves open through close, which
 * nulls every pointer, so isOpen answers false afterwards.
 */
#include "engine/deck/DeckStretchers.h"

#include <algorithm>
#include <vector>

namespace {

// The analyser must run ahead of the stretcher before its first block; silence gets there in a few passes.
constexpr int maxPrimingPasses = 4096;

} // namespace

DspResult DeckStretchers::open() {
    DspResult result = openMarkerStretcher();
    if (result == DSP_OK) result = openPhaseVocoder();
    if (result != DSP_OK) close();
    return result;
}

DspResult DeckStretchers::openMarkerStretcher() {
    DspResult result = createMarkerList(&markerList);
    if (result == DSP_OK) result = createOnsetAnalyzer(&onsetAnalyzer, markerList, 1024, 0, 2);
    if (result == DSP_OK) result = createMarkerStretcher(&markerStretcher, markerList, blockFrames, 2);
    if (result == DSP_OK) result = markerList->allocate(1024);
    if (result != DSP_OK) return result;
    markerStretcher->setSegmentScale(1.0f);
    markerStretcher->setRate(&keyRatio);
    markerStretcher->setTransientMode(0);
    markerStretcher->setTransientSpan(1024);
    markerStretcher->setStrengthThreshold(0.7f);
    std::vector<float> silence(2 * blockFrames, 0.0f);
    const float* channels[2] = {silence.data(), silence.data() + blockFrames};
    // Each pass feeds 128 silent frames per channel until setOutputFrames no longer answers a
    // negative number. The bound ends the loop after 4096 passes (524,288 frames), and the open
    // carries on either way.
    for (int pass = 0; pass < maxPrimingPasses && markerStretcher->setOutputFrames(blockFrames) < 0; ++pass)
        onsetAnalyzer->process(channels, blockFrames);
    markerStretcher->reset();
    onsetAnalyzer->reset();
    return DSP_OK;
}

DspResult DeckStretchers::openPhaseVocoder() {
    DspResult result = createPhaseVocoder(&phaseVocoder, blockFrames, 2);
    if (result != DSP_OK) return result;
    stretchCorrection = requestedStretch;
    phaseVocoder->setRatio(&stretchCorrection);
    // During setRatio the field holds the plain requested stretch; from here on it holds the
    // correction: a stretch of 1.25 at keyRatio 1.0 gives 0.8. requestedStretch must not be 0.
    stretchCorrection = 1.0f / stretchCorrection * keyRatio;
    // The maximum keeps the buffer at 128 frames or more per channel, whatever the vocoder
    // answers. The process call works in place, with input and output sharing these buffers.
    int frames = std::max(phaseVocoder->setOutputFrames(blockFrames), blockFrames);
    std::vector<float> silence(2 * static_cast<size_t>(frames), 0.0f);
    float* channels[2] = {silence.data(), silence.data() + frames};
    const float* input[2] = {channels[0], channels[1]};
    phaseVocoder->process(input, frames, channels);
    phaseVocoder->reset();
    return DSP_OK;
}

void DeckStretchers::reset() {
    if (markerStretcher) markerStretcher->reset();
    if (onsetAnalyzer) onsetAnalyzer->reset();
    if (phaseVocoder) phaseVocoder->reset();
}

void DeckStretchers::close() {
    destroyDspObject(onsetAnalyzer);
    destroyDspObject(markerStretcher);
    destroyDspObject(markerList);
    destroyDspObject(phaseVocoder);
    onsetAnalyzer = nullptr;
    markerStretcher = nullptr;
    markerList = nullptr;
    phaseVocoder = nullptr;
}
