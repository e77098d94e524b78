#pragma once
// Rational sample-rate conversion with short fixed filters, for the small ratios in which a device rate and
// the audio layer's rate meet: 1:1, 2:1, 1:2, 3:1, 1:3, 3:2, 2:3, 4:3, 3:4, 4:1 and 1:4 (input:output). The
// converter holds the kernel of its ratio and a state of six floats per channel; one kernel call converts one
// channel's block, in groups of inputFactor samples that each give outputFactor results. Each ratio has a
// kernel that replaces the destination samples and one that adds to them.
//
// Threads: one at a time. The audio stream sets the ratio and resets on the GUI thread under its lock and
// runs the kernels on the device thread inside the same lock. A kernel allocates nothing, takes no lock and
// divides nothing. Owns its channel states.

#include <memory>

class RateConverter {
public:
    static constexpr int kStateFloats = 6;

    // Converts inputCount samples of source into destination: inputCount x outputFactor / inputFactor
    // results when inputCount is a multiple of inputFactor. A trailing part of a group gives the results
    // that its samples complete and leaves the state as it was; the group position counts from the start of
    // every call.
    using Kernel = void (*)(const float* source, float* destination, int inputCount, float* state);

    // Starts at 1:1 with the adding kernel, states zero. Throws std::bad_alloc when the states cannot be had.
    explicit RateConverter(int channels);
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;
    RateConverter(RateConverter&&) = default;
    RateConverter& operator=(RateConverter&&) = default;

    // Output rate = input rate x outputFactor / inputFactor. A pair whose inputFactor is a multiple of its
    // outputFactor is first reduced to (inputFactor / outputFactor, 1); no other reduction takes place. The
    // kernel of the pair is installed, replacing or adding; a pair without a kernel changes nothing (false).
    bool setRatio(int inputFactor, int outputFactor, bool replace);
    // Every channel state back to zero.
    void reset();

    Kernel kernel() const { return kernel_; }
    int inputFactor() const { return inputFactor_; }
    int outputFactor() const { return outputFactor_; }
    bool replaces() const { return replace_; }
    int channels() const { return channels_; }
    float* state(int channel) { return states_.get() + channel * kStateFloats; }

    // One channel's block through the current kernel.
    void convert(int channel, const float* source, float* destination, int inputCount) {
        kernel_(source, destination, inputCount, state(channel));
    }

private:
    Kernel kernel_;
    int inputFactor_ = 1;
    int outputFactor_ = 1;
    bool replace_ = false;
    int channels_;
    std::unique_ptr<float[]> states_;
};

// The kernel of one ratio (as given, without reduction) and variant; null for a pair without one.
RateConverter::Kernel findRateKernel(int inputFactor, int outputFactor, bool replace);
