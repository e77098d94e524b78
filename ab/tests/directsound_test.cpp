// The looping-buffer back-end over the simulated sound system: latency and block arithmetic, the timer pass's
// cursor walk and conversions, stopping, failed starts, channel choice and capture.

#include "ab/src/PropertyListeners.h"
#include "ab/src/PropertyRecords.h"
#include "ab/src/ds/DirectSoundDevice.h"
#include "platform/audio/SimDirectSound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

using namespace platform::ds;

namespace {

// A callback that counts blocks and fills every output buffer with a value (channel c gets value + c).
struct Recorder {
    int blocks = 0;
    float value = 0.5f;
    std::vector<float> firstInputs; // the first input buffer's samples of the last block

    static void callback(AudioIoBlock* block, int, void* data, void*) {
        auto* self = static_cast<Recorder*>(data);
        ++self->blocks;
        for (int c = 0; c < block->output.count; ++c)
            for (int i = 0; i < block->frames; ++i)
                block->output.buffers[c][i] = self->value + static_cast<float>(c);
        if (block->input.count > 0)
            self->firstInputs.assign(block->input.buffers[0], block->input.buffers[0] + block->frames);
    }
};

// Counts the "DeviceRemoved" reports of a device, from whatever thread they come.
struct RemovalCounter {
    std::atomic<int> reports{0};
    std::atomic<int> handle{-1};

    static void listener(const char* name, DeviceHandle device, int, void* object) {
        auto* self = static_cast<RemovalCounter*>(object);
        if (std::string(name) != "DeviceRemoved") return;
        self->handle.store(device);
        self->reports.fetch_add(1);
    }
};

SimDsDeviceSpec stereoCard(const std::string& module = "") {
    SimDsDeviceSpec spec;
    spec.info = {"card", "Test Card", module};
    return spec;
}

class DirectSoundTest : public ::testing::Test {
protected:
    void make(SimDsDeviceSpec spec = stereoCard(), std::vector<DsDeviceInfo> captures = {}) {
        system = std::make_shared<SimDsSystem>(std::vector<SimDsDeviceSpec>{spec}, captures);
        device = std::make_unique<DirectSoundDevice>(system, spec.info, captures, nullptr);
        device->setCallback(&Recorder::callback, &recorder, nullptr);
        recorder.blocks = 0;
    }

    int32_t getInt(const char* name) {
        int32_t value = 0;
        unsigned size = 4;
        EXPECT_EQ(device->getProperty(name, &value, &size), AbOk) << name;
        return value;
    }

    AbStatus setInt(const char* name, int32_t value) { return device->setProperty(name, &value, 4); }

    void setPort(const char* property, bool output, int index, bool on) {
        uint8_t buffer[80] = {};
        const int32_t count = 1;
        AudioPortInfo port;
        port.index = index;
        port.output = output ? 1 : 0;
        port.active = on ? 1 : 0;
        port.enabled = on ? 1 : 0;
        std::memcpy(buffer, &count, 4);
        std::memcpy(buffer + 4, &port, sizeof port);
        ASSERT_EQ(device->setProperty(property, buffer, sizeof buffer), AbOk);
    }

