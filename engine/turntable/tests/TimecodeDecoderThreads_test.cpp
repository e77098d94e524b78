/*
 * A second thread polls the decoder's getters and clears the statistics on every 64th pass, while
 * the test thread steps the rig; decoding must still end in Tracking.
 */
#include "support/TimecodeRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The user interface reads the statistics and clears them while the worker decodes.
TEST(TimecodeDecoderThreads, StatisticsAreReadAndClearedWhileDecoding) {
    TimecodeRig rig = constantRig(1.0);
    std::atomic<bool> done{false};
    std::thread ui([&] {
        float sum = 0.0f;
        int clears = 0;
        while (!done.load()) {
            TimecodeDecoder& d = rig.decoder();
            sum += d.quality() + d.readRate() + d.errorRate();
            sum += static_cast<float>(d.readsTotal() + d.errorsTotal() + d.bitCount() + d.state());
            sum += d.isSwapped() || d.isPhaseFixed() ? 1.0f : 0.0f;
            if (++clears % 64 == 0) d.clearStatistics();
        }
        EXPECT_GE(sum, 0.0f);
    });
    // 600 blocks of 128 frames are about 1.74 s of record, enough to lock on before the final
    // state check.
    for (int i = 0; i < 600; ++i)
        rig.step();
    done.store(true);
    ui.join();
    EXPECT_EQ(rig.decoder().state(), TimecodeDecoder::Tracking);
}
