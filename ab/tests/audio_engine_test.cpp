// The audio client and its engine over the simulated devices: device lists, blocks reaching the client at
// the chosen rate and size, routing and mute, MIDI input and clock, the typed property access and the
// settings.

#include "support/DeviceDoubles.h"

#include "ab/src/AudioControlKinds.h"
#include "ab/src/AudioIoBlock.h"
#include "ab/src/DeviceFunctions.h"
#include "ab/src/DeviceManager.h"
#include "ab/src/sim/SimMidiSystem.h"
#include "gp/src/Common/RegistrySettings.h"
#include "gp/src/Common/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives an AudioClient and its engine one block at a time and checks both ends: what the client
// is given and what the device plays. A test opens the client, acquires a device by name, routes
// channels to ports, primes the device and then calls runBlocks, which carries each block from the
// simulated card through the engine into the client and back. A BlockRecorder set as the card's
// observer supplies input and keeps the last samples played. MIDI enters through SimMidiSystem and
// reaches the client both live and in its blocks. The settings tests add a store in a temporary
// folder.
const std::string ds = "DS Simulated Output";
const std::string mme = "MME Simulated Output";

class AudioEngineTest : public SimDevicesTest {
protected:
    void TearDown() override {
        // The client goes before the base tears down the simulated devices its engine may still be
        // using.
        client.reset();
        SimDevicesTest::TearDown();
    }

    // Replaces the client and returns its engine, so references from an earlier call are invalid
    // afterwards. The check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    AudioEngine& open(std::set<int> rates = {44100}, int outputs = 2, int inputs = 0) {
        client = std::make_unique<RecordingClient>(std::move(rates), outputs, inputs);
        EXPECT_TRUE(client->open(nullptr));
        return *client->engine();
    }
    // Opens and starts the named device with the client's channels routed to ports 0, 1, ...
    DeviceHandle start(const std::string& name, int blockFrames = 0) {
        AudioEngine& engine = *client->engine();
        const DeviceHandle device = handleOf(name);
        EXPECT_TRUE(engine.acquireDevice(device, true));
        const int ports[] = {0, 1};
        engine.setChannelPorts(device, ports, 2, true);
        if (blockFrames > 0) engine.setBufferSize(device, blockFrames);
        EXPECT_TRUE(engine.primeDevice(device, true));
        return device;
    }

    std::unique_ptr<RecordingClient> client;
};

TEST_F(AudioEngineTest, ClosedEngineAnswersBlocksWithSilence) {
    RecordingClient closed;
    float left[64], right[64];
    // Filled with a value that is not silence, so the test can tell that the callback really wrote
    // zeros over all 64 frames.
    std::fill(std::begin(left), std::end(left), 9.0f);
    std::fill(std::begin(right), std::end(right), 9.0f);
    float* outputs[] = {left, right};
    int ports[] = {0, 1};
    AudioIoBlock block;
    block.frames = 64;
    block.output = {64, 2, outputs, ports};
    // Calls the device callback directly with an engine that was never opened. It must clear the
    // outputs itself, without calling the client or advancing the frame counter.
    engineDeviceCallback(&block, 0, closed.engine(), closed.engine());
    EXPECT_EQ(std::vector<float>(left, left + 64), std::vector<float>(64, 0.0f));
    EXPECT_EQ(std::vector<float>(right, right + 64), std::vector<float>(64, 0.0f));
    EXPECT_TRUE(closed.calls.empty());
    EXPECT_EQ(closed.engine()->frameCounter(), 0);
    // MIDI input is dropped too.
    MidiEventRecord record;
    record.length = 3;
    record.data.bytes[0] = 0x90;
    engineMidiInputCallback(&record, 0, closed.engine(), closed.engine());
    EXPECT_TRUE(closed.shortMessages.empty());
}

