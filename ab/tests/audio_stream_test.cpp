/*
 * Drives an audio stream with hand-made device blocks and checks what its client receives and what
 * reaches the device. A test configures a TestEngine around a TestClient, feeds it through
 * deviceBlock, then reads the calls, rates, samples and MIDI events that the client recorded. Most
 * expectations come from a second calculation: one conversion of the whole signal, a formula
 * evaluated at the shifted position, or held-frame counts worked out by hand. The load and
 * overload tests replace the clock with a fake one that stands still until the client's callback
 * moves it, so their percentages do not depend on the machine.
 */
#include "support/StreamDoubles.h"

#include "ab/src/CubicInterpolator.h"
#include "platform/clock/MonotonicClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>

namespace {

// One expected outcome of a rate negotiation. The ratio is engine rate over device rate in lowest
// terms, so 66150 to 44100 is up 2, down 3, because 66150 x 2 / 3 = 44100. The factors are
// compared only where rational is true; rows without a ratio carry zeros.
struct Negotiation {
    int deviceRate;
    int engineRate; // 0: none fits
    bool rational;
    int up, down;
};

// Device frames through the stream in blocks of the given sizes; the device output comes back in a row.
std::vector<float> stream(TestEngine& engine, const std::vector<float>& input, const std::vector<int>& sizes,
                          const std::function<void()>& afterBlock = {}) {
    // Returns the left channel only. Both buffers hold 4096 frames, so no entry of sizes may be
    // larger than that.
    std::vector<float> output;
    size_t at = 0;
    DeviceBuffers in(4096), out(4096);
    for (int frames : sizes) {
        for (int i = 0; i < frames; ++i) {
            // Past the end of the input the device delivers silence, so the sizes may add up to
            // more than the signal.
            const float v =
                at + static_cast<size_t>(i) < input.size() ? input[at + static_cast<size_t>(i)] : 0.0f;
            in.left[static_cast<size_t>(i)] = v;
            // The right channel is the left one negated, so the two channels carry different
            // signals.
            in.right[static_cast<size_t>(i)] = -v;
        }
        engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, frames);
        output.insert(output.end(), out.left.begin(), out.left.begin() + frames);
        at += static_cast<size_t>(frames);
        // Runs between device blocks, where a caller can check a rule that has to hold after each
        // one.
        if (afterBlock) afterBlock();
    }
    return output;
}

// The reference for the streaming tests: one converter on one channel takes the whole signal in a
// single call, so no block boundary can influence the result. Only full groups of `in` frames are
// converted and a remainder is dropped: 5 frames at in 2, out 1 make 2 groups, so 4 frames are
// read and 2 written.
std::vector<float> convertWhole(int in, int out, const std::vector<float>& signal) {
    RateConverter converter(1);
    EXPECT_TRUE(converter.setRatio(in, out, true));
    const int groups = static_cast<int>(signal.size()) / in;
    std::vector<float> result(static_cast<size_t>(groups * out));
    converter.convert(0, signal.data(), result.data(), groups * in);
    return result;
}

// The caller's seed fixes the sequence, so a failure repeats with the same samples.
std::vector<float> noise(size_t frames, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    std::vector<float> v(frames);
    for (float& x : v)
        x = value(random);
    return v;
}

// Depends on nothing but frame and channel, so a test can work out afterwards what the client
// wrote at a given frame without recording it. The range is -0.5 to 0.5: frame 0 of channel 0
// hashes to 0 and gives -0.5; frame 1 gives 2654435761 % 2001 = 1207, which is 0.1035.
float noiseAt(int64_t frame, int channel) {
    const uint32_t h = static_cast<uint32_t>(frame * 2654435761u) ^ static_cast<uint32_t>(channel * 40503);
    return static_cast<float>(h % 2001) / 2000.0f - 0.5f;
}

} // namespace

