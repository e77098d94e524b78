// The ASIO device and host over the simulated driver: buffer creation (the stereo pair), delivered lists
// and conversion by the real sample type, the stop handshake, the message table, rates, latency, clocks
// and the control panel.

#include "ab/src/PropertyRecords.h"
#include "ab/src/asio/AsioDevice.h"
#include "platform/audio/SimAsioDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace platform::asio;

namespace {

// Drives AsioDevice through a driver list whose one entry is built from a SimAsioSpec, and checks
// what the driver was asked to create and what reaches the callback. make() builds the list and
// the device, acquire(true) loads the driver, and prime(true) creates the buffers and starts it
// until prime(false). Switches are stepped by the test with runSwitches, or come from the driver's
// own thread when the spec is threaded. The recorder notes the shape of each delivered block and
// fills its outputs with a constant. driver() dereferences the loaded driver, so it is used only
// after a successful acquire.
struct Recorder {
    std::atomic<int> blocks{0};
    float value = 0.5f;
    // Written by the driver's thread while the test reads them.
    std::atomic<int> inputCount{-1};
    std::atomic<int> outputCount{-1};
    std::vector<int32_t> outputPorts;
    float firstInput = 0;

    static void callback(AudioIoBlock* block, int, void* data, void*) {
        auto* self = static_cast<Recorder*>(data);
        self->inputCount = block->input.count;
        self->outputCount = block->output.count;
        self->outputPorts.assign(block->output.ports, block->output.ports + block->output.count);
        if (block->input.count > 0) self->firstInput = block->input.buffers[0][0];
        for (int c = 0; c < block->output.count; ++c)
            for (int i = 0; i < block->frames; ++i)
                block->output.buffers[c][i] = self->value;
        // Counted last, so a test that sees the new count also sees what was stored above for that
        // block.
        self->blocks.fetch_add(1);
    }
};

class AsioTest : public ::testing::Test {
protected:
    void make(SimAsioSpec spec = {}) {
        // The old device goes first, while the list it was made with is still held here. The
        // recorder is not reset, so its block count runs on from one device to the next unless the
        // test clears it.
        device.reset();
        drivers = std::make_shared<SimAsioDriverList>();
        drivers->add("Sim ASIO", spec);
        device = std::make_unique<AsioDevice>(drivers, "Sim ASIO", nullptr);
        device->setCallback(&Recorder::callback, &recorder, nullptr);
    }
    SimAsioDriver& driver() { return *drivers->loaded(); }

    // Packs a port list as the property expects it: a four-byte count, one 76-byte record for each
    // index, and four more bytes that stay zero. For {0, 1} that makes 4 + 152 + 4 = 160 bytes.
    // The active and enabled flags both carry the same value, whichever property is set.
    AbStatus setPorts(const char* property, bool output, std::initializer_list<int> indexes, bool on) {
        std::vector<uint8_t> buffer(4 + 76 * indexes.size() + 4);
        const auto count = static_cast<int32_t>(indexes.size());
        std::memcpy(buffer.data(), &count, 4);
        size_t at = 4;
        for (int index : indexes) {
            AudioPortInfo port;
            port.index = index;
            port.output = output ? 1 : 0;
            port.active = on;
            port.enabled = on;
            std::memcpy(buffer.data() + at, &port, sizeof port);
            at += sizeof port;
        }
        return device->setProperty(property, buffer.data(), static_cast<unsigned>(buffer.size()));
    }
    // Reads a four-byte property. A failed read is reported with the property's name but does not
    // end the test.
    int32_t getInt(const char* name) {
        int32_t value = -1;
        unsigned size = 4;
        EXPECT_EQ(device->getProperty(name, &value, &size), AbOk) << name;
        return value;
    }

