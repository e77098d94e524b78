// Counts every allocation made through operator new while the key-lock stretcher works on the audio
// thread: processing, ratio changes across every hop and resets must make none. The replaced operator
// new lives in this test program only.

#include "CountingAllocator.h"
#include "VocoderFeed.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

TEST(VocoderRealTime, TheCounterSeesAllocations) {
    EXPECT_GE(allocationsDuring([] { delete new int(1); }), 1);
}

TEST(VocoderRealTime, StretchingAllocatesNothing) {
    const StereoSignal music = musicLike(44100 * 20, 2);
    for (DspRoad road : {DspRoad::Generic, DspRoad::Sse}) {
        VocoderFeed feed(music.left.data(), music.right.data(), music.frames(), 1.0f, road);
        ASSERT_TRUE(feed.ok());
        float l[128], r[128];
        bool rendered = true;
        const long count = allocationsDuring([&] {
            for (float ratio : {1.0f, 0.25f, 0.5f, 0.8f, 1.25f, 1.7f, 2.0f, 3.0f, 4.2f, 1.0f}) {
                for (int b = 0; b < 300; ++b)
                    rendered = feed.renderBlock(ratio, l, r) && rendered;
                feed.restart(feed.playPosition() / 2); // a seek
            }
        });
        EXPECT_TRUE(rendered);
        EXPECT_EQ(count, 0);
    }
}

} // namespace
