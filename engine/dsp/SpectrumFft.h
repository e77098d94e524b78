#pragma once
// An in-place real FFT of fixed size with an optional analysis window and a power-spectrum step. The
// spectrum is in the layout of the object's road (RealFft.h); powerIndex says where power puts each bin.
// Everything is allocated at creation; forward, inverse and power allocate nothing. One thread at a time.

#include "engine/dsp/DspObject.h"
#include "engine/dsp/DspRoad.h"
#include "engine/dsp/FloatBuffer.h"
#include "engine/dsp/RealFft.h"

enum SpectrumWindow { SpectrumWindowNone = 0, SpectrumWindowHann = 1, SpectrumWindowBlackman = 2 };

class SpectrumFft final : public DspObject {
public:
    ~SpectrumFft() override;

    // 1 periodic Hann, 2 periodic Blackman; 0 and any other type leave no window.
    DspResult setWindow(int type);
    bool hasWindow() const { return windowOn_; }

    // x holds size() floats: the signal in, the spectrum out (windowed first when there is a window).
    void forward(float* x);
    // x holds a spectrum in, the signal (times size()) out; no window.
    void inverse(float* x);
    // Replaces a spectrum by bin powers; see powerIndex. The Nyquist place becomes 0 on both roads.
    void power(float* x) const;
    // Where power() leaves the power of bin k (0 <= k < size() / 2).
    int powerIndex(int k) const { return road() == DspRoad::Sse ? 2 * k : k; }

    int size() const { return size_; }
    DspRoad road() const { return fft_->road(); }

private:
    template <class T, class... Args> friend DspResult makeDspObject(T**, Args&&...);
    SpectrumFft(int size, int windowType, DspRoad road) : size_(size), windowType_(windowType), road_(road) {}
    DspResult setUp();

    int size_;
    int windowType_;
    DspRoad road_;
    RealFft* fft_ = nullptr;
    FloatBuffer window_;
    bool windowOn_ = false;
};

// DSP_PARAM_OUT_OF_RANGE unless isFftSize(size); DSP_NO_MEMORY when the transform or the window cannot be
// made. No object is handed out on failure.
DspResult createSpectrumFft(SpectrumFft** out, int size, int windowType, DspRoad road = defaultDspRoad());
