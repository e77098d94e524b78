#include "support/PlatterboxRig.h"

#include "engine/turntable/PlatterboxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using platform::SimUsbClock;

// Streams on a virtual clock: many seconds of packets in a fraction of a second, the same every run.
class PlatterboxStreaming : public ::testing::Test {
protected:
    PlatterboxRig rig{SimUsbClock::Kind::Virtual};
    PlatterboxDevice& device() { return *rig.device; }
};

TEST_F(PlatterboxStreaming, ConfiguresTheChannelAndStreams) {
    ASSERT_TRUE(rig.start(0));
    ASSERT_TRUE(rig.streamFor(3.0));
    ASSERT_TRUE(device().stopThread());

    EXPECT_EQ(rig.channelA->lastConfigIndex(), 0);
    const auto alternates = rig.channelA->lastAlternates();
    ASSERT_EQ(alternates.size(), 3u);
    const uint8_t expected[3][2] = {{0, 0}, {1, 4}, {2, 4}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(alternates[i].interface, expected[i][0]);
        EXPECT_EQ(alternates[i].alternate, expected[i][1]);
    }
    // Every output packet has 176 bytes, and the output keeps pace with the input.
    EXPECT_EQ(rig.channelA->minOutputPacketBytes(), 176);
    EXPECT_EQ(rig.channelA->maxOutputPacketBytes(), 176);
    const double inputMs = rig.channelA->inputFrames() / 44.1;
    EXPECT_NEAR(static_cast<double>(rig.channelA->outputPackets()), inputMs, 4 * 32 + 64);

    // The listener saw whole blocks of the input in order, scaled by 1/32768, on its own deck.
    EXPECT_GT(rig.listener.calls.load(), 50u);
    EXPECT_EQ(rig.listener.badSizes.load(), 0u);
    EXPECT_EQ(rig.listener.badSamples.load(), 0u);
    EXPECT_EQ(rig.listener.badOrder.load(), 0u);
    EXPECT_EQ(rig.listener.wrongDeck.load(), 0);
    EXPECT_EQ(device().blocksHanded() * 128, rig.listener.frames.load());
    EXPECT_EQ(device().marks().count(PlatterboxMark::WaitFailed1), 0u);
    EXPECT_EQ(device().marks().count(PlatterboxMark::InputError), 0u);
}

// In latency mode 2 (32 packets, 4 in flight) the ring holds near 45 * 32 + 128 frames, the step near 44
// / 44.1.
TEST_F(PlatterboxStreaming, RingLevelSettlesNearItsTarget) {
    ASSERT_TRUE(rig.start(0));
    ASSERT_TRUE(rig.streamFor(20.0));
    ASSERT_TRUE(device().stopThread());
    const auto& levels = rig.listener.levels;
    const auto& steps = rig.listener.steps;
    ASSERT_GT(levels.size(), 400u);
    double level = 0.0;
    double step = 0.0;
    const size_t from = levels.size() / 2;
    for (size_t i = from; i < levels.size(); ++i) {
        EXPECT_NEAR(levels[i], 45 * 32 + 128, 24.0) << i;
        level += levels[i];
        step += steps[i];
    }
    const auto count = static_cast<double>(levels.size() - from);
    EXPECT_NEAR(level / count, 45 * 32 + 128, 6.0);
    EXPECT_NEAR(step / count, 44.0 / 44.1, 0.0005);
}

// Without a listener the frames come back out as the input times 32767 / 32768; with one, as it wrote them.
TEST(PlatterboxOutput, CarriesTheInputOrWhatTheListenerWrote) {
    for (bool withListener : {false, true}) {
        PlatterboxRig rig(SimUsbClock::Kind::Virtual);
        rig.listener.replace.store(withListener);
        rig.listener.replacement = -0.25f;
        ASSERT_TRUE(rig.device->start(0, withListener ? &rig.listener : nullptr, rig.ids));
        ASSERT_TRUE(rig.streamFor(2.0));
        ASSERT_TRUE(rig.device->stopThread());
        const auto out = rig.sink.frames();
        ASSERT_GT(out.size(), 2u * 44100);
        int32_t previous = -1;
        for (size_t f = 0; f < out.size() / 2; ++f) {
            const int32_t l = out[2 * f];
            const int32_t r = out[2 * f + 1];
            if (withListener) {
                ASSERT_EQ(l, PlatterboxRing::toSample(-0.25f)) << f;
                ASSERT_EQ(r, l) << f;
                continue;
            }
            // trunc(x * 32767 / 32768) is x - 1 for the counter's 0 < x < 30000, and -x goes out as -(x - 1).
            ASSERT_GE(l, 0) << f;
            ASSERT_EQ(r, -l) << f;
            if (previous >= 0) {
                ASSERT_LE((l - previous + 30000) % 30000, 3) << f;
            }
            previous = l;
        }
    }
}