    std::shared_ptr<SimDsSystem> system;
    std::unique_ptr<DirectSoundDevice> device;
    Recorder recorder;
};

TEST_F(DirectSoundTest, LatencySetsTheBlockTheTimerPeriodAndTheLatencyBytes) {
    struct Case {
        int32_t rate;
        int32_t written; // -1: the default latency
        int32_t stored, period, block, bytes, readBack;
    };
    const Case cases[] = {
        {44100, -1, 30, 7, 1408, 5292, 35},  // the default
        {44100, 60, 55, 12, 2432, 9702, 60}, // what the pre-listen output writes
        {32000, 13, 8, 2, 384, 1024, 13},    // exactly 256 frames still gets 128 more
        {44100, 3, 2, 1, 128, 352, 7},       // below 128 frames + 5 ms: raised to 128 frames
    };
    for (const Case& c : cases) {
        make();
        ASSERT_EQ(device->acquire(true), AbOk);
        if (c.rate != 44100) {
            ASSERT_EQ(setInt("SampleRate", c.rate), AbOk);
        }
        if (c.written >= 0) {
            ASSERT_EQ(setInt("Latency", c.written), AbOk);
        }
        ASSERT_EQ(device->prime(true), AbOk);
        EXPECT_EQ(device->latencyMs(), c.stored) << c.written;
        EXPECT_EQ(system->timerPeriod(), static_cast<uint32_t>(c.period)) << c.written;
        EXPECT_EQ(device->blockFrames(), c.block) << c.written;
        EXPECT_EQ(device->latencyBytes(), static_cast<uint32_t>(c.bytes)) << c.written;
        EXPECT_EQ(getInt("Latency"), c.readBack) << c.written;
        // Writing back what was read leaves the latency as it is.
        ASSERT_EQ(setInt("Latency", getInt("Latency")), AbOk);
        EXPECT_EQ(device->latencyMs(), c.stored);
        device->prime(false);
    }
    LatencyRange range;
    unsigned size = sizeof range;
    make();
    ASSERT_EQ(device->acquire(true), AbOk);
    ASSERT_EQ(device->getProperty("Latency", &range, &size), AbOk);
    EXPECT_EQ(range.kind, 2);
    EXPECT_EQ(range.minimumMs, 7);
    EXPECT_EQ(range.maximumMs, 97);
    ASSERT_EQ(device->getProperty("SetInLatency", &range, &size), AbOk);
    EXPECT_EQ(range.minimumMs, 2);
    EXPECT_EQ(range.maximumMs, 92);
}

// Whatever is written, the latencies stay within the range the device announces (at 44100 Hz at most 92 ms
// stored, 97 read back) and a stream primed with them exchanges whole blocks within the looping buffer.
TEST_F(DirectSoundTest, LatenciesAreHeldToTheAnnouncedRange) {
    struct Case {
        const char* property;
        int32_t value;
    };
    const Case cases[] = {
        {"Latency", 1000}, {"Latency", 150}, {"Latency", 98}, {"BufferSize", 8192}, {"BufferSize", 4500},
    };
    for (const Case& c : cases) {
        make();
        ASSERT_EQ(device->acquire(true), AbOk);
        ASSERT_EQ(setInt(c.property, c.value), AbOk);
        EXPECT_LE(getInt("Latency"), 97) << c.property << " " << c.value;
        EXPECT_LE(getInt("BufferSize"), 4096) << c.property << " " << c.value;
        ASSERT_EQ(device->prime(true), AbOk);
        ASSERT_EQ(device->latencyMs(), 92) << c.property << " " << c.value;
        ASSERT_LT(device->latencyBytes(), system->outputBuffer()->bytes());
        EXPECT_EQ(device->blockFrames(), 4096);
        // One pass fills the latency and delivers the first block; a cursor a block further on, one more.
        system->fireTimers();
        EXPECT_EQ(recorder.blocks, 1);
        system->outputBuffer()->setCursors(4096 * 4 - 4, 4096 * 4 - 4);
        system->fireTimers();
        EXPECT_EQ(recorder.blocks, 2) << c.property << " " << c.value;
        device->prime(false);
    }
    // The input latency likewise: a capture whose latency fits in its buffer becomes ready.
    for (const Case& c : {Case{"SetInLatency", 1000}, Case{"InBufferSize", 20000}}) {
        make(stereoCard(), {{"mic", "Test Mic", ""}});
        CaptureDeviceRecord record;
        record.index = 0;
        ASSERT_EQ(device->setProperty("AudioInDevice", &record, sizeof record), AbOk);
        ASSERT_EQ(device->acquire(true), AbOk);
        setPort("PortDescription", false, 0, true);
        setPort("PortDescription", false, 1, true);
        ASSERT_EQ(setInt(c.property, c.value), AbOk);
        EXPECT_LE(getInt("SetInLatency"), 92) << c.property;
        ASSERT_EQ(device->prime(true), AbOk);
        EXPECT_LT(device->inputLatencyBytes(), system->captureBuffer()->bytes()) << c.property;
        device->prime(false);
    }
}

// A block size or latency written while the device streams takes effect at the next start: the running
// stream keeps the block and the latency it started with.
TEST_F(DirectSoundTest, ChangesWhileStreamingWaitForTheNextStart) {
    for (const char* property : {"BufferSize", "Latency"}) {
        make();
        ASSERT_EQ(device->acquire(true), AbOk);
        ASSERT_EQ(device->prime(true), AbOk); // 1408-frame blocks, 5292 latency bytes
        system->fireTimers();
        ASSERT_EQ(recorder.blocks, 1); // 1323 frames written, 85 left of the first block
        ASSERT_EQ(setInt(property, property == std::string("Latency") ? 10 : 256), AbOk);
        EXPECT_EQ(device->latencyBytes(), 5292u) << property;
        // 1408 frames more: 85 finish the first block, 1323 go into the second.
        system->outputBuffer()->setCursors(1408 * 4, 1408 * 4);
        system->fireTimers();
        EXPECT_EQ(recorder.blocks, 2) << property;
        EXPECT_EQ(system->outputBuffer()->sample(1408 + 1323 - 1, 0), 16383) << property;
        EXPECT_EQ(system->outputBuffer()->sample(1408 + 1323, 0), 0) << property;
        // The next start takes the new value.
        device->prime(false);
        ASSERT_EQ(device->prime(true), AbOk);
        EXPECT_EQ(device->blockFrames(), 256) << property;
        device->prime(false);
    }
}

// A sound card unplugged while streaming: the device stops exchanging, says it is not primed any more and
// tells the "DeviceRemoved" listener once; stopping it needs no silence, and it can be started again.
TEST_F(DirectSoundTest, ADeviceThatIsGoneIsReportedOnceAndNotPrimed) {
    make();
    PropertyTable listeners;
    RemovalCounter removals;
    setListener(listeners, &RemovalCounter::listener, "DeviceRemoved", 0, &removals);
    device->setListenerTable(&listeners);
    device->setHandle(7);
    ASSERT_EQ(device->acquire(true), AbOk);
    ASSERT_EQ(device->prime(true), AbOk);
    system->fireTimers();
    ASSERT_EQ(recorder.blocks, 1);

    system->outputBuffer()->setGone(true);
    system->outputBuffer()->setCursors(8000, 8000);
    for (int pass = 0; pass < 5; ++pass)
        system->fireTimers();
    EXPECT_EQ(removals.reports.load(), 1);
    EXPECT_EQ(removals.handle.load(), 7);
    EXPECT_EQ(recorder.blocks, 1);
    EXPECT_FALSE(device->isPrimed());
    EXPECT_EQ(system->liveTimers(), 1); // until the owner stops it

    const uint32_t slept = system->sleptMs();
    EXPECT_EQ(device->prime(false), AbOk);
    EXPECT_EQ(system->sleptMs(), slept);
    EXPECT_EQ(system->liveTimers(), 0);
    ASSERT_EQ(device->prime(true), AbOk);
    EXPECT_TRUE(device->isPrimed());
    system->fireTimers();
    EXPECT_EQ(recorder.blocks, 2);
    // Starting again over a device that is still gone: the old stream is let go first.
    system->outputBuffer()->setGone(true);
    system->fireTimers();
    EXPECT_EQ(removals.reports.load(), 2);
    ASSERT_EQ(device->prime(true), AbOk);
    EXPECT_EQ(system->liveTimers(), 1);
    EXPECT_TRUE(device->isPrimed());
    ASSERT_EQ(device->acquire(false), AbOk);
    EXPECT_EQ(system->liveTimers(), 0);
    clearListeners(listeners);
}

TEST_F(DirectSoundTest, TimerPassesMoveWhatTheCursorsAllowAndDeliverWholeBlocks) {
    make();
    ASSERT_EQ(device->acquire(true), AbOk);
    ASSERT_EQ(device->prime(true), AbOk); // 1408-frame blocks, 5292 latency bytes, 16384-byte buffer
    SimDsBuffer* buffer = system->outputBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->playing());
    EXPECT_EQ(buffer->bytes(), 4096u * 4);

