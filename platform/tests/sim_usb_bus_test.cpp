/*
 * Runs the simulated USB bus through normal transfers, injected faults and unplugging, then checks
 * that the real host copes with an absent device and that WAV output can be read back as input.
 * The bus tests follow one path: open a device, bind a pipe, submit a request, wait for it. The
 * virtual clock lets them compare elapsed time exactly instead of within a tolerance. A submitted
 * request is busy and cannot be submitted again until it has completed, failed or been aborted.
 */
#include "platform/usb/LibusbHost.h"
#include "platform/usb/SimUsbBus.h"
#include "platform/usb/SimWavInput.h"
#include "platform/usb/SimWavOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

using namespace platform;

constexpr UsbDeviceId kChannel{0x0416, 0x0100};
constexpr uint64_t kMs = 1000000;

// Makes a frame's content tell its position in the stream: frame n carries n on the left and -n on
// the right, so frame 44 reads 44, -44. The count goes on from one fill to the next, which lets a
// test see lost or repeated frames across packets.
class CountingSignal : public SimUsbSignal {
public:
    void fill(int16_t* frames, int32_t count) override {
        for (int32_t i = 0; i < count; ++i) {
            frames[2 * i] = static_cast<int16_t>(next_);
            frames[2 * i + 1] = static_cast<int16_t>(-next_++);
        }
    }

private:
    int32_t next_ = 0;
};

// Members are built in the order written and torn down in reverse: the bus must exist before its
// channel, and the channel before open can find the device. A failed open leaves the pipe null, so
// the tests check it first.
struct SimFixture : ::testing::Test {
    SimUsbBus bus{SimUsbClock::Kind::Virtual};
    CountingSignal signal;
    SimUsbChannel& channel = bus.addChannel(kChannel, &signal, nullptr);
    std::unique_ptr<UsbDevice> device = bus.open(kChannel);
    std::unique_ptr<UsbIsoRequest> request = bus.makeIsoRequest(32, 224);
    std::unique_ptr<UsbPipe> in = device ? device->bindPipe(0x85) : nullptr;
};

// 44.1 frames a millisecond arrive as nine packets of 44 and one of 45; a request of n packets is due n ms
// after the one before it.
TEST_F(SimFixture, InputFollowsTheBusClock) {
    ASSERT_TRUE(in);
    EXPECT_FALSE(device->bindPipe(0x86));
    const uint64_t t0 = bus.clock().nowNs();
    ASSERT_TRUE(in->submit(*request, 10, 224));
    EXPECT_TRUE(request->busy());
    EXPECT_FALSE(in->submit(*request, 10, 224)); // busy
    ASSERT_EQ(in->wait(*request, 1000), UsbWait::Completed);
    EXPECT_EQ(bus.clock().nowNs() - t0, 10 * kMs);
    int32_t frames = 0;
    int32_t longPackets = 0;
    for (int32_t k = 0; k < 10; ++k) {
        EXPECT_EQ(request->packetStatus(k), 0);
        // A stereo frame of 16-bit samples takes 4 bytes, so 44 frames are 176 bytes and 45 are
        // 180; 9 x 44 + 45 = 441.
        frames += request->actualLength(k) / 4;
        longPackets += request->actualLength(k) == 180;
    }
    EXPECT_EQ(frames, 441);
    EXPECT_EQ(longPackets, 1);
    EXPECT_EQ(in->wait(*request, 1000), UsbWait::Failed); // nothing in flight
    const int16_t* first = reinterpret_cast<const int16_t*>(request->packetData(1));
    // The first sample of packet 1 is the number of frames before it, which packet 0 supplied: 44,
    // or 45 if that was the long packet.
    EXPECT_EQ(first[0], request->actualLength(0) / 4);
    EXPECT_EQ(first[1], -first[0]);
}