TEST(AudioStream, NegotiatesTheFirstFittingRate) {
    const Negotiation accepting44100[] = {
        {44100, 44100, false, 1, 1}, {88200, 44100, true, 1, 2}, {22050, 44100, true, 2, 1},
        {66150, 44100, true, 2, 3},  {58800, 44100, true, 3, 4}, {132300, 44100, true, 1, 3},
        {176400, 44100, true, 1, 4}, {29400, 44100, true, 3, 2}, {33075, 44100, true, 4, 3},
        {14700, 44100, true, 3, 1},  {11025, 44100, true, 4, 1}, {48000, 44100, false, 0, 0},
        {96000, 0, false, 0, 0},     {0, 0, false, 0, 0},
    };
    // A new client and engine for each row, so toldRates holds the rates of that row alone.
    for (const Negotiation& n : accepting44100) {
        TestClient client;
        TestEngine engine(client);
        engine.setResamplingEnabled(true);
        // Asked before the rate is set: the answer must not depend on the device already running
        // at that rate.
        EXPECT_EQ(engine.isDeviceSampleRateUsable(n.deviceRate), n.engineRate != 0) << n.deviceRate;
        engine.setDeviceSampleRate(n.deviceRate);
        EXPECT_EQ(engine.engineSampleRate(), n.engineRate) << n.deviceRate;
        EXPECT_EQ(engine.isRunning(), n.engineRate != 0) << n.deviceRate;
        // The client hears of a fitting rate exactly once, and hears nothing when none fits.
        EXPECT_EQ(client.toldRates, n.engineRate ? std::vector<int>{n.engineRate} : std::vector<int>{})
            << n.deviceRate;
        // Without a conversion there is no ratio to compare.
        if (n.engineRate == 0 || n.deviceRate == n.engineRate) continue;
        EXPECT_EQ(engine.isRational(), n.rational) << n.deviceRate;
        if (n.rational) {
            EXPECT_EQ(engine.upFactor(), n.up) << n.deviceRate;
            EXPECT_EQ(engine.downFactor(), n.down) << n.deviceRate;
        }
    }

    // A client that takes only 48000 gets it from 44100 by the cubic interpolator, from 96000 rationally.
    TestClient at48({48000});
    TestEngine engine48(at48);
    engine48.setResamplingEnabled(true);
    engine48.setDeviceSampleRate(44100);
    EXPECT_EQ(engine48.engineSampleRate(), 48000);
    EXPECT_FALSE(engine48.isRational());
    // 441 x 48000 / 44100 is exactly 480 on paper, where a ratio rounded slightly down would
    // truncate to 479. The expectation therefore divides in float and widens afterwards, so the
    // rounding of the float ratio is part of the expected value.
    EXPECT_EQ(engine48.toEngineFrames(441), static_cast<int>(441 * static_cast<double>(48000.0f / 44100.0f)));
    engine48.setDeviceSampleRate(96000);
    EXPECT_EQ(engine48.engineSampleRate(), 48000);
    EXPECT_TRUE(engine48.isRational());

    // The candidates are tried in their order: 1/2 comes before 2/3.
    TestClient two({29400, 22050});
    TestEngine engine2(two);
    int up = 0, down = 0;
    // The client lists 29400 first, yet 22050 wins: the order of the ratios decides, not the order
    // of the client's rates.
    EXPECT_EQ(engine2.findRateRatio(44100, &up, &down), 22050);
    // Packs both factors into one number: up 1 and down 2 give 12.
    EXPECT_EQ(up * 10 + down, 12);
}

TEST(AudioStream, EqualRatesPassTheDeviceBuffersStraightThrough) {
    TestClient client;
    TestEngine engine(client);
    engine.setDeviceSampleRate(44100);
    DeviceBuffers in(441, 0.25f), out(441, 9.0f);
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 441);
    ASSERT_EQ(client.calls, std::vector<int>{441});
    // The same address, not merely equal samples: at equal rates the client reads the device's own
    // buffer.
    EXPECT_EQ(client.firstInputs[0], in.left.data());
    EXPECT_EQ(engine.toEngineFrames(441), 441);
}

TEST(AudioStream, DifferentRatesWithoutResamplingStaySilentUntilItIsOn) {
    TestClient client;
    client.output = [](int64_t, int) { return 0.5f; };
    TestEngine engine(client);
    engine.setDeviceSampleRate(88200);
    EXPECT_FALSE(engine.isRunning());
    // The output starts at 9.0, which neither silence nor the client produces, so a zero
    // afterwards proves that the stream wrote it.
    DeviceBuffers in(441), out(441, 9.0f);
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 441);
    EXPECT_TRUE(client.calls.empty());
    EXPECT_EQ(out.left[0], 0.0f);
    engine.setResamplingEnabled(true);
    EXPECT_TRUE(engine.isRunning());
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 441);
    // The stream starts with 1 x 2 = 2 silent input frames. With the 441 new ones that is 443,
    // enough for 221 pairs, hence 221 engine frames.
    EXPECT_EQ(client.calls, std::vector<int>{221});
}

