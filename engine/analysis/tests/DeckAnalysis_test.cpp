/*
 * Runs the whole-track analysis on WAV files synthesised into a scratch folder and checks the
 * values it yields: tempo, quality, length, id bytes, loudness and stripe. The fixture opens a
 * deck before each test body and closes it afterwards; clickFile makes an input and analyse runs
 * it through that deck into an Outputs. Where failure is expected, a preset length has to survive
 * it. The last test takes another route, through an AnalysisPlayer made by an installed factory.
 */
#include "collection/analysis/AnalyseListener.h"
#include "engine/analysis/DeckAnalysis.h"
#include "engine/analysis/DeckAnalysisPlayer.h"
#include "engine/deck/DeckPlayer.h"
#include "engine/testing/ClickTrack.h"
#include "engine/testing/DeckFiles.h"
#include "gp/src/Common/FileType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stereo copy of a mono track.
std::vector<int16_t> stereo(const std::vector<int16_t>& mono) {
    std::vector<int16_t> out;
    out.reserve(mono.size() * 2);
    for (int16_t s : mono) {
        out.push_back(s);
        out.push_back(s);
    }
    return out;
}

// Lets the given number of percent reports pass and stops the analysis on the next, since
// returning true cancels. With calls = 2, left_ goes from 2 to 1, 0 and then -1, so the third
// report cancels.
class CancelAfter : public AnalyseListener {
public:
    explicit CancelAfter(int calls) : left_(calls) {}
    bool onTrackProgress(const Path&, int32_t, int32_t) override { return false; }
    bool onPercent(int32_t percent) override {
        last = percent;
        return --left_ < 0;
    }
    int32_t last = -1;

private:
    int left_;
};

// bpm and quality are inputs as well as results: a stored tempo of better quality is kept, so
// starting at quality 0 lets the measured tempo win.
struct Outputs {
    StripeData stripe;
    AudioId id;
    float bpm = 0.0f;
    float quality = 0.0f;
    int32_t length = -1;
    float perceived = 0.0f;
    float peak = 0.0f;
    int32_t bitRate = 0;
};

class DeckAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override {
        initFileTypes();
        deck = std::make_unique<DeckPlayer>();
        ASSERT_TRUE(deck->open());
    }
    void TearDown() override { deck->close(); }

    std::string clickFile(const std::string& name, double bpm, uint32_t seconds, int32_t jitterFrames = 44,
                          double amplitude = 12000.0) {
        // The product is cut to a whole number, then reduced by one: 25 s at 128 BPM gives 53.3,
        // then 53, then 52. A length shorter than one beat would wrap the unsigned subtraction.
        std::vector<uint32_t> beats = beatFrames(bpm, uint32_t(seconds * bpm / 60.0) - 1, 1000, jitterFrames);
        writeWav(folder.native(name), stereo(clickTrack(beats, seconds * 44100, amplitude)));
        return folder.path(name).fullPath();
    }
    bool analyse(const std::string& file, Outputs& out, AnalyseListener* listener = nullptr) {
        return analyseWithDeck(*deck, file, listener, out.stripe, &out.id, &out.bpm, &out.quality,
                               &out.length, &out.perceived, &out.peak, &out.bitRate);
    }

    ScratchFolder folder;
    std::unique_ptr<DeckPlayer> deck;
};

TEST_F(DeckAnalysisTest, ClickTracksGiveTheirBpmAndLoudness) {
    for (double bpm : {120.0, 128.0}) {
        // Fresh for each tempo: the quality left from the 120 BPM run could otherwise make the
        // analysis keep that tempo.
        Outputs out;
        ASSERT_TRUE(analyse(clickFile("click.wav", bpm, 25), out));
        EXPECT_NEAR(out.bpm, bpm, 0.001 * bpm);
        EXPECT_GT(out.quality, 0.05f);
        EXPECT_EQ(out.length, 25);
        // The length in seconds sits in the first two bytes, and 25 fits in byte 1; the loudness
        // nibbles start at byte 2.
        EXPECT_EQ(out.id.byte(0), 0);
        EXPECT_EQ(out.id.byte(1), 25);
        // A gain of a few dB either way, never the loudness itself.
        EXPECT_GT(out.perceived, -20.0f);
        EXPECT_LT(out.perceived, 20.0f);
        EXPECT_GT(out.peak, 0.0f); // bursts of 12000 stay well below full scale
        EXPECT_LT(out.peak, 20.0f);
        // One pair per 1024 frames rendered: the nominal 2152 bytes give or take the render's rounding.
        EXPECT_NEAR(double(out.stripe.length()), double((25 * 44100 >> 10) * 2), 16.0);
        EXPECT_FALSE(deck->isLoaded());
    }
}

// Steady beats, loud enough that the first beat (out of silence) is found a little later than the others:
// the analysis still reads the tempo played.
TEST_F(DeckAnalysisTest, SteadyBeatsGiveTheirBpm) {
    for (double bpm : {100.0, 124.0, 140.0}) {
        Outputs out;
        ASSERT_TRUE(analyse(clickFile("steady.wav", bpm, 40, 0, 26000.0), out));
        EXPECT_GT(out.quality, 0.05f);
        // Five times tighter than for the jittered clicks: 0.02 BPM at 100 and 0.028 at 140.
        EXPECT_NEAR(out.bpm, bpm, 0.0002 * bpm);
    }
}

