// Counts every allocation made through operator new while the audio-thread operations run: they must make
// none. The replaced operator new lives in this test program only.

#include "CountingAllocator.h"
#include "DspTestObjects.h"
#include "support/DeckStretchFeed.h"
#include "support/TestSignals.h"

#include "engine/dsp/Correlator.h"
#include "engine/dsp/MarkerList.h"
#include "engine/dsp/MarkerStretcher.h"
#include "engine/dsp/OnsetAnalyzer.h"
#include "engine/dsp/SpectrumFft.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// The other tests expect a count of 0, which proves something only if the counter really sees
// allocations, both direct ones and those a container makes.
TEST(RealTime, TheCounterSeesAllocations) {
    EXPECT_GE(allocationsDuring([] { delete new int(1); }), 1);
    std::vector<float> grown;
    EXPECT_GE(allocationsDuring([&] { grown.resize(1000); }), 1);
}

TEST(RealTime, StretchingAllocatesNothing) {
    // The music is made before counting starts, as its vectors allocate. It is 20 seconds at 44.1
    // kHz and serves all four combinations of road and grid.
    const StereoSignal music = musicLike(44100 * 20, 2);
    for (DspRoad road : {DspRoad::Generic, DspRoad::Sse}) {
        for (bool grid : {false, true}) {
            DeckStretchFeed feed(music.left.data(), music.right.data(), music.frames(), grid, road);
            ASSERT_TRUE(feed.ok());
            float l[128], r[128];
            // Failures are gathered in a flag and checked after the counted region, so that no
            // test macro runs inside it. The render call stands before the && so that every block
            // is rendered even after one has failed.
            bool rendered = true;
            const long count = allocationsDuring([&] {
                for (float rate : {1.0f, 0.5f, 0.8f, 1.25f, 2.0f, 3.0f}) {
                    for (int b = 0; b < 1000; ++b)
                        rendered = feed.renderBlock(rate, l, r) && rendered;
                    feed.restart(feed.playPosition() / 2); // a seek resets both objects
                }
                // Finishing the analysis is part of the counted work.
                feed.analyzer()->finish();
            });
            EXPECT_TRUE(rendered);
            EXPECT_EQ(count, 0) << "grid " << grid;
        }
    }
}

TEST(RealTime, FftObjectsAllocateNothingWhileTheyWork) {
    for (DspRoad road : {DspRoad::Generic, DspRoad::Sse}) {
        SpectrumFft* s = nullptr;
        Correlator* c = nullptr;
        ASSERT_EQ(createSpectrumFft(&s, 4096, SpectrumWindowBlackman, road), DSP_OK);
        ASSERT_EQ(createCorrelator(&c, 2048, road), DSP_OK);
        // Ownership passes to the smart pointers before the counted part, so creation is not
        // counted and destruction comes after it.
        DspPtr<SpectrumFft> spectrum(s);
        DspPtr<Correlator> correlator(c);
        std::vector<float> x = musicLike(4096, 3).left;
        const long count = allocationsDuring([&] {
            spectrum->forward(x.data());
            spectrum->inverse(x.data());
            // The inverse turned the buffer back into a signal, so a new forward transform is
            // needed before power can read a spectrum.
            spectrum->forward(x.data());
            spectrum->power(x.data());
            // The second piece starts 100 samples later and ends at 1124, well inside the 4096
            // samples. peakLag then searches the result this call leaves in the object.
            correlator->correlate(x.data(), x.data() + 100, 1024, 1024);
            correlator->peakLag(511, 0, 511);
        });
        EXPECT_EQ(count, 0);
    }
}

} // namespace