TEST(AudioStream, NoFittingRateLeavesTheStreamSilent) {
    TestClient client;
    client.output = [](int64_t, int) { return 0.5f; };
    TestEngine engine(client);
    engine.setResamplingEnabled(true);
    engine.setDeviceSampleRate(96000);
    EXPECT_FALSE(engine.isRunning());
    DeviceBuffers in(960, 0.1f), out(960, 9.0f);
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 960);
    EXPECT_TRUE(client.calls.empty());
    // A device rate that leads to no engine rate is not reported to the client either.
    EXPECT_TRUE(client.toldRates.empty());
    EXPECT_EQ(out.left, std::vector<float>(960, 0.0f));
    engine.setBlockMode(true, 128, true); // a later configuration call does not start it
    EXPECT_FALSE(engine.isRunning());
}

// Device 88200 in blocks of 441: m alternates 442/440, the client gets 221/220 frames, one output frame and
// one or two input frames stay held.
TEST(AudioStream, EightyEightKilohertzInOddBlocks) {
    TestClient client;
    TestEngine engine(client);
    engine.setResamplingEnabled(true);
    engine.setDeviceSampleRate(88200);
    DeviceBuffers in(441), out(441);
    // Block 0 has 2 + 441 input frames: 442 are converted to 221 and 1 stays. The client's 221
    // frames become 442 device frames, of which 441 go out and 1 is held. Block 1 then needs just
    // 440 more, so the client gets 220, and 1 + 441 - 440 = 2 input frames remain.
    const int wantCalls[] = {221, 220, 221, 220, 221, 220};
    const int wantOutputHeld[] = {1, 0, 1, 0, 1, 0};
    const int wantInputHeld[] = {1, 2, 1, 2, 1, 2};
    for (int block = 0; block < 6; ++block) {
        engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 441);
        EXPECT_EQ(client.calls.back(), wantCalls[block]) << block;
        EXPECT_EQ(engine.outputHeldFrames(), wantOutputHeld[block]) << block;
        EXPECT_EQ(engine.inputHeldFrames(), wantInputHeld[block]) << block;
    }
}

// Whatever the block sizes, the held frames add up to up x down, and both directions carry every frame
// exactly as one conversion of the whole signal would: the input after up x down frames of silence, the
// output as the client wrote it.
TEST(AudioStream, RationalConversionKeepsEveryFrameOverRandomBlockSizes) {
    const Negotiation cases[] = {
        {88200, 44100, true, 1, 2}, {22050, 44100, true, 2, 1},  {66150, 44100, true, 2, 3},
        {58800, 44100, true, 3, 4}, {132300, 44100, true, 1, 3}, {176400, 44100, true, 1, 4},
        {29400, 44100, true, 3, 2}, {33075, 44100, true, 4, 3},  {14700, 44100, true, 3, 1},
    };
    std::mt19937 random(11);
    // The tiny sizes include blocks shorter than one conversion group (3 device frames for 2/3,
    // for example), where a device block may not complete a group.
    std::uniform_int_distribution<int> tiny(1, 13), size(1, 1500);
    for (const Negotiation& n : cases) {
        TestClient client;
        client.output = noiseAt;
        TestEngine engine(client);
        engine.setResamplingEnabled(true);
        engine.setDeviceSampleRate(n.deviceRate);
        ASSERT_TRUE(engine.isRational());
        std::vector<int> sizes;
        int total = 0;
        while (total < 20000) {
            // The first block and then each third one is tiny, so short blocks fall between long
            // ones.
            sizes.push_back(sizes.size() % 3 == 0 ? tiny(random) : size(random));
            total += sizes.back();
        }
        const std::vector<float> input =
            noise(static_cast<size_t>(total), static_cast<uint32_t>(n.deviceRate));
        // A failing ASSERT in this lambda leaves the lambda only; the remaining blocks are still
        // streamed.
        const std::vector<float> output = stream(engine, input, sizes, [&] {
            ASSERT_EQ(engine.inputHeldFrames() + engine.outputHeldFrames(), n.up * n.down) << n.deviceRate;
        });

        // The held frames begin as silence, so the client hears the input up x down frames late;
        // for 3/4 that is 12 device frames.
        std::vector<float> delayed(static_cast<size_t>(n.up * n.down), 0.0f);
        delayed.insert(delayed.end(), input.begin(), input.end());
        // Towards the client, `down` device frames become `up` engine frames. The output direction
        // below uses the same pair the other way round.
        const std::vector<float> wantIn = convertWhole(n.down, n.up, delayed);
        // The reference may be longer, since the stream can still hold input at the end. The next
        // line bounds that shortfall at 16 x up engine frames, so that frames lost in bulk do not
        // pass as held ones.
        ASSERT_LE(client.received[0].size(), wantIn.size()) << n.deviceRate;
        EXPECT_GE(client.received[0].size() + 16 * static_cast<size_t>(n.up), wantIn.size()) << n.deviceRate;
        // Exact equality is intended: where the blocks are cut must not change a single bit of a
        // sample.
        for (size_t i = 0; i < client.received[0].size(); ++i)
            ASSERT_EQ(client.received[0][i], wantIn[i]) << n.deviceRate << " engine input frame " << i;

        // Rebuilds what the client wrote on the left channel from the number of frames it was
        // asked for.
        std::vector<float> written(static_cast<size_t>(client.framesSeen));
        for (size_t i = 0; i < written.size(); ++i)
            written[i] = noiseAt(static_cast<int64_t>(i), 0);
        const std::vector<float> wantOut = convertWhole(n.up, n.down, written);
        // Converted frames that have not yet gone out to the device make the reference longer than
        // the output.
        ASSERT_GE(wantOut.size(), output.size()) << n.deviceRate;
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ(output[i], wantOut[i]) << n.deviceRate << " device output frame " << i;
    }
}