    // The first pass delivers a block at once, then writes up to the latency past the write cursor.
    system->fireTimers();
    EXPECT_EQ(recorder.blocks, 1);
    EXPECT_EQ(buffer->sample(0, 0), 16383);    // 0.5 x 32767, truncated
    EXPECT_EQ(buffer->sample(1322, 1), 32767); // 1.5 saturates
    EXPECT_EQ(buffer->sample(1323, 0), 0);     // past the latency: still the cleared buffer
    system->fireTimers();
    EXPECT_EQ(recorder.blocks, 1); // the cursors did not move: nothing to do

    // The cursor moves 1000 bytes (250 frames): 85 frames finish the block, 165 start the next one.
    recorder.value = -2.0f;
    buffer->setCursors(1000, 1000);
    system->fireTimers();
    EXPECT_EQ(recorder.blocks, 2);
    EXPECT_EQ(buffer->sample(1323 + 84, 0), 16383);  // the end of the first block
    EXPECT_EQ(buffer->sample(1323 + 85, 0), -32768); // the second block, saturated
    EXPECT_EQ(buffer->sample(1323 + 249, 1), -32767);
    EXPECT_EQ(buffer->sample(1323 + 250, 0), 0);

    // Near the end of the buffer the write wraps into a second region: 3500 frames from frame 1573 finish
    // block 2, fill block 3 and start block 4, ending at frame (15000 + 5292 - 16384) / 4 = 977.
    buffer->setCursors(15000, 15000);
    recorder.value = 0.25f;
    system->fireTimers();
    EXPECT_EQ(recorder.blocks, 4);
    EXPECT_EQ(buffer->sample(2815, 0), -32768);
    EXPECT_EQ(buffer->sample(2816, 0), 8191);
    EXPECT_EQ(buffer->sample(4095, 1), 32767);
    EXPECT_EQ(buffer->sample(976, 0), 8191);
    EXPECT_EQ(buffer->sample(977, 0), 16383); // beyond the latency: what the first pass left
}

