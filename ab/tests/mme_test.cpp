// The wave-device back-end over the simulated wave system: the format probe, buffer and latency arithmetic,
// the stream loop (one callback per finished buffer, saturated output, input conversion), the play position
// and the failures of opening.

#include "ab/src/PropertyRecords.h"
#include "ab/src/mme/MmeDevice.h"
#include "platform/audio/SimWave.h"
#include "platform/msgbox/MessageBoxBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

using namespace platform::wave;

namespace {

// The client end of the stream. The device calls callback on its stream thread while the test
// thread reads the results, so the counters are atomic; inputs is a plain vector and may be read
// only once completeOne has returned and no further buffer has been completed.
struct Recorder {
    std::atomic<int> blocks{0};
    std::atomic<float> value{0.5f};
    std::atomic<int> frames{0};
    std::vector<float> inputs; // first input channel of the last block (written on the stream thread)

    // The data pointer is the recorder that make registers. Each channel gets value times its
    // number counted from one, so a value of 0.75 puts 0.75 on the first channel and 1.5 on the
    // second: the channels can be told apart, and the second one also exercises saturation.
    static void callback(AudioIoBlock* block, int, void* data, void*) {
        auto* self = static_cast<Recorder*>(data);
        for (int c = 0; c < block->output.count; ++c)
            for (int i = 0; i < block->frames; ++i)
                block->output.buffers[c][i] = self->value.load() * static_cast<float>(c + 1);
        // Copied at the length of the block, not of the input buffer, so a test can also see what
        // lies behind the converted frames. Without input ports the previous contents stay.
        if (block->input.count > 0)
            self->inputs.assign(block->input.buffers[0], block->input.buffers[0] + block->frames);
        self->frames.store(block->frames);
        // Counted last, so that whoever sees the new count also sees the frames and inputs stored
        // for that block.
        self->blocks.fetch_add(1);
    }
};

class MmeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Message boxes are answered with Ok at once and their texts kept in order of appearance,
        // so an open failure neither blocks the run nor goes unnoticed.
        previous = platform::setMessageBoxBackend([this](const platform::MessageBoxRequest& request) {
            messages.push_back(request.text);
            return platform::MessageBoxAnswer::Ok;
        });
    }
    void TearDown() override {
        // The device has to go first. The recorder is declared after it and would otherwise be
        // destroyed before it, leaving the callback pointer dangling, and a message raised while
        // closing should still reach the fixture's backend.
        device.reset();
        platform::setMessageBoxBackend(previous);
    }

    void make(SimWaveDeviceSpec out = {"Card", {44100, 48000}, 2},
              std::vector<SimWaveDeviceSpec> ins = {{"Mic", {44100, 48000}, 2}}) {
        // A test may call this repeatedly: the new device is constructed before the assignment
        // destroys the old one. The result is not yet acquired and has no capture device selected,
        // both of which are left to the test.
        system = std::make_shared<SimWaveSystem>(std::vector<SimWaveDeviceSpec>{out}, ins);
        device = std::make_unique<MmeDevice>(system, 0);
        device->setCallback(&Recorder::callback, &recorder, nullptr);
    }

    int32_t getInt(const char* name) {
        // Starts at -1 so that a read which fills in nothing does not pass for zero. The check
        // below is an EXPECT because ASSERT macros cannot be used in a function that returns a
        // value.
        int32_t value = -1;
        unsigned size = 4;
        EXPECT_EQ(device->getProperty(name, &value, &size), AbOk) << name;
        return value;
    }
    AbStatus setInt(const char* name, int32_t value) { return device->setProperty(name, &value, 4); }
    AbStatus selectCapture(int32_t index) {
        CaptureDeviceRecord record;
        record.index = index;
        return device->setProperty("AudioInDevice", &record, sizeof record);
    }

    // Completes one output buffer and waits until the stream thread has written it again.
    void completeOne() {
        // Taken before the buffer is completed: the stream thread may write again at once, and a
        // count read afterwards could already include that write, so the wait would be for one
        // write too many.
        const int writes = system->writes();
        ASSERT_TRUE(system->completeOutput());
        ASSERT_TRUE(system->waitForWrites(writes + 1));
    }

    platform::MessageBoxBackend previous;
    std::vector<std::string> messages;
    std::shared_ptr<SimWaveSystem> system;
    std::unique_ptr<MmeDevice> device;
    Recorder recorder;
};