TEST(AudioStream, CubicConversionGivesTheClientTruncatedBlockShares) {
    TestClient client;
    TestEngine engine(client);
    engine.setResamplingEnabled(true);
    engine.setDeviceSampleRate(48000);
    ASSERT_EQ(engine.engineSampleRate(), 44100);
    ASSERT_FALSE(engine.isRational());
    DeviceBuffers in(1000), out(1000, 9.0f);
    const int sizes[] = {480, 441, 128, 1000};
    const int shares[] = {441, 405, 117, 918}; // trunc(frames x 0.91875)
    for (size_t i = 0; i < std::size(sizes); ++i) {
        engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, sizes[i]);
        EXPECT_EQ(client.calls.back(), shares[i]) << sizes[i];
        EXPECT_EQ(engine.toEngineFrames(sizes[i]), shares[i]) << sizes[i];
    }
    // One frame gives no engine frame: silence, and no call.
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 1);
    // trunc(1 x 0.91875) is 0, so the number of calls stays at the four made above.
    EXPECT_EQ(client.calls.size(), std::size(sizes));
    EXPECT_EQ(out.left[0], 0.0f);
}

// A sine from the client reaches a 48000 Hz device without a step at any block boundary, whatever the block
// size: each block's frames continue where the last block's ended.
TEST(AudioStream, CubicOutputIsSeamlessAcrossBlocks) {
    for (int frames : {441, 512, 256, 480, 300}) {
        TestClient client;
        client.output = [](int64_t n, int) {
            return 0.5f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * static_cast<double>(n) / 44100.0));
        };
        TestEngine engine(client);
        engine.setResamplingEnabled(true);
        engine.setDeviceSampleRate(48000);
        const std::vector<float> output =
            stream(engine, std::vector<float>(48000, 0.0f), std::vector<int>(48000 / frames, frames));
        // The true step follows from the truncated share, not from the rates: 441 device frames
        // take trunc(405.17) = 405 engine frames, a step of 0.91837 instead of 0.91875. Using the
        // nominal ratio here would drift away from the output block by block.
        const double ratio = static_cast<double>(static_cast<int>(frames * 0.91875)) / frames;
        double worst = 0;
        // The first outputs still mix in the empty history from before the stream began, so they
        // are not compared.
        for (size_t j = 64; j < output.size(); ++j) {
            const double place = static_cast<double>(j) * ratio - 3.0; // the interpolator lags three samples
            const double want = 0.5 * std::sin(2 * M_PI * 1000.0 * place / 44100.0);
            worst = std::max(worst, std::fabs(output[j] - want));
        }
        // The sine is steepest at 0.5 x 2 pi x 1000 / 44100 = 0.071 per engine sample, so a frame
        // lost or repeated at a boundary stands far above this limit.
        EXPECT_LT(worst, 2e-3) << frames; // one sample out of step would be 0.07
    }
}

