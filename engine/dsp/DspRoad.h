#pragma once
// The two processor builds of the engine's numeric DSP code. The generic road runs the FFTW 2 real FFT
// on plain buffers; the SSE road runs our packed real FFT (computed with FFTW3f) with 16-byte aligned
// buffers and four-wide kernels. Both give the same results up to rounding. An object keeps the road it
// was made with for its whole life.

enum class DspRoad { Generic, Sse };

// The road for this processor: SSE when the processor and the system allow it.
DspRoad defaultDspRoad();