TEST_F(SimFixture, FaultsAndUnplugging) {
    ASSERT_TRUE(in);
    channel.refuseSubmits(1);
    EXPECT_FALSE(in->submit(*request, 4, 224));
    ASSERT_TRUE(in->submit(*request, 4, 224));
    // A stall lets wait run out without ending the request, which stays busy until the abort;
    // after that nothing is in flight, so wait reports Failed.
    channel.setStalled(true);
    EXPECT_EQ(in->wait(*request, 50), UsbWait::Pending);
    EXPECT_TRUE(request->busy());
    EXPECT_TRUE(in->abort());
    EXPECT_FALSE(request->busy());
    EXPECT_EQ(in->wait(*request, 50), UsbWait::Failed);
    channel.setStalled(false);

    // Faults are used up packet by packet, the failures first: packets 0 and 1 fail, 2 reports
    // more than the 224 bytes asked for, 3 is good again.
    channel.failPackets(2);
    channel.oversizePackets(1);
    ASSERT_TRUE(in->submit(*request, 4, 224));
    ASSERT_EQ(in->wait(*request, 1000), UsbWait::Completed);
    EXPECT_NE(request->packetStatus(0), 0);
    EXPECT_NE(request->packetStatus(1), 0);
    EXPECT_GT(request->actualLength(2), 224);
    EXPECT_EQ(request->packetStatus(3), 0);

    ASSERT_TRUE(in->submit(*request, 4, 224));
    channel.setPresent(false);
    EXPECT_FALSE(bus.isPresent(kChannel));
    EXPECT_EQ(in->wait(*request, 1000), UsbWait::Failed);
    EXPECT_FALSE(in->submit(*request, 4, 224));
    EXPECT_FALSE(bus.open(kChannel));
    channel.setPresent(true);
    // The old handle stays dead; a new one works.
    EXPECT_FALSE(in->submit(*request, 4, 224));
    // The request is not tied to the device it was first used with and can go through the new
    // pipe.
    auto again = bus.open(kChannel);
    ASSERT_TRUE(again);
    auto pipe = again->bindPipe(0x85);
    ASSERT_TRUE(pipe);
    EXPECT_TRUE(pipe->submit(*request, 4, 224));
    EXPECT_EQ(pipe->wait(*request, 1000), UsbWait::Completed);
}

// The real bus, on a machine that may have no USB access at all: a device that is not there is simply absent.
TEST(LibusbHost, AbsentDeviceIsNotPresentAndDoesNotOpen) {
    LibusbHost host;
    const UsbDeviceId nobody{0xfffe, 0xfffd};
    EXPECT_FALSE(host.isPresent(nobody));
    EXPECT_FALSE(host.restart(nobody));
    EXPECT_FALSE(host.open(nobody));
    auto request = host.makeIsoRequest(32, 224);
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->busy());
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What the output writes, the input reads back; broken files are refused with a message, never read past
// their end.
TEST(SimWav, OutputReadsBackAndBrokenFilesAreRefused) {
    const auto folder = std::filesystem::temp_directory_path() / ("simwav-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "out.wav").string();
    std::string error;
    {
        SimWavOutput output;
        ASSERT_TRUE(output.open(path, error)) << error;
        std::vector<int16_t> frames(2 * 1000);
        // Samples run from -1000 to 999 without repeats, so the first two frames read back must be
        // -1000, -999, -998, -997.
        for (int i = 0; i < 2000; ++i)
            frames[i] = static_cast<int16_t>(i - 1000);
        for (int i = 0; i < 10; ++i)
            output.consume(frames.data(), 1000);
        ASSERT_TRUE(output.close());
        EXPECT_EQ(output.framesLost(), 0u);
    }
    SimWavInput input;
    ASSERT_TRUE(input.load(path, error)) << error;
    ASSERT_EQ(input.frames(), 10000u);
    int16_t got[4];
    input.fill(got, 2);
    EXPECT_EQ(got[0], -1000);
    EXPECT_EQ(got[3], -997);

    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> good((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    struct Broken {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Offsets count from the start of the plain 44-byte header: fmt size at 16, sample rate at 24,
    // bits per sample at 34, data size at 40, low byte first. Writing 0x80, 0xbb at 24 gives
    // 0xBB80 = 48000.
    const Broken cases[] = {
        {"data chunk longer than the file",
         [](auto& b) { b[40] = 0xff, b[41] = 0xff, b[42] = 0xff, b[43] = 0x7f; }},
        {"fmt chunk longer than the file",
         [](auto& b) { b[16] = 0xff, b[17] = 0xff, b[18] = 0xff, b[19] = 0xff; }},
        {"8-bit samples", [](auto& b) { b[34] = 8; }},
        {"48 kHz", [](auto& b) { b[24] = 0x80, b[25] = 0xbb; }},
        {"cut header", [](auto& b) { b.resize(30); }},
        {"not RIFF", [](auto& b) { b[0] = 'X'; }},
    };
    for (const Broken& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        std::vector<int16_t> stereo;
        EXPECT_FALSE(SimWavInput::parse(bytes, stereo, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    writeFile(path, {});
    EXPECT_FALSE(input.load(path, error));
    EXPECT_FALSE(input.load((folder / "missing.wav").string(), error));
    std::filesystem::remove_all(folder);
}

} // namespace