// Feeds one continuous quadratic in six calls at steps 0.5, 1 and 0.8. A quadratic is within reach
// of cubic interpolation, so the small tolerance leaves room for float rounding but not for a
// wrong position or a break between calls.
TEST(CubicInterpolator, ReproducesAQuadraticAtFractionalSteps) {
    auto q = [](double x) { return 1e-4 * x * x - 0.02 * x + 0.3; };
    for (const auto& [inputs, outputs] : {std::pair{10, 20}, std::pair{16, 16}, std::pair{12, 15}}) {
        // Carries the history from one call to the next, so it is created once per ratio and not
        // once per call.
        float state[6] = {};
        const double step = static_cast<double>(inputs) / outputs;
        std::vector<float> source(static_cast<size_t>(inputs)), out(static_cast<size_t>(outputs));
        for (int call = 0; call < 6; ++call) {
            for (int i = 0; i < inputs; ++i)
                source[static_cast<size_t>(i)] = static_cast<float>(q(call * inputs + i));
            cubicInterpolate(source.data(), out.data(), outputs, inputs, step, state);
            if (call == 0) continue; // the history fills up
            // Output j lies at j x step into this call's input, three samples late: with 12 to 15
            // in call 1, output 5 is at 12 + 5 x 0.8 - 3 = 13.
            for (int j = 0; j < outputs; ++j)
                EXPECT_NEAR(out[static_cast<size_t>(j)], q(call * inputs + j * step - 3.0), 2e-5)
                    << inputs << "/" << outputs << " call " << call << " output " << j;
        }
    }
}

TEST(AudioStream, BlockModeCutsOddDeviceBlocksIntoClientBlocks) {
    for (bool multiples : {true, false}) {
        TestClient client;
        client.loopThrough = true;
        TestEngine engine(client);
        engine.setBlockMode(true, 128, multiples);
        // Each sample is different and none is zero, so a lost, repeated or silent frame shows up
        // at its exact index.
        std::vector<float> ramp(441 * 20);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i + 1) * 1e-5f;
        const std::vector<float> output = stream(engine, ramp, std::vector<int>(20, 441));
        for (int frames : client.calls) {
            // With multiples, one call may cover several client blocks, such as 384 frames;
            // without, each call is exactly 128.
            if (multiples)
                EXPECT_EQ(frames % 128, 0);
            else
                EXPECT_EQ(frames, 128);
        }
        EXPECT_EQ(client.framesSeen % 128, 0);
        // The output is the input one client block late.
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ(output[i], i < 128 ? 0.0f : ramp[i - 128]) << (multiples ? "multiples " : "") << i;
        // The count matches the 20 device blocks, not the larger number of 128-frame blocks cut
        // from them.
        EXPECT_EQ(engine.timeInfoCalls, 20);
    }
    TestClient client;
    TestEngine engine(client);
    engine.setBlockMode(true, 128, true);
    EXPECT_EQ(client.calls, std::vector<int>{});
    engine.setBlockMode(true, 128, true); // the same settings change nothing
    DeviceBuffers in(441), out(441);
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 256);
    EXPECT_EQ(client.calls, std::vector<int>{256}); // fits: straight through with the caller's buffers
    EXPECT_EQ(client.firstInputs[0], in.left.data());
    // 441 is 3 x 128 + 57, so from here on the device's block starts no longer coincide with the
    // client's. That is why the next 256 frames, though a multiple of 128, cannot pass straight
    // through.
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 441);
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 256);
    EXPECT_NE(client.firstInputs.back(), in.left.data()); // re-cut from the first odd block on
}

TEST(AudioStream, BlockModeOverRateConversion) {
    TestClient client;
    TestEngine engine(client);
    engine.setResamplingEnabled(true);
    engine.setBlockMode(true, 128, true);
    engine.setDeviceSampleRate(88200);
    DeviceBuffers in(441), out(441);
    for (int i = 0; i < 40; ++i)
        engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 441);
    // The 128 counts engine frames: the blocks are cut on the client's side of the conversion.
    for (int frames : client.calls)
        EXPECT_EQ(frames % 128, 0);
    // 40 x 441 device frames are 8820 engine frames; up to four client blocks of them may still be
    // waiting.
    EXPECT_GT(client.framesSeen, 40 * 441 / 2 - 512);
}