TEST_F(DirectSoundTest, StoppingWritesSilenceThenKillsTheTimerBeforeTheBuffersGo) {
    make();
    ASSERT_EQ(device->acquire(true), AbOk);
    ASSERT_EQ(device->prime(true), AbOk);
    EXPECT_EQ(system->liveTimers(), 1);
    ASSERT_EQ(device->prime(false), AbOk);
    EXPECT_FALSE(device->isPrimed());
    EXPECT_EQ(system->sleptMs(), 4096u / 44 + 10); // 103 ms: one buffer length of silence
    EXPECT_EQ(system->liveTimers(), 0);
    EXPECT_EQ(system->outputBuffer(), nullptr);
    // A pass that comes late finds the device stopped and touches nothing.
    device->onTimer();
    EXPECT_EQ(recorder.blocks, 0);
    EXPECT_EQ(device->acquire(false), AbOk);
}

TEST_F(DirectSoundTest, AFailedStartLeavesTheDeviceStopped) {
    for (int failure = 0; failure < 2; ++failure) {
        make();
        ASSERT_EQ(device->acquire(true), AbOk);
        if (failure == 0) system->setTimerRefused(true);
        if (failure == 1) system->setPlayRefused(true);
        EXPECT_EQ(device->prime(true), AbNoSuchProperty);
        EXPECT_FALSE(device->isPrimed());
        EXPECT_EQ(system->liveTimers(), 0);
        EXPECT_EQ(system->outputBuffer(), nullptr);
        system->setTimerRefused(false);
        system->setPlayRefused(false);
        EXPECT_EQ(device->prime(true), AbOk);
    }
    // Without an active output there is nothing to stream.
    make();
    ASSERT_EQ(device->acquire(true), AbOk);
    setPort("ActiveAudioPort", true, 0, false);
    setPort("ActiveAudioPort", true, 1, false);
    EXPECT_EQ(device->prime(true), AbNoSuchProperty);
    EXPECT_FALSE(device->isPrimed());
}

