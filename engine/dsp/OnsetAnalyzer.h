#pragma once
// Cuts a deck's audio into splice segments for the MarkerStretcher. It reads the audio the deck hands it
// (ahead of the playing position), keeps the mono sum, and appends one marker to the deck's MarkerList
// per segment: where the waveform about half a window on best lines up with the audio at the previous
// marker (the largest cross-correlation), with a strength that rates how sharply the level rises in the
// segment (0 for steady audio, nearly 1 for a sharp attack).
// Runs on the deck's rendering thread; allocation-free after creation. The marker list is not owned.

#include "engine/dsp/DspObject.h"
#include "engine/dsp/DspRoad.h"
#include "engine/dsp/FloatBuffer.h"

class Correlator;
class Differencer;
class MarkerList;
class Smoother;

class OnsetAnalyzer final : public DspObject {
public:
    ~OnsetAnalyzer() override;

    // Restarts the stream at position 0: the list is emptied and given the marker at 0 again. The filter
    // states and the last segment length run on.
    DspResult reset();
    // Appends frames (the sum of all channels; null channels append nothing) and places markers while
    // 4096 frames are buffered. DSP_PARAM_OUT_OF_RANGE for a negative count or a null channel.
    DspResult process(const float* const* channels, int frames);
    // Appends a marker of strength 0 1024 frames after the last one, without touching the audio.
    DspResult addGridMarker();
    // Places markers up to the end of the audio given so far (padding it with silence) and drops those
    // placed beyond it.
    DspResult finish();

    int lastMarker() const { return lastMarker_; }
    int bufferedFrames() const { return fill_; }

private:
    template <class T, class... Args> friend DspResult makeDspObject(T**, Args&&...);
    OnsetAnalyzer(MarkerList* markers, int channels, DspRoad road)
        : markers_(markers), channels_(channels), road_(road) {}
    DspResult setUp();

    void appendMono(const float* const* channels, int offset, int frames);
    void placeMarkers();
    void placeMarker();
    float segmentStrength(int length);
    void dropFront(int frames);

    MarkerList* markers_;
    int channels_;
    DspRoad road_;
    Correlator* correlator_ = nullptr;
    Smoother* smoother_ = nullptr;
    Differencer* differencer_ = nullptr;
    FloatBuffer buffer_;
    FloatBuffer work_;
    int fill_ = 0;
    int lastMarker_ = 0;
    int lastSegmentLength_;
    float previousHighPeak_ = 0.0f;
    float previousLowPeak_ = 0.0f;
    bool onset_ = false;
    bool previousOnset_ = false;
};

// The deck passes its marker list, frame size 1024, hop 0 (chosen by the analyser) and 2 channels; those
// are the settings this analyser provides. DSP_PARAM_OUT_OF_RANGE for a null list, another frame size or
// hop, or channels outside 1..2; DSP_NO_MEMORY when buffers cannot be made. Appends the marker at 0.
DspResult createOnsetAnalyzer(OnsetAnalyzer** out, MarkerList* markers, int frameSize, int hop, int channels,
                              DspRoad road = defaultDspRoad());
