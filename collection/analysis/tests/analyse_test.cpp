/*
 * Runs analysePlaylist with a scripted player and checks which tracks it takes, what it stores in
 * them and what it reports. FakeAnalysis installs itself as the player factory, and its players
 * look up their outcome by file name and log each call in it. Recorder plays the caller, noting
 * the progress calls and cancelling at a chosen one. The fixture registers the file types once for
 * the suite and gives each test its own stripe folder, because stripes are really written and read
 * back.
 */
#include "collection/testing/Doubles.h"
#include "collection/testing/TempTree.h"

#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/analysis/AnalyseListener.h"
#include "collection/analysis/StripeFiles.h"
#include "collection/analysis/TrackAnalysis.h"
#include "collection/analysis/TrackAnalysisPlayer.h"
#include "gp/src/Common/Path.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The bytes count up from seed and wrap after 255: seed 10 gives 10, 11 and so on, with 0 at index
// 246. Different seeds therefore give different ids, and none consists of zeros only.
AudioId idOf(uint8_t seed) {
    AudioId id;
    for (int32_t i = 0; i < AudioId::size; ++i)
        id.setByte(i, uint8_t(seed + i));
    return id;
}

// What the fake player gives for one file.
struct Canned {
    bool ok = true;
    uint8_t idSeed = 1; // 0: a file without audio, no fingerprint
    float bpm = 128.0f;
    float quality = 0.8f;
};

// The log and the counters live here and not in the player, because analysePlaylist destroys its
// player before a test can look.
class FakeAnalysis : public AnalysisPlayerFactory {
public:
    class Player : public AnalysisPlayer {
    public:
        explicit Player(FakeAnalysis& owner) : owner_(owner) {}
        bool open() override {
            ++owner_.opened;
            return true;
        }
        void close() override { ++owner_.closed; }
        bool measureSeconds(const std::string&, float&) override { return false; }
        bool analyse(const std::string& file, AnalyseListener* listener,
                     TrackAnalysisResult& result) override {
            owner_.analysed.push_back(file);
            // The answer is ignored, so a listener cannot cut this fake analysis short.
            if (listener != nullptr) listener->onPercent(50);
            // operator[] adds a default entry for a file that no test has scripted, so such a file
            // succeeds with seed 1 and 128 bpm.
            Canned canned = owner_.canned[file];
            if (!canned.ok) {
                // A run that gives up may have written some outputs first.
                result.bpm = 999.0f;
                result.perceivedDb = 999.0f;
                // analyseTrack hands the player copies of the track's values, so a 999 in a track
                // would show that a failed run was stored.
                return false;
            }
            // Success with an empty id and nothing measured: storeResult then puts the old values
            // back and returns before it writes a stripe or tags.
            if (canned.idSeed == 0) return true;
            result.stripe.resize(4);
            result.stripe.data()[0] = canned.idSeed;
            result.id = idOf(canned.idSeed);
            // Keeps the rule that only a better detection replaces the tempo: the fixture's tracks
            // have quality 0.5, so the default 0.8 turns 100 bpm into 128.
            if (canned.quality > result.bpmQuality) {
                result.bpm = canned.bpm;
                result.bpmQuality = canned.quality;
            }
            result.lengthSeconds = 180;
            result.perceivedDb = -9.5f;
            result.peakDb = 0.5f;
            result.bitRate = 320000;
            return true;
        }

    private:
        FakeAnalysis& owner_;
    };

    FakeAnalysis() { setAnalysisPlayerFactory(this); }
    // Removes the factory, so that no later call reaches a destroyed object.
    ~FakeAnalysis() { setAnalysisPlayerFactory(nullptr); }
    std::unique_ptr<AnalysisPlayer> makePlayer() override { return std::make_unique<Player>(*this); }

    std::map<std::string, Canned> canned;
    std::vector<std::string> analysed;
    int opened = 0, closed = 0;
};

class Recorder : public AnalyseListener {
public:
    bool onTrackProgress(const Path& location, int32_t done, int32_t total) override {
        progress.push_back(location.fullPath() + " " + std::to_string(done) + "/" + std::to_string(total));
        // The call is already recorded, so size is 1 at the first one: cancelAt 0 stops there (1 >
        // 0), while cancelAt 2 lets two calls pass and stops at the third.
        return cancelAt >= 0 && int32_t(progress.size()) > cancelAt;
    }
    bool onPercent(int32_t) override { return false; }