TEST_F(AudioEngineTest, OpenListsTheDevicesAndTheFirstEngineTakesTheMidiDevice) {
    AudioEngine& engine = open();
    ASSERT_EQ(engine.audioDevices().size(), 3u);
    std::string name;
    EXPECT_EQ(engine.getDeviceName(engine.audioDevices()[0], name), AbOk);
    EXPECT_EQ(name, ds);
    engine.getDeviceName(engine.audioDevices()[1], name);
    EXPECT_EQ(name, mme);
    engine.getDeviceName(engine.audioDevices()[2], name);
    EXPECT_EQ(name, "Simulated ASIO");
    ASSERT_EQ(engine.midiDevices().size(), 1u);
    EXPECT_EQ(engine.currentMidiDevice(), engine.midiDevices()[0]);
    EXPECT_EQ(abIsAcquired(engine.currentMidiDevice()), 1);
    EXPECT_EQ(abIsPrimed(engine.currentMidiDevice()), 1);
    EXPECT_EQ(engine.currentAudioDevice(), noDevice);
    EXPECT_EQ(engine.instanceNumber(), 0);
    // The first engine's keys carry no number, while the second one's below read "AB 1 Latency",
    // so two engines in one process keep separate settings.
    EXPECT_EQ(engine.settingsKey("Latency"), "AB Latency");

    // A second engine finds the manager there, takes no MIDI device, and numbers its settings.
    DeviceManager* manager = abDeviceManager();
    RecordingClient second;
    // Opened while the first engine is still open, which is what makes it find a manager already
    // there.
    ASSERT_TRUE(second.open(nullptr));
    EXPECT_EQ(abDeviceManager(), manager);
    EXPECT_EQ(second.engine()->audioDevices(), engine.audioDevices());
    EXPECT_EQ(second.engine()->currentMidiDevice(), noDevice);
    EXPECT_EQ(second.engine()->instanceNumber(), 1);
    EXPECT_EQ(second.engine()->settingsKey("Latency"), "AB 1 Latency");

    // Closing the second engine leaves the first one's manager and devices alone.
    const DeviceHandle device = start(mme, 128);
    second.close();
    EXPECT_EQ(abDeviceManager(), manager);
    EXPECT_EQ(simDevice(mme).runBlocks(2), 2);
    // Without block mode each device block becomes one client call, so two blocks give two calls.
    EXPECT_EQ(client->calls.size(), 2u);
    EXPECT_TRUE(engine.isRunning());
    // This is the last open engine, so closing it stops the device and takes the manager down.
    client->close();
    EXPECT_EQ(abDeviceManager(), nullptr);
    EXPECT_EQ(abIsPrimed(device), 0);
}

TEST_F(AudioEngineTest, ClientGetsBlocksOfItsSizeAtTheRateItChose) {
    struct Case {
        std::string device;
        int deviceRate;
        std::set<int> clientRates;
        bool blockMode;
        int bufferFrames; // MME buffer size; 0 for DirectSound's 30 ms
        int engineRate;
        int deviceFrames;
    };
    const Case cases[] = {
        {mme, 44100, {44100}, false, 128, 44100, 128}, {mme, 48000, {48000}, false, 441, 48000, 441},
        {mme, 88200, {44100}, true, 441, 44100, 441},  {mme, 48000, {44100}, true, 1000, 44100, 1000},
        {ds, 44100, {44100}, true, 0, 44100, 1408},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device + " at " + std::to_string(c.deviceRate));
        AudioEngine& engine = open(c.clientRates);
        // Set anew in each pass because open() made a new client. The cases whose device rate is
        // not among the client's rates depend on it.
        client->setResamplingEnabled(true);
        if (c.blockMode) client->setBlockMode(true, 128, true);
        const DeviceHandle device = handleOf(c.device);
        ASSERT_TRUE(engine.acquireDevice(device, true));
        // The return value is the rate the device ended up with, which need not be the one asked
        // for.
        EXPECT_EQ(engine.setSampleRate(device, c.deviceRate), c.deviceRate);
        const int ports[] = {0, 1};
        engine.setChannelPorts(device, ports, 2, true);
        if (c.bufferFrames) engine.setBufferSize(device, c.bufferFrames);
        ASSERT_TRUE(engine.primeDevice(device, true));
        EXPECT_TRUE(engine.isRunning());
        BlockRecorder recorder;
        simDevice(c.device).setObserver(&recorder);
        ASSERT_EQ(simDevice(c.device).runBlocks(40), 40);
        // The recorder lives for one pass only, so the card must let go of it before the pass
        // ends.
        simDevice(c.device).setObserver(nullptr);

        EXPECT_EQ(engine.engineSampleRate(), c.engineRate);
        ASSERT_FALSE(client->toldRates.empty());
        EXPECT_EQ(client->toldRates.back(), c.engineRate);
        EXPECT_EQ(recorder.frames.front(), c.deviceFrames);
        ASSERT_FALSE(client->calls.empty());
        long total = 0;
        for (int frames : client->calls) {
            if (c.blockMode) {
                // In block mode a call may carry several client blocks at once, but never part of
                // one.
                EXPECT_EQ(frames % 128, 0) << frames;
            }
            total += frames;
        }
        // Over 40 blocks the client's frames match the device's at the engine rate, within one conversion
        // and one client block.
        const double expected = 40.0 * c.deviceFrames * c.engineRate / c.deviceRate;
        EXPECT_NEAR(static_cast<double>(total), expected, 128 + 4);
        // The client's constant reaches the device's ports (after the conversion's settling).
        EXPECT_NEAR(recorder.lasts.back()[0], RecordingClient::level(0), 1e-3);
        EXPECT_NEAR(recorder.lasts.back()[1], RecordingClient::level(1), 1e-3);
        // The counter runs in device frames, not client frames: at 88200 Hz with blocks of 441 it
        // reaches 17640 while the client has been given about 8820.
        EXPECT_EQ(engine.frameCounter(), 40 * c.deviceFrames);
        // Closed before the next pass opens another client, so that each case starts with an
        // engine that is alone.
        client->close();
    }
}

