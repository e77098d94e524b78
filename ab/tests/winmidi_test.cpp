// The MIDI device and its ports over simulated MIDI ports: opening through the port list (with the retries
// of a talkative port), the ring and the input function, active sensing, time stamps, system exclusive
// assembly, and sending.

#include "ab/src/MidiEvent.h"
#include "ab/src/midi/WinMidiDevice.h"
#include "platform/midi/AlsaSeqMidi.h"
#include "platform/midi/SimMidiPorts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <unistd.h>

using platform::midi::SimMidiPorts;

namespace {

struct Received {
    std::vector<MidiEventRecord> records;
    std::vector<std::vector<uint8_t>> sysex;

    static void input(const MidiEventRecord* record, int, void* data, void*) {
        auto* self = static_cast<Received*>(data);
        if (record->length > 4)
            self->sysex.emplace_back(record->data.pointer, record->data.pointer + record->length);
        else
            self->records.push_back(*record);
    }
};

class WinMidiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ports = std::make_shared<SimMidiPorts>(std::vector<std::string>{"Keys", "Pads"},
                                               std::vector<std::string>{"Synth"});
        ring = std::make_unique<MidiEventRing>();
        device = std::make_unique<WinMidiDevice>(ports);
        device->setRing(ring.get());
        device->setMidiInputFunction(&inputFn);
        device->setCallback(nullptr, &received, nullptr);
        inputFn.store(&Received::input);
        ASSERT_EQ(device->acquire(true), AbOk);
        ASSERT_EQ(device->prime(true), AbOk);
    }

    // Opens (or closes) one port through a one-record port list.
    AbStatus setPort(bool output, int index, bool open) {
        uint8_t buffer[80] = {};
        const int32_t count = 1;
        AudioPortInfo port;
        port.index = index;
        port.output = output ? 1 : 0;
        port.active = open ? 1 : 0;
        std::memcpy(buffer, &count, 4);
        std::memcpy(buffer + 4, &port, sizeof port);
        return device->setProperty("PortDescription", buffer, sizeof buffer);
    }

    std::shared_ptr<SimMidiPorts> ports;
    std::unique_ptr<MidiEventRing> ring;
    std::atomic<MidiInputFn> inputFn{nullptr};
    std::unique_ptr<WinMidiDevice> device;
    Received received;
};

TEST_F(WinMidiTest, ShortMessagesReachTheRingAndTheFunctionStampedNoLaterThanArrival) {
    ASSERT_EQ(setPort(false, 1, true), AbOk);
    EXPECT_TRUE(ports->inputOpen(1));
    ports->setTime(1000); // the port opened at 1 ms
    ASSERT_TRUE(ports->sendShort(1, 0x7F3C90, 500));
    ASSERT_TRUE(ports->sendShort(1, 0xFE, 600)); // active sensing: dropped
    ASSERT_TRUE(ports->sendShort(1, 0x403C80, 5000));
    ASSERT_EQ(received.records.size(), 2u);
    EXPECT_EQ(ring->writeIndex(), 2);
    const MidiEventRecord& on = ring->record(0);
    EXPECT_EQ(on.length, 3);
    EXPECT_EQ(on.port, 1);
    EXPECT_EQ(on.data.bytes[0], 0x90);
    EXPECT_EQ(on.data.bytes[1], 0x3C);
    EXPECT_EQ(on.data.bytes[2], 0x7F);
    EXPECT_EQ(on.time, 501u * 1000);               // open time + stamp
    EXPECT_EQ(ring->record(1).time, 1000u * 1000); // a stamp past now is now

    // Stopped: the ports stay open but nothing passes.
    ASSERT_EQ(device->prime(false), AbOk);
    ASSERT_TRUE(ports->sendShort(1, 0x7F3C90, 700));
    EXPECT_EQ(ring->writeIndex(), 2);
    EXPECT_TRUE(ports->inputOpen(1));
}

