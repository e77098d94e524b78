#pragma once
// The time-stretch objects of one deck: the marker list shared by the onset analyser and the marker
// stretcher, and the phase vocoder, with the ratios they read. open makes and primes them (so the first
// real block finds them settled), close destroys them.
// Threads: open and close on the thread that opens and closes the deck; reset by the deck's load; used by
// the deck's render. The marker stretcher reads keyRatio through its address, so keyRatio is written on
// the render thread only.

#include "engine/dsp/MarkerList.h"
#include "engine/dsp/MarkerStretcher.h"
#include "engine/dsp/OnsetAnalyzer.h"
#include "engine/dsp/PhaseVocoder.h"

struct DeckStretchers {
    static constexpr int blockFrames = 128;

    DeckStretchers() = default;
    ~DeckStretchers() { close(); }
    DeckStretchers(const DeckStretchers&) = delete;
    DeckStretchers& operator=(const DeckStretchers&) = delete;

    // DSP_OK, or the first failing factory's result (everything made so far is destroyed again).
    DspResult open();
    void close();
    // Back to the start of a stream: analyser, marker stretcher and vocoder.
    void reset();
    bool isOpen() const { return markerStretcher != nullptr && phaseVocoder != nullptr; }

    float keyRatio = 1.0f;
    float requestedStretch = 1.0f;
    float stretchCorrection = 1.0f;
    MarkerList* markerList = nullptr;
    OnsetAnalyzer* onsetAnalyzer = nullptr;
    MarkerStretcher* markerStretcher = nullptr;
    PhaseVocoder* phaseVocoder = nullptr;

private:
    DspResult openMarkerStretcher();
    DspResult openPhaseVocoder();
};
