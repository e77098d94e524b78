// The looping-buffer and wave-device back-ends over real ALSA PCMs. Without a sound card only the "null"
// PCM exists: it takes and gives samples at once, unpaced, so these tests check the whole road (open, prime,
// fifty callbacks, stop, close) and no rates.

#include "ab/src/ds/DirectSoundDevice.h"
#include "ab/src/mme/MmeDevice.h"
#include "platform/audio/AlsaDirectSound.h"
#include "platform/audio/AlsaWave.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct Counter {
    std::atomic<int> blocks{0};
    std::atomic<int> badFrames{0};

    static void callback(AudioIoBlock* block, int, void* data, void*) {
        auto* self = static_cast<Counter*>(data);
        if (block->frames <= 0 || block->output.count <= 0) self->badFrames.fetch_add(1);
        for (int c = 0; c < block->output.count; ++c)
            for (int i = 0; i < block->frames; ++i)
                block->output.buffers[c][i] = (i % 64) < 32 ? 0.25f : -0.25f;
        self->blocks.fetch_add(1);
    }

    bool waitFor(int n) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (blocks.load() < n && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return blocks.load() >= n;
    }
};

const std::vector<platform::alsa::PcmName> nullPcm{{"null", "Null"}};

TEST(AlsaBackends, LoopingBufferDeviceStreamsFiftyBlocksIntoTheNullPcm) {
    auto system = std::make_shared<platform::ds::AlsaDsSystem>(nullPcm, nullPcm);
    const auto outputs = system->outputDevices();
    ASSERT_EQ(outputs.size(), 1u);
    DirectSoundDevice device(system, outputs[0], system->captureDevices(), nullptr);
    EXPECT_EQ(device.name(), "DS Null");
    Counter counter;
    device.setCallback(&Counter::callback, &counter, nullptr);
    CaptureDeviceRecord record;
    record.index = 0;
    ASSERT_EQ(device.setProperty("AudioInDevice", &record, sizeof record), AbOk);
    ASSERT_EQ(device.acquire(true), AbOk);
    EXPECT_EQ(device.outputChannels(), 2);
    EXPECT_EQ(device.captureChannels(), 2);
    ASSERT_EQ(device.prime(true), AbOk);
    EXPECT_TRUE(counter.waitFor(50));
    EXPECT_EQ(device.prime(false), AbOk);
    EXPECT_FALSE(device.isPrimed());
    EXPECT_EQ(counter.badFrames.load(), 0);
    EXPECT_EQ(device.acquire(false), AbOk);
}

TEST(AlsaBackends, WaveDeviceStreamsFiftyBlocksThroughTheNullPcmWithInput) {
    auto system = std::make_shared<platform::wave::AlsaWaveSystem>(nullPcm, nullPcm);
    MmeDevice device(system, 0);
    EXPECT_EQ(device.name(), "MME Null");
    Counter counter;
    device.setCallback(&Counter::callback, &counter, nullptr);
    CaptureDeviceRecord record;
    record.index = 0;
    ASSERT_EQ(device.setProperty("AudioInDevice", &record, sizeof record), AbOk);
    ASSERT_EQ(device.acquire(true), AbOk);
    int32_t frames = 512;
    ASSERT_EQ(device.setProperty("BufferSize", &frames, 4), AbOk);
    ASSERT_EQ(device.prime(true), AbOk);
    EXPECT_TRUE(counter.waitFor(50));
    EXPECT_EQ(device.prime(false), AbOk);
    EXPECT_EQ(counter.badFrames.load(), 0);
    EXPECT_EQ(device.acquire(false), AbOk);
}

} // namespace
