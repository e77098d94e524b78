// The property rules every audio back-end shares, and the simulated sound cards and MIDI device that carry
// them: sizes and counts, port lists, stream descriptions, capture devices, the latency arithmetic of each
// family, and blocks that run on command.

#include "support/DeviceDoubles.h"

#include "ab/src/DeviceFunctions.h"
#include "ab/src/DeviceManager.h"
#include "ab/src/MidiTime.h"
#include "ab/src/sim/SimMidiSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string ds = "DS Simulated Output";
const std::string mme = "MME Simulated Output";

class PropertiesTest : public SimDevicesTest {
protected:
    void SetUp() override {
        SimDevicesTest::SetUp();
        ASSERT_EQ(abCreateDeviceManager(0x10001, nullptr), AbOk);
        dsHandle = handleOf(ds);
        mmeHandle = handleOf(mme);
        midiHandle = handleOf("WinMidi");
        ASSERT_GE(dsHandle, 0);
        ASSERT_GE(mmeHandle, 0);
        ASSERT_GE(midiHandle, 0);
    }

    static int32_t getInt(DeviceHandle device, const char* name, AbStatus expected = AbOk) {
        int32_t value = -12345;
        unsigned size = 4;
        EXPECT_EQ(abGetProperty(name, device, &value, &size), expected) << name;
        return value;
    }
    static AbStatus setInt(DeviceHandle device, const char* name, int32_t value) {
        return abSetProperty(name, device, &value, 4);
    }
    static unsigned info(DeviceHandle device, const char* name, int* flags = nullptr) {
        unsigned size = 12345;
        int flagWord = 12345;
        EXPECT_EQ(abGetPropertyInfo(name, device, &size, &flagWord), AbOk) << name;
        if (flags) *flags = flagWord;
        return size;
    }

    // A port list buffer: count, then records 76 bytes apart (with room for the full-read size).
    struct PortList {
        explicit PortList(unsigned bytes) : data(bytes, 0) {}
        int32_t count() const {
            int32_t n;
            std::memcpy(&n, data.data(), 4);
            return n;
        }
        void setCount(int32_t n) { std::memcpy(data.data(), &n, 4); }
        AudioPortInfo record(int i) const {
            AudioPortInfo r;
            std::memcpy(&r, data.data() + 4 + 76 * i, 76);
            return r;
        }
        void setRecord(int i, const AudioPortInfo& r) { std::memcpy(data.data() + 4 + 76 * i, &r, 76); }
        unsigned size() const { return static_cast<unsigned>(data.size()); }
        std::vector<uint8_t> data;
    };

    static PortList readPorts(DeviceHandle device, const char* name = "PortDescription") {
        PortList list(info(device, name));
        unsigned size = list.size();
        EXPECT_EQ(abGetProperty(name, device, list.data.data(), &size), AbOk);
        return list;
    }
    static PortList onePort(int index, bool output, uint8_t active, uint8_t enabled) {
        PortList list(80);
        list.setCount(1);
        AudioPortInfo r;
        r.index = index;
        r.output = output ? 1 : 0;
        r.active = active;
        r.enabled = enabled;
        list.setRecord(0, r);
        return list;
    }

    DeviceHandle dsHandle = noDevice;
    DeviceHandle mmeHandle = noDevice;
    DeviceHandle midiHandle = noDevice;
};

TEST_F(PropertiesTest, ClosedDeviceAnswersOnlyItsNameDescriptionAndCaptureDevices) {
    for (DeviceHandle device : {dsHandle, mmeHandle}) {
        unsigned size = 99;
        int flags = 99;
        EXPECT_EQ(abGetPropertyInfo("PortDescription", device, &size, &flags), AbNotReady);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(flags, 0);
        getInt(device, "SampleRate", AbNotReady);
        EXPECT_EQ(setInt(device, "SampleRate", 48000), AbNotReady);
        EXPECT_GT(info(device, "DeviceName"), 1u);
        EXPECT_EQ(info(device, "AudioInDeviceList"), 2 * sizeof(CaptureDeviceRecord));
        DeviceDescription description;
        size = sizeof description;
        EXPECT_EQ(abGetProperty("DeviceDescription", device, &description, &size), AbOk);
        EXPECT_EQ(description.kind, DeviceKindAudio);
    }
    DeviceDescription description;
    unsigned size = sizeof description;
    abGetProperty("DeviceDescription", dsHandle, &description, &size);
    EXPECT_EQ(description.driverType, DriverTypeDirectSound);
    abGetProperty("DeviceDescription", mmeHandle, &description, &size);
    EXPECT_EQ(description.driverType, DriverTypeMultiMedia);
    size = 7;
    EXPECT_EQ(abGetProperty("DeviceDescription", mmeHandle, &description, &size), AbNotReady);
    // The MIDI device has no description; MME has no ClockList.
    EXPECT_EQ(abGetProperty("DeviceDescription", midiHandle, &description, &size), AbNoSuchProperty);
    EXPECT_EQ(abGetPropertyInfo("ClockList", mmeHandle, &size, nullptr), AbNoSuchProperty);
}

