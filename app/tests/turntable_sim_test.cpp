// The whole program on the simulated Platterbox: the record on turntable A turns 6 % fast, the program
// decodes it on the channel's worker, plays the loaded track on deck A at that speed and sends the deck's
// audio back out, where the simulation writes it to a WAV file.

#include "support/AppRun.h"

#include "app/CxApp.h"

#include "engine/testing/DeckFiles.h"
#include "engine/turntable/PlatterboxHost.h"
#include "engine/turntable/PlatterboxSimulation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

constexpr int32_t rate = 44100;

// The ramp track: every frame's left sample its low 15 bits, the right the bits above.
std::vector<int16_t> rampTrack(int32_t frames) {
    std::vector<int16_t> samples(size_t(frames) * 2);
    for (int32_t i = 0; i < frames; ++i) {
        samples[2 * size_t(i)] = int16_t(i & 0x7FFF);
        samples[2 * size_t(i) + 1] = int16_t(i >> 15);
    }
    return samples;
}

// The 16-bit stereo frames of a WAV file's data chunk.
std::vector<int16_t> wavFrames(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            size = std::min<uint32_t>(size, uint32_t(bytes.size() - at - 8));
            std::vector<int16_t> frames(size / 2);
            std::memcpy(frames.data(), &bytes[at + 8], frames.size() * 2);
            return frames;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// The ramp's frame at an output sample pair. The deck's two blocks leave the block stream with 1/257 of
// each side in the other (its pan law), and the channel sends them as 16-bit samples (x 32767).
double rampFrame(int16_t a16, int16_t b16) {
    double a = a16 / 32767.0;
    double b = b16 / 32767.0;
    double left = (256.0 * a - b) / 255.0;
    double right = (256.0 * b - a) / 255.0;
    return left * 32768.0 + std::round(right * 32768.0) * 32768.0;
}

TEST(TurntableSimulation, ARecordSixPercentFastPlaysTheDeckSixPercentFast) {
    AppProfile profile;
    ScratchFolder folder;
    writeWav(folder.native("ramp.wav"), rampTrack(35 * rate));
    setenv("SELVANECX_PLATTERBOX_SPEED", "1.06", 1);
    setenv("SELVANECX_PLATTERBOX_OUTPUT", folder.native("").c_str(), 1);
    std::unique_ptr<PlatterboxSimulation> simulation = PlatterboxSimulation::fromEnvironment();
    ASSERT_NE(simulation, nullptr);
    setPlatterboxHost(simulation.get());
    {
        AppRun run;
        ASSERT_TRUE(run.start());
        CxApp* app = theApp();
        ASSERT_TRUE(app->channelPresent(0));
        EXPECT_EQ(app->loadTrack(0, folder.path("ramp.wav"), 0), 1);
        // The decoder finds the record, the deck its place; then three seconds of steady play.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (app->timecodeMode(0) != TimecodeTracking || app->engineCore().isLoading(0)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::seconds(4));
        EXPECT_NEAR(app->deckSpeed(0), 1.06, 0.01);
        run.closeWindowAndFinish();
    }
    setPlatterboxHost(nullptr);
    simulation.reset();
    unsetenv("SELVANECX_PLATTERBOX_SPEED");
    unsetenv("SELVANECX_PLATTERBOX_OUTPUT");

    // The last two seconds of deck audio on channel A, as the turntable's output got it.
    std::vector<int16_t> out = wavFrames(folder.native("platterbox-A.wav"));
    ASSERT_GT(out.size(), size_t(8 * rate));
    // Leave out the very end, where the program stopped.
    size_t end = out.size() / 2 - size_t(rate) / 2;
    size_t begin = end - 2 * size_t(rate);
    // A packet the bus spoils reaches the decoder as silence, which stops the deck as a lifted needle does:
    // on a loaded machine the simulated bus spoils a few, so the frames where the deck stood are left out
    // with the jumps; the speed is that of the deck while it plays.
    double sum = 0.0;
    int count = 0;
    int standing = 0;
    for (size_t i = begin; i + 1 < end; ++i) {
        double step = rampFrame(out[2 * i + 2], out[2 * i + 3]) - rampFrame(out[2 * i], out[2 * i + 1]);
        if (std::fabs(step) < 0.5) ++standing;
        if (std::fabs(step) > 3.0 || std::fabs(step) < 0.5) continue;
        sum += step;
        ++count;
    }
    ASSERT_GT(count, rate) << standing << " frames standing";
    EXPECT_NEAR(sum / count, 1.06, 1.06 * 0.005) << standing << " frames standing";
    // And the deck was at the record's place: the sim's record starts 22.7 s in, 5 s of it lead-in.
    double frame = rampFrame(out[2 * begin], out[2 * begin + 1]);
    EXPECT_GT(frame, 17.0 * rate);
}

} // namespace
