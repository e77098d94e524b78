// The generic road's real FFT: FFTW 2 in single precision, estimate-only plans, executed out of place.

#include "engine/dsp/FftPlannerLock.h"
#include "engine/dsp/FloatBuffer.h"
#include "engine/dsp/RealFftBackends.h"

#include <cstring>
#include <srfftw.h>

// The float buffers are handed to FFTW as fftw_real arrays, so a double-precision build must fail
// here rather than misread them.
static_assert(sizeof(fftw_real) == sizeof(float), "the single-precision FFTW 2 is required");

namespace {

class GenericRealFft final : public RealFft {
public:
    explicit GenericRealFft(int size) : RealFft(size, DspRoad::Generic) {}

    ~GenericRealFft() override {
        std::lock_guard<std::mutex> lock(fftPlannerMutex());
        // A plan is null when setUp failed before or while making it.
        if (forwardPlan_) rfftw_destroy_plan(forwardPlan_);
        if (inversePlan_) rfftw_destroy_plan(inversePlan_);
    }

    DspResult setUp() {
        if (!in_.allocate(size()) || !out_.allocate(size())) return DSP_NO_MEMORY;
        // This lock ends when setUp returns, before makeDspObject deletes a failed object. The
        // destructor takes the same non-recursive mutex, so holding it any longer would deadlock.
        std::lock_guard<std::mutex> lock(fftPlannerMutex());
        forwardPlan_ = rfftw_create_plan(size(), FFTW_REAL_TO_COMPLEX, FFTW_ESTIMATE);
        inversePlan_ = rfftw_create_plan(size(), FFTW_COMPLEX_TO_REAL, FFTW_ESTIMATE);
        return forwardPlan_ && inversePlan_ ? DSP_OK : DSP_NO_MEMORY;
    }

    void forward(const float* in, float* out) override { run(forwardPlan_, in, out); }
    void inverse(const float* in, float* out) override { run(inversePlan_, in, out); }

private:
    // Out-of-place plans may not see the same array twice, and the caller's may be shared.
    void run(rfftw_plan plan, const float* in, float* out) {
        const size_t bytes = sizeof(float) * static_cast<size_t>(size());
        // Copying through in_ and out_ also lets the caller pass one array as both input and
        // output. Nothing is scaled here: inverse after forward gives size() times the original
        // samples.
        std::memcpy(in_.data(), in, bytes);
        rfftw_one(plan, in_.data(), out_.data());
        std::memcpy(out, out_.data(), bytes);
    }

    FloatBuffer in_;
    FloatBuffer out_;
    rfftw_plan forwardPlan_ = nullptr;
    rfftw_plan inversePlan_ = nullptr;
};

} // namespace

DspResult createGenericRealFft(RealFft** out, int size) {
    // makeDspObject needs the concrete type to construct it and call setUp; fft stays null on
    // failure, and so does the caller's pointer.
    GenericRealFft* fft = nullptr;
    DspResult result = makeDspObject(&fft, size);
    *out = fft;
    return result;
}