TEST_F(PropertiesTest, DeviceNameFitsOrIsCutWithinTheBuffer) {
    EXPECT_EQ(info(dsHandle, "DeviceName"), ds.size() + 1);
    char text[64];
    std::memset(text, 'x', sizeof text);
    unsigned size = sizeof text;
    EXPECT_EQ(abGetProperty("DeviceName", dsHandle, text, &size), AbOk);
    EXPECT_STREQ(text, ds.c_str());
    EXPECT_EQ(size, ds.size());
    std::memset(text, 'x', sizeof text);
    size = 7;
    EXPECT_EQ(abGetProperty("DeviceName", dsHandle, text, &size), AbOk);
    EXPECT_STREQ(text, "DS Sim");
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(text[7], 'x');
    // Exactly the name without room for its terminator is cut too.
    size = static_cast<unsigned>(ds.size());
    abGetProperty("DeviceName", dsHandle, text, &size);
    EXPECT_EQ(std::string(text), ds.substr(0, ds.size() - 1));
}

TEST_F(PropertiesTest, ScalarsNeedExactlyFourBytes) {
    ASSERT_EQ(abAcquire(mmeHandle, true), AbOk);
    int32_t pair[2] = {0, 0};
    unsigned size = 8;
    EXPECT_EQ(abGetProperty("SampleRate", mmeHandle, pair, &size), AbNotReady);
    EXPECT_EQ(abSetProperty("SampleRate", mmeHandle, pair, 8), AbNotReady);
    EXPECT_EQ(abSetProperty("SampleRate", mmeHandle, pair, 2), AbNotReady);
    EXPECT_EQ(getInt(mmeHandle, "SampleRate"), 44100);
    // A rate of 0 would divide by zero in the latency arithmetic: refused.
    EXPECT_EQ(setInt(mmeHandle, "SampleRate", 0), AbNotReady);
    EXPECT_EQ(setInt(mmeHandle, "SampleRate", 48000), AbOk);
    EXPECT_EQ(getInt(mmeHandle, "SampleRate"), 48000);
}

TEST_F(PropertiesTest, PortListIsReadWholeOrOneRecordAtATime) {
    ASSERT_EQ(abAcquire(mmeHandle, true), AbOk);
    int flags = 0;
    EXPECT_EQ(info(mmeHandle, "PortDescription", &flags), 80u * 2 + 4);
    EXPECT_EQ(flags, 1);
    PortList all = readPorts(mmeHandle);
    ASSERT_EQ(all.count(), 2);
    EXPECT_STREQ(all.record(0).name, "MME Simulated Output 1");
    EXPECT_STREQ(all.record(1).name, "MME Simulated Output 2");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(all.record(i).index, i);
        EXPECT_EQ(all.record(i).output, 1);
        EXPECT_EQ(all.record(i).active, 1);
        EXPECT_EQ(all.record(i).enabled, 1);
    }

    // One record: its port's bytes; an index beyond the direction's ports is refused.
    abSetProperty("PortDescription", mmeHandle, onePort(1, true, 0, 0).data.data(), 80);
    PortList one = onePort(1, true, 9, 9);
    unsigned size = 80;
    EXPECT_EQ(abGetProperty("PortDescription", mmeHandle, one.data.data(), &size), AbOk);
    EXPECT_EQ(one.record(0).active, 0);
    EXPECT_EQ(one.record(0).enabled, 0);
    PortList beyond = onePort(2, true, 0, 0);
    EXPECT_EQ(abGetProperty("PortDescription", mmeHandle, beyond.data.data(), &size), AbNotReady);
    PortList input = onePort(0, false, 0, 0);
    EXPECT_EQ(abGetProperty("PortDescription", mmeHandle, input.data.data(), &size), AbNotReady);

    // Two records: nothing filled, and a line for the developer.
    PortList two(4 + 2 * 76);
    two.setCount(2);
    two.setRecord(0, onePort(0, true, 7, 7).record(0));
    size = two.size();
    testing::internal::CaptureStderr();
    EXPECT_EQ(abGetProperty("PortDescription", mmeHandle, two.data.data(), &size), AbOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "usw ..... \n");
    EXPECT_EQ(two.record(0).active, 7);

    // Sizes and counts that do not agree.
    PortList short79(79);
    size = 79;
    EXPECT_EQ(abGetProperty("PortDescription", mmeHandle, short79.data.data(), &size), AbNotReady);
    PortList wrongCount = onePort(0, true, 1, 1);
    wrongCount.setCount(2);
    size = 80;
    EXPECT_EQ(abGetProperty("PortDescription", mmeHandle, wrongCount.data.data(), &size), AbNotReady);
    EXPECT_EQ(abSetProperty("PortDescription", mmeHandle, wrongCount.data.data(), 80), AbNotReady);
    wrongCount.setCount(-1);
    EXPECT_EQ(abSetProperty("PortDescription", mmeHandle, wrongCount.data.data(), 80), AbNotReady);
}