    std::shared_ptr<SimAsioDriverList> drivers;
    std::unique_ptr<AsioDevice> device;
    Recorder recorder;
};

TEST_F(AsioTest, AStereoPairIsAlwaysCompleteAndOnlyRequestedChannelsGetBuffers) {
    make();
    ASSERT_EQ(device->acquire(true), AbOk);
    // Only output 1 is switched off, so output 0 stays active. With two outputs the driver is
    // still asked for both, which is why two buffers are expected below although both inputs are
    // off.
    ASSERT_EQ(setPorts("ActiveAudioPort", true, {1}, false), AbOk);
    ASSERT_EQ(setPorts("ActiveAudioPort", false, {0, 1}, false), AbOk);
    ASSERT_EQ(device->prime(true), AseOk);
    ASSERT_EQ(driver().createdCount(), 2);
    EXPECT_FALSE(driver().created()[0].isInput);
    EXPECT_EQ(driver().created()[0].channel, 0);
    EXPECT_EQ(driver().created()[1].channel, 1);
    ASSERT_EQ(device->prime(false), AseOk);

    SimAsioSpec four;
    // With four outputs the missing half of the pair is not added: switching output 1 off really
    // leaves it without a buffer.
    four.outputs = 4;
    make(four);
    ASSERT_EQ(device->acquire(true), AbOk);
    ASSERT_EQ(setPorts("ActiveAudioPort", true, {1}, false), AbOk);
    ASSERT_EQ(device->prime(true), AseOk);
    EXPECT_EQ(driver().createdCount(), 3); // two inputs and output 0
}

TEST_F(AsioTest, SwitchesHandTheDeliveredChannelsToTheCallbackConvertedByTheirRealType) {
    struct Case {
        AsioSampleType type;
        // Output and input bytes are listed separately because the two directions need not mirror
        // each other: for AsioInt16LSB, 0.5 is written as 0xFF 0x3F, while 0x00 0x40 is read back
        // as 0.5.
        std::vector<uint8_t> half; // the first output sample for 0.5
        std::vector<uint8_t> input;
        float inputValue;
    };
    const Case cases[] = {
        {AsioInt16LSB, {0xFF, 0x3F}, {0x00, 0x40}, 0.5f},
        {AsioInt32LSB, {0x80, 0xFF, 0xFF, 0x3F}, {0x00, 0x00, 0x00, 0x40}, 0.5f},
        {AsioInt32MSB, {0x3F, 0xFF, 0xFF, 0xFF}, {0xC0, 0x00, 0x00, 0x00}, -0.5f},
        {AsioFloat32LSB, {0x00, 0x00, 0x00, 0x3F}, {0x00, 0x00, 0x80, 0x3E}, 0.25f},
        {AsioFloat64LSB, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}, {0, 0, 0, 0, 0, 0, 0xF0, 0xBF}, -1.0f},
        {AsioInt32LSB24, {0xFF, 0xFF, 0x3F, 0x00}, {0x00, 0x00, 0x40, 0x00}, 0.5f},
    };
    for (const Case& c : cases) {
        SimAsioSpec spec;
        spec.type = c.type;
        make(spec);
        ASSERT_EQ(device->acquire(true), AbOk);
        ASSERT_NE(device->outputCodec(), nullptr);
        EXPECT_EQ(device->outputCodec()->type(), c.type);
        ASSERT_EQ(setPorts("EnableAudioPort", true, {0, 1}, true), AbOk);
        // Input 1 is left disabled on purpose. It still gets a buffer, so four are created below,
        // but the callback is handed one input only: buffers follow the active ports, delivery
        // follows the enabled ones.
        ASSERT_EQ(setPorts("EnableAudioPort", false, {0}, true), AbOk);
        ASSERT_EQ(device->prime(true), AseOk);
        ASSERT_EQ(driver().createdCount(), 4);
        // What the driver captured into input 0's first half.
        const AsioBufferInfo& in = driver().created()[0];
        ASSERT_TRUE(in.isInput);
        driver().runSwitches(1); // the first switch clears every half, then runs as a steady one
        // Index 1 is the half that the second switch delivers. The bytes go in after the first
        // switch, since its clearing would wipe them out.
        std::memcpy(in.buffers[1], c.input.data(), c.input.size());
        driver().runSwitches(1);
        EXPECT_EQ(recorder.blocks.load(), 2);
        EXPECT_EQ(recorder.inputCount.load(), 1);
        EXPECT_EQ(recorder.outputCount.load(), 2);
        EXPECT_EQ(recorder.outputPorts, (std::vector<int32_t>{0, 1}));
        EXPECT_FLOAT_EQ(recorder.firstInput, c.inputValue) << c.type;
        // Inputs come first in the created list, so entry 2 is output 0 after the two inputs.
        const AsioBufferInfo& out = driver().created()[2];
        EXPECT_EQ(std::memcmp(out.buffers[1], c.half.data(), c.half.size()), 0) << c.type;
        ASSERT_EQ(device->prime(false), AseOk);
        // The recorder outlives the device, and the next case again expects exactly two blocks.
        recorder.blocks = 0;
    }
    // A type the codec does not know gives no conversion, but the callback runs.
    SimAsioSpec odd;
    odd.type = static_cast<AsioSampleType>(40);
    make(odd);
    ASSERT_EQ(device->acquire(true), AbOk);
    EXPECT_EQ(device->outputCodec(), nullptr);
}

