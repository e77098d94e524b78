#pragma once
// Drives a MarkerList, OnsetAnalyzer and MarkerStretcher the way a deck does: primed with silence at
// creation, then per block setRate, setOutputFrames (feeding the analyser 256 frames ahead of the play
// position, or one grid marker, while the stretcher answers -1), and process in place on the frames it
// asked for. The source is two channels in memory; reads beyond its end are silence. Shared by the tests,
// the dsp benchmarks and the dsp-stretch tool.

#include "engine/dsp/DspRoad.h"
#include "engine/dsp/FloatBuffer.h"

#include <cstdint>

class MarkerList;
class MarkerStretcher;
class OnsetAnalyzer;

class DeckStretchFeed {
public:
    // The source arrays must outlive the feed.
    DeckStretchFeed(const float* left, const float* right, int64_t frames, bool gridMarkers,
                    DspRoad road = defaultDspRoad());
    ~DeckStretchFeed();
    DeckStretchFeed(const DeckStretchFeed&) = delete;
    DeckStretchFeed& operator=(const DeckStretchFeed&) = delete;

    bool ok() const { return ok_; }

    // Renders one block of frames output frames at the given rate into left and right. False when the
    // stretcher refused (nothing delivered).
    bool renderBlock(float rate, float* left, float* right, int frames = 128);
    // As a deck does on a seek: reset stretcher and analyser and continue at position.
    void restart(int64_t position);

    int64_t playPosition() const { return playPosition_; }
    MarkerList* markers() { return markers_; }
    MarkerStretcher* stretcher() { return stretcher_; }
    OnsetAnalyzer* analyzer() { return analyzer_; }

private:
    void fetch(int64_t from, int frames, float* left, float* right) const;
    bool feedAnalyzer();

    const float* sourceLeft_;
    const float* sourceRight_;
    int64_t sourceFrames_;
    bool grid_;
    bool ok_ = false;
    MarkerList* markers_ = nullptr;
    OnsetAnalyzer* analyzer_ = nullptr;
    MarkerStretcher* stretcher_ = nullptr;
    FloatBuffer workLeft_;
    FloatBuffer workRight_;
    int64_t playPosition_ = 0;
    int64_t analyzerLead_ = 0;
};