TEST_F(PropertiesTest, PortWritesTakeTheBytesTheirPropertyNames) {
    struct Case {
        const char* device;
        const char* property;
        uint8_t activeAfter;
        uint8_t enabledAfter;
    };
    // Each writes active 0 and enabled 0 to output port 0 (active and enabled after acquire).
    const Case cases[] = {
        {"MME Simulated Output", "PortDescription", 0, 0}, {"MME Simulated Output", "EnableAudioPort", 1, 0},
        {"MME Simulated Output", "ActiveAudioPort", 1, 1}, // MME: changes nothing
        {"DS Simulated Output", "PortDescription", 0, 0},  {"DS Simulated Output", "EnableAudioPort", 1, 0},
        {"DS Simulated Output", "ActiveAudioPort", 0, 1},
    };
    for (const Case& c : cases) {
        const DeviceHandle device = handleOf(c.device);
        abAcquire(device, true);
        PortList write = onePort(0, true, 0, 0);
        EXPECT_EQ(abSetProperty(c.property, device, write.data.data(), 80), AbOk);
        const AudioPortInfo port = readPorts(device).record(0);
        EXPECT_EQ(port.active, c.activeAfter) << c.device << " " << c.property;
        EXPECT_EQ(port.enabled, c.enabledAfter) << c.device << " " << c.property;
        // The two flag properties read and describe nothing.
        unsigned size = 0;
        EXPECT_EQ(abGetPropertyInfo(c.property, device, &size, nullptr), AbOk);
        abAcquire(device, false);
    }
    // Records outside the device's ports are passed over; the others still apply.
    abAcquire(mmeHandle, true);
    PortList mixed(4 + 2 * 76);
    mixed.setCount(2);
    mixed.setRecord(0, onePort(5, true, 0, 0).record(0));
    mixed.setRecord(1, onePort(1, true, 0, 0).record(0));
    EXPECT_EQ(abSetProperty("PortDescription", mmeHandle, mixed.data.data(), mixed.size()), AbOk);
    const PortList after = readPorts(mmeHandle);
    EXPECT_EQ(after.record(0).active, 1);
    EXPECT_EQ(after.record(1).active, 0);
}