// A device that keeps its own rate (the simulated ASIO driver takes 44100 and 48000 only) decides the rate
// the stream negotiates with, whatever was asked.
TEST_F(AudioEngineTest, TheRateIsNegotiatedWithWhatTheDeviceRuns) {
    AudioEngine& engine = open({22050, 44100, 48000});
    client->setResamplingEnabled(true);
    const DeviceHandle asio = handleOf("Simulated ASIO");
    ASSERT_TRUE(engine.acquireDevice(asio, true));
    // The client would accept 22050, but the device does not run at it and stays at 44100. That
    // rate is returned, and the client is told of it.
    EXPECT_EQ(engine.setSampleRate(asio, 22050), 44100);
    EXPECT_EQ(engine.getSampleRate(asio), 44100);
    EXPECT_EQ(engine.deviceSampleRate(), 44100);
    EXPECT_EQ(engine.engineSampleRate(), 44100);
    ASSERT_FALSE(client->toldRates.empty());
    EXPECT_EQ(client->toldRates.back(), 44100);
    EXPECT_EQ(engine.setSampleRate(asio, 48000), 48000);
    EXPECT_EQ(engine.deviceSampleRate(), 48000);
    engine.acquireDevice(asio, false);
}

TEST_F(AudioEngineTest, RoutingPicksPortsAndMuteSilencesAWholePort) {
    AudioEngine& engine = open({44100}, 2);
    const DeviceHandle device = handleOf(mme);
    // Muting before any device is chosen changes nothing.
    engine.setChannelMuted(true, 0, true);
    EXPECT_FALSE(engine.isChannelMuted(true, 0));
    ASSERT_TRUE(engine.acquireDevice(device, true));
    engine.setBufferSize(device, 64);

    struct Case {
        std::vector<int> ports; // device port of client channels 0 and 1
        int mutedChannel;       // -1 none
        float port0, port1;     // what the device plays
    };
    const float a = RecordingClient::level(0), b = RecordingClient::level(1);
    // The table covers straight, crossed and missing routes as well as two channels on one port,
    // where the levels add up. {1, 0} sends channel 0 to port 1, so port 0 plays b and port 1
    // plays a.
    const Case cases[] = {
        {{0, 1}, -1, a, b},        {{1, 0}, -1, b, a},      {{1, -1}, -1, 0.0f, a},
        {{1, 1}, -1, 0.0f, a + b}, {{1, 1}, 0, 0.0f, 0.0f}, // one muted channel silences the port both share
        {{0, 1}, 1, a, 0.0f},
    };
    for (const Case& c : cases) {
        engine.setChannelPorts(device, c.ports.data(), 2, true);
        for (int n = 0; n < 2; ++n)
            engine.setChannelMuted(true, n, n == c.mutedChannel);
        // The device's ports are enabled and active exactly where some channel goes.
        for (int p = 0; p < 2; ++p) {
            const bool used = c.ports[0] == p || c.ports[1] == p;
            // One port query is 4 + 76 = 80 bytes: the count and a single record. The index and
            // the direction go in to name the port, and the same record comes back filled.
            uint8_t list[80] = {};
            const int32_t one = 1;
            AudioPortInfo record;
            record.index = p;
            record.output = 1;
            std::memcpy(list, &one, 4);
            std::memcpy(list + 4, &record, sizeof record);
            unsigned size = sizeof list;
            abGetProperty("PortDescription", device, list, &size);
            std::memcpy(&record, list + 4, sizeof record);
            EXPECT_EQ(record.enabled, used ? 1 : 0);
        }
        ASSERT_TRUE(engine.primeDevice(device, true));
        BlockRecorder recorder;
        simDevice(mme).setObserver(&recorder);
        simDevice(mme).runBlocks(1);
        simDevice(mme).setObserver(nullptr);
        // Stopped again so that the next case changes its routing on a stream at rest and starts
        // afresh.
        engine.primeDevice(device, false);
        ASSERT_EQ(recorder.lasts.size(), 1u);
        EXPECT_FLOAT_EQ(recorder.lasts[0][0], c.port0)
            << c.ports[0] << " " << c.ports[1] << " " << c.mutedChannel;
        EXPECT_FLOAT_EQ(recorder.lasts[0][1], c.port1)
            << c.ports[0] << " " << c.ports[1] << " " << c.mutedChannel;
    }
    // A port no channel uses still reaches the stream: the client sees both buffers.
    const int only[] = {1, -1};
    engine.setChannelPorts(device, only, 2, true);
    engine.setChannelMuted(true, 1, false);
    engine.primeDevice(device, true);
    simDevice(mme).runBlocks(1);
    EXPECT_EQ(engine.outputPortList()[0], 0);
    EXPECT_EQ(engine.outputPortList()[1], 1);
}

