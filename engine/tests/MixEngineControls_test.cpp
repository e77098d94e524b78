/*
 * Checks how a pass of applyControls carries control values to the deck and the mixer. A test sets
 * values in the registry, runs one pass, then looks both at what reached the engine and at what
 * the pass wrote back to the registry. The fixture settles the defaults first, so later
 * differences come from the test's own changes. The scale functions are tested at the end without
 * an engine.
 */
#include "engine/controls/ControlId.h"
#include "engine/controls/ControlScales.h"
#include "engine/MixEngine.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/Path.h"
#include "engine/testing/MemorySource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Replaces the engine's outside connections: run/stop calls are counted, the clock and preview
// position stay at zero, and loadTrack does nothing. Unloading still goes to the real engine core.
class TestEngine : public MixEngine {
public:
    void onRunStop(ControlParameter*) override { ++runStopCalls; }
    int32_t clockMs(bool) override { return 0; }
    float previewPlayPosition() override { return 0.0f; }
    int32_t loadTrack(int32_t, const Path&, int32_t) override { return 0; }
    int32_t unloadDeck(int32_t deck) override { return engineCore().unloadDeck(deck); }
    int runStopCalls = 0;
};

// An engine whose deck A holds a 300-second track, after one pass over the defaults with every flag
// then cleared.
class MixEngineControls : public ::testing::Test {
protected:
    void SetUp() override {
        initFileTypes();
        engine = std::make_unique<TestEngine>();
        DeckPlayer& deck = engine->engineCore().deck(0);
        deck.setSourceFactory([](TrackSourceKind, const Path&) {
            return std::make_unique<MemorySource>(memorySpec(44100 * 300));
        });
        ASSERT_TRUE(deck.open());
        ASSERT_TRUE(deck.load("C:\\t.wav", nullptr));
        // This pass writes the values derived from the defaults, so a second pass without changes
        // should leave them alone. Its flags are cleared afterwards, because the tests check which
        // flags a later pass raises.
        engine->applyControls(10.0f);
        clearAllFlags();
    }
    void TearDown() override { engine->engineCore().deck(0).close(); }

    void clearAllFlags() {
        ControlRegistry& registry = engine->registry();
        for (int32_t i = 0; i < registry.count(); ++i)
            for (int slot = 0; slot < ControlParameter::kSlotCapacity; ++slot)
                registry.parameter(i)->clearFlags(slot, ControlParameter::kAllFlags);
    }
    // Collects every slot of every parameter except the seek position, which a pass may rewrite
    // without any control having been touched.
    std::vector<int32_t> values() {
        std::vector<int32_t> out;
        ControlRegistry& registry = engine->registry();
        for (int32_t i = 0; i < registry.count(); ++i)
            for (int slot = 0; slot < ControlParameter::kSlotCapacity; ++slot)
                if (registry.parameter(i)->id() != ControlDeckSeekPosition)
                    out.push_back(registry.parameter(i)->value(slot));
        return out;
    }

    std::unique_ptr<TestEngine> engine;
};

// Even an idle pass advances the beat phase and calls onRunStop once. The seek position is the one
// parameter that may carry a flag afterwards, and then only the view flag.
TEST_F(MixEngineControls, APassWithoutChangesMovesOnlyClocksAndDisplay) {
    const std::vector<int32_t> before = values();
    const float phase = engine->beatPhase();
    const int calls = engine->runStopCalls;
    engine->applyControls(100.0f);
    EXPECT_EQ(values(), before);
    EXPECT_NE(engine->beatPhase(), phase);
    EXPECT_EQ(engine->runStopCalls, calls + 1);
    ControlRegistry& registry = engine->registry();
    for (int32_t i = 0; i < registry.count(); ++i) {
        ControlParameter* p = registry.parameter(i);
        const uint16_t expected = p->id() == ControlDeckSeekPosition ? ControlParameter::kViewFlag : 0;
        EXPECT_EQ(p->flags(0), expected) << p->name();
    }
}

TEST_F(MixEngineControls, SeekScratchAndOverrideReachTheDeckAndMixer) {
    ControlRegistry& registry = engine->registry();
    // 2048 stands for half the track. The 300 s fill 12920 blocks of 1024 frames, or 13230080
    // frames, so the middle lies at 150.0009 s and needs the tolerance below.
    registry.set(ControlDeckSeekPosition, 0, 2048, true, true);
    registry.set(ControlDeckScratch, 0, 33000, true, true);
    engine->applyControls(10.0f);
    EXPECT_NEAR(engine->engineCore().deck(0).positionSeconds(), 150.0f, 0.01f); // the length is whole blocks
    // 33000 lies only 232 above the centre, and the pass pulls it back to 32768.
    EXPECT_EQ(registry.get(ControlDeckScratch, 0), 32768);

    engine->monitorOverride = true;
    registry.set(ControlEqLow, 0, 200, true, true);
    engine->applyControls(10.0f);
    // With monitorOverride set, the requested 200 is replaced by 128 in the registry as well as in
    // the mixer.
    EXPECT_EQ(registry.get(ControlEqLow, 0), 128);
    // A separate mixer given 128 supplies the expected gain, so the test does not depend on the EQ
    // curve's numbers.
    MixerDsp neutral;
    MixerControls(neutral).setEqGain(0, 0, 128);
    EXPECT_EQ(engine->engineCore().mixer().deck(0).eqGain[0], neutral.deck(0).eqGain[0]);
}

TEST_F(MixEngineControls, TempoReachesTheDeckThroughItsScale) {
    ControlRegistry& registry = engine->registry();
    // 49152 is halfway from the centre 32768 to the top 65536, so with a range r of 0.35 the ratio
    // is 1 + 0.35 / 2 = 1.175.
    registry.set(ControlDeckTempo, 0, 49152, true, true); // 1 + r / 2
    engine->applyControls(10.0f);
    EXPECT_NEAR(engine->engineCore().deck(0).tempoRatio(), 1.175f, 1e-5);
    // One tempo change also updates two other controls: the old pitch gets 49152 / 16 = 3072, and
    // the key gets the value for the same ratio.
    EXPECT_EQ(registry.get(ControlDeckPitchOld, 0), 49152 / 16);
    EXPECT_EQ(registry.get(ControlDeckKey, 0), valueOfKey(1.175f));
}

TEST(ControlScales, ValuesAndRatiosMapBothWays) {
    struct Case {
        int32_t value;
        float tempo;
        float key;
    };
    // Tempo is one straight line, 0.35 either side of 1. Key has two slopes meeting at 32768: the
    // lower half spans 0.5 to 1, so 16384 gives 0.75, and the upper half spans 1 to 2.
    const Case cases[] = {
        {0, 0.65f, 0.5f}, {32768, 1.0f, 1.0f}, {65536, 1.35f, 2.0f}, {16384, 0.825f, 0.75f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(tempoOfValue(c.value, 0.35f), c.tempo) << c.value;
        EXPECT_EQ(valueOfTempo(c.tempo, 0.35f), c.value) << c.value;
        EXPECT_FLOAT_EQ(keyOfValue(c.value), c.key) << c.value;
        EXPECT_EQ(valueOfKey(c.key), c.value) << c.value;
    }
    // Ratios above 2 are held at the top of the range.
    EXPECT_EQ(valueOfKey(3.0f), 65536);
}

} // namespace