TEST_F(PropertiesTest, StreamDescriptionListsTheStreamedPortsInputsFirst) {
    CaptureDeviceRecord capture;
    capture.index = 0;
    ASSERT_EQ(abSetProperty("AudioInDevice", dsHandle, &capture, sizeof capture), AbOk);
    ASSERT_EQ(abAcquire(dsHandle, true), AbOk);
    // Input port 1 streamed; output ports 0 and 1 are from acquire. The block is laid out by prime.
    abSetProperty("PortDescription", dsHandle, onePort(1, false, 1, 1).data.data(), 80);
    ASSERT_EQ(abPrime(dsHandle, true), AbOk);
    int flags = 0;
    ASSERT_EQ(info(dsHandle, "StreamDescription", &flags), 16u * 3 + 28);
    EXPECT_EQ(flags, 1);
    std::vector<int32_t> words(19, -1);
    unsigned size = 16 * 3 + 28;
    ASSERT_EQ(abGetProperty("StreamDescription", dsHandle, words.data(), &size), AbOk);
    EXPECT_EQ(words[0], 3);
    EXPECT_EQ(words[1], 1408); // 30 ms at 44100: 1323 frames, past the next multiple of 128
    EXPECT_EQ(words[2], 44100);
    // Entries of 4 words: direction byte, channel within its direction, port, one word not written.
    EXPECT_EQ(words[3] & 0xFF, 0);
    EXPECT_EQ(words[4], 0);
    EXPECT_EQ(words[5], 1);
    EXPECT_EQ(words[6], -1);
    EXPECT_EQ(words[7] & 0xFF, 1);
    EXPECT_EQ(words[8], 0);
    EXPECT_EQ(words[11] & 0xFF, 1);
    EXPECT_EQ(words[12], 1);
    EXPECT_EQ(words[13], 1);
    EXPECT_EQ(words[15], -1); // the spare entry
    size = 16 * 3 + 24;
    EXPECT_EQ(abGetProperty("StreamDescription", dsHandle, words.data(), &size), AbNotReady);

    // MME counts every port (two outputs, no capture) but describes only the streamed ones.
    abAcquire(mmeHandle, true);
    abSetProperty("PortDescription", mmeHandle, onePort(0, true, 0, 1).data.data(), 80);
    ASSERT_EQ(info(mmeHandle, "StreamDescription"), 16u * 2 + 28);
    std::fill(words.begin(), words.end(), -1);
    size = 16 * 2 + 28;
    ASSERT_EQ(abGetProperty("StreamDescription", mmeHandle, words.data(), &size), AbOk);
    EXPECT_EQ(words[0], 2);
    EXPECT_EQ(words[1], 4096);
    EXPECT_EQ(words[5], 1);
    EXPECT_EQ(words[7], -1);
}

TEST_F(PropertiesTest, SampleRateListAndCaptureDevices) {
    abAcquire(dsHandle, true);
    int flags = 0;
    EXPECT_EQ(info(dsHandle, "SampleRateList", &flags), 4u * 6 + 8);
    EXPECT_EQ(flags, 1);
    std::vector<int32_t> rates(8, -1);
    unsigned size = 4 * 6 + 8;
    ASSERT_EQ(abGetProperty("SampleRateList", dsHandle, rates.data(), &size), AbOk);
    EXPECT_EQ(rates, (std::vector<int32_t>{6, 22050, 44100, 32000, 48000, 88200, 96000, -1}));
    size = 4 * 6 + 4;
    EXPECT_EQ(abGetProperty("SampleRateList", dsHandle, rates.data(), &size), AbNotReady);

    std::vector<CaptureDeviceRecord> records(2);
    size = 2 * sizeof(CaptureDeviceRecord);
    ASSERT_EQ(abGetProperty("AudioInDeviceList", dsHandle, records.data(), &size), AbOk);
    EXPECT_EQ(records[0].index, -1);
    EXPECT_STREQ(records[0].name, "no device");
    EXPECT_EQ(records[1].index, 0);
    EXPECT_STREQ(records[1].name, "DS Simulated Input");
    size = 2 * sizeof(CaptureDeviceRecord) - 1;
    EXPECT_EQ(abGetProperty("AudioInDeviceList", dsHandle, records.data(), &size), AbNotReady);
    EXPECT_EQ(size, 0u);
}