TEST_F(DirectSoundTest, ChannelsFollowTheCapsTheModuleNameAndWhatTheBufferTakes) {
    struct Case {
        bool emulated;
        int hw3d;
        const char* module;
        bool refuseExtensible;
        int32_t channels;
    };
    const Case cases[] = {
        {false, 4, "card.sys", false, 4}, {true, 4, "card.sys", false, 2},  {false, 3, "card.sys", false, 2},
        {false, 4, "card.vxd", false, 2}, {false, 4, "CARD.VXD", false, 2}, {false, 4, "card.Vxd", false, 4},
        {false, 4, ".vxd", false, 4},     {false, 4, "card.sys", true, 2},
    };
    for (const Case& c : cases) {
        SimDsDeviceSpec spec = stereoCard(c.module);
        spec.caps.emulated = c.emulated;
        spec.caps.maxHw3DStreamingBuffers = c.hw3d;
        spec.refuseExtensible = c.refuseExtensible;
        make(spec);
        ASSERT_EQ(device->acquire(true), AbOk) << c.module;
        EXPECT_EQ(device->outputChannels(), c.channels) << c.module << " " << c.refuseExtensible;
    }
    // A card without 16-bit stereo buffers is no device; one that makes no buffer has no channels.
    SimDsDeviceSpec mono = stereoCard();
    mono.caps.secondaryStereo = false;
    make(mono);
    EXPECT_EQ(device->acquire(true), AbNoSuchDevice);
    SimDsDeviceSpec broken = stereoCard();
    broken.refuseBuffers = true;
    make(broken);
    EXPECT_EQ(device->acquire(true), AbNoSuchProperty);
    EXPECT_EQ(device->outputChannels(), 0);
    EXPECT_FALSE(device->isAcquired());

    // Four channels with all four ports active ask for the extensible format and its speaker mask.
    SimDsDeviceSpec quad = stereoCard();
    quad.caps.maxHw3DStreamingBuffers = 4;
    make(quad);
    ASSERT_EQ(device->acquire(true), AbOk);
    setPort("PortDescription", true, 2, true);
    setPort("PortDescription", true, 3, true);
    EXPECT_EQ(device->speakerMask(), 0x33u);
    ASSERT_EQ(device->prime(true), AbOk);
    ASSERT_NE(system->outputBuffer(), nullptr);
    EXPECT_EQ(system->outputBuffer()->format().channels, 4);
    EXPECT_TRUE(system->outputBuffer()->format().extensible);
    EXPECT_EQ(system->outputBuffer()->format().channelMask, 0x33u);
}

