#pragma once
// The deck's key-lock stretcher: changes the duration of the audio by ratio (output frames per input
// frame, 0.25 to 4.2) without changing its pitch. Stereo is worked on as mid and side; whole chunks of
// 2048 input frames go to the spectral core (VocoderCore.h). Output frame 0 lines up with input frame 0:
// the core's latency is dropped at the start.
//
// A chunk's work is spread over the blocks that play its output: the core runs one analysis frame at a
// time, only when the block being made needs that frame's output, so a period pays for about one frame
// instead of a whole chunk (16 frames at the smallest analysis hop). The samples are those of running
// each chunk whole: a chunk keeps the hops it started with, and a new ratio reaches the core when the
// chunk ends (a change of analysis hop finishes the chunk at once).
//
// Calling order per block: setRatio when the wanted ratio changed (use the ratio written back),
// setOutputFrames (which answers how many input frames the block needs, always whole chunks), then
// process with exactly that many frames; reset on start and seek. Runs on the deck's rendering thread;
// nothing after creation allocates, locks or waits. Owns its core and buffers.

#include "engine/dsp/DspObject.h"
#include "engine/dsp/DspRoad.h"
#include "engine/dsp/FloatBuffer.h"

struct VocoderCore;

class PhaseVocoder final : public DspObject {
public:
    ~PhaseVocoder() override;

    // Appends frames input frames and delivers one block of output frames to output (which may be the
    // input). Answers 0, or -1 when the input does not complete a block (it stays buffered) or does not
    // fit the buffers (nothing is taken); nothing is written on -1.
    int process(const float* const* input, int frames, float* const* output);
    // Input frames the next process call needs: 0 when a block is ready, else whole chunks.
    int inputNeeded() const;
    // Sets the block size of process (0 to kMaxOutputFrames) and answers inputNeeded.
    int setOutputFrames(int frames);
    // Reads the wanted ratio from *ratio and writes back the ratio in force (even hops make it a little
    // smaller). DSP_PARAM_OUT_OF_RANGE outside kMinRatio..kMaxRatio: then nothing changes, *ratio included.
    DspResult setRatio(float* ratio);
    // Drops all buffered audio and history and starts again with the start offset at the same ratio.
    DspResult reset();
    // Finished output frames in input frames (negative while the start offset is not yet filled).
    int bufferedInputFrames() const;

    float ratio() const { return ratio_; }
    int analysisHop() const { return analysisHop_; }
    int synthesisHop() const { return synthesisHop_; }
    int outputPerChunk() const { return outputPerChunk_; }
    // Analysis frames the core has run since creation (each for every channel): what a block costs.
    long long framesRun() const { return framesRun_; }

    static constexpr int kChunk = 2048;
    static constexpr int kCapacity = 65536;
    static constexpr int kHeadroom = 8192;
    static constexpr int kMaxOutputFrames = 16384;
    static constexpr float kMinRatio = 0.25f;
    static constexpr float kMaxRatio = 4.2f;

private:
    template <class T, class... Args> friend DspResult makeDspObject(T**, Args&&...);
    PhaseVocoder(int blockFrames, int channels, DspRoad road)
        : channels_(channels), outputFrames_(blockFrames), road_(road) {}
    DspResult setUp();

    bool appendInput(const float* const* input, int frames);
    void runChunks();
    void runNextFrame();
    void finishChunk();
    void applyCoreParams(int perChunk, int ha, int hs, float ratioPercent);
    void applyPendingParams();
    // The output fill once the chunk in progress is done: what every block decision counts with.
    int promisedFill() const;
    void deliver(float* const* output);

    // The hops a ratio set during a chunk asks of the core, kept until the chunk ends.
    struct CoreParams {
        int perChunk = 0;
        int analysisHop = 0;
        int synthesisHop = 0;
        float ratioPercent = 0.0f;
    };

    VocoderCore* core_ = nullptr;
    FloatBuffer input_[2];
    FloatBuffer output_[2]; // kHeadroom frames, then kCapacity
    float ratio_ = 1.0f;
    float inverseRatio_ = 1.0f;
    int channels_;
    int outputFrames_;
    DspRoad road_;
    int inputFill_ = 0;
    int outputFill_ = 0;
    int analysisHop_ = 1024;
    int synthesisHop_ = 1024;
    int outputPerChunk_ = kChunk;
    bool startPending_ = true;
    int chunkFramesLeft_ = 0; // analysis frames of the chunk in progress not yet run (its input leads)
    bool paramsPending_ = false;
    CoreParams pendingParams_;
    long long framesRun_ = 0;
};

// The deck passes 128 and 2. DSP_PARAM_OUT_OF_RANGE for block frames outside 0..kMaxOutputFrames or
// channels outside 1..2; DSP_NO_MEMORY when the buffers or the core cannot be made (no object then).
DspResult createPhaseVocoder(PhaseVocoder** out, int blockFrames, int channels,
                             DspRoad road = defaultDspRoad());
