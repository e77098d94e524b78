// The engine while a simulated sound card streams on its own thread at the pace of the real clock: the
// control thread reroutes, mutes, reshapes and stops the device and a MIDI thread feeds input, all at once.

#include "support/DeviceDoubles.h"

#include "ab/src/DeviceFunctions.h"
#include "ab/src/DeviceManager.h"
#include "ab/src/ds/DirectSoundDevice.h"
#include "ab/src/sim/SimMidiSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Runs streaming devices on their own threads and checks that blocks keep coming while other
// threads work on the engine, and that none come after a shutdown. CountingClient fills its
// outputs, drains the MIDI of each block and counts what it gets in atomics, which the test thread
// polls through waitForCalls. Tests of the shutdown read a counter once the closing call has
// returned, wait, and compare it again. The last test uses no fixture, so it sets up and clears
// its own environment.
class CountingClient : public AudioClient {
public:
    void process(float* const*, float* const* outputs, int, int outCount, int frames) override {
        for (int c = 0; c < outCount; ++c)
            for (int i = 0; i < frames; ++i)
                outputs[c][i] = 0.5f;
        // Also writes through the mapped buffers, so that the routing is used on the streaming
        // thread while the control thread changes it. An entry may be null, hence the check.
        float* const* mapped = mapOutputBuffers(outputs, outCount);
        if (mapped[0]) mapped[0][0] = 0.25f;
        MidiEvent event;
        int offset = 0, next = -1;
        // When an event is due at offset it is taken and the same offset is asked again, as
        // several may share it. When none is left there, next holds the offset of the following
        // event, or a negative number if there is none. With a single event at frame 10, the
        // offset goes 0, 10, 10 and then below zero. An event past this block ends the loop too.
        while (offset >= 0 && offset < frames) {
            if (engine()->nextMidiEvent(offset, &event, MidiEventAny, &next)) {
                events.fetch_add(1);
                continue;
            }
            offset = next;
        }
        // The parameter hides the member of the same name, so this-> is needed to reach the total.
        this->frames.fetch_add(frames);
        // Raised last, so a thread that has seen this call counted also sees its frames and
        // events.
        calls.fetch_add(1);
    }
    // The one rate taken is 44100, so a device running at 48000 reaches this client only through
    // resampling.
    bool supportsSampleRate(float rate) override { return rate == 44100.0f; }
    void getInputChannelName(int, std::string&) override {}
    void getOutputChannelName(int, std::string&) override {}
    int inputChannelCount() override { return 0; }
    int outputChannelCount() override { return 2; }
    void sampleRateChanged(float) override {}
    void onShortMessage(const MidiEvent*) override { live.fetch_add(1); }

    std::atomic<int> calls{0};
    std::atomic<int> events{0};
    std::atomic<int> live{0};
    std::atomic<int64_t> frames{0};
};

// Waits until the total number of calls since the client was made reaches atLeast, so a caller
// that wants new calls adds them to the count it has just read. Gives up after thirty seconds,
// which turns a stalled stream into a failed assertion instead of a hang.
bool waitForCalls(const CountingClient& client, int atLeast) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (client.calls.load() < atLeast) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class EngineConcurrencyTest : public SimDevicesTest {
protected:
    void SetUp() override {
        SimDevicesTest::SetUp();
        // With this pacing the simulated cards produce blocks by themselves, and no test here
        // steps them with runBlocks.
        SimAudioSystem::instance().setPacing(SimPacing::RealClock);
    }
};