// SET_CUR to feature unit 2, channels 1 and 2: 0 at full volume, -4096 at half, -8192 at silence; before the
// device is configured the value is only stored and goes out with the configuration.
TEST(PlatterboxVolume, SendsTheClassRequestBytes) {
    PlatterboxRig rig(SimUsbClock::Kind::Virtual);
    EXPECT_FALSE(rig.device->setVolume(0.0f));
    ASSERT_TRUE(rig.start(0));
    ASSERT_TRUE(rig.eventually([&] { return rig.channelA->controlRequests().size() >= 2; }));
    const struct {
        float volume;
        int16_t value;
    } cases[] = {{0.0f, -8192}, {1.0f, 0}, {0.5f, -4096}, {2.0f, 0}, {-1.0f, -8192}, {NAN, -8192}};
    for (const auto& c : cases)
        if (c.volume != 0.0f) {
            EXPECT_TRUE(rig.device->setVolume(c.volume)) << c.volume;
        }
    ASSERT_TRUE(rig.device->stopThread());
    const auto requests = rig.channelA->controlRequests();
    ASSERT_EQ(requests.size(), 2u * std::size(cases));
    for (size_t i = 0; i < requests.size(); ++i) {
        const auto& r = requests[i];
        EXPECT_EQ(r.requestType, 0x21);
        EXPECT_EQ(r.request, 0x01);
        EXPECT_EQ(r.index, 0x0200);
        EXPECT_EQ(r.value, i % 2 == 0 ? 0x0201 : 0x0202);
        ASSERT_EQ(r.data.size(), 2u);
        const auto value = static_cast<int16_t>(r.data[0] | (r.data[1] << 8));
        EXPECT_EQ(value, cases[i / 2].value) << i;
    }
}

// A new latency mode restarts the input stream from an empty ring with the new request size.
TEST_F(PlatterboxStreaming, LatencyChangeRestartsTheStreams) {
    EXPECT_EQ(device().latencyMode(), 2);
    ASSERT_TRUE(rig.start(0));
    ASSERT_TRUE(rig.streamFor(1.0));
    const int32_t abortsBefore = rig.channelA->inputAborts();
    const uint64_t sentBefore = device().requestsSent();
    device().setLatencyMode(0);
    device().setLatencyMode(7); // not a mode: ignored
    EXPECT_EQ(device().latencyMode(), 0);
    ASSERT_TRUE(rig.streamFor(3.0));
    EXPECT_EQ(rig.channelA->inputAborts(), abortsBefore + 1);
    ASSERT_TRUE(device().stopThread());
    EXPECT_GT(device().requestsSent(), sentBefore);
    // The ring now holds near 45 * 12 + 128 frames.
    EXPECT_NEAR(device().ringLevel(), 45 * 12 + 128, 24.0);
    EXPECT_EQ(rig.listener.badSamples.load(), 0u);
    EXPECT_EQ(rig.listener.badSizes.load(), 0u);
}