TEST_F(AudioEngineTest, InputsFollowTheirRoutingAndMute) {
    AudioEngine& engine = open({44100}, 2, 2);
    const DeviceHandle device = handleOf(mme);
    CaptureDeviceRecord capture;
    capture.index = 0;
    // This device has no input ports until a capture device is chosen, so the choice comes before
    // the routing of inputs.
    engine.setAudioInDevice(device, &capture);
    ASSERT_TRUE(engine.acquireDevice(device, true));
    engine.setBufferSize(device, 64);
    // Crossed on purpose: channel 0 reads port 1 and channel 1 reads port 0, so a mix-up of
    // channel and port numbers would show in the mute check below.
    const int ports[] = {1, 0};
    engine.setChannelPorts(device, ports, 2, false);
    engine.primeDevice(device, true);
    BlockRecorder recorder;
    recorder.inputLevel = 0.75f;
    simDevice(mme).setObserver(&recorder);
    simDevice(mme).runBlocks(1);
    EXPECT_FLOAT_EQ(client->firstInputs.back(), 0.75f);
    EXPECT_EQ(engine.inputPortList()[0], 0);
    // Muting input channel 1 (on port 0) takes port 0 out of the stream's inputs.
    engine.setChannelMuted(false, 1, true);
    // The mute is applied to the running stream: the next block already comes without port 0, and
    // the list begins with port 1.
    simDevice(mme).runBlocks(1);
    EXPECT_EQ(engine.inputPortList()[0], 1);
    simDevice(mme).setObserver(nullptr);
}

