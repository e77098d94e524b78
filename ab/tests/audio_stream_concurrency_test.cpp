// The device thread never waits for a configuration call: a busy stream answers with silence at once.

#include "support/StreamDoubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

// A client whose calls can be held up where the test says.
class HeldClient : public TestClient {
public:
    void process(float* const* inputs, float* const* outputs, int inCount, int outCount,
                 int frames) override {
        entered.store(true);
        if (holdProcess) release.wait();
        TestClient::process(inputs, outputs, inCount, outCount, frames);
        processed.fetch_add(1);
    }
    void sampleRateChanged(float rate) override {
        inRateChange.store(true);
        if (holdRateChange) release.wait();
        TestClient::sampleRateChanged(rate);
    }

    std::shared_future<void> release;
    bool holdProcess = false;
    bool holdRateChange = false;
    std::atomic<bool> entered{false};
    std::atomic<bool> inRateChange{false};
    std::atomic<int> processed{0};
};

void waitFor(const std::atomic<bool>& flag) {
    while (!flag.load())
        std::this_thread::yield();
}

} // namespace

TEST(AudioStreamConcurrency, BlocksDuringARateChangeAreSilent) {
    HeldClient client;
    client.output = [](int64_t, int) { return 0.5f; };
    std::promise<void> go;
    client.release = go.get_future().share();
    client.holdRateChange = true;
    TestEngine engine(client);
    engine.setResamplingEnabled(true);

    std::thread gui([&] { engine.setDeviceSampleRate(88200); });
    waitFor(client.inRateChange);
    DeviceBuffers in(441), out(441, 9.0f);
    for (int i = 0; i < 10; ++i)
        engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 441);
    EXPECT_EQ(out.left, std::vector<float>(441, 0.0f));
    EXPECT_EQ(client.processed.load(), 0);
    go.set_value();
    gui.join();
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 441);
    EXPECT_EQ(client.processed.load(), 1);
    EXPECT_EQ(out.left[100], 0.5f);
}

// One block is inside the client and a configuration call waits for the lock: a further block does not wait
// behind either of them.
TEST(AudioStreamConcurrency, ABlockWhileTheLockIsWantedIsSilent) {
    HeldClient client;
    client.output = [](int64_t, int) { return 0.5f; };
    std::promise<void> go;
    client.release = go.get_future().share();
    client.holdProcess = true;
    TestEngine engine(client);

    std::thread device([&] {
        DeviceBuffers in(128), out(128);
        engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 128);
    });
    waitFor(client.entered);
    std::atomic<bool> configured{false};
    std::thread gui([&] {
        engine.setBlockMode(true, 128, true);
        configured.store(true);
    });
    DeviceBuffers in(128), out(128, 9.0f);
    for (int i = 0; i < 10; ++i)
        engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 128);
    EXPECT_EQ(out.left, std::vector<float>(128, 0.0f));
    EXPECT_FALSE(configured.load());
    EXPECT_EQ(client.processed.load(), 0);
    go.set_value();
    device.join();
    gui.join();
    EXPECT_TRUE(configured.load());
    EXPECT_EQ(client.processed.load(), 1);
}

// Configuration and blocks at full speed on two threads; once the configuration settles the client is heard.
TEST(AudioStreamConcurrency, ConfigurationWhileStreaming) {
    TestClient client({44100});
    client.output = [](int64_t, int) { return 0.25f; };
    TestEngine engine(client);
    engine.setResamplingEnabled(true);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, heard{0};
    std::thread device([&] {
        DeviceBuffers in(1024), out(1024);
        int frames = 100;
        while (!stop.load()) {
            frames = frames * 7 % 1000 + 1;
            engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, frames);
            blocks.fetch_add(1);
            if (out.left[static_cast<size_t>(frames - 1)] == 0.25f) heard.fetch_add(1);
        }
    });
    // A configuration that converts makes a second of buffers for 32 channels, slow under the sanitizers: the
    // conversions come once each, block mode is switched where the rates are equal.
    engine.setBlockMode(true, 128, true);
    const int rates[] = {88200, 48000, 96000, 44100, 44100};
    for (int round = 0; round < 5; ++round) {
        engine.setDeviceSampleRate(rates[round]);
        if (round == 4) engine.setBlockMode(true, 128, false);
        engine.suspend(true);
        engine.setClipping(round % 2 == 0);
        engine.suspend(false);
        engine.setOverloadProtection(round % 2 == 1, 99);
        const int seen = blocks.load();
        while (blocks.load() < seen + 8)
            std::this_thread::yield();
    }
    const int heardBefore = heard.load();
    while (heard.load() < heardBefore + 3)
        std::this_thread::yield();
    stop.store(true);
    device.join();
    EXPECT_TRUE(engine.isRunning());
}