TEST(AudioStream, MidiEventsLandAtTheirPlaceInTheBlock) {
    // Each block lasts 10 ms, and its events are those of the 10 ms before the callback. An
    // event's distance from the start of that window gives its frame.
    struct Case {
        int deviceRate;
        int64_t before; // microseconds before the block's callback
        int wantOffset; // -1: not in this block
    };
    const Case cases[] = {
        {44100, 2000, 352}, // 8 ms into the 10 ms window: trunc(44.1 x 8)
        {44100, 10000, 0},  // the window's start
        {44100, 15500, 0},  // older than the window: at its start
        {44100, -500, -1},  // after the callback: a later block
        {88200, 2000, 352}, // trunc(88.2 x 8) = 705 device frames, 352 engine frames
    };
    for (const Case& c : cases) {
        TestClient client;
        client.readMidi = true;
        TestEngine engine(client);
        engine.setResamplingEnabled(true);
        engine.setDeviceSampleRate(c.deviceRate);
        auto ring = std::make_unique<MidiEventRing>();
        const uint64_t callback = 5000000;
        ring->setBlockTime(callback);
        MidiEventRecord sysex;
        sysex.length = 6;
        ring->write(sysex); // passed over
        MidiEventRecord note;
        note.length = 3;
        note.data.bytes[0] = 0x90;
        // Computed in signed numbers because `before` may be negative, which puts the event after
        // the callback.
        note.time = static_cast<uint64_t>(static_cast<int64_t>(callback) - c.before);
        ring->write(note);
        // A hundredth of a second at either rate: 441 or 882 device frames.
        const int frames = c.deviceRate / 100;
        DeviceBuffers in(frames), out(frames);
        engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, frames, ring.get());
        if (c.wantOffset < 0) {
            EXPECT_TRUE(client.events.empty()) << c.before;
            continue;
        }
        ASSERT_EQ(client.events.size(), 1u) << c.before;
        EXPECT_EQ(client.events[0].frame, c.wantOffset) << c.deviceRate << " " << c.before;
        EXPECT_EQ(client.events[0].status, 0x90);
        // Read again after a rewind.
        MidiEvent event;
        int next = 0;
        // The client has already read the event during the block; rewinding makes the same event
        // readable again.
        engine.rewindMidiEvents();
        EXPECT_TRUE(engine.nextMidiEvent(c.wantOffset, &event, MidiEventShort, &next));
        EXPECT_EQ(event.size, 40);
        // Ring times are in microseconds and event times in milliseconds: 4998000 becomes 4998.
        EXPECT_EQ(event.timeMs, static_cast<int32_t>(note.time / 1000));
    }
}

// In block mode the events of each device block are re-timed into the client's blocks: each one arrives once,
// in order, and (after the first re-cut block) at the same distance from its device frame.
TEST(AudioStream, BlockModeRetimesMidiEvents) {
    for (bool multiples : {false, true}) {
        TestClient client;
        client.readMidi = true;
        TestEngine engine(client);
        engine.setBlockMode(true, 128, multiples);
        auto ring = std::make_unique<MidiEventRing>();
        DeviceBuffers in(441), out(441);
        std::vector<int64_t> deviceFrames;
        for (int block = 0; block < 30; ++block) {
            // Callbacks are 10 ms apart, the length of 441 frames at 44100, so the windows join
            // without gap or overlap.
            const uint64_t callback = 1000000 + 10000 * static_cast<uint64_t>(block + 1);
            ring->setBlockTime(callback);
            for (int ms : {0, 5}) {
                MidiEventRecord record;
                record.length = 3;
                // The low four bits number the events modulo 16, so event 17 has status 0x91. A
                // lost, doubled or swapped event breaks the sequence checked below.
                record.data.bytes[0] = static_cast<uint8_t>(0x90 + (deviceFrames.size() & 0x0F));
                record.time = callback - 10000 + static_cast<uint64_t>(ms) * 1000;
                ring->write(record);
                deviceFrames.push_back(block * 441 + (ms == 0 ? 0 : 220)); // trunc(44.1 x 5)
            }
            engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 441, ring.get());
        }
        // The events of the last two device blocks, two in each, may still be waiting for their
        // client block.
        ASSERT_GE(client.events.size(), deviceFrames.size() - 4) << multiples;
        int64_t latency = -1;
        for (size_t i = 0; i < client.events.size(); ++i) {
            EXPECT_EQ(client.events[i].status, 0x90 + static_cast<int>(i & 0x0F)) << i;
            // Both events of the first device block are left out, as the distance settles only
            // after it.
            if (i < 2) continue;
            const int64_t late = client.events[i].frame - deviceFrames[i];
            // -1 means not measured yet: the first event compared sets the distance that the later
            // ones must keep.
            if (latency < 0) latency = late;
            EXPECT_EQ(late, latency) << (multiples ? "multiples " : "") << "event " << i;
        }
        EXPECT_GE(latency, 128);
    }
}