TEST_F(AsioTest, StoppingWaitsForTheDriversLastSwitchAndEnablingRearmsWithoutAStop) {
    SimAsioSpec spec;
    spec.threaded = true;
    make(spec);
    ASSERT_EQ(device->acquire(true), AbOk);
    ASSERT_EQ(device->prime(true), AseOk);
    // One deadline of five seconds covers both waiting loops, so a driver thread that stalls
    // cannot hang the test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (recorder.blocks.load() < 5 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(recorder.blocks.load(), 5);
    EXPECT_EQ(recorder.outputCount.load(), 0); // nothing delivered yet
    // Ports are enabled while the stream runs. The blocks that follow must carry both outputs,
    // without the test stopping and priming the device again.
    ASSERT_EQ(setPorts("EnableAudioPort", true, {0, 1}, true), AbOk);
    const int seen = recorder.blocks.load();
    while (recorder.blocks.load() < seen + 5 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(device->isPrimed());
    ASSERT_EQ(device->prime(false), AseOk);
    EXPECT_FALSE(driver().started());
    EXPECT_EQ(recorder.outputCount.load(), 2);
    // Read after prime(false) has returned. A switch still running at that moment would raise the
    // count during the sleep and fail the comparison.
    const int after = recorder.blocks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(recorder.blocks.load(), after);
}

TEST_F(AsioTest, MessagesRatesLatencyAndClocks) {
    // The device is not acquired yet: the host answers messages without a loaded driver.
    make();
    struct Case {
        int32_t selector, value, answer;
    };
    // Rows are selector, value and expected answer. For selector 1 the answer depends on the
    // value: {1, 2} gives 1 and {1, 4} gives 0.
    const Case messages[] = {{1, 2, 1}, {1, 4, 0}, {1, 9, 0}, {1, 10, 1}, {2, 0, 2}, {4, 0, 0},
                             {5, 0, 1}, {6, 0, 1}, {7, 0, 1}, {8, 0, 1},  {9, 0, 0}, {11, 0, 0}};
    for (const Case& m : messages)
        EXPECT_EQ(device->host().handleMessage(m.selector, m.value), m.answer)
            << m.selector << " " << m.value;

    ASSERT_EQ(device->acquire(true), AbOk);
    EXPECT_EQ(getInt("SampleRate"), 44100);
    int32_t rate = 96000;
    // A refused rate returns the driver's error and leaves the rate in force as it was.
    EXPECT_EQ(device->setProperty("SampleRate", &rate, 4), AseNoClock);
    EXPECT_EQ(getInt("SampleRate"), 44100);
    rate = 48000;
    EXPECT_EQ(device->setProperty("SampleRate", &rate, 4), AseOk);
    EXPECT_EQ(getInt("SampleRate"), 48000);

    EXPECT_EQ(getInt("Latency"), 2); // 128 frames at 48000 Hz, truncated
    driver().setOutputLatency(0);
    EXPECT_EQ(getInt("Latency"), 2); // the last positive latency
    EXPECT_EQ(getInt("BufferSize"), 64);

    unsigned size = 0;
    int flag = 0;
    ASSERT_EQ(device->getPropertyInfo("ClockList", &size, &flag), AbOk);
    // A four-byte count followed by one 132-byte clock record, so the record is copied from offset
    // 4 below.
    EXPECT_EQ(size, 132u + 4);
    EXPECT_EQ(flag, 0);
    std::vector<uint8_t> clocks(size);
    ASSERT_EQ(device->getProperty("ClockList", clocks.data(), &size), AbOk);
    ClockRecord clock;
    std::memcpy(&clock, clocks.data() + 4, sizeof clock);
    EXPECT_STREQ(clock.name, "Internal");
    // One hundred bytes cannot hold the 136 the list needs, and the read is refused.
    size = 100;
    EXPECT_EQ(device->getProperty("ClockList", clocks.data(), &size), AbNotReady);

    // A multi-record port query is answered silently with nothing filled.
    std::vector<uint8_t> two(4 + 2 * 76, 0xEE);
    const int32_t count = 2;
    std::memcpy(two.data(), &count, 4);
    size = static_cast<unsigned>(two.size());
    EXPECT_EQ(device->getProperty("PortDescription", two.data(), &size), AbOk);
    EXPECT_EQ(two[4], 0xEE);
}

TEST_F(AsioTest, ReadingTheControlPanelReopensTheDeviceAndReportsAResetRequest) {
    SimAsioSpec spec;
    spec.requestResetOnPanel = true;
    make(spec);
    ASSERT_EQ(device->acquire(true), AbOk);
    ASSERT_EQ(device->prime(true), AseOk);
    // Taken after acquire, so the difference below counts only the load made by reading the
    // property.
    int loads = drivers->loads();
    int32_t value = -1;
    unsigned size = 4;
    // This read has side effects: it closes and loads the driver again, primes the device if it
    // was primed before, and clears the pending reset request after reporting it as 1.
    ASSERT_EQ(device->getProperty("ControlPanel", &value, &size), AbOk);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(drivers->loads(), loads + 1); // reopened
    EXPECT_TRUE(device->isPrimed());
    EXPECT_FALSE(device->host().resetRequested());

    SimAsioSpec quiet;
    // Without a reset request the value is 0, yet the driver is loaded again all the same. The
    // device was not primed before, so it must not come back primed.
    make(quiet);
    ASSERT_EQ(device->acquire(true), AbOk);
    loads = drivers->loads();
    size = 4;
    ASSERT_EQ(device->getProperty("ControlPanel", &value, &size), AbOk);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(drivers->loads(), loads + 1);
    EXPECT_FALSE(device->isPrimed());
}

TEST_F(AsioTest, AFailedLoadLeavesTheDeviceClosed) {
    SimAsioSpec broken;
    broken.refuseInit = true;
    make(broken);
    EXPECT_EQ(device->acquire(true), AseNotPresent);
    EXPECT_FALSE(device->isAcquired());
    // Priming needs an acquired device and fails with the device's own status, not with one from
    // the driver.
    EXPECT_EQ(device->prime(true), AbNotReady);
    AsioDevice missing(drivers, "No Such Driver", nullptr);
    EXPECT_EQ(missing.acquire(true), AseNotPresent);
}

TEST_F(AsioTest, ADriverThatDoesNotStartLeavesTheDeviceStoppedWithoutBuffers) {
    SimAsioSpec spec;
    spec.refuseStart = true;
    make(spec);
    ASSERT_EQ(device->acquire(true), AbOk);
    EXPECT_EQ(device->prime(true), AseHwMalfunction);
    EXPECT_FALSE(device->isPrimed());
    // The driver stays loaded after the failed start, so it can still be asked. The buffers
    // created for the attempt must be gone from both the driver and the host.
    EXPECT_EQ(driver().createdCount(), 0);
    EXPECT_EQ(device->host().createdBuffers(), 0);
    // Stopping a stream that never ran is no error, and closing works.
    EXPECT_EQ(device->prime(false), AbOk);
    EXPECT_EQ(device->acquire(false), AbOk);
}

} // namespace
