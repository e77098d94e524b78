#pragma once
// Changes the duration of a deck's audio in the time domain. The input is cut into segments from one
// marker of the deck's MarkerList to the next; whole segments are written to the output, again to
// lengthen the audio and skipped to shorten it, each joined to what was written before by a linear
// crossfade as long as the previous segment.
//
// Calling order per block: setRate, then setOutputFrames (which answers how many input frames the block
// needs, or -1 while the marker list does not reach far enough: let the OnsetAnalyzer add markers and ask
// again), then process with that many frames. Reset together with the analyser.
// Runs on the deck's rendering thread; allocation-free after creation. The marker list is not owned.

#include "engine/dsp/DspObject.h"
#include "engine/dsp/FloatBuffer.h"

#include <cstdint>

class MarkerList;

class MarkerStretcher final : public DspObject {
public:
    void reset();

    // Appends frames input frames, writes segments, and delivers one block of output frames (output may
    // be the input). Answers 0, or -1 when a needed marker is not known yet (the input stays appended)
    // or when the input does not fit the buffers (nothing appended); nothing is delivered on -1.
    int process(const float* const* input, int frames, float* const* output);
    // Sets the block size of process (0 to kMaxOutputFrames) and answers inputNeeded.
    int setOutputFrames(int frames);
    // Input frames the next process call needs beyond what was appended, or -1 when markers are missing.
    int inputNeeded() const;

    // Output frames per input frame, read from *rate (not written back); kept within kMinRate..kMaxRate.
    void setRate(const float* rate);
    // Segments are written at their length / s; kept within 0.5..2.
    void setSegmentScale(float scale);
    // Transient mode is only stored: the system keeps it off.
    void setTransientMode(int on) { transientMode_ = on != 0; }
    void setTransientSpan(int frames) { transientSpan_ = frames; }
    void setStrengthThreshold(float threshold) { strengthThreshold_ = threshold; }

    int inputFill() const { return inputFill_; }
    int segmentLength() const { return segmentLength_; }

    static constexpr int kCapacity = 32768;
    static constexpr int kMaxOutputFrames = 4096;
    static constexpr float kMinRate = 0.125f;
    static constexpr float kMaxRate = 8.0f;

private:
    template <class T, class... Args> friend DspResult makeDspObject(T**, Args&&...);
    MarkerStretcher(MarkerList* markers, int blockFrames, int channels)
        : markers_(markers), channels_(channels), outputFrames_(blockFrames) {}
    DspResult setUp();

    // One planned segment write; process and inputNeeded take the same steps.
    struct Step {
        int index;
        int length;
        int copyLength;
    };
    enum class Plan { Ready, NoMarker, NoRoom };
    Plan nextStep(int fromIndex, double readPosition, int outputFill, Step& step) const;
    int64_t wantedAhead(int repeats, int length) const;

    bool appendInput(const float* const* input, int frames);
    int writeSegments();
    void splice(int fadeLength, int copyLength, int markerPosition);
    float inputAt(int channel, int64_t index) const;
    void dropInput();
    void deliver(float* const* output);
    void trimMarkers();

    MarkerList* markers_;
    int channels_;
    FloatBuffer input_[2];
    FloatBuffer output_[2];

    float rate_ = 1.0f;
    double inverseRate_ = 1.0;
    double rateBound_ = 1.0;
    double scale_ = 1.0;
    double scaleBound_ = 1.0;
    float strengthThreshold_ = 0.7f;
    int transientSpan_ = 1024;
    bool transientMode_ = false;

    int outputFrames_;
    double readPosition_ = 0.0;
    int inputFill_ = 0;
    int outputFill_ = 0;
    int lastSegmentStart_ = 0;
    int64_t inputTotal_ = 0;
    int segmentLength_ = 0;
    int markerPosition_ = 0;
    int previousIndex_ = 0;
    int repeatCount_ = 1;
};

// The deck passes its marker list, 128 and 2. DSP_PARAM_OUT_OF_RANGE for a null list, block frames
// outside 0..kMaxOutputFrames or channels outside 1..2; DSP_NO_MEMORY when buffers cannot be made.
DspResult createMarkerStretcher(MarkerStretcher** out, MarkerList* markers, int blockFrames, int channels);