TEST_F(PropertiesTest, CaptureSelectionReopensAndNamesTheInputPorts) {
    abAcquire(mmeHandle, true);
    ASSERT_EQ(abPrime(mmeHandle, true), AbOk);
    CaptureDeviceRecord record;
    record.index = 0;
    ASSERT_EQ(abSetProperty("AudioInDevice", mmeHandle, &record, sizeof record), AbOk);
    EXPECT_EQ(abIsAcquired(mmeHandle), 1);
    EXPECT_EQ(abIsPrimed(mmeHandle), 1);
    CaptureDeviceRecord active;
    unsigned size = sizeof active;
    ASSERT_EQ(abGetProperty("ActiveAudioInDevice", mmeHandle, &active, &size), AbOk);
    EXPECT_EQ(active.index, 0);
    EXPECT_STREQ(active.name, "MME Simulated Input");
    const PortList ports = readPorts(mmeHandle);
    ASSERT_EQ(ports.count(), 4);
    EXPECT_STREQ(ports.record(0).name, "MME Simulated Input 1");
    EXPECT_EQ(ports.record(0).output, 0);
    EXPECT_EQ(simDevice(mme).inputCount(), 2);

    // An index that names no capture device selects none: MME says so, DirectSound does not.
    record.index = -1;
    EXPECT_EQ(abSetProperty("AudioInDevice", mmeHandle, &record, sizeof record), AbListEmpty);
    EXPECT_EQ(abSetProperty("AudioInDevice", dsHandle, &record, sizeof record), AbOk);
    record.index = 1;
    EXPECT_EQ(abSetProperty("AudioInDevice", mmeHandle, &record, sizeof record), AbListEmpty);
    size = sizeof active;
    abGetProperty("ActiveAudioInDevice", mmeHandle, &active, &size);
    EXPECT_EQ(active.index, -1);
    EXPECT_STREQ(active.name, "no device");
    EXPECT_EQ(readPorts(mmeHandle).count(), 2);
    // Another size, or no buffer, selects none without complaint.
    EXPECT_EQ(abSetProperty("AudioInDevice", mmeHandle, &record, 10), AbOk);
    EXPECT_EQ(abSetProperty("AudioInDevice", mmeHandle, nullptr, 0), AbOk);
    // A buffer too small for the record gets nothing.
    std::memset(static_cast<void*>(&active), 0x55, sizeof active);
    size = sizeof active - 1;
    EXPECT_EQ(abGetProperty("ActiveAudioInDevice", mmeHandle, &active, &size), AbOk);
    EXPECT_EQ(active.index, 0x55555555);
}

TEST_F(PropertiesTest, MmeBlocksAreTheBufferSize) {
    abAcquire(mmeHandle, true);
    int flags = 0;
    EXPECT_EQ(info(mmeHandle, "Latency", &flags), 4u);
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(info(mmeHandle, "BufferSize", &flags), 4u);
    EXPECT_EQ(flags, 0);
    unsigned size = 0;
    EXPECT_EQ(abGetPropertyInfo("InBufferSize", mmeHandle, &size, &flags), AbNoSuchProperty);
    // 4096 frames at 44100 Hz last 92.88 ms: read as 92.
    EXPECT_EQ(getInt(mmeHandle, "Latency"), 92);
    EXPECT_EQ(getInt(mmeHandle, "SetInLatency"), 92);

    struct Case {
        const char* property;
        int32_t value;
        const char* readBack;
        int32_t expected;
    };
    const Case cases[] = {
        {"BufferSize", 0, "BufferSize", 1},     {"BufferSize", -5, "BufferSize", 1},
        {"BufferSize", 512, "BufferSize", 512}, {"InBufferSize", 0, "InBufferSize", 1},
        {"Latency", 0, "BufferSize", 44},       {"Latency", -3, "BufferSize", 44},
        {"Latency", 10, "BufferSize", 441},     {"SetInLatency", 20, "InBufferSize", 882},
        {"Latency", 100, "Latency", 100},       {"BufferSize", 100000000, "BufferSize", 65536},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setInt(mmeHandle, c.property, c.value), AbOk) << c.property << " " << c.value;
        EXPECT_EQ(getInt(mmeHandle, c.readBack), c.expected) << c.property << " " << c.value;
    }

    // The stream runs blocks of the buffer size, restarted by each change.
    setInt(mmeHandle, "BufferSize", 128);
    ASSERT_EQ(abPrime(mmeHandle, true), AbOk);
    EXPECT_EQ(simDevice(mme).blockFrames(), 128);
    setInt(mmeHandle, "Latency", 10);
    EXPECT_EQ(abIsPrimed(mmeHandle), 1);
    EXPECT_EQ(simDevice(mme).blockFrames(), 441);
    EXPECT_EQ(getInt(mmeHandle, "PlayPosition"), 0);
    abPrime(mmeHandle, false);
    getInt(mmeHandle, "PlayPosition", AbNotReady);
}

