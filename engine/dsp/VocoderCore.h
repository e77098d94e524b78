#pragma once
// The spectral engine of the PhaseVocoder. Each run takes one chunk of W input frames per channel and
// gives F x Hs output frames (F = W / Ha analysis frames): every frame is windowed, transformed with a
// zero-padded real FFT, its peaks are picked and tested for transients, each peak's phase is advanced by
// its measured frequency scaled to the synthesis hop (or reset on a transient), every bin turns with its
// peak, and the frames are overlap-added at Hs. Channel 0 (the mid signal) decides the peaks for all.
//
// A plain record made by createVocoderCore and released by freeVocoderCore. Everything is allocated at
// creation (FFT plans under the planner lock); set, run and reset allocate nothing and take no lock. One
// thread at a time: the deck's rendering thread.

#include "engine/dsp/DspResult.h"
#include "engine/dsp/DspRoad.h"
#include "engine/dsp/FloatBuffer.h"
#include "engine/dsp/VocoderPeaks.h"

class RealFft;

constexpr int kVocoderWindow = 2048;  // W, also the chunk
constexpr int kVocoderZeroPad = 2;    // N = W x 2
constexpr int kVocoderMaxFrames = 16; // F at the smallest analysis hop
constexpr int kVocoderMinAnalysisHop = kVocoderWindow / kVocoderMaxFrames;

// The channel's own spectral state.
struct VocoderChannel {
    FloatBuffer history;        // 2 W frames; the first W are the frame being analysed
    FloatBuffer spectrum;       // the last analysed spectrum, in the road's packed layout
    FloatBuffer outputSpectrum; // N values, packed
    FloatBuffer accumulator;    // W frames of overlap-add
    FloatBuffer analysisPhase;  // previous analysis phase per bin (B)
    FloatBuffer synthesisPhase; // previous synthesis phase per bin (B)
};

struct VocoderCore {
    int window = 0;  // W
    int fftSize = 0; // N
    int bins = 0;    // B = N / 2
    int outputPerChunk = 0;
    int analysisHop = 0;  // Ha
    int synthesisHop = 0; // Hs
    int frames = 0;       // F = W / Ha
    int channels = 0;
    float ratioPercent = 0.0f; // x: the ratio in force times 100
    DspRoad road = DspRoad::Generic;

    FloatBuffer windowTable; // w, W values
    FloatBuffer normTable;   // 1 / S(i), the first Hs used
    FloatBuffer advance;     // 2 pi k Ha / N, N values
    VocoderChannel channel[2];
    VocoderFrameDecision decision[kVocoderMaxFrames];

    // Work arrays shared by the channels.
    FloatBuffer fftBuffer;                           // N
    FloatBuffer real, imag;                          // the unpacked spectrum, B + 1 each
    FloatBuffer magnitude;                           // B + 1
    FloatBuffer previousMagnitude, earlierMagnitude; // B each
    FloatBuffer phase, frequency;                    // B + 1 each
    FloatBuffer rotationCos, rotationSin;            // per bin, B each
    FloatBuffer peakRotation, peakCos, peakSin;      // per peak, B each
    VocoderPeakWork peakWork;

    RealFft* fft = nullptr; // size N, both directions
};

// Builds a core for W = 2048 and zero-pad factor 2 (the only sizes it is made for) on the given road.
// DSP_PARAM_OUT_OF_RANGE for other sizes, hops that do not fit or channels outside 1..2; DSP_NO_MEMORY
// when an array or the FFT cannot be made. *out is null unless DSP_OK.
DspResult createVocoderCore(VocoderCore** out, int window, int outputPerChunk, int analysisHop,
                            int synthesisHop, int zeroPad, float ratioPercent, int channels,
                            DspRoad road = defaultDspRoad());

// New hops and ratio; nothing happens when ratioPercent equals the stored one. DSP_PARAM_OUT_OF_RANGE
// (nothing changed) for hops the core cannot run.
DspResult setVocoderCoreParams(VocoderCore* core, int window, int outputPerChunk, int analysisHop,
                               int synthesisHop, float ratioPercent);

// True when setVocoderCoreParams would take these hops.
bool vocoderCoreAccepts(int window, int outputPerChunk, int analysisHop, int synthesisHop);

// One chunk: input[c] holds W frames, output[c] receives F x Hs frames.
DspResult runVocoderCore(VocoderCore* core, const float* const* input, float* const* output);

// One analysis frame of a chunk, for every channel: input[c] holds the chunk's W frames, output[c]
// receives that frame's Hs frames. Frames 0 to F - 1 in order, with no parameter change between them,
// give exactly what runVocoderCore gives, so a caller may spread a chunk's work over several calls.
// dropped: the caller throws away every output frame this frame's overlap reaches (the W frames from its
// output on): the frame is not transformed back and nothing is written; what follows is unchanged.
// DSP_PARAM_OUT_OF_RANGE (nothing run) for a frame outside 0..F - 1.
DspResult runVocoderCoreFrame(VocoderCore* core, const float* const* input, float* const* output, int frame,
                              bool dropped = false);

// Clears histories, spectra, phases, accumulators, magnitude histories and the frame decisions.
void resetVocoderCore(VocoderCore* core);

// Null is allowed.
void freeVocoderCore(VocoderCore* core);

// The overlapped squared windows at output offset i for synthesis hop hs (the inverse of the norm table).
float vocoderOverlap(const float* window, int windowLength, int synthesisHop, int i);
