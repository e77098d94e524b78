#include "engine/deck/BeatOnsetDetector.h"

#include "engine/testing/ClickTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Runs a mono track through the detector in blocks of 1024 frames from startFrame on.
void feed(BeatOnsetDetector& detector, const std::vector<int16_t>& track, uint32_t startFrame = 0,
          uint32_t endFrame = UINT32_MAX) {
    endFrame = std::min<uint32_t>(endFrame, uint32_t(track.size()));
    for (uint32_t at = startFrame; at < endFrame; at += 1024) {
        uint32_t n = std::min<uint32_t>(1024, endFrame - at);
        detector.process(at, track.data() + at, track.data() + at, n);
    }
}

TEST(BeatOnsetDetectorTest, SilenceHasNoOnsets) {
    auto detector = std::make_unique<BeatOnsetDetector>();
    std::vector<int16_t> quiet(44100 * 10, 0);
    for (size_t i = 0; i < quiet.size(); ++i)
        quiet[i] = int16_t(i % 7 * 60 - 180); // faint noise stays below both floors
    feed(*detector, quiet);
    EXPECT_EQ(detector->onsets(0).count(), 0);
    EXPECT_EQ(detector->onsets(1).count(), 0);
    EXPECT_EQ(detector->detectedBpm(), 0.0f);
}

struct ClickCase {
    const char* name;
    double bpm;
    int32_t jitterFrames;
    bool detected;
};

class ClickTrackTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickTrackTest, BpmAndQualityOfAClickTrack) {
    const ClickCase& c = GetParam();
    auto detector = std::make_unique<BeatOnsetDetector>();
    std::vector<uint32_t> beats = beatFrames(c.bpm, 64, 1000, c.jitterFrames);
    // Bursts quiet enough that both detectors are back at their floors by the next beat: every onset is
    // found at the same distance from its beat, so exact beats give exact intervals.
    feed(*detector, clickTrack(beats, beats.back() + 44100, 12000.0));
    EXPECT_EQ(detector->onsets(0).count(), 64);
    if (c.detected) {
        EXPECT_NEAR(detector->detectedBpm(), c.bpm, 0.001 * c.bpm);
        EXPECT_GT(detector->detectedQuality(), 0.05f);
    } else {
        EXPECT_EQ(detector->detectedQuality(), 0.0f);
        EXPECT_EQ(detector->detectedBpm(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Tempi, ClickTrackTest,
                         ::testing::Values(ClickCase{"ExactIntervalsGiveNoQuality", 120.0, 0, false},
                                           ClickCase{"Jittered120", 120.0, 44, true},
                                           ClickCase{"Jittered95", 95.0, 44, true},
                                           ClickCase{"Jittered174", 174.0, 30, true}),
                         [](const auto& info) { return info.param.name; });

// Beats on exact frames, with nothing to smear them: the tempo read is the tempo played, to within what
// the whole frames of the beats allow. Loud clicks keep the threshold up between beats, so the first
// interval (from silence) is longer than the rest; quiet clicks at a tempo whose beats are no whole number
// of frames apart give intervals one frame apart. Neither may pull the reading off by more than 0.02 %
// (one beat in 40 minutes).
TEST(BeatOnsetDetectorTest, SteadyBeatsGiveTheirTempo) {
    struct Case {
        double bpm;
        double amplitude;
    } cases[] = {{100.0, 26000.0}, {120.0, 26000.0}, {124.0, 26000.0}, {132.0, 26000.0}, {140.0, 26000.0},
                 {174.0, 26000.0}, {124.0, 12000.0}, {132.0, 12000.0}, {174.0, 12000.0}};
    for (const Case& c : cases) {
        auto detector = std::make_unique<BeatOnsetDetector>();
        std::vector<uint32_t> beats = beatFrames(c.bpm, uint32_t(c.bpm), 1000, 0);
        feed(*detector, clickTrack(beats, beats.back() + 44100, c.amplitude));
        EXPECT_GT(detector->detectedQuality(), 0.05f) << c.bpm << " " << c.amplitude;
        EXPECT_NEAR(detector->detectedBpm(), c.bpm, 0.0002 * c.bpm) << c.amplitude;
    }
}

TEST(BeatOnsetDetectorTest, TempoChangeEndsOnOneOfTheTwoTempi) {
    auto detector = std::make_unique<BeatOnsetDetector>();
    std::vector<uint32_t> beats = beatFrames(100.0, 24, 1000, 44, 3);
    std::vector<uint32_t> later = beatFrames(128.0, 64, beats.back() + 26460, 44, 4);
    beats.insert(beats.end(), later.begin(), later.end());
    feed(*detector, clickTrack(beats, beats.back() + 44100));
    float bpm = detector->detectedBpm();
    EXPECT_TRUE(std::fabs(bpm - 100.0f) < 0.4f || std::fabs(bpm - 128.0f) < 0.5f) << bpm;
    EXPECT_GT(detector->detectedQuality(), 0.05f);
}

TEST(BeatOnsetDetectorTest, CloseHighOnsetsCountAsOneInterval) {
    // Hi-hats only: one on each beat and one 60 to 120 ms after it. Joined, the high-band intervals are
    // beats again; taken apart they scatter and the clustering settles on something else.
    auto detector = std::make_unique<BeatOnsetDetector>();
    std::vector<uint32_t> beats = beatFrames(120.0, 48, 1000, 0);
    std::vector<uint32_t> offbeats = beatFrames(120.0, 48, 1000 + 3969, 1323, 5);
    std::vector<int16_t> track(beats.back() + 44100, 0);
    for (const auto* hats : {&beats, &offbeats})
        for (uint32_t at : *hats)
            for (uint32_t i = 0; i < 400; ++i)
                track[at + i] = int16_t(i % 2 ? 20000 : -20000);
    feed(*detector, track);
    EXPECT_EQ(detector->onsets(0).count(), 0);
    EXPECT_EQ(detector->onsets(1).count(), 96);
    EXPECT_NEAR(detector->detectedBpm(), 120.0, 0.3);
}

TEST(BeatOnsetDetectorTest, StreamingAgainFromBehindCutsTheOnsetList) {
    auto detector = std::make_unique<BeatOnsetDetector>();
    std::vector<uint32_t> beats = beatFrames(120.0, 40, 1000, 0);
    std::vector<int16_t> track = clickTrack(beats, beats.back() + 44100);
    feed(*detector, track);
    ASSERT_EQ(detector->onsets(0).count(), 40);
    detector->reset();
    feed(*detector, track, 0, 5 * 44100);
    // Ten beats in the first five seconds; the forty from before are gone from there on.
    EXPECT_EQ(detector->onsets(0).count(), 10);
    uint32_t frame = beats[3] + 4410;
    EXPECT_EQ(detector->nextOnset(0, &frame), 4);
    EXPECT_NEAR(double(frame), double(beats[4]), 1000.0);
    frame = 6 * 44100;
    EXPECT_EQ(detector->nextOnset(0, &frame), -1);
    EXPECT_EQ(frame, 0u);
}

TEST(BeatOnsetDetectorTest, BeatPhaseIsZeroOnTheBeatAndHalfBetween) {
    auto detector = std::make_unique<BeatOnsetDetector>();
    std::vector<uint32_t> beats = beatFrames(120.0, 40, 1000, 44, 6);
    feed(*detector, clickTrack(beats, beats.back() + 44100));
    ASSERT_GT(detector->detectedQuality(), 0.01f);
    const float bpm = detector->detectedBpm();
    uint32_t onset = beats[20] - 2000;
    ASSERT_GE(detector->nextOnset(0, &onset), 0);
    EXPECT_NEAR(detector->beatPhase(onset - 10, bpm), 0.0, 0.01);
    EXPECT_NEAR(std::fabs(detector->beatPhase(onset + 11025, bpm)), 0.5, 0.02);
    // Without a usable BPM the grid is 120 BPM; an absurd BPM must not break the arithmetic.
    double phase = detector->beatPhase(onset + 100, 1e30f);
    EXPECT_TRUE(phase > -0.5 && phase <= 0.5);
}

TEST(BeatOnsetDetectorTest, SetRateEmptiesTheListsAndScalesTheGaps) {
    auto detector = std::make_unique<BeatOnsetDetector>();
    std::vector<uint32_t> beats = beatFrames(120.0, 16, 1000, 44);
    feed(*detector, clickTrack(beats, beats.back() + 44100));
    ASSERT_GT(detector->onsets(0).count(), 0);
    detector->setRate(48000);
    EXPECT_EQ(detector->onsets(0).count(), 0);
    EXPECT_EQ(detector->onsets(1).count(), 0);
    EXPECT_EQ(detector->rate(), 48000);
}

} // namespace