TEST_F(AudioEngineTest, MidiInputReachesTheClientLiveAndInItsBlocks) {
    AudioEngine& engine = open();
    // The array holds one flag for each port, so {1} with a count of 1 enables port 0. The last
    // argument of setMidiPorts is false for inputs and true for outputs.
    const int on[] = {1};
    engine.setMidiPorts(engine.currentMidiDevice(), on, 1, false);
    start(mme, 128);
    client->readMidi = true;
    SimMidiSystem& midi = SimMidiSystem::instance();
    ASSERT_TRUE(midi.receive(0, {0x90, 60, 100}));
    ASSERT_TRUE(midi.receive(0, {0xF0, 1, 2, 3, 0xF7}));
    // The return value tells whether the message was taken. This one is refused, so it must not
    // appear in the lists below.
    EXPECT_FALSE(midi.receive(0, {0xFE}));
    {
        // The lock is confined to this block, so it is not held when the engine calls the client
        // again.
        std::lock_guard<std::mutex> hold(client->midiLock);
        ASSERT_EQ(client->shortMessages.size(), 1u);
        EXPECT_EQ(client->shortMessages[0].kind, MidiEventShort);
        EXPECT_EQ(client->shortMessages[0].data.bytes[0], 0x90);
        EXPECT_EQ(client->shortMessages[0].data.bytes[2], 100);
        // A live event has size 0, whereas the same message read from a block carries
        // midiEventFilledSize, as checked further down.
        EXPECT_EQ(client->shortMessages[0].size, 0);
        ASSERT_EQ(client->sysex.size(), 1u);
        EXPECT_EQ(client->sysex[0], (std::vector<uint8_t>{0xF0, 1, 2, 3, 0xF7}));
    }
    simDevice(mme).runBlocks(1);
    // The sysex message was received before this block too, but only the short message is among
    // the events recorded here.
    ASSERT_EQ(client->blockEvents.size(), 1u);
    EXPECT_EQ(client->blockEvents[0].data.bytes[1], 60);
    EXPECT_EQ(client->blockEvents[0].size, midiEventFilledSize);
    EXPECT_EQ(client->blockEvents[0].kind, MidiEventShort);
    // Read once: the next block has none.
    simDevice(mme).runBlocks(1);
    EXPECT_EQ(client->blockEvents.size(), 1u);

    // A suspended client hears nothing live.
    client->suspend(true);
    midi.receive(0, {0x80, 60, 0});
    client->suspend(false);
    std::lock_guard<std::mutex> hold(client->midiLock);
    // Still one: a message that arrives during the suspension is dropped, not delivered once the
    // client resumes.
    EXPECT_EQ(client->shortMessages.size(), 1u);
}

TEST_F(AudioEngineTest, MidiClockIsFollowedAndLeftForTheClient) {
    AudioEngine& engine = open();
    const int on[] = {1};
    engine.setMidiPorts(engine.currentMidiDevice(), on, 1, false);
    start(mme, 128);
    client->readMidi = true;
    SimMidiSystem& midi = SimMidiSystem::instance();
    simDevice(mme).runBlocks(1); // the clock's first block has frame time 0
    // The two data bytes carry seven bits each, low part first: 16 + 1 * 128 = 144 song position
    // units. At six clocks each that is 864.
    midi.receive(0, {0xF2, 16, 1});
    midi.receive(0, {0xFA});
    midi.receive(0, {0xF8});
    midi.receive(0, {0xF8});
    simDevice(mme).runBlocks(1);
    EXPECT_TRUE(engine.isPlaying());
    // Song position 864 clocks became the count at start, then two clocks.
    EXPECT_EQ(engine.clockCount(), 866);
    // Following the clock does not use the messages up: the position, the start and both clocks
    // are still there for the client to read.
    EXPECT_EQ(client->blockEvents.size(), 4u);
    midi.receive(0, {0xFC});
    // The stop message is queued like the others, so the state is read after another block has
    // run.
    simDevice(mme).runBlocks(1);
    EXPECT_FALSE(engine.isPlaying());
    TimeInfo info;
    engine.getTimeInfo(&info);
    EXPECT_EQ(info.sampleRate, 44100.0);
}

TEST_F(AudioEngineTest, SendMidiGoesOutOnEnabledPortsOnly) {
    AudioEngine& engine = open();
    MidiEvent event;
    event.port = 0;
    event.data.bytes[0] = 0xB0;
    event.data.bytes[1] = 7;
    event.data.bytes[2] = 100;
    // No output port is enabled yet, so the event is dropped silently.
    engine.sendMidi(&event);
    EXPECT_TRUE(SimMidiSystem::instance().sent().empty());
    const int on[] = {1};
    EXPECT_EQ(engine.setMidiPorts(engine.currentMidiDevice(), on, 1, true), AbOk);
    engine.sendMidi(&event);
    event.port = 40; // no such port: nothing, no crash
    engine.sendMidi(&event);
    const std::vector<SimMidiSent> sent = SimMidiSystem::instance().sent();
    // Three sends leave one message: the first came before the port was enabled and the third
    // names a port that does not exist.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes[2], 100);
    // A count of 0 is accepted and is no error, although no flag is read.
    EXPECT_EQ(engine.setMidiPorts(engine.currentMidiDevice(), on, 0, true), AbOk);
}

