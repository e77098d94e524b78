/*
 * Looks up the kernel before touching any member, so a refused ratio leaves the old one working.
 */
#include "dsp/src/RateConverter.h"

#include <algorithm>

RateConverter::RateConverter(int channels)
    : kernel_(findRateKernel(1, 1, false)), channels_(std::max(channels, 0)),
      states_(new float[static_cast<size_t>(channels_) * kStateFloats]()) {}

bool RateConverter::setRatio(int inputFactor, int outputFactor, bool replace) {
    if (inputFactor <= 0 || outputFactor <= 0) return false;
    // 6:2 becomes 3:1, while 6:4 stays as it is and finds no kernel.
    if (inputFactor % outputFactor == 0) {
        inputFactor /= outputFactor;
        outputFactor = 1;
    }
    Kernel kernel = findRateKernel(inputFactor, outputFactor, replace);
    if (!kernel) return false;
    // The states keep their values, which the new kernel reads until reset().
    kernel_ = kernel;
    inputFactor_ = inputFactor;
    outputFactor_ = outputFactor;
    replace_ = replace;
    return true;
}

void RateConverter::reset() {
    std::fill_n(states_.get(), static_cast<size_t>(channels_) * kStateFloats, 0.0f);
}