TEST_F(DirectSoundTest, CaptureStreamsOnlyWithAnActiveInputAndWaitsForItsLatency) {
    const std::vector<DsDeviceInfo> captures{{"mic", "Test Mic", ""}};
    make(stereoCard(), captures);
    CaptureDeviceRecord record;
    record.index = 0;
    ASSERT_EQ(device->setProperty("AudioInDevice", &record, sizeof record), AbOk);
    ASSERT_EQ(device->acquire(true), AbOk);
    EXPECT_EQ(device->captureChannels(), 2);
    CaptureDeviceRecord active;
    unsigned size = sizeof active;
    ASSERT_EQ(device->getProperty("ActiveAudioInDevice", &active, &size), AbOk);
    EXPECT_STREQ(active.name, "DS Test Mic");

    // The input ports start inactive: no capture buffer.
    ASSERT_EQ(device->prime(true), AbOk);
    EXPECT_EQ(system->captureBuffer(), nullptr);
    device->prime(false);

    setPort("PortDescription", false, 0, true);
    ASSERT_EQ(device->prime(true), AbOk);
    SimDsCaptureBuffer* capture = system->captureBuffer();
    ASSERT_NE(capture, nullptr);
    EXPECT_TRUE(capture->capturing());
    // Sized from the capture channels: 4096 stereo frames.
    EXPECT_EQ(capture->bytes(), 4096u * 4);
    EXPECT_EQ(device->inputLatencyBytes(), 8820u); // 50 ms of stereo frames

    // Until the capture cursor passes the input latency, passes move nothing and call nobody.
    capture->setCursor(8000);
    system->fireTimers();
    EXPECT_EQ(recorder.blocks, 0);
    for (uint32_t frame = 0; frame < 2000; ++frame)
        capture->setSample(frame, 0, static_cast<int16_t>(frame));
    capture->setCursor(8820 + 4);
    system->fireTimers();
    EXPECT_EQ(recorder.blocks, 1);
    // The second block is read from the start of the capture ring.
    system->outputBuffer()->setCursors(1408 * 4, 1408 * 4);
    capture->setCursor(8820 + 1408 * 4 + 4);
    system->fireTimers();
    ASSERT_EQ(recorder.blocks, 2);
    ASSERT_EQ(recorder.firstInputs.size(), 1408u);
    EXPECT_FLOAT_EQ(recorder.firstInputs[0], 0.0f);
    EXPECT_FLOAT_EQ(recorder.firstInputs[1000], 1000.0f / 32767.0f);

    // Index -1 selects no capture device and is accepted.
    record.index = -1;
    EXPECT_EQ(device->setProperty("AudioInDevice", &record, sizeof record), AbOk);
    size = sizeof active;
    ASSERT_EQ(device->getProperty("ActiveAudioInDevice", &active, &size), AbOk);
    EXPECT_EQ(active.index, -1);
    EXPECT_STREQ(active.name, "no device");
    EXPECT_TRUE(device->isPrimed()); // reopened as it was
}

TEST_F(DirectSoundTest, PropertiesNameTheDeviceAndItsPorts) {
    make(stereoCard(), {{"mic", "Test Mic", ""}});
    char name[64] = {};
    unsigned size = sizeof name;
    ASSERT_EQ(device->getProperty("DeviceName", name, &size), AbOk);
    EXPECT_STREQ(name, "DS Test Card");
    DeviceDescription description;
    size = sizeof description;
    ASSERT_EQ(device->getProperty("DeviceDescription", &description, &size), AbOk);
    EXPECT_EQ(description.driverType, DriverTypeDirectSound);
    int32_t rate = 0;
    size = 4;
    EXPECT_EQ(device->getProperty("SampleRate", &rate, &size), AbNotReady); // closed

    CaptureDeviceRecord record;
    record.index = 0;
    ASSERT_EQ(device->setProperty("AudioInDevice", &record, sizeof record), AbOk);
    ASSERT_EQ(device->acquire(true), AbOk);
    std::vector<uint8_t> ports(portListBytes(4));
    size = static_cast<unsigned>(ports.size());
    ASSERT_EQ(device->getProperty("PortDescription", ports.data(), &size), AbOk);
    AudioPortInfo input, output;
    std::memcpy(&input, ports.data() + 4, sizeof input);
    std::memcpy(&output, ports.data() + 4 + 2 * sizeof(AudioPortInfo), sizeof output);
    EXPECT_STREQ(input.name, "DS Test Card,");
    EXPECT_EQ(input.active, 0);
    EXPECT_STREQ(output.name, "DS Test Card");
    EXPECT_EQ(output.active, 1);
    EXPECT_EQ(output.enabled, 1);
}

} // namespace