namespace {

// Keeps its value from test to test, which does no harm because the tests depend on elapsed time
// and not on the absolute reading.
std::atomic<uint64_t> fakeNanoseconds{1000000000};
uint64_t fakeClock() {
    return fakeNanoseconds.load();
}

class FakeClock : public ::testing::Test {
protected:
    void SetUp() override { platform::setClockSource(&fakeClock); }
    // Withdraws the fake after each test, so that later tests do not run on a clock that stands
    // still.
    void TearDown() override { platform::setClockSource(nullptr); }
};

} // namespace

TEST_F(FakeClock, LoadIsTheBlockTimeTakenSmoothed) {
    TestClient client;
    // Time passes only inside the client, so the measured block time is exactly 5 ms.
    client.onProcess = [](int) { fakeNanoseconds += 5000000; }; // 5 ms of a 10 ms block
    TestEngine engine(client);
    DeviceBuffers in(441), out(441);
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 441);
    EXPECT_NEAR(engine.load(), 0.3 * 55.0, 0.01); // 110 x 5 / 10 percent, weighted 0.3
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 441);
    // The old value weighs 0.7 and the new one 0.3: 11.55 + 16.5 = 28.05.
    EXPECT_NEAR(engine.load(), 0.7 * 16.5 + 0.3 * 55.0, 0.01);
}

// With protection at 99 % and a client too slow for its blocks: the second block that starts overloaded asks
// the client; answered false, that block and the following ones are silent until a second of frames has
// passed.
TEST_F(FakeClock, OverloadBacksOffForASecond) {
    TestClient client;
    client.output = [](int64_t, int) { return 0.5f; };
    // The client uses up the whole 10 ms, which counts as 110 percent. The smoothed load after n
    // blocks is 110 x (1 - 0.7^n): 97.1 after six and past 99 after seven, so block 7 is the first
    // to start overloaded.
    client.onProcess = [](int) { fakeNanoseconds += 10000000; };
    TestEngine engine(client);
    engine.setOverloadProtection(true, 99);
    DeviceBuffers in(441), out(441);
    std::vector<bool> heard;
    for (int block = 0; block < 112; ++block) {
        // Refilled before each block, so that 0.5 left over from the previous one is not taken for
        // sound.
        std::fill(out.left.begin(), out.left.end(), 9.0f);
        engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 441);
        heard.push_back(out.left[0] == 0.5f);
        if (block == 7) {
            EXPECT_GE(engine.load(), 99.0f);
        }
        if (block == 8) {
            EXPECT_EQ(client.overloadCalls, 1);
        }
    }
    // Blocks 0..7 play (7 is the first that starts at 100 %), 8 asks and falls silent with the next 98
    // (44100 - 99 x 441 > 0), 107 plays again, 108 asks again.
    for (int block = 0; block < 112; ++block) {
        const bool want = block <= 7 || block == 107;
        EXPECT_EQ(heard[static_cast<size_t>(block)], want) << block;
    }
    EXPECT_EQ(client.overloadCalls, 2);
    // Backing off silences blocks but does not suspend the stream, unlike the answer true in the
    // next test.
    EXPECT_TRUE(engine.isRunning());
}

TEST_F(FakeClock, OverloadAnsweredTrueSuspendsUntilResumed) {
    TestClient client;
    client.output = [](int64_t, int) { return 0.5f; };
    client.onProcess = [](int) { fakeNanoseconds += 10000000; };
    client.overloadAnswer = true;
    TestEngine engine(client);
    engine.setOverloadProtection(true, 99);
    DeviceBuffers in(441), out(441);
    for (int block = 0; block < 20; ++block)
        engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 441);
    // The question comes in block 8, as in the test above. The remaining 11 blocks do not repeat
    // it, because the stream is suspended by then and the client is no longer called.
    EXPECT_EQ(client.overloadCalls, 1);
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.load(), 0.0f);
    EXPECT_EQ(out.left[0], 0.0f);
    // The suspension after an overload is lifted by the same call as an ordinary one.
    engine.suspend(false);
    EXPECT_TRUE(engine.isRunning());
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 441);
    EXPECT_EQ(out.left[0], 0.5f);
}

