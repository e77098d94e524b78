// The whole program on the simulated Platterbox: the program decodes the record on turntable A on the
// channel's worker, plays the loaded track on deck A at the record's speed and place and sends the deck's
// audio back out, where the simulation writes it to a WAV file. A record turning 6 % fast; tracks at other
// rates than the record's on one at nominal speed; and a record from the tests' own generator, given as the
// simulation's input file, whose needle is lifted now and then while the bus spoils a few packets.

#include "support/AppRun.h"
#include "support/VinylRecordSignal.h"

#include "app/CxApp.h"

#include "engine/testing/DeckFiles.h"
#include "engine/turntable/PlatterboxHardwareIds.h"
#include "engine/turntable/PlatterboxHost.h"
#include "engine/turntable/PlatterboxMarks.h"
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

// The ramp track: every frame's left sample its low bits (15 of them), the right the bits above. A loud
// ramp keeps its left sample at half of full scale and more, which shows how long the deck goes on
// sounding once it stops; its right sample counts in steps of 64, which the 16-bit output cannot blur.
struct Ramp {
    int32_t lowBits = 15;
    int16_t bias = 0;
    int32_t highStep = 1;
};
constexpr Ramp loudRamp{14, 16384, 64};

std::vector<int16_t> rampTrack(int32_t frames, Ramp ramp = {}) {
    std::vector<int16_t> samples(size_t(frames) * 2);
    for (int32_t i = 0; i < frames; ++i) {
        samples[2 * size_t(i)] = int16_t(ramp.bias + (i & ((1 << ramp.lowBits) - 1)));
        samples[2 * size_t(i) + 1] = int16_t((i >> ramp.lowBits) * ramp.highStep);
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
double rampFrame(int16_t a16, int16_t b16, Ramp ramp = {}) {
    double a = a16 / 32767.0;
    double b = b16 / 32767.0;
    double left = (256.0 * a - b) / 255.0;
    double right = (256.0 * b - a) / 255.0;
    return left * 32768.0 - ramp.bias +
           std::round(right * 32768.0 / ramp.highStep) * double(1 << ramp.lowBits);
}

// The program on the simulated Platterbox, whose record on turntable A turns at speed (a text, as the
// environment takes it), with the track file on deck A: once the deck follows the record, four seconds of
// steady play. What channel A sent out, up to the frames sent before the program was asked to close (while
// it shuts down, the channels stream on after the deck has stopped).
struct SimulatedTake {
    std::vector<int16_t> out;
    size_t end = 0;
    double deckSpeed = 0.0;
};

SimulatedTake playOnTheSimulatedRecord(const ScratchFolder& folder, const char* track, const char* speed) {
    SimulatedTake take;
    AppProfile profile;
    setenv("SELVANECX_PLATTERBOX_SPEED", speed, 1);
    setenv("SELVANECX_PLATTERBOX_OUTPUT", folder.native("").c_str(), 1);
    std::unique_ptr<PlatterboxSimulation> simulation = PlatterboxSimulation::fromEnvironment();
    EXPECT_NE(simulation, nullptr);
    platform::SimUsbChannel* channel =
        simulation ? simulation->channel(*PlatterboxHardwareIds::fromSettings().channelA) : nullptr;
    EXPECT_NE(channel, nullptr);
    size_t played = 0;
    if (channel) {
        setPlatterboxHost(simulation.get());
        AppRun run;
        const bool started = run.start();
        CxApp* app = started ? theApp() : nullptr;
        EXPECT_NE(app, nullptr);
        if (app && app->channelPresent(0) && app->loadTrack(0, folder.path(track), 0) == 1) {
            // The decoder finds the record, the deck its place; then four seconds of steady play.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while ((app->timecodeMode(0) != TimecodeTracking || app->engineCore().isLoading(0)) &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::this_thread::sleep_for(std::chrono::seconds(4));
            take.deckSpeed = app->deckSpeed(0);
            played = static_cast<size_t>(channel->outputPackets()) * 44;
        } else {
            ADD_FAILURE() << "deck A did not load " << track;
        }
        if (started) run.closeWindowAndFinish();
    }
    setPlatterboxHost(nullptr);
    simulation.reset();
    unsetenv("SELVANECX_PLATTERBOX_SPEED");
    unsetenv("SELVANECX_PLATTERBOX_OUTPUT");
    take.out = wavFrames(folder.native("platterbox-A.wav"));
    take.end = std::min(take.out.size() / 2, played);
    return take;
}

// The deck's mean step (track frames an output frame) over the output frames [begin, end), and how many
// frames it stood: every frame counts but the ramp's wraps, where a frame between two ramp frames reads as
// nonsense.
struct RampSteps {
    double mean = 0.0;
    int count = 0;
    int standing = 0;
};

RampSteps rampSteps(const std::vector<int16_t>& out, size_t begin, size_t end) {
    RampSteps steps;
    double sum = 0.0;
    for (size_t i = begin; i + 1 < end; ++i) {
        double step = rampFrame(out[2 * i + 2], out[2 * i + 3]) - rampFrame(out[2 * i], out[2 * i + 1]);
        if (std::fabs(step) > 3.0) continue;
        if (std::fabs(step) < 0.5) ++steps.standing;
        sum += step;
        ++steps.count;
    }
    steps.mean = steps.count > 0 ? sum / steps.count : 0.0;
    return steps;
}

TEST(TurntableSimulation, ARecordSixPercentFastPlaysTheDeckSixPercentFast) {
    ScratchFolder folder;
    writeWav(folder.native("ramp.wav"), rampTrack(35 * rate));
    const SimulatedTake take = playOnTheSimulatedRecord(folder, "ramp.wav", "1.06");
    EXPECT_NEAR(take.deckSpeed, 1.06, 0.01);

    // The last two seconds of deck audio on channel A, as the turntable's output got it.
    ASSERT_GT(take.out.size(), size_t(8 * rate));
    ASSERT_GT(take.end, size_t(3 * rate));
    size_t begin = take.end - 2 * size_t(rate);
    const RampSteps steps = rampSteps(take.out, begin, take.end);
    ASSERT_GT(steps.count, rate) << steps.standing << " frames standing";
    EXPECT_NEAR(steps.mean, 1.06, 1.06 * 0.005) << steps.standing << " frames standing";
    EXPECT_EQ(steps.standing, 0);
    // And the deck was at the record's place: the sim's record starts 22.7 s in, 5 s of it lead-in.
    double frame = rampFrame(take.out[2 * begin], take.out[2 * begin + 1]);
    EXPECT_GT(frame, 17.0 * rate);
}

// A track at 48 or 32 kHz on the record turning at nominal speed plays as one at 44.1 kHz does: a second
// of the track a second of record, at its own pitch, at the record's place, and without jumps. The sim's
// record starts 1000000 frames (22.7 s) in, 5 s of it lead-in, and the channel's output packets carry 44
// frames a millisecond: output frame i plays the track's second 17.68 + i / 44000, less the little the
// frames take from the turntable's input to its output.
TEST(TurntableSimulation, TracksAtOtherRatesFollowTheRecordAsA44100HzTrackDoes) {
    constexpr double outputRate = 44000.0;
    for (int32_t trackRate : {44100, 48000, 32000}) {
        SCOPED_TRACE(trackRate);
        ScratchFolder folder;
        writeWav(folder.native("ramp.wav"), rampTrack(35 * trackRate, loudRamp), uint32_t(trackRate));
        const SimulatedTake take = playOnTheSimulatedRecord(folder, "ramp.wav", "1.0");
        ASSERT_GT(take.end, size_t(3 * rate));
        // Two seconds of steady play, clear of the close.
        const size_t end = take.end - size_t(0.2 * outputRate);
        const size_t begin = end - size_t(2.0 * outputRate);
        double sum = 0.0;
        int32_t steps = 0;
        double earliest = 1.0e9;
        double latest = -1.0e9;
        for (size_t i = begin; i < end; ++i) {
            const double frame = rampFrame(take.out[2 * i], take.out[2 * i + 1], loudRamp);
            const double step = rampFrame(take.out[2 * i + 2], take.out[2 * i + 3], loudRamp) - frame;
            // Where the ramp's low bits wrap, a frame between two ramp frames reads as nonsense.
            if (std::fabs(step) > 3.0) continue;
            sum += step;
            ++steps;
            const double behind = 1.0e6 / rate - 5.0 + double(i) / outputRate - frame / trackRate;
            earliest = std::min(earliest, behind);
            latest = std::max(latest, behind);
        }
        ASSERT_GT(steps, rate);
        const double speed = sum / steps * outputRate / trackRate;
        std::printf("%d Hz on the simulated record: speed %.5f, the deck %.1f to %.1f ms behind the record\n",
                    trackRate, speed, 1000.0 * earliest, 1000.0 * latest);
        EXPECT_NEAR(speed, 1.0, 0.002);
        EXPECT_LT(std::max(std::fabs(earliest), std::fabs(latest)), 0.2);
        EXPECT_LT(latest - earliest, 0.01);
    }
}

// The needle's record for the lift test: steady at nominal speed, then five times a second on the record
// and 0.3 s lifted, put back where the platter has carried its place; each lift fades out over 2 ms into
// digital silence.
constexpr double liftRecordSeconds = 12.5;
constexpr double firstHold = 5.0;
constexpr double holdSeconds = 1.0;
constexpr double liftSeconds = 0.3;
constexpr int32_t lifts = 5;
constexpr double liftLeadIn = 5.0 * rate;

// When lift i begins, in seconds of the record.
double liftStart(int32_t i) {
    return firstHold + i * (holdSeconds + liftSeconds);
}

std::vector<int16_t> liftRecord(VinylRecordSignal& record) {
    const auto frames = static_cast<int32_t>(liftRecordSeconds * rate);
    std::vector<int16_t> samples(2 * size_t(frames));
    record.fill(samples.data(), frames);
    const int32_t fade = rate * 2 / 1000;
    for (int32_t k = 1; k < frames; ++k) {
        if (!record.liftedAt(k) || record.liftedAt(k - 1)) continue;
        for (int32_t j = std::max(k - fade, 0); j < k; ++j) {
            const double gain = double(k - j) / fade;
            samples[2 * size_t(j)] = int16_t(std::lround(samples[2 * size_t(j)] * gain));
            samples[2 * size_t(j) + 1] = int16_t(std::lround(samples[2 * size_t(j) + 1] * gain));
        }
    }
    return samples;
}

// The program's output, read as the ramp track it plays.
struct PlayedTrack {
    std::vector<int16_t> out;

    size_t frames() const { return out.size() / 2; }
    double played(size_t o) const { return rampFrame(out[2 * o], out[2 * o + 1], loudRamp); }
    bool audible(size_t o) const { return std::abs(out[2 * o]) > 16 || std::abs(out[2 * o + 1]) > 16; }
    // The deck moves on by about a frame here (no wrap of the ramp, no stop, no jump; the 16-bit output
    // leaves the ramp a frame of jitter).
    bool flowing(size_t o) const { return o > 0 && std::fabs(played(o) - played(o - 1) - 1.0) < 1.0; }
    // The first output frame from `from` on where the deck, flowing, reached the track frame.
    size_t reached(double trackFrame, size_t from) const {
        for (size_t o = std::max<size_t>(from, 1); o < frames(); ++o)
            if (flowing(o) && played(o) >= trackFrame && played(o) < trackFrame + 3.0) return o;
        return frames();
    }
};

// The needle leaves the record while the deck plays, and the deck falls silent within 20 ms: from the first
// all-zero frame of the simulation's input file to the last frame of its output file with a sample above 16
// of 32767, counted in the files' frames. The output frame that goes with the input's first silent frame is
// found by what the deck plays: where it played the needle's place 2 ms earlier, 88 frames on. Meanwhile
// the bus spoils runs of one to five packets while the needle is on the record: every 128-frame block of
// the output plays on at the record's speed, on the line of the track's place, and none falls silent. At
// the lowest and at the highest latency mode.
TEST(TurntableSimulation, TheDeckFallsSilentSoonAfterTheNeedleLeavesAndPlaysOnOverSpoiledPackets) {
    for (uint32_t mode : {0u, 2u}) {
        SCOPED_TRACE(mode);
        AppProfile profile;
        profile.writeUInt("LatencyMode", mode);
        ScratchFolder folder;
        writeWav(folder.native("ramp.wav"), rampTrack(40 * rate, loudRamp));
        std::vector<VinylStretch> script{VinylStretch::hold(firstHold, 1.0)};
        for (int32_t i = 0; i < lifts; ++i) {
            if (i > 0) script.push_back(VinylStretch::hold(holdSeconds, 1.0));
            script.push_back(VinylStretch::lift(liftSeconds, -1.0));
        }
        script.push_back(VinylStretch::hold(liftRecordSeconds, 1.0));
        VinylRecordSignal record({}, liftLeadIn + 20.0 * rate, script, liftRecordSeconds);
        const std::vector<int16_t> input = liftRecord(record);
        writeWav(folder.native("record.wav"), input);
        setenv("SELVANECX_PLATTERBOX_INPUT", folder.native("record.wav").c_str(), 1);
        setenv("SELVANECX_PLATTERBOX_OUTPUT", folder.native("").c_str(), 1);
        std::unique_ptr<PlatterboxSimulation> simulation = PlatterboxSimulation::fromEnvironment();
        ASSERT_NE(simulation, nullptr);
        platform::SimUsbChannel* channel =
            simulation->channel(*PlatterboxHardwareIds::fromSettings().channelA);
        ASSERT_NE(channel, nullptr);
        setPlatterboxHost(simulation.get());
        // Input frames from which on the deck played the record (tracking, with the track loaded).
        int64_t readyAt = -1;
        uint32_t spoiledRequests = 0;
        {
            AppRun run;
            ASSERT_TRUE(run.start());
            CxApp* app = theApp();
            ASSERT_TRUE(app->channelPresent(0));
            EXPECT_EQ(app->loadTrack(0, folder.path("ramp.wav"), 0), 1);
            // Runs of 5, 1 and 3 spoiled packets in each stretch on the record after the first.
            std::vector<std::pair<int64_t, int32_t>> spoils;
            for (int32_t i = 1; i < lifts; ++i)
                for (auto [at, packets] : {std::pair{0.35, 5}, std::pair{0.55, 1}, std::pair{0.75, 3}})
                    spoils.push_back({std::llround((liftStart(i) - holdSeconds + at) * rate), packets});
            size_t next = 0;
            const auto until = static_cast<int64_t>((liftRecordSeconds - 0.5) * rate);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            for (int64_t frames = 0; frames < until; frames = channel->inputFrames()) {
                ASSERT_LT(std::chrono::steady_clock::now(), deadline);
                if (readyAt < 0 && app->timecodeMode(0) == TimecodeTracking &&
                    !app->engineCore().isLoading(0))
                    readyAt = frames;
                if (next < spoils.size() && frames >= spoils[next].first)
                    channel->failPackets(spoils[next++].second);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            spoiledRequests = app->platterbox(0).marks().count(PlatterboxMark::InputError);
            run.closeWindowAndFinish();
        }
        setPlatterboxHost(nullptr);
        simulation.reset();
        unsetenv("SELVANECX_PLATTERBOX_INPUT");
        unsetenv("SELVANECX_PLATTERBOX_OUTPUT");

        ASSERT_GE(readyAt, 0);
        EXPECT_GE(spoiledRequests, 3u * (lifts - 1) / 2);
        PlayedTrack track{wavFrames(folder.native("platterbox-A.wav"))};
        ASSERT_GT(track.frames(), size_t(liftRecordSeconds * rate) / 2);
        int32_t measured = 0;
        size_t cursor = 0;
        for (int32_t i = 0; i < lifts; ++i) {
            SCOPED_TRACE(i);
            // The first all-zero input frame of the lift.
            auto left = static_cast<size_t>(liftStart(i) * rate) - 200;
            while (left < input.size() / 2 && (input[2 * left] != 0 || input[2 * left + 1] != 0))
                ++left;
            ASSERT_TRUE(record.liftedAt(int64_t(left)));
            const double stretchStart = i == 0 ? 2.0 : liftStart(i) - holdSeconds + 0.1;
            if (readyAt < 0 || double(readyAt) > (stretchStart - 0.5) * rate) continue;
            // Where the deck played the needle's place 2 ms before the lift, and the frame 88 frames on.
            const size_t before = track.reached(record.placeAt(int64_t(left) - 88) - liftLeadIn, cursor);
            ASSERT_LT(before, track.frames());
            const size_t leftOut = before + 88;
            size_t lastSound = leftOut;
            for (size_t o = leftOut; o < std::min(track.frames(), leftOut + size_t(0.2 * rate)); ++o)
                if (track.audible(o)) lastSound = o;
            const double reaction = 1000.0 * double(lastSound - leftOut) / rate;

            // The stretch on the record before the lift, from 0.1 s after the landing to the fade: block by
            // block.
            const size_t from =
                track.reached(record.placeAt(std::llround(stretchStart * rate)) - liftLeadIn, cursor);
            double worstSpeed = 0.0;
            double worstPlace = 0.0;
            int32_t silentBlocks = 0;
            const double slope = (track.played(before) - track.played(from)) / double(before - from);
            for (size_t o = from; o + 128 <= before; o += 128) {
                double sum = 0.0;
                int32_t steps = 0;
                bool sounded = false;
                for (size_t k = o; k < o + 128; ++k) {
                    sounded = sounded || track.audible(k);
                    const double step = track.played(k + 1) - track.played(k);
                    if (std::fabs(step) > 3.0) continue; // where the ramp wraps
                    sum += step;
                    ++steps;
                }
                if (!sounded) ++silentBlocks;
                if (steps > 0) worstSpeed = std::max(worstSpeed, std::fabs(sum / steps - 1.0));
                if (track.flowing(o))
                    worstPlace = std::max(worstPlace, std::fabs(track.played(o) - track.played(from) -
                                                                slope * double(o - from)));
            }
            std::printf("latency mode %u, lift %d: the deck sounded %.1f ms into the lift; before it, worst "
                        "block speed error %.2f %%, worst place off the line %.2f ms, %d silent blocks\n",
                        mode, i, reaction, 100.0 * worstSpeed, 1000.0 * worstPlace / rate, silentBlocks);
            EXPECT_LE(reaction, 20.0);
            EXPECT_LT(worstSpeed, 0.05);
            EXPECT_LT(worstPlace, 0.001 * rate);
            EXPECT_EQ(silentBlocks, 0);
            ++measured;
            cursor = leftOut;
        }
        EXPECT_GE(measured, lifts - 1);
    }
}

} // namespace