TEST_F(MmeTest, ProbeFindsRatesInOrderAndTakesAnyChannelCountAsStereo) {
    // The card lists its rates out of order and they come back ascending. Sixteen channels are
    // reported as two, whereas the six of the next card are kept.
    make({"Card", {192000, 8000, 44100, 96000}, 16});
    ASSERT_EQ(device->acquire(true), AbOk);
    EXPECT_EQ(device->sampleRates(), (std::vector<int32_t>{8000, 44100, 96000, 192000}));
    EXPECT_EQ(device->outputChannels(), 2);

    make({"Card", {44100}, 6});
    ASSERT_EQ(device->acquire(true), AbOk);
    EXPECT_EQ(device->outputChannels(), 6);

    // With one output channel no port is active or enabled.
    make({"Mono", {44100}, 1});
    ASSERT_EQ(device->acquire(true), AbOk);
    std::vector<uint8_t> ports(portListBytes(1));
    unsigned size = static_cast<unsigned>(ports.size());
    ASSERT_EQ(device->getProperty("PortDescription", ports.data(), &size), AbOk);
    AudioPortInfo port;
    // The port list is a four-byte count followed by the records. The record is copied out because
    // offset 4 of a byte array need not be aligned for the struct.
    std::memcpy(&port, ports.data() + 4, sizeof port);
    EXPECT_STREQ(port.name, "MME Mono 1");
    EXPECT_EQ(port.active, 0);
    EXPECT_EQ(port.enabled, 0);
}

TEST_F(MmeTest, BufferLengthsAndLatenciesConvertByTheRate) {
    make();
    ASSERT_EQ(device->acquire(true), AbOk);
    EXPECT_EQ(getInt("Latency"), 92); // 4096 frames at 44100 Hz, truncated
    struct Case {
        const char* property;
        int32_t written;
        const char* readAs;
        int32_t read;
    };
    // The rows run in order on one device. Zero or negative latencies count as one millisecond,
    // which is 44.1 frames and truncates to 44; 100 ms give 4410 frames and 50 ms give 2205, which
    // read back as exactly 50. A size of zero becomes one frame, and a huge one is cut to the
    // maximum.
    const Case cases[] = {
        {"BufferSize", 0, "BufferSize", 1},
        {"BufferSize", 512, "BufferSize", 512},
        {"InBufferSize", 0, "InBufferSize", 1},
        {"Latency", 0, "BufferSize", 44},
        {"Latency", -20, "BufferSize", 44},
        {"Latency", 100, "BufferSize", 4410},
        {"SetInLatency", 50, "InBufferSize", 2205},
        {"SetInLatency", 50, "SetInLatency", 50},
        {"BufferSize", 1 << 30, "BufferSize", MmeDevice::maxBufferFrames},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(setInt(c.property, c.written), AbOk) << c.property;
        EXPECT_EQ(getInt(c.readAs), c.read) << c.property << " " << c.written;
        EXPECT_TRUE(device->isAcquired()); // reopened
    }
}

TEST_F(MmeTest, EveryFinishedBufferGetsOneCallbackAndItsOutputSaturated) {
    make();
    ASSERT_EQ(device->acquire(true), AbOk);
    ASSERT_EQ(setInt("BufferSize", 256), AbOk);
    ASSERT_EQ(device->prime(true), AbOk);
    EXPECT_TRUE(device->isPrimed());
    EXPECT_EQ(system->writes(), 2); // two buffers of silence queued
    recorder.value = 0.75f;         // channel 0: 0.75, channel 1: 1.5
    completeOne();
    EXPECT_EQ(recorder.blocks.load(), 1);
    EXPECT_EQ(recorder.frames.load(), 256);
    std::vector<int16_t> written = system->lastWritten();
    // 256 frames of two interleaved channels.
    ASSERT_EQ(written.size(), 512u);
    // 0.75 x 32767 is 24575.25 and the fraction is dropped; 1.5 lies beyond full scale and stops
    // at the largest 16-bit value.
    EXPECT_EQ(written[0], 24575);
    EXPECT_EQ(written[1], 32767);
    recorder.value = -0.75f;
    completeOne();
    completeOne();
    EXPECT_EQ(recorder.blocks.load(), 3);
    written = system->lastWritten();
    // The last frame of the buffer. Truncation goes toward zero here too, while saturation reaches
    // -32768, one step further than the positive side.
    EXPECT_EQ(written[510], -24575);
    EXPECT_EQ(written[511], -32768);

    // The play position: samples played less one buffer per finished buffer.
    system->setPosition(3 * 256 + 100);
    // Three buffers have finished, so 3 x 256 = 768 frames are taken off the 868 the system
    // reports.
    EXPECT_EQ(getInt("PlayPosition"), 100);
    system->setPositionFails(true);
    int32_t position = -1;
    unsigned size = 4;
    // A failed position query still writes the value: it goes from -1 to 0.
    EXPECT_EQ(device->getProperty("PlayPosition", &position, &size), AbListEmpty);
    EXPECT_EQ(position, 0);

    ASSERT_EQ(device->prime(false), AbOk);
    EXPECT_FALSE(device->isPrimed());
    EXPECT_FALSE(system->outputOpen());
    // The size is passed by pointer and may have been changed by the previous call, so it is set
    // again.
    size = 4;
    EXPECT_EQ(device->getProperty("PlayPosition", &position, &size), AbNotReady);
}