TEST_F(EngineConcurrencyTest, ControlAndMidiThreadsWorkWhileTheDeviceStreams) {
    CountingClient client;
    client.setResamplingEnabled(true);
    client.setBlockMode(true, 128, true);
    ASSERT_TRUE(client.open(nullptr));
    AudioEngine& engine = *client.engine();
    const int midiOn[] = {1};
    engine.setMidiPorts(engine.currentMidiDevice(), midiOn, 1, false);
    const DeviceHandle device = handleOf("DS Simulated Output");
    ASSERT_TRUE(engine.acquireDevice(device, true));
    const int ports[] = {0, 1};
    engine.setChannelPorts(device, ports, 2, true);
    engine.setLatency(device, 8); // blocks of 256 frames, about 6 ms
    ASSERT_TRUE(engine.primeDevice(device, true));
    ASSERT_TRUE(waitForCalls(client, 5));

    std::atomic<bool> done{false};
    std::thread midi([&] {
        for (int i = 0; !done.load(); ++i) {
            // The mask keeps the second byte within the 0 to 127 that MIDI data allows: at i = 128
            // it starts again from 0.
            SimMidiSystem::instance().receive(0, {0x90, static_cast<uint8_t>(i & 0x7F), 100});
            SimMidiSystem::instance().receive(0, {0xF8});
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    for (int round = 0; round < 20; ++round) {
        // Even rounds route the channels straight, {0, 1}, and odd rounds cross them, {1, 0}.
        const int swapped[] = {round & 1, 1 - (round & 1)};
        engine.setChannelPorts(device, swapped, 2, true);
        engine.setChannelMuted(true, 0, round % 3 == 0);
        client.suspend(true);
        client.suspend(false);
        if (round % 5 == 0) {
            // Reshapes the stream: the device stops and starts around it.
            engine.setSampleRate(device, round % 10 == 0 ? 48000 : 44100);
        }
        const int before = client.calls.load();
        // Two calls rather than one: a call already under way when the count was read may have
        // begun before the changes of this round, but the one after it cannot have.
        ASSERT_TRUE(waitForCalls(client, before + 2)) << round;
    }
    done.store(true);
    midi.join();
    // MIDI has two roads to the client, live through onShortMessage and timed through the blocks,
    // and both must have carried something.
    EXPECT_GT(client.live.load(), 0);
    EXPECT_GT(client.events.load(), 0);

    // Once the engine is closed its client hears nothing more.
    client.close();
    const int calls = client.calls.load();
    // Long enough for several blocks of about 6 ms to show up if the device were still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(client.calls.load(), calls);
    EXPECT_EQ(abIsPrimed(device), 0);
}

TEST_F(EngineConcurrencyTest, DestroyingTheManagerStopsEveryStreamingDevice) {
    ASSERT_EQ(abCreateDeviceManager(0x10001, nullptr), AbOk);
    // Declared here so that the counters outlive the streams, which hold plain pointers to them.
    std::atomic<int> blocks[2] = {0, 0};
    int slot = 0;
    for (const char* name : {"DS Simulated Output", "MME Simulated Output"}) {
        const DeviceHandle device = handleOf(name);
        ASSERT_EQ(abAcquire(device, true), AbOk);
        const int32_t frames = 256;
        abSetProperty("BufferSize", device, &frames, 4);
        abSetDeviceCallback(
            device,
            [](AudioIoBlock*, int, void* counter, void*) {
                static_cast<std::atomic<int>*>(counter)->fetch_add(1);
            },
            &blocks[slot++], nullptr);
        ASSERT_EQ(abPrime(device, true), AbOk);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((blocks[0].load() < 5 || blocks[1].load() < 5) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(blocks[0].load(), 5);
    ASSERT_GE(blocks[1].load(), 5);
    abDestroyDeviceManager();
    // Read only after the manager is gone: blocks that arrive during the destruction are allowed,
    // later ones are not.
    const int seen[2] = {blocks[0].load(), blocks[1].load()};
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(blocks[0].load(), seen[0]);
    EXPECT_EQ(blocks[1].load(), seen[1]);
}

// The program's own road to the simulated devices: SELVANECX_AUDIO=sim lists the real back-ends over their
// simulated system layers, a looping-buffer "DS " device first among the sound cards, and that device plays
// at the pace of the real clock. The measure is loose: a loaded machine may delay the timer thread.
TEST(SimulatedSystem, FirstSoundCardIsADirectSoundDevicePlayingAtTheRealClocksPace) {
    useFamilies({});
    SimAudioSystem::instance().reset();
    SimMidiSystem::instance().reset();
    // Set before the client opens, because opening is what builds the device list.
    ASSERT_EQ(setenv("SELVANECX_AUDIO", "sim", 1), 0);
    {
        CountingClient client;
        ASSERT_TRUE(client.open(nullptr));
        AudioEngine& engine = *client.engine();
        ASSERT_FALSE(engine.audioDevices().empty());
        const DeviceHandle device = engine.audioDevices().front();
        std::string name;
        ASSERT_EQ(engine.getDeviceName(device, name), AbOk);
        EXPECT_EQ(name, "DS Simulated Output");
        BackendDevice* backend = nullptr;
        // Engine handles do not show the back-end's class, so the device is looked up in the
        // manager by its handle and its type checked.
        for (const auto& each : abDeviceManager()->devices())
            if (each->handle() == device) backend = each.get();
        ASSERT_NE(dynamic_cast<DirectSoundDevice*>(backend), nullptr);

        ASSERT_TRUE(engine.acquireDevice(device, true));
        const int ports[] = {0, 1};
        engine.setChannelPorts(device, ports, 2, true);
        ASSERT_TRUE(engine.primeDevice(device, true));
        // The measure starts once blocks are flowing, so that the start of the stream does not
        // count as lost time.
        ASSERT_TRUE(waitForCalls(client, 2));
        const auto start = std::chrono::steady_clock::now();
        const int64_t first = client.frames.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const int64_t played = client.frames.load() - first;
        // Uses the time that really passed, since the sleep may overrun. For exactly half a second
        // 22050 frames are expected, and anything between 11025 and 44100 passes.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double expected = 44100.0 * seconds;
        EXPECT_GT(played, 0.5 * expected);
        EXPECT_LT(played, 2.0 * expected);
        client.close();
    }
    // Checked outside the inner scope, when the client is closed and destroyed: the manager goes
    // with its last engine.
    EXPECT_EQ(abDeviceManager(), nullptr);
    unsetenv("SELVANECX_AUDIO");
}

} // namespace