    std::vector<std::string> progress;
    int32_t cancelAt = -1; // cancel at this call (from 0)
};

class AnalyseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initFileTypes();
        // The token from begin closes the registration and is kept for the suite's teardown, which
        // unregisters with it.
        token = beginFileTypeRegistration();
        ASSERT_TRUE(registerCollectionFileTypes());
        endFileTypeRegistration(token);
    }
    static void TearDownTestSuite() {
        unregisterFileTypes(token);
        exitFileTypes();
    }
    // setStripesFolder uses only the folder of this path, so the collection file itself need not
    // exist.
    void SetUp() override { ASSERT_TRUE(setStripesFolder(tree.path("collection.qxl"))); }
    // The folder is a global, so it is emptied to keep the next test from inheriting this one's
    // tree.
    void TearDown() override { stripesFolder.clear(); }

    // A: analysed (fingerprint and stripe file); B: a fingerprint without stripe; C: nothing.
    void addThree() {
        add("C:\\a.wav", 10, true);
        add("C:\\b.wav", 20, false);
        add("C:\\c.wav", 0, false);
    }
    Track& add(const std::string& file, uint8_t idSeed, bool stripe) {
        Track track;
        track.file = file;
        track.bpm = 100.0f;
        track.bpmQuality = 0.5f;
        // Seed 0 leaves the track without a fingerprint.
        if (idSeed != 0) track.setAudioId(idOf(idSeed).data());
        if (stripe) {
            StripeData data;
            // Two bytes, where the fake player gives four, so the length tells which of them wrote
            // a stripe.
            data.resize(2);
            EXPECT_TRUE(writeStripe(track.audioId, data));
        }
        list.appendTrack(&track, false, false);
        // Taken from the list, because the local record ends with this call.
        return *list.track(list.count() - 1);
    }

    static FileTypeRegistration token;
    TempTree tree;
    FakeTagAccess tags;
    FakeAnalysis analysis;
    Recorder listener;
    // Declared last and so destroyed first, while the fakes above still exist.
    Playlist list;
};

FileTypeRegistration AnalyseTest::token;

TEST_F(AnalyseTest, WithoutSelectionItAnalysesExactlyTheUnanalysedTracks) {
    addThree();
    ASSERT_TRUE(analysePlaylist(list, &listener, false, false));
    EXPECT_EQ(analysis.analysed, (std::vector<std::string>{"C:\\b.wav", "C:\\c.wav"}));
    // The second number counts only the two tracks to analyse; A is left out of it.
    EXPECT_EQ(listener.progress, (std::vector<std::string>{"C:\\b.wav 0/2", "C:\\c.wav 1/2"}));
    EXPECT_EQ(analysis.opened, 1);
    EXPECT_EQ(analysis.closed, 1);

    const Track& c = *list.track(2);
    EXPECT_EQ(c.hasAudioId, 1);
    // Both files use the default seed 1, so B's old id from seed 20 is replaced and B and C end up
    // sharing one id and one stripe file.
    EXPECT_TRUE(c.audioId == idOf(1));
    EXPECT_TRUE(c.hasStripe());
    EXPECT_FLOAT_EQ(c.bpm, 128.0f);
    EXPECT_FLOAT_EQ(c.bpmQuality, 0.8f);
    EXPECT_EQ(c.playtime, 180);
    EXPECT_FLOAT_EQ(c.perceivedDb, -9.5f);
    EXPECT_FLOAT_EQ(c.peakDb, 0.5f);
    EXPECT_EQ(c.bitrate, 320000);
    StripeData stripe;
    ASSERT_TRUE(readStripe(c.audioId, stripe, nullptr));
    EXPECT_EQ(stripe.length(), 4u);
    // One write for each analysed track, in row order, so index 1 is C.
    ASSERT_EQ(tags.writes.size(), 2u);
    EXPECT_EQ(tags.writes[1].file, "C:\\c.wav");
    EXPECT_TRUE(tags.writes[1].automatic);

    // Everything is analysed now: nothing to do, and the player is not even made.
    analysis.analysed.clear();
    EXPECT_TRUE(analysePlaylist(list, &listener, false, false));
    EXPECT_TRUE(analysis.analysed.empty());
    EXPECT_EQ(analysis.opened, 1);
}