// Consecutive failed waits climb the ladder: C1, C2 four times, C3 five times, then C4, which reopens the
// channel; one good wait in between starts the count again.
TEST_F(PlatterboxStreaming, FailedWaitsClimbTheLadder) {
    ASSERT_TRUE(rig.start(0));
    ASSERT_TRUE(rig.streamFor(1.0));
    const int32_t configurations = rig.channelA->configurations();
    rig.channelA->failWaits(11);
    const bool c4 = rig.eventually([&] { return device().marks().count(PlatterboxMark::WaitFailed4) == 1; });
    ASSERT_TRUE(c4) << markText(device().marks()) << " "
                    << device().marks().count(PlatterboxMark::WaitFailed4);
    ASSERT_TRUE(rig.eventually([&] { return rig.channelA->configurations() > configurations; }));
    const uint64_t calls = rig.listener.calls.load();
    ASSERT_TRUE(rig.eventually([&] { return rig.listener.calls.load() > calls + 10; }));
    rig.channelA->failWaits(3);
    ASSERT_TRUE(rig.eventually([&] {
        return device().marks().count(PlatterboxMark::WaitFailed3) == 5 &&
               device().marks().count(PlatterboxMark::WaitFailed2) == 6;
    }));
    const uint64_t later = rig.listener.calls.load();
    ASSERT_TRUE(rig.eventually([&] { return rig.listener.calls.load() > later + 10; }));
    ASSERT_TRUE(device().stopThread());

    std::string marks = markText(device().marks());
    const std::string first = "C1!C2!C2!C2!C2!C3!C3!C3!C3!C3!C4!A";
    const size_t at = marks.find(first);
    ASSERT_NE(at, std::string::npos) << marks;
    // The second run stops at C2: the count started again after the good waits.
    const std::string second = "C1!C2!C2!";
    const size_t then = marks.find(second, at + first.size());
    ASSERT_NE(then, std::string::npos) << marks;
    EXPECT_EQ(marks.find("C3!", then), std::string::npos) << marks;
    EXPECT_EQ(device().marks().count(PlatterboxMark::WaitFailed1), 2u);
    EXPECT_EQ(device().marks().count(PlatterboxMark::WaitFailed4), 1u);
}

// Spoiled, overlong and refused packets and a busy output buffer each leave their mark and nothing worse.
TEST_F(PlatterboxStreaming, DeviceFaultsLeaveTheirMarks) {
    ASSERT_TRUE(rig.start(0));
    ASSERT_TRUE(rig.streamFor(1.0));
    const auto& marks = device().marks();
    struct Fault {
        const char* name;
        std::function<void()> inject;
        std::function<uint32_t()> count;
    };
    const Fault faults[] = {
        {"spoiled packets", [&] { rig.channelA->failPackets(5); },
         [&] { return marks.count(PlatterboxMark::InputError); }},
        {"overlong packets", [&] { rig.channelA->oversizePackets(40); }, nullptr},
        {"refused submission", [&] { rig.channelA->refuseSubmits(1); },
         [&] {
             return marks.count(PlatterboxMark::ReadRefused) + marks.count(PlatterboxMark::WriteRefused);
         }},
        {"output held", [&] { rig.channelA->holdOutput(1); },
         [&] { return marks.count(PlatterboxMark::OutputBusy) + marks.count(PlatterboxMark::TooFew); }},
    };
    for (const Fault& fault : faults) {
        const uint32_t before = fault.count ? fault.count() : 0;
        const int64_t frames = rig.channelA->inputFrames();
        fault.inject();
        // The mark is left by the worker after it has taken the request back, which can be well after the
        // simulated bus has filled it: wait for both, the second second of streaming and the mark.
        ASSERT_TRUE(rig.eventually([&] {
            return rig.channelA->inputFrames() > frames + 44100 && (!fault.count || fault.count() > before);
        })) << fault.name;
    }
    ASSERT_TRUE(device().stopThread());
    // Overlong packets are cut to their room: the ring never overflowed and the listener saw only counter
    // frames.
    EXPECT_EQ(rig.listener.badSizes.load(), 0u);
    EXPECT_EQ(rig.listener.badSamples.load(), 0u);
    EXPECT_EQ(rig.channelA->minOutputPacketBytes(), 176);
    EXPECT_EQ(rig.channelA->maxOutputPacketBytes(), 176);
}

// Channel B never restarts the loader; channel A does.
TEST(PlatterboxWaiting, OnlyChannelARestartsTheLoader) {
    for (int32_t deck : {1, 0}) {
        PlatterboxRig rig(SimUsbClock::Kind::Virtual);
        rig.channelA->setPresent(false);
        rig.channelB->setPresent(false);
        rig.listener.expectedDeck = deck;
        ASSERT_TRUE(rig.start(deck));
        ASSERT_TRUE(rig.eventually([&] { return rig.device->marks().count(PlatterboxMark::Open) >= 3; }));
        ASSERT_TRUE(rig.device->stopThread());
        EXPECT_EQ(rig.bus.restarts() > 0, deck == 0) << deck;
        EXPECT_FALSE(rig.device->streaming());
        EXPECT_EQ(rig.listener.calls.load(), 0u);
    }
}

} // namespace
