// The ASIO back-end against a real JACK server: the private server the test fixture started (its name in
// SELVANECX_JACK_SERVER; dummy driver, 44100 Hz, 128-frame periods). The driver is listed, opened, streams
// for a second with callbacks counted against the elapsed time, and closes.

#include "ab/src/PropertyRecords.h"
#include "ab/src/asio/AsioDevice.h"
#include "platform/audio/JackAsioDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace platform::asio;

namespace {

struct Counter {
    std::atomic<int> blocks{0};
    std::atomic<int> frames{0};

    static void callback(AudioIoBlock* block, int, void* data, void*) {
        auto* self = static_cast<Counter*>(data);
        self->frames.store(block->frames);
        for (int c = 0; c < block->output.count; ++c)
            for (int i = 0; i < block->frames; ++i)
                block->output.buffers[c][i] = 0.1f;
        self->blocks.fetch_add(1);
    }
};

std::string serverName() {
    const char* name = std::getenv("SELVANECX_JACK_SERVER");
    return name ? name : "";
}

AbStatus enableOutputs(AsioDevice& device) {
    std::vector<uint8_t> buffer(4 + 2 * 76 + 4);
    const int32_t count = 2;
    std::memcpy(buffer.data(), &count, 4);
    for (int i = 0; i < 2; ++i) {
        AudioPortInfo port;
        port.index = i;
        port.output = 1;
        port.active = 1;
        port.enabled = 1;
        std::memcpy(buffer.data() + 4 + 76 * i, &port, sizeof port);
    }
    return device.setProperty("PortDescription", buffer.data(), static_cast<unsigned>(buffer.size()));
}

TEST(AsioJack, ThePrivateServerStreamsAtItsPeriodRate) {
    const std::string server = serverName();
    ASSERT_FALSE(server.empty()) << "SELVANECX_JACK_SERVER names no server";
    auto drivers = std::make_shared<JackDriverList>(std::vector<std::string>{server});
    const std::vector<std::string> names = drivers->names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], JackDriverList::driverName(server));

    AsioDevice device(drivers, names[0], nullptr);
    Counter counter;
    device.setCallback(&Counter::callback, &counter, nullptr);
    ASSERT_EQ(device.acquire(true), AbOk);
    EXPECT_EQ(device.host().inputChannelCount(), 2);
    EXPECT_EQ(device.host().outputChannelCount(), 2);
    ASSERT_NE(device.outputCodec(), nullptr);
    EXPECT_EQ(device.outputCodec()->type(), AsioFloat32LSB);
    int32_t value = 0;
    unsigned size = 4;
    ASSERT_EQ(device.getProperty("BufferSize", &value, &size), AbOk);
    EXPECT_EQ(value, 128);
    size = 4;
    ASSERT_EQ(device.getProperty("SampleRate", &value, &size), AbOk);
    EXPECT_EQ(value, 44100);
    int32_t refused = 48000;
    EXPECT_EQ(device.setProperty("SampleRate", &refused, 4), AseNoClock);

    ASSERT_EQ(enableOutputs(device), AbOk);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(device.prime(true), AseOk);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int blocks = counter.blocks.load();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(device.prime(false), AseOk);
    const int afterStop = counter.blocks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(counter.blocks.load(), afterStop);
    EXPECT_EQ(counter.frames.load(), 128);

    // The dummy driver keeps time with the clock: 44100 / 128 periods a second.
    const double expected = seconds * 44100.0 / 128.0;
    EXPECT_GT(blocks, expected * 0.5) << blocks << " blocks in " << seconds << " s";
    EXPECT_LT(blocks, expected * 1.5) << blocks << " blocks in " << seconds << " s";
    EXPECT_EQ(device.acquire(false), AbOk);
}

TEST(AsioJack, AServerThatDoesNotAnswerIsNotListed) {
    JackDriverList drivers({"selvanecx-no-such-server"});
    EXPECT_TRUE(drivers.names().empty());
}

} // namespace