TEST_F(AudioEngineTest, TypedAccessorsReadTheDevicesProperties) {
    AudioEngine& engine = open({44100});
    const DeviceHandle dsDevice = handleOf(ds);
    const DeviceHandle mmeDevice = handleOf(mme);
    EXPECT_EQ(engine.getDriverType(dsDevice), DriverTypeDirectSound);
    EXPECT_EQ(engine.getDriverType(mmeDevice), DriverTypeMultiMedia);
    // A MIDI device has no driver type, and the status of the failed query comes back in place of
    // one.
    EXPECT_EQ(engine.getDriverType(engine.currentMidiDevice()), AbNoSuchProperty);
    // Closed devices: defaults.
    EXPECT_EQ(engine.getSampleRate(mmeDevice), 44100);
    EXPECT_EQ(engine.getLatency(mmeDevice), 0);
    EXPECT_EQ(engine.getBufferSize(mmeDevice), 0);
    EXPECT_EQ(engine.portCount(mmeDevice, true), 0);
    // A handle that belongs to no device gives the same default as a closed device.
    EXPECT_EQ(engine.getSampleRate(999), 44100);

    engine.acquireDevice(dsDevice, true);
    engine.acquireDevice(mmeDevice, true);
    EXPECT_EQ(engine.portCount(mmeDevice, true), 2);
    // No inputs for now. The same question gives 2 further down, once a capture device has been
    // chosen.
    EXPECT_EQ(engine.portCount(mmeDevice, false), 0);
    // Starts with some text so that the failed lookup below can be seen to clear it: port 2 is out
    // of range for two ports numbered from 0.
    std::string name = "old";
    EXPECT_TRUE(engine.getPortName(mmeDevice, true, 1, name));
    EXPECT_EQ(name, "MME Simulated Output 2");
    EXPECT_FALSE(engine.getPortName(mmeDevice, true, 2, name));
    EXPECT_EQ(name, "");
    EXPECT_EQ(engine.getLatency(dsDevice), 35);
    EXPECT_EQ(engine.getBufferSize(mmeDevice), 4096);
    EXPECT_EQ(engine.getInputLatency(dsDevice), 50);

    int low = 0, high = 0;
    EXPECT_TRUE(engine.getLatencyRange(dsDevice, &low, &high));
    EXPECT_EQ(low, 7);
    EXPECT_EQ(high, 97);
    EXPECT_TRUE(engine.getInputLatencyRange(dsDevice, &low, &high));
    EXPECT_EQ(high, 92);
    EXPECT_FALSE(engine.getLatencyRange(mmeDevice, &low, &high));
    bool flags = false;
    EXPECT_TRUE(engine.hasLatencyProperty(mmeDevice, &flags));
    EXPECT_TRUE(flags);
    EXPECT_TRUE(engine.hasInputLatencyProperty(dsDevice, &flags));
    EXPECT_FALSE(flags);
    EXPECT_TRUE(engine.hasBufferSizeProperty(mmeDevice));
    EXPECT_FALSE(engine.hasControlPanelProperty(mmeDevice));
    EXPECT_FALSE(engine.hasControlPanel(mmeDevice));

    // Only the rates the stream can use: without resampling the client's own rate alone.
    std::vector<int> rates;
    EXPECT_EQ(engine.getSampleRateList(dsDevice, rates), AbOk);
    EXPECT_EQ(rates, std::vector<int>{44100});
    client->setResamplingEnabled(true);
    // The same vector is passed again: the list is replaced, not appended to, so 44100 appears
    // once.
    engine.getSampleRateList(dsDevice, rates);
    EXPECT_EQ(rates, (std::vector<int>{22050, 44100, 48000, 88200}));

    std::vector<CaptureDeviceRecord> captures;
    EXPECT_EQ(engine.getAudioInDeviceList(mmeDevice, captures), AbOk);
    ASSERT_EQ(captures.size(), 2u);
    EXPECT_STREQ(captures[1].name, "MME Simulated Input");
    // The place in the list is not the record's index. This is the second entry, yet the active
    // device reads back as index 0.
    EXPECT_EQ(engine.setAudioInDevice(mmeDevice, &captures[1]), AbOk);
    CaptureDeviceRecord active;
    EXPECT_EQ(engine.getActiveAudioInDevice(mmeDevice, &active), AbOk);
    EXPECT_EQ(active.index, 0);
    EXPECT_EQ(engine.portCount(mmeDevice, false), 2);
    EXPECT_EQ(engine.setInBufferSize(mmeDevice, 300), AbOk);
    EXPECT_EQ(engine.setInputLatency(mmeDevice, 10), AbOk);
}