TEST_F(DeckAnalysisTest, TheSameFileGivesTheSameIdentityTwice) {
    const std::string file = clickFile("same.wav", 126.0, 20);
    Outputs first;
    Outputs second;
    ASSERT_TRUE(analyse(file, first));
    ASSERT_TRUE(analyse(file, second));
    EXPECT_FALSE(first.id.isEmpty());
    EXPECT_TRUE(first.id == second.id);
    // Asserted first, because the three-iterator std::equal below reads as many bytes from the
    // second stripe as the first one holds.
    ASSERT_EQ(first.stripe.length(), second.stripe.length());
    EXPECT_TRUE(
        std::equal(first.stripe.data(), first.stripe.data() + first.stripe.length(), second.stripe.data()));
    EXPECT_EQ(first.perceived, second.perceived);
}

TEST_F(DeckAnalysisTest, ABetterStoredBpmIsKeptAndCancelStops) {
    const std::string file = clickFile("kept.wav", 120.0, 20);
    Outputs out;
    // A wrong tempo with a high quality: the file plays at 120, so 99 can only come out if the
    // stored pair was left alone.
    out.bpm = 99.0f;
    out.quality = 0.99f;
    ASSERT_TRUE(analyse(file, out));
    EXPECT_EQ(out.bpm, 99.0f);
    EXPECT_EQ(out.quality, 0.99f);

    CancelAfter cancel(2);
    Outputs cancelled;
    cancelled.length = -5;
    EXPECT_FALSE(analyse(file, cancelled, &cancel));
    // The preset shows that a cancelled analysis leaves the length unwritten.
    EXPECT_EQ(cancelled.length, -5);
    EXPECT_GT(cancel.last, 0);
    EXPECT_LT(cancel.last, 100);
    EXPECT_FALSE(deck->isLoaded());
}

TEST_F(DeckAnalysisTest, ShortSilentAndUnreadableFilesFailCleanly) {
    // 10 ms of clicks: too short for loudness groups and for ReplayGain.
    writeWav(folder.native("short.wav"), stereo(clickTrack({10}, 441, 12000.0)));
    Outputs shortOut;
    EXPECT_TRUE(analyse(folder.path("short.wav").fullPath(), shortOut));
    EXPECT_EQ(shortOut.perceived, unmeasuredLoudnessDb);
    // 441 frames are 0.01 s, which makes 0 whole seconds.
    EXPECT_EQ(shortOut.length, 0);
    for (int i = 2; i < AudioId::size; ++i)
        ASSERT_EQ(shortOut.id.byte(i), 0) << i;

    // Samples are interleaved stereo, so 44100 * 4 of them last 2 s.
    writeWav(folder.native("silent.wav"), std::vector<int16_t>(44100 * 4, 0));
    Outputs silent;
    EXPECT_TRUE(analyse(folder.path("silent.wav").fullPath(), silent));
    EXPECT_EQ(silent.peak, unmeasuredLoudnessDb);
    for (int i = 2; i < AudioId::size; ++i)
        ASSERT_EQ(silent.id.byte(i), 0) << i;
    for (uint32_t i = 0; i < silent.stripe.length(); ++i)
        ASSERT_EQ(silent.stripe.data()[i], 0) << i;

    // The bytes lack the RIFF header that a WAV file starts with, so the extension alone must not
    // get the file accepted.
    writeFile(folder.native("junk.wav"), std::vector<uint8_t>(300, 0x5A));
    Outputs junk;
    junk.length = -5;
    EXPECT_FALSE(analyse(folder.path("junk.wav").fullPath(), junk));
    EXPECT_FALSE(analyse(folder.path("missing.wav").fullPath(), junk));
    EXPECT_EQ(junk.length, -5);
}

TEST_F(DeckAnalysisTest, TheCollectionsPlayerMeasuresAndAnalyses) {
    const std::string file = clickFile("seam.wav", 120.0, 12);
    DeckAnalysisPlayerFactory factory;
    setAnalysisPlayerFactory(&factory);
    std::unique_ptr<AnalysisPlayer> player = makeAnalysisPlayer();
    // Uninstalled before the first ASSERT, since a failed one returns from the test and the global
    // would still point to the local factory.
    setAnalysisPlayerFactory(nullptr);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->open());
    float seconds = 0.0f;
    ASSERT_TRUE(player->measureSeconds(file, seconds));
    EXPECT_NEAR(seconds, 12.0f, 0.05f);
    EXPECT_FALSE(player->measureSeconds(folder.path("missing.wav").fullPath(), seconds));

    TrackAnalysisResult result;
    ASSERT_TRUE(player->analyse(file, nullptr, result));
    EXPECT_EQ(result.lengthSeconds, 12);
    EXPECT_EQ(result.id.byte(1), 12);
    EXPECT_GT(result.bpmQuality, 0.05f);
    player->close();
}

} // namespace