TEST_F(PropertiesTest, DirectSoundLatencyReadsFiveMillisecondsMore) {
    abAcquire(dsHandle, true);
    int flags = 0;
    EXPECT_EQ(info(dsHandle, "Latency", &flags), 12u);
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(info(dsHandle, "SetInLatency", &flags), 12u);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(getInt(dsHandle, "Latency"), 35);
    LatencyRange range;
    unsigned size = sizeof range;
    ASSERT_EQ(abGetProperty("Latency", dsHandle, &range, &size), AbOk);
    EXPECT_EQ(range.kind, 2);
    EXPECT_EQ(range.minimumMs, 7);
    EXPECT_EQ(range.maximumMs, 97);
    ASSERT_EQ(abGetProperty("SetInLatency", dsHandle, &range, &size), AbOk);
    EXPECT_EQ(range.minimumMs, 2);
    EXPECT_EQ(range.maximumMs, 92);

    // 60 is stored as 55 ms: blocks of 2432 frames from the next prime; the value read back is 60 again.
    EXPECT_EQ(setInt(dsHandle, "Latency", 60), AbOk);
    EXPECT_EQ(getInt(dsHandle, "Latency"), 60);
    ASSERT_EQ(abPrime(dsHandle, true), AbOk);
    EXPECT_EQ(getInt(dsHandle, "BufferSize"), 2432);
    abPrime(dsHandle, false);
    // Below one 128-frame block (2 ms at 44100) plus 5 is raised to it.
    setInt(dsHandle, "Latency", 3);
    EXPECT_EQ(getInt(dsHandle, "Latency"), 7);
    // Input latency is taken as it is within its range; its buffer size is the latency in frames.
    setInt(dsHandle, "SetInLatency", 20);
    EXPECT_EQ(getInt(dsHandle, "InBufferSize"), 882);
    setInt(dsHandle, "InBufferSize", 2205);
    EXPECT_EQ(getInt(dsHandle, "SetInLatency"), 50);
    setInt(dsHandle, "InBufferSize", 4410);
    EXPECT_EQ(getInt(dsHandle, "SetInLatency"), 92);

    // A latency of exactly a multiple of 128 frames still adds a block: 8 ms at 32000 Hz is 256 frames.
    ASSERT_EQ(setInt(dsHandle, "SampleRate", 32000), AbOk);
    setInt(dsHandle, "Latency", 13);
    ASSERT_EQ(abPrime(dsHandle, true), AbOk);
    EXPECT_EQ(simDevice(ds).blockFrames(), 384);
    EXPECT_EQ(simDevice(ds).sampleRate(), 32000);
}

TEST_F(PropertiesTest, DirectSoundStreamsOnlyActiveEnabledPortsAndNeedsAnOutput) {
    abAcquire(dsHandle, true);
    abSetProperty("PortDescription", dsHandle, onePort(0, true, 0, 1).data.data(), 80);
    ASSERT_EQ(abPrime(dsHandle, true), AbOk);
    EXPECT_EQ(simDevice(ds).outputCount(), 1);
    abPrime(dsHandle, false);
    abSetProperty("PortDescription", dsHandle, onePort(1, true, 1, 0).data.data(), 80);
    EXPECT_EQ(abPrime(dsHandle, true), AbNoSuchProperty);
    EXPECT_EQ(abIsPrimed(dsHandle), 0);
    abAcquire(dsHandle, false);
    EXPECT_NE(abPrime(dsHandle, true), AbOk);
    EXPECT_EQ(abIsPrimed(dsHandle), 0);
}

TEST_F(PropertiesTest, SimulatedDeviceRunsItsBlocksOnCommandOnItsOwnThread) {
    SimAudioDevice& device = simDevice(mme);
    BlockRecorder recorder;
    device.setObserver(&recorder);
    std::vector<std::thread::id> threads;
    struct Seen {
        std::vector<std::thread::id>* threads;
        std::vector<uint64_t> times;
    } seen{&threads, {}};
    abSetDeviceCallback(
        mmeHandle,
        [](AudioIoBlock* block, int, void* data, void*) {
            auto* s = static_cast<Seen*>(data);
            s->threads->push_back(std::this_thread::get_id());
            s->times.push_back(block->ring ? block->ring->blockTime() : 0);
            for (int c = 0; c < block->output.count; ++c)
                for (int i = 0; i < block->frames; ++i)
                    block->output.buffers[c][i] = 0.5f * static_cast<float>(c + 1);
        },
        &seen, nullptr);
    abAcquire(mmeHandle, true);
    setInt(mmeHandle, "BufferSize", 256);
    const uint64_t before = uint64_t{midiClockMilliseconds()} * 1000;
    ASSERT_EQ(abPrime(mmeHandle, true), AbOk);
    EXPECT_EQ(device.runBlocks(3), 3);
    EXPECT_EQ(device.blocksCompleted(), 3);
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(recorder.frames, (std::vector<int>{256, 256, 256}));
    EXPECT_EQ(recorder.ports[0], (std::vector<int>{0, 1}));
    EXPECT_EQ(recorder.lasts[2], (std::vector<float>{0.5f, 1.0f}));
    EXPECT_GE(seen.times[0], before);
    abPrime(mmeHandle, false);
    EXPECT_EQ(device.runBlocks(1), 0);
    device.setObserver(nullptr);
}