// The expectation sits inside the registrar, so it is the second call itself that fails. The count
// is static and lasts for the whole process.
void registrar() {
    static int calls = 0;
    ++calls;
    EXPECT_EQ(calls, 1);
}

TEST_F(AudioEngineTest, ControlKindsAreRegisteredOnceAProcess) {
    setAudioControlKindRegistrar(registrar);
    // Two engines and a closing and reopening follow: each of these openings could register again,
    // and none may.
    open();
    RecordingClient second;
    second.open(nullptr);
    client->close();
    client->open(nullptr);
    // Taken out again so that engines opened by later tests do not call into this one.
    setAudioControlKindRegistrar(nullptr);
}

TEST_F(AudioEngineTest, EngineDeletedBeforeItsClientIsForgotten) {
    // An engine can exist without a client, and a client made meanwhile still gets an engine of
    // its own.
    auto* engine = new AudioEngine(nullptr);
    {
        RecordingClient withEngine;
        EXPECT_NE(withEngine.engine(), nullptr);
    }
    delete engine;
    RecordingClient owner;
    delete owner.engine(); // the engine tells its client
    EXPECT_EQ(owner.engine(), nullptr);
    // With its engine gone the client has to put up with a null pointer: these calls do nothing
    // harmful, the port list is null, and opening still succeeds.
    owner.setBlockMode(true, 128, true);
    owner.suspend(true);
    EXPECT_EQ(owner.outputPortList(), nullptr);
    EXPECT_TRUE(owner.open(nullptr));
    owner.close();
}

// A client that is deleted while its device still streams: the device's next block comes while the
// client's own destructor runs.
class ClientDeletedWhileStreaming : public RecordingClient {
public:
    ~ClientDeletedWhileStreaming() override {
        // Set before the block is run, so that any call to process during it is counted as one
        // that came too late.
        dying_ = true;
        if (card_) blocksWhileDying = card_->runBlocks(1);
    }
    void process(float* const* inputs, float* const* outputs, int inCount, int outCount,
                 int frames) override {
        if (dying_) ++callsWhileDying;
        RecordingClient::process(inputs, outputs, inCount, outCount, frames);
    }
    // Without a card the destructor runs no block. The card is not owned and must outlive this
    // client.
    void watch(SimAudioDevice* card) { card_ = card; }

    // Static because they are read after the object they describe has been destroyed.
    static inline int callsWhileDying = 0;
    static inline int blocksWhileDying = 0;

private:
    SimAudioDevice* card_ = nullptr;
    bool dying_ = false;
};

TEST_F(AudioEngineTest, AClientIsSuspendedBeforeItsOwnDestructorRuns) {
    auto owned = std::make_unique<ClientDeletedWhileStreaming>();
    ASSERT_TRUE(owned->open(nullptr));
    AudioEngine& engine = *owned->engine();
    const DeviceHandle device = handleOf(mme);
    ASSERT_TRUE(engine.acquireDevice(device, true));
    const int ports[] = {0, 1};
    engine.setChannelPorts(device, ports, 2, true);
    ASSERT_TRUE(engine.primeDevice(device, true));
    ASSERT_EQ(simDevice(mme).runBlocks(2), 2);
    EXPECT_EQ(owned->calls.size(), 2u);
    owned->watch(&simDevice(mme));
    // Moved into a pointer to the base class, so the client is deleted as an AudioClient, with the
    // derived destructor reached through the virtual one.
    std::unique_ptr<AudioClient> deleted = std::move(owned);
    deleted.reset();
    // Shows that the card really delivered a block during the destructor. Without this the zero
    // below would prove nothing, since a stopped device makes no calls either.
    EXPECT_EQ(ClientDeletedWhileStreaming::blocksWhileDying, 1);
    EXPECT_EQ(ClientDeletedWhileStreaming::callsWhileDying, 0);
}