namespace {

// With the timer on its own thread: passes run while the test moves the cursors, and stopping ends them
// before the buffers go (run under ThreadSanitizer).
TEST(DirectSoundThreads, TimerThreadPassesEndBeforeTheBuffersAreReleased) {
    SimDsDeviceSpec spec;
    spec.info = {"card", "Threaded", ""};
    auto system = std::make_shared<SimDsSystem>(std::vector<SimDsDeviceSpec>{spec});
    system->setManualTimers(false);
    DirectSoundDevice device(system, spec.info, {}, nullptr);
    Recorder recorder;
    device.setCallback(&Recorder::callback, &recorder, nullptr);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(device.acquire(true), AbOk);
        ASSERT_EQ(device.prime(true), AbOk);
        SimDsBuffer* buffer = system->outputBuffer();
        ASSERT_NE(buffer, nullptr);
        for (uint32_t cursor = 0; cursor < 200000; cursor += 400) {
            buffer->setCursors(cursor, cursor);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_EQ(device.prime(false), AbOk);
        EXPECT_EQ(system->liveTimers(), 0);
        ASSERT_EQ(device.acquire(false), AbOk);
    }
}

// Latency and block size written on the control thread while the timer thread runs its passes: the passes
// keep the values of their start (run under ThreadSanitizer).
TEST(DirectSoundThreads, LatencyWritesWhileStreamingDoNotReachTheRunningPasses) {
    SimDsDeviceSpec spec;
    spec.info = {"card", "Threaded", ""};
    auto system = std::make_shared<SimDsSystem>(std::vector<SimDsDeviceSpec>{spec});
    system->setManualTimers(false);
    DirectSoundDevice device(system, spec.info, {}, nullptr);
    Recorder recorder;
    device.setCallback(&Recorder::callback, &recorder, nullptr);
    ASSERT_EQ(device.acquire(true), AbOk);
    ASSERT_EQ(device.prime(true), AbOk);
    SimDsBuffer* buffer = system->outputBuffer();
    ASSERT_NE(buffer, nullptr);
    for (int32_t i = 0; i < 500; ++i) {
        const int32_t latency = 10 + i % 80;
        const int32_t frames = 128 * (1 + i % 30);
        EXPECT_EQ(device.setProperty("Latency", &latency, 4), AbOk);
        EXPECT_EQ(device.setProperty("BufferSize", &frames, 4), AbOk);
        buffer->setCursors(static_cast<uint32_t>(i) * 400, static_cast<uint32_t>(i) * 400);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_EQ(device.prime(false), AbOk);
    ASSERT_EQ(device.acquire(false), AbOk);
}

// The loss found on the timer thread while the control thread changes listeners, as the device manager
// does, under the manager's listener lock (run under ThreadSanitizer).
TEST(DirectSoundThreads, ALossFoundOnTheTimerThreadReachesTheListener) {
    SimDsDeviceSpec spec;
    spec.info = {"card", "Threaded", ""};
    auto system = std::make_shared<SimDsSystem>(std::vector<SimDsDeviceSpec>{spec});
    system->setManualTimers(false);
    DirectSoundDevice device(system, spec.info, {}, nullptr);
    PropertyTable listeners;
    std::mutex lock;
    RemovalCounter removals;
    device.setListenerTable(&listeners);
    device.setListenerLock(&lock);
    ASSERT_EQ(device.acquire(true), AbOk);
    ASSERT_EQ(device.prime(true), AbOk);
    SimDsBuffer* buffer = system->outputBuffer();
    ASSERT_NE(buffer, nullptr);
    {
        std::lock_guard<std::mutex> hold(lock);
        setListener(listeners, &RemovalCounter::listener, "DeviceRemoved", 0, &removals);
    }
    buffer->setGone(true);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (removals.reports.load() == 0 && std::chrono::steady_clock::now() < end) {
        {
            std::lock_guard<std::mutex> hold(lock);
            setListener(listeners, &RemovalCounter::listener, "Other", 0, &removals);
            setListener(listeners, nullptr, "Other", 0, nullptr);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    EXPECT_EQ(removals.reports.load(), 1);
    EXPECT_FALSE(device.isPrimed());
    ASSERT_EQ(device.prime(false), AbOk);
    EXPECT_EQ(removals.reports.load(), 1);
    ASSERT_EQ(device.acquire(false), AbOk);
    std::lock_guard<std::mutex> hold(lock);
    clearListeners(listeners);
}

} // namespace