TEST_F(MmeTest, InputIsConvertedOnlyAsFarAsTheInputBufferHolds) {
    make();
    ASSERT_EQ(selectCapture(0), AbOk);
    ASSERT_EQ(device->acquire(true), AbOk);
    ASSERT_EQ(setInt("BufferSize", 512), AbOk);
    ASSERT_EQ(setInt("InBufferSize", 128), AbOk);
    EXPECT_EQ(device->inputChannels(), 2);
    ASSERT_EQ(device->prime(true), AbOk);
    EXPECT_TRUE(system->inputOpen());
    EXPECT_EQ(system->queuedInputs(), 2);
    // The input has to be complete before the output buffer is, since finishing the output is what
    // triggers the callback that picks it up. 16384 of 32768 arrives as 0.5.
    ASSERT_TRUE(system->completeInput(16384));
    completeOne();
    // The block has the output's 512 frames although the input buffer holds only 128; the
    // remaining frames are silent.
    ASSERT_EQ(recorder.inputs.size(), 512u);
    EXPECT_FLOAT_EQ(recorder.inputs[0], 0.5f);
    EXPECT_FLOAT_EQ(recorder.inputs[127], 0.5f);
    EXPECT_FLOAT_EQ(recorder.inputs[128], 0.0f);
    EXPECT_EQ(system->queuedInputs(), 2); // handed back
    ASSERT_EQ(device->prime(false), AbOk);
    EXPECT_FALSE(system->inputOpen());
}

TEST_F(MmeTest, OpenFailuresAreShownAndOnlyTheOutputOneStopsTheStream) {
    make();
    ASSERT_EQ(selectCapture(0), AbOk);
    ASSERT_EQ(device->acquire(true), AbOk);
    // The first argument selects the output side when true and the input side when false; the
    // second says whether opening is refused.
    system->setOpenRefused(true, true);
    EXPECT_EQ(device->prime(true), AbNotReady);
    EXPECT_FALSE(device->isPrimed());
    ASSERT_EQ(messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the message is left open.
    EXPECT_EQ(messages[0].rfind("Could not open MME output device !\n", 0), 0u);

    system->setOpenRefused(true, false);
    system->setOpenRefused(false, true);
    // The status reports the input failure even though the stream is running, so a caller cannot
    // take AbNotReady to mean that nothing was started.
    EXPECT_EQ(device->prime(true), AbNotReady);
    EXPECT_TRUE(device->isPrimed()); // the output streams on
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].rfind("Could not open MME input device !\n", 0), 0u);
    completeOne();
    EXPECT_EQ(recorder.blocks.load(), 1);
    EXPECT_EQ(device->acquire(false), AbOk);
    EXPECT_FALSE(device->isPrimed());
}

TEST_F(MmeTest, CaptureSelectionAndPortRules) {
    make();
    // There is a single capture device, so 0 is the only valid index. Selection works before the
    // device is acquired.
    EXPECT_EQ(selectCapture(-1), AbListEmpty);
    EXPECT_EQ(selectCapture(5), AbListEmpty);
    EXPECT_EQ(device->setProperty("AudioInDevice", nullptr, 0), AbOk);
    ASSERT_EQ(selectCapture(0), AbOk);
    CaptureDeviceRecord active;
    unsigned size = sizeof active;
    ASSERT_EQ(device->getProperty("ActiveAudioInDevice", &active, &size), AbOk);
    EXPECT_EQ(active.index, 0);
    EXPECT_STREQ(active.name, "MME Mic");

    ASSERT_EQ(device->acquire(true), AbOk);
    // Two records: accepted, nothing filled.
    std::vector<uint8_t> two(4 + 2 * sizeof(AudioPortInfo), 0xEE);
    const int32_t count = 2;
    std::memcpy(two.data(), &count, 4);
    size = static_cast<unsigned>(two.size());
    EXPECT_EQ(device->getProperty("PortDescription", two.data(), &size), AbOk);
    // The 0xEE fill behind the count is still there, which shows that no record was written.
    EXPECT_EQ(two[4], 0xEE);
    // ActiveAudioPort changes nothing on this back-end.
    uint8_t one[80] = {};
    const int32_t single = 1;
    AudioPortInfo port;
    port.index = 0;
    port.output = 1;
    std::memcpy(one, &single, 4);
    std::memcpy(one + 4, &port, sizeof port);
    // The request is accepted, yet the port read back below is still active and enabled.
    EXPECT_EQ(device->setProperty("ActiveAudioPort", one, sizeof one), AbOk);
    size = sizeof one;
    ASSERT_EQ(device->getProperty("PortDescription", one, &size), AbOk);
    std::memcpy(&port, one + 4, sizeof port);
    EXPECT_EQ(port.active, 1);
    EXPECT_EQ(port.enabled, 1);
    // Stream description: every port counted, entries for the streamed ones.
    unsigned bytes = 0;
    int flag = 0;
    ASSERT_EQ(device->getPropertyInfo("StreamDescription", &bytes, &flag), AbOk);
    // Two output channels of the card and two of the selected microphone make four.
    EXPECT_EQ(bytes, streamDescriptionBytes(4));
}

} // namespace