TEST_F(WinMidiTest, SystemExclusiveIsAssembledAcrossBuffersAndOverlongOnesDropped) {
    ASSERT_EQ(setPort(false, 0, true), AbOk);
    std::vector<uint8_t> message{0xF0};
    for (int i = 0; i < 1200; ++i)
        message.push_back(static_cast<uint8_t>(i & 0x7F));
    message.push_back(0xF0); // inside a message: appended
    message.push_back(0xF7);
    ASSERT_TRUE(ports->sendSysex(0, message));
    ASSERT_EQ(received.sysex.size(), 1u);
    EXPECT_EQ(received.sysex[0], message);
    EXPECT_EQ(ring->writeIndex(), 0); // the ring is not touched

    std::vector<uint8_t> overlong{0xF0};
    overlong.resize(40000, 0x11);
    overlong.push_back(0xF7);
    ASSERT_TRUE(ports->sendSysex(0, overlong));
    ASSERT_TRUE(ports->sendSysex(0, {0xF0, 0x01, 0x02, 0x03, 0xF7}));
    ASSERT_EQ(received.sysex.size(), 2u);
    EXPECT_EQ(received.sysex[1], (std::vector<uint8_t>{0xF0, 0x01, 0x02, 0x03, 0xF7}));
}

TEST_F(WinMidiTest, APortThatTalksWhileOpeningIsOpenedAgainAndGivenUpAfterTenTries) {
    ports->setBusyOpens(3);
    ASSERT_EQ(setPort(false, 0, true), AbOk);
    EXPECT_EQ(ports->opens(), 4);
    ASSERT_EQ(setPort(false, 0, false), AbOk);
    EXPECT_FALSE(ports->inputOpen(0));

    ports->setBusyOpens(10);
    EXPECT_EQ(setPort(false, 1, true), AbNoSuchDevice);
    EXPECT_FALSE(ports->inputOpen(1));
    ports->setOpenRefused(true);
    EXPECT_EQ(setPort(true, 0, true), AbNoSuchDevice);
}

TEST_F(WinMidiTest, SendingTakesThreeByteMessagesToOpenOutputs) {
    MidiEventRecord record;
    record.length = 3;
    record.data.bytes[0] = 0xB0;
    record.data.bytes[1] = 7;
    record.data.bytes[2] = 100;
    EXPECT_EQ(device->sendMidi(&record), 0);
    EXPECT_TRUE(ports->sent().empty()); // port closed
    ASSERT_EQ(setPort(true, 0, true), AbOk);
    EXPECT_EQ(device->sendMidi(&record), 0);
    record.length = 2;
    device->sendMidi(&record);
    record.length = 3;
    record.port = 1; // beyond the outputs
    device->sendMidi(&record);
    device->sendMidi(nullptr);
    ASSERT_EQ(ports->sent().size(), 1u);
    EXPECT_EQ(ports->sent()[0].second, 0x6407B0u);

    // The port list shows open ports as active and enabled, with their names.
    std::vector<uint8_t> list(3 * 76 + 4);
    unsigned size = static_cast<unsigned>(list.size());
    ASSERT_EQ(device->getProperty("PortDescription", list.data(), &size), AbOk);
    AudioPortInfo synth;
    std::memcpy(&synth, list.data() + 4 + 2 * 76, sizeof synth);
    EXPECT_STREQ(synth.name, "Synth");
    EXPECT_EQ(synth.output, 1);
    EXPECT_EQ(synth.active, 1);
}

// Without a sequencer the device still exists, with no ports; with one, the ports are whatever it lists.
TEST(WinMidiSequencer, TheSystemDeviceAlwaysExists) {
    auto system = std::make_shared<platform::midi::AlsaSeqMidi>();
    WinMidiDevice device(system);
    ASSERT_EQ(device.acquire(true), AbOk);
    EXPECT_EQ(device.inputCount(), system->inCount());
    EXPECT_EQ(device.outputCount(), system->outCount());
    if (::access("/dev/snd/seq", F_OK) != 0) {
        EXPECT_EQ(device.inputCount(), 0);
        EXPECT_EQ(device.outputCount(), 0);
    }
    EXPECT_EQ(device.acquire(false), AbOk);
}

} // namespace
