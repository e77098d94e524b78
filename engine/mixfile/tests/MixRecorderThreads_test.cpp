#include "MixRecorderStreams.h"
#include "engine/controls/ControlParameter.h"
#include "engine/mixfile/MixRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A driver steps the recorder with apply on one thread while the GUI thread turns playback and overrides
// on and off and reads what the stepping follows: the lock must keep both views whole.
TEST(MixRecorderThreads, SteppingAndTheGuiShareTheRecorder) {
    TestFolder folder;
    ControlParameter xfader("X-Fader", 5, 0, 255, 0);
    ControlParameter volume("Deck Volume", 102, 2, 255, 0);
    auto recorder = std::make_unique<MixRecorder>();
    recorder->addRecordedParameter(&xfader, true);
    recorder->addRecordedParameter(&volume, true);

    constexpr int blocks = 4000;
    QxmStream stream;
    for (int i = 0; i < blocks; ++i) {
        stream.record(5, 0, 1, i & 0xFF);
        stream.record(102, i & 1, 1, 100);
        stream.marker(0x8012, i, 1);
    }
    QxmFileText file;
    file.version = 1;
    file.length = blocks;
    file.events = stream.bytes;
    ASSERT_TRUE(recorder->load(folder.put("mix.qxm", file.bytes()), nullptr));
    recorder->setPlaying(true);

    std::atomic<bool> done{false};
    std::thread driver([&] {
        int32_t a = 0;
        int32_t b = 0;
        for (int pass = 0; pass < 3; ++pass) {
            while (recorder->step(true, true, &a, &b)) {
                xfader.takeFlags(0, ControlParameter::kEngineFlag);
            }
            recorder->seek(0);
            recorder->setPlaying(true);
        }
        done.store(true);
    });
    bool consistent = true;
    while (!done.load()) {
        recorder->setOverride(5, 0, true);
        recorder->setOverrides(false);
        int32_t deckB = recorder->deckVolume(1);
        int32_t fader = recorder->crossfader();
        consistent = consistent && (deckB == -1 || deckB == 100) && fader >= -1 && fader <= 255 &&
                     recorder->position() <= static_cast<uint32_t>(blocks);
        if (!recorder->isPlaying()) recorder->setPlaying(true);
    }
    driver.join();
    EXPECT_TRUE(consistent);
    // The last pass ran to the end of the mix; the recorder still replays it whole.
    recorder->seek(0);
    int steps = 0;
    while (recorder->step(true, false, nullptr, nullptr))
        ++steps;
    EXPECT_EQ(steps, blocks);
    EXPECT_EQ(recorder->crossfader(), (blocks - 1) & 0xFF);
}

} // namespace