class AudioEngineSettingsTest : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        // An array rather than a pointer to a literal, because mkdtemp writes the unique name over
        // the six X characters.
        char pattern[] = "/tmp/selvane-ab-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        auto* store = new RegistrySettings;
        store->openFolders(root + "/user", "");
        ASSERT_TRUE(setSettingsStore(store));
    }
    void TearDown() override {
        releaseSettingsStore();
        AudioEngineTest::TearDown();
        // Removed last, after the store has been released and the client closed, so that nothing
        // still uses the folder.
        std::filesystem::remove_all(root);
    }
    std::string root;
};

TEST_F(AudioEngineSettingsTest, DeviceChoiceSurvivesSaveAndLoad) {
    AudioEngine& engine = open({44100, 48000});
    const DeviceHandle device = handleOf(mme);
    // Without a current device nothing is written.
    engine.saveSettings();
    std::string text;
    // A lookup that returns false means the key is missing, which differs from a stored empty
    // text.
    EXPECT_FALSE(settingsStore->readString("AB AudioDevice", "", text, settingsUserScope));

    CaptureDeviceRecord capture;
    capture.index = 0;
    engine.setAudioInDevice(device, &capture);
    ASSERT_TRUE(engine.acquireDevice(device, true));
    engine.setSampleRate(device, 48000);
    engine.setLatency(device, 20);
    // Crossed routing, unlike the straight 0, 1, so the values read back can only come from what
    // was saved.
    const int outputs[] = {1, 0};
    engine.setChannelPorts(device, outputs, 2, true);
    const int midiIn[] = {1};
    engine.setMidiPorts(engine.currentMidiDevice(), midiIn, 1, false);
    engine.saveSettings();
    EXPECT_TRUE(settingsStore->readString("AB AudioDevice", "", text, settingsUserScope));
    EXPECT_EQ(text, mme);
    settingsStore->readString("AB AudioInputDevice", "", text, settingsUserScope);
    EXPECT_EQ(text, "MME Simulated Input");
    int32_t value = 0;
    settingsStore->readInt("AB OutputChannel 0", 0, value, settingsUserScope);
    EXPECT_EQ(value, 1);
    settingsStore->readInt("AB SampleRate", 0, value, settingsUserScope);
    EXPECT_EQ(value, 48000);
    settingsStore->readInt("AB Latency", 0, value, settingsUserScope);
    EXPECT_EQ(value, 20);
    // Destroys the engine, so everything checked from here on has to come from the store.
    client.reset();

    // Another engine 0 later (as in the next run): the same device, opened, routed, set and started.
    AudioEngine::restartNumbering();
    AudioEngine& again = open({44100, 48000});
    // Loading does the whole start: it picks the device by its stored name, acquires it, restores
    // rate, latency and routing, and primes it. The test itself calls neither acquireDevice nor
    // primeDevice here.
    again.loadSettings();
    ASSERT_EQ(again.currentAudioDevice(), device);
    EXPECT_EQ(abIsAcquired(device), 1);
    EXPECT_EQ(abIsPrimed(device), 1);
    EXPECT_EQ(again.channelPort(true, 0), 1);
    EXPECT_EQ(again.channelPort(true, 1), 0);
    // The client has two outputs, so there is no channel 2 and the answer is -1, as for a channel
    // without a port.
    EXPECT_EQ(again.channelPort(true, 2), -1);
    EXPECT_EQ(again.getSampleRate(device), 48000);
    EXPECT_EQ(again.engineSampleRate(), 48000);
    EXPECT_EQ(again.getLatency(device), 20);
    CaptureDeviceRecord active;
    again.getActiveAudioInDevice(device, &active);
    EXPECT_EQ(active.index, 0);
    EXPECT_EQ(simDevice(mme).runBlocks(1), 1);
    // One, not more: this is the new client made by open(), with an empty record.
    EXPECT_EQ(client->calls.size(), 1u);

    // An unknown device name leaves the engine without a device.
    settingsStore->writeString("AB AudioDevice", "No Such Card", false);
    // The engine still holds the device from the first load. Failing to find the new name must
    // also release that device and clear the routing, not leave the old choice running.
    again.loadSettings();
    EXPECT_EQ(again.currentAudioDevice(), noDevice);
    EXPECT_EQ(again.channelPort(true, 0), -1);
    EXPECT_EQ(abIsAcquired(device), 0);
}

} // namespace
