// FFT objects are made and destroyed on several threads at once (each deck makes its own while others
// play): plans are serialised, transforms run side by side, and every object computes the right result.

#include "DspTestObjects.h"

#include "engine/dsp/RealFft.h"
#include "engine/dsp/SpectrumFft.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

TEST(FftPlanning, ObjectsMadeOnManyThreadsAllWork) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t, &failures] {
            const DspRoad road = (t % 2) ? DspRoad::Sse : DspRoad::Generic;
            for (int round = 0; round < 20; ++round) {
                const int n = 256 << ((t + round) % 4);
                SpectrumFft* raw = nullptr;
                if (createSpectrumFft(&raw, n, SpectrumWindowNone, road) != DSP_OK) {
                    ++failures;
                    continue;
                }
                DspPtr<SpectrumFft> fft(raw);
                // A cosine at bin 3 has all its energy there.
                std::vector<float> x(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i)
                    x[static_cast<size_t>(i)] =
                        static_cast<float>(std::cos(2.0 * 3.14159265358979 * 3 * i / n));
                fft->forward(x.data());
                fft->power(x.data());
                const float expected = 0.25f * n * n;
                if (std::fabs(x[static_cast<size_t>(fft->powerIndex(3))] - expected) > 1e-3f * expected ||
                    std::fabs(x[static_cast<size_t>(fft->powerIndex(5))]) > 1e-3f * expected)
                    ++failures;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