TEST_F(PropertiesTest, SimulatedMidiDeviceOpensPortsAndPassesMessages) {
    ASSERT_EQ(abAcquire(midiHandle, true), AbOk);
    int flags = 0;
    EXPECT_EQ(info(midiHandle, "PortDescription", &flags), 76u * 2 + 4);
    PortList all = readPorts(midiHandle);
    ASSERT_EQ(all.count(), 2);
    EXPECT_STREQ(all.record(0).name, "Simulated MIDI In");
    EXPECT_EQ(all.record(0).active, 0);
    EXPECT_STREQ(all.record(1).name, "Simulated MIDI Out");

    SimMidiSystem& system = SimMidiSystem::instance();
    struct Inputs {
        std::vector<MidiEventRecord> records;
        std::vector<std::vector<uint8_t>> sysex;
    } inputs;
    abSetMidiInputCallback([](const MidiEventRecord* record, int, void* data, void*) {
        auto* in = static_cast<Inputs*>(data);
        if (record->length > 4)
            in->sysex.emplace_back(record->data.pointer, record->data.pointer + record->length);
        else
            in->records.push_back(*record);
    });
    abSetDeviceCallback(midiHandle, nullptr, &inputs, nullptr);
    EXPECT_FALSE(system.receive(0, {0x90, 60, 100})); // not streaming
    abPrime(midiHandle, true);
    EXPECT_FALSE(system.receive(0, {0x90, 60, 100})); // port closed
    abSetProperty("PortDescription", midiHandle, onePort(0, false, 1, 1).data.data(), 80);
    EXPECT_EQ(readPorts(midiHandle).record(0).active, 1);
    MidiEventRing& ring = abDeviceManager()->ring();
    const int32_t written = ring.writeIndex();
    EXPECT_TRUE(system.receive(0, {0x90, 60, 100}));
    EXPECT_FALSE(system.receive(0, {0xFE}));
    EXPECT_TRUE(system.receive(0, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
    EXPECT_FALSE(system.receive(1, {0x90, 60, 100})); // no such input
    ASSERT_EQ(inputs.records.size(), 1u);
    EXPECT_EQ(inputs.records[0].length, 3);
    EXPECT_EQ(inputs.records[0].data.bytes[1], 60);
    EXPECT_LE(inputs.records[0].time, uint64_t{midiClockMilliseconds()} * 1000);
    ASSERT_EQ(inputs.sysex.size(), 1u);
    EXPECT_EQ(inputs.sysex[0].size(), 6u);
    // Only the short message went into the ring.
    EXPECT_EQ(ring.writeIndex(), written + 1);

    // Sending: 3-byte messages to an open output port only.
    MidiEventRecord record;
    record.length = 3;
    record.port = 0;
    record.data.bytes[0] = 0xB0;
    abSendMidi(&record);
    EXPECT_TRUE(system.sent().empty());
    abSetProperty("PortDescription", midiHandle, onePort(0, true, 1, 1).data.data(), 80);
    abSendMidi(&record);
    record.length = 2;
    abSendMidi(&record);
    record.length = 3;
    record.port = 1;
    abSendMidi(&record);
    ASSERT_EQ(system.sent().size(), 1u);
    EXPECT_EQ(system.sent()[0].bytes[0], 0xB0);

    // Stopping keeps the ports open but holds the messages back.
    abPrime(midiHandle, false);
    EXPECT_FALSE(system.receive(0, {0x90, 61, 100}));
    EXPECT_EQ(readPorts(midiHandle).record(0).active, 1);
}

} // namespace