TEST(AudioStream, SuspendIsCountedAndSilencesOutputAndMidi) {
    TestClient client;
    client.output = [](int64_t, int) { return 0.5f; };
    TestEngine engine(client);
    DeviceBuffers in(64), out(64);
    MidiEvent note;
    note.data.bytes[0] = 0x90;

    // The count must not fall below zero here, or the suspensions below would be used up by it and
    // the stream would keep running.
    engine.suspend(false); // nothing to resume
    EXPECT_TRUE(engine.isRunning());
    engine.suspend(true);
    engine.suspend(true);
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 64);
    engine.onShortMessage(&note);
    EXPECT_EQ(out.left[0], 0.0f);
    EXPECT_TRUE(client.calls.empty());
    EXPECT_TRUE(client.liveMessages.empty());
    engine.suspend(false);
    // Two suspensions need two resumes; one is still outstanding.
    EXPECT_FALSE(engine.isRunning());
    engine.suspend(false);
    EXPECT_TRUE(engine.isRunning());
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 64);
    engine.onShortMessage(&note);
    EXPECT_EQ(out.left[0], 0.5f);
    // Exactly one message: the one sent during the suspension was dropped, not kept for later.
    EXPECT_EQ(client.liveMessages, std::vector<int>{0x90});
}

TEST(AudioStream, ClippingLimitsTheOutputs) {
    TestClient client;
    // The sample depends on the client's running frame number: the first frame is too high, the
    // second too low, and the rest lie in range.
    client.output = [](int64_t n, int) { return n == 0 ? 1.5f : n == 1 ? -2.0f : 0.3f; };
    TestEngine engine(client);
    DeviceBuffers in(3), out(3);
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 3);
    EXPECT_EQ(out.left, (std::vector<float>{1.5f, -2.0f, 0.3f}));
    engine.setClipping(true);
    // Starts the client's frame count again, so that the second block produces the same three
    // samples with clipping on.
    client.framesSeen = 0;
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 3);
    EXPECT_EQ(out.left, (std::vector<float>{1.0f, -1.0f, 0.3f}));
}

TEST(AudioStream, ALongerBlockThanASecondIsSilentWhenConverting) {
    TestClient client;
    client.output = [](int64_t, int) { return 0.5f; };
    TestEngine engine(client);
    engine.setResamplingEnabled(true);
    engine.setDeviceSampleRate(22050);
    // The limit is one second of device frames, here 22050. The buffers below are one frame
    // longer.
    ASSERT_EQ(engine.maxConvertedFrames(), 22050);
    DeviceBuffers in(22051), out(22051, 9.0f);
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 22051);
    EXPECT_TRUE(client.calls.empty());
    EXPECT_EQ(out.left[22050], 0.0f);
    engine.deviceBlock(in.pointers(), out.pointers(), 2, 2, 22050);
    // The refused block has not upset the stream: the next one, exactly at the limit, is converted
    // to 22050 x 2 engine frames.
    EXPECT_EQ(client.calls, std::vector<int>{44100});
}

TEST(AudioClientBase, HandsDeviceBuffersToTheChannelsNotMuted) {
    TestClient client;
    client.channels = 3;
    TestEngine engine(client);
    // One frame each is enough, as only the addresses are compared.
    float a[1], b[1], c[1];
    float* device[] = {a, b, c};
    float* const* mapped = client.mapOutputBuffers(device, 3);
    EXPECT_EQ(mapped[0], a);
    EXPECT_EQ(mapped[2], c);
    engine.setChannelMuted(true, 1, true);
    mapped = client.mapOutputBuffers(device, 3);
    EXPECT_EQ(mapped[0], a);
    EXPECT_EQ(mapped[1], nullptr);
    // Device buffers go in order to the channels that are not muted, so channel 2 moves up to b
    // and c stays unused.
    EXPECT_EQ(mapped[2], b);
    mapped = client.mapOutputBuffers(device, 1);
    // The single device buffer goes to channel 0, which leaves none for channel 2 although it is
    // not muted.
    EXPECT_EQ(mapped[2], nullptr);
}
