// The SSE road's real FFT: FFTW3f computes it; this layer keeps the packed layout the SSE road's callers
// work in (re 0, re N/2, then re/im pairs), which is the r2c output with the Nyquist real moved to place 1.

#include "engine/dsp/FftPlannerLock.h"
#include "engine/dsp/RealFftBackends.h"

#include <cstring>
#include <fftw3.h>

namespace {

class SseRealFft final : public RealFft {
public:
    explicit SseRealFft(int size) : RealFft(size, DspRoad::Sse) {}

    ~SseRealFft() override {
        std::lock_guard<std::mutex> lock(fftPlannerMutex());
        if (forwardPlan_) fftwf_destroy_plan(forwardPlan_);
        if (inversePlan_) fftwf_destroy_plan(inversePlan_);
        fftwf_free(real_);
        fftwf_free(spectrum_);
    }

    DspResult setUp() {
        const int n = size();
        std::lock_guard<std::mutex> lock(fftPlannerMutex());
        real_ = fftwf_alloc_real(static_cast<size_t>(n));
        spectrum_ = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
        if (!real_ || !spectrum_) return DSP_NO_MEMORY;
        forwardPlan_ = fftwf_plan_dft_r2c_1d(n, real_, spectrum_, FFTW_ESTIMATE);
        inversePlan_ = fftwf_plan_dft_c2r_1d(n, spectrum_, real_, FFTW_ESTIMATE);
        return forwardPlan_ && inversePlan_ ? DSP_OK : DSP_NO_MEMORY;
    }

    void forward(const float* in, float* out) override {
        const int n = size();
        std::memcpy(real_, in, bytes(n));
        fftwf_execute(forwardPlan_);
        const float* packed = reinterpret_cast<const float*>(spectrum_);
        std::memcpy(out, packed, bytes(n));
        out[1] = packed[n];
    }

    void inverse(const float* in, float* out) override {
        const int n = size();
        float* packed = reinterpret_cast<float*>(spectrum_);
        std::memcpy(packed, in, bytes(n));
        packed[n] = in[1];
        packed[1] = 0.0f;
        packed[n + 1] = 0.0f;
        fftwf_execute(inversePlan_); // c2r overwrites its input: the packed copy is ours
        std::memcpy(out, real_, bytes(n));
    }

private:
    static size_t bytes(int n) { return sizeof(float) * static_cast<size_t>(n); }

    float* real_ = nullptr;
    fftwf_complex* spectrum_ = nullptr;
    fftwf_plan forwardPlan_ = nullptr;
    fftwf_plan inversePlan_ = nullptr;
};

} // namespace

DspResult createSseRealFft(RealFft** out, int size) {
    SseRealFft* fft = nullptr;
    DspResult result = makeDspObject(&fft, size);
    *out = fft;
    return result;
}