TEST_F(AnalyseTest, OnlyQueryAnswersWhetherAnyTakenTrackIsAnalysed) {
    addThree();
    // With nothing selected all three rows are asked, and A alone makes the answer true.
    EXPECT_TRUE(analysePlaylist(list, &listener, false, true));
    list.setSelected(1, true);
    list.setSelected(2, true);
    // B and C are selected now; B has a fingerprint but no stripe file, which does not count as
    // analysed.
    EXPECT_FALSE(analysePlaylist(list, &listener, false, true));
    EXPECT_TRUE(analysis.analysed.empty());
    EXPECT_TRUE(listener.progress.empty());
    EXPECT_EQ(analysis.opened, 0);
}

TEST_F(AnalyseTest, ForceWithASelectionAnalysesTheSelectedRowsOnly) {
    addThree();
    list.setSelected(0, true);
    list.setSelected(2, true);
    // Force takes A although it is analysed, and the selection leaves out B although it is not.
    // The null listener shows that an analysis runs without one.
    ASSERT_TRUE(analysePlaylist(list, nullptr, true, false));
    EXPECT_EQ(analysis.analysed, (std::vector<std::string>{"C:\\a.wav", "C:\\c.wav"}));
}

TEST_F(AnalyseTest, ACancelAtTheFirstTrackChangesNothing) {
    addThree();
    std::vector<Track> before;
    for (int32_t i = 0; i < list.count(); ++i)
        before.push_back(*list.track(i));
    listener.cancelAt = 0;
    // The first progress call cancels before any file reaches the player. A cancel is no failure,
    // so the result stays true, and the opened player is still closed.
    EXPECT_TRUE(analysePlaylist(list, &listener, true, false));
    EXPECT_TRUE(analysis.analysed.empty());
    EXPECT_EQ(analysis.closed, 1);
    for (int32_t i = 0; i < list.count(); ++i)
        EXPECT_TRUE(*list.track(i) == before[size_t(i)]) << i;
    EXPECT_TRUE(tags.writes.empty());
}

TEST_F(AnalyseTest, AFailingFileKeepsItsValuesAndMakesTheResultFalse) {
    addThree();
    analysis.canned["C:\\b.wav"].ok = false;
    Track before = *list.track(1);
    EXPECT_FALSE(analysePlaylist(list, &listener, false, false));
    EXPECT_TRUE(*list.track(1) == before);
    EXPECT_FLOAT_EQ(list.track(1)->bpm, 100.0f);
    // The next file was still analysed, and counted as the first done.
    EXPECT_EQ(list.track(2)->hasAudioId, 1);
    EXPECT_EQ(listener.progress.back(), "C:\\c.wav 0/2");
}

TEST_F(AnalyseTest, AFileWithoutAudioGetsNoEmptyFingerprint) {
    add("C:\\silent.wav", 0, false);
    analysis.canned["C:\\silent.wav"].idSeed = 0;
    // A file without audio is not a failure, so the result is true.
    EXPECT_TRUE(analysePlaylist(list, &listener, false, false));
    const Track& track = *list.track(0);
    EXPECT_EQ(track.hasAudioId, 0);
    // stripePath gives an empty id a path like any other, so a stripe stored for one would be
    // found here.
    EXPECT_FALSE(stripeExists(AudioId()));
    EXPECT_TRUE(tags.writes.empty());
}

// A stripe that cannot be written is reported apart, with its cause: the track was analysed and keeps what
// was measured, but counts as analysed only once its stripe is there.
TEST_F(AnalyseTest, AStripeThatCannotBeWrittenIsReportedApartAndNoPlayerIsNoAnalysis) {
    add("C:\\a.wav", 0, false);
    // Makes writeStripe fail at its first check, after the player has already delivered its
    // results.
    stripesFolder.clear();
    AnalysisReport report;
    EXPECT_TRUE(analysePlaylist(list, &listener, false, false, &report));
    EXPECT_EQ(list.track(0)->playtime, 180);
    EXPECT_TRUE(report.notAnalysed.empty());
    ASSERT_EQ(report.stripesNotStored.size(), 1u);
    EXPECT_EQ(report.stripesNotStored[0].file, "C:\\a.wav");
    // The text ends without a system reason because writeStripe sets errno to 0 before this check.
    EXPECT_EQ(report.stripesNotStored[0].cause, "no stripe folder is set");
    EXPECT_FALSE(analysePlaylist(list, &listener, false, true)) << "not analysed without its stripe";

    setAnalysisPlayerFactory(nullptr);
    // Force makes sure there is a track to analyse; with none, analysePlaylist would return true
    // before asking for a player.
    EXPECT_FALSE(analysePlaylist(list, &listener, true, false));
}

} // namespace
