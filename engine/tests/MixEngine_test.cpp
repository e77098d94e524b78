/*
 * Tests MixEngine's own state without loading a track: the parameter table, the beat phase, the
 * time-stretch mode, and starting and stopping. Each test builds a fresh engine, so the first two
 * also pin down the state that the constructor leaves. Controls are read and prepared through the
 * engine's registry.
 */
#include "engine/controls/ControlId.h"
#include "engine/MixEngine.h"
#include "gp/src/Common/Path.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Supplies the overrides with fixed results, so no real clock or track loading affects a test;
// unloadDeck alone is passed on to the engine core.
class TestEngine : public MixEngine {
public:
    void onRunStop(ControlParameter*) override { ++runStopCalls; }
    int32_t clockMs(bool) override { return 0; }
    float previewPlayPosition() override { return 0.0f; }
    int32_t loadTrack(int32_t, const Path&, int32_t) override { return 0; }
    int32_t unloadDeck(int32_t deck) override { return engineCore().unloadDeck(deck); }

    int runStopCalls = 0;
};

TEST(MixEngine, BuildsTheWholeParameterTableWithFreshFlags) {
    auto engine = std::make_unique<TestEngine>();
    ControlRegistry& registry = engine->registry();
    EXPECT_EQ(registry.count(), 61);
    // These seven ids must not be found in the registry.
    for (int32_t id = 1024; id <= 1030; ++id)
        EXPECT_EQ(registry.find(id), nullptr) << id;
    for (int32_t i = 0; i < registry.count(); ++i)
        for (int slot = 0; slot < ControlParameter::kSlotCapacity; ++slot)
            ASSERT_EQ(registry.parameter(i)->flags(slot), ControlParameter::kAllFlags);
    for (const auto& internal : engine->internalParameters())
        ASSERT_NE(internal, nullptr);
    EXPECT_GT(engine->mixRecorder().recordedCount(), 0);
}

TEST(MixEngine, TheBeatPhaseWrapsAboveOneHalf) {
    auto engine = std::make_unique<TestEngine>();
    // Each 250 ms step adds half a beat, as at 120 bpm, where a beat lasts 500 ms. Exactly 0.5 is
    // kept, since only values above it wrap; the next step reaches 1.0, which becomes 0.0.
    const float expected[] = {0.5f, 0.0f, 0.5f};
    for (float phase : expected) {
        engine->advanceBeatPhase(250.0f);
        EXPECT_FLOAT_EQ(engine->beatPhase(), phase);
    }
    engine->setBeatPhase(-0.9f);
    // A tempo of zero must stop the phase altogether: -0.9 is neither advanced nor wrapped.
    engine->setMasterBpm(0.0f);
    engine->advanceBeatPhase(250.0f);
    EXPECT_FLOAT_EQ(engine->beatPhase(), -0.9f);
}

TEST(MixEngine, StretchModeZeroSwitchesTimeStretchOffOnBothDecks) {
    auto engine = std::make_unique<TestEngine>();
    ControlRegistry& registry = engine->registry();
    for (int slot = 0; slot < 2; ++slot) {
        registry.set(ControlDeckTimeStretchOn, slot, 1, false, false);
        // Cleared so that the flags found at the end can only come from setTimeStretchMode.
        registry.find(ControlDeckTimeStretchOn)->clearFlags(slot, ControlParameter::kAllFlags);
    }
    // A mode other than zero leaves the switch as it was.
    engine->setTimeStretchMode(3);
    EXPECT_EQ(engine->timeStretchMode(), 3);
    EXPECT_EQ(registry.get(ControlDeckTimeStretchOn, 0), 1);

    engine->setTimeStretchMode(0);
    EXPECT_EQ(engine->timeStretchMode(), 0);
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(registry.get(ControlDeckTimeStretchOn, slot), 0);
        EXPECT_EQ(registry.find(ControlDeckTimeStretchOn)->flags(slot), ControlParameter::kAllFlags);
    }
}

// No deck is opened by hand here: start must open them, up to the third, and stop must close them
// again.
TEST(MixEngine, StartsAndStopsTheEngineCore) {
    auto engine = std::make_unique<TestEngine>();
    EXPECT_EQ(engine->start(), 1);
    EXPECT_TRUE(engine->isRunning());
    EXPECT_TRUE(engine->engineCore().deck(2).isOpen());
    EXPECT_EQ(engine->stop(), 1);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(engine->engineCore().deck(0).isOpen());
}

} // namespace
