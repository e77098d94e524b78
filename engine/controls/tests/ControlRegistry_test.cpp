#include "engine/controls/ControlParameter.h"
#include "engine/controls/ControlRegistry.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

constexpr uint16_t kEngine = ControlParameter::kEngineFlag;
constexpr uint16_t kView = ControlParameter::kViewFlag;
constexpr uint16_t kMark = ControlParameter::kEngineMark;

class ControlRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry.add(new ControlParameter("Deck Tempo", 123, 2, 65536, 32768));
        registry.add(new ControlParameter("X-Fader", 5, 0, 255, 128));
    }

    ControlParameter& tempo() { return *registry.find(123); }

    void clearAllFlags() {
        for (int slot = 0; slot < ControlParameter::kSlotCapacity; ++slot)
            tempo().clearFlags(slot, ControlParameter::kAllFlags);
    }

    ControlRegistry registry;
};

TEST(ControlParameterTest, StartsWithDefaultsAndEveryFlagInEverySlot) {
    ControlParameter p("EQ Low", 301, 2, 255, 128);
    EXPECT_STREQ(p.name(), "EQ Low");
    EXPECT_EQ(p.id(), 301);
    EXPECT_EQ(p.slots(), 2);
    EXPECT_EQ(p.maximum(), 255);
    for (int slot = 0; slot < ControlParameter::kSlotCapacity; ++slot) {
        EXPECT_EQ(p.value(slot), 128) << slot;
        EXPECT_EQ(p.flags(slot), 7) << slot;
    }
}

TEST(ControlParameterTest, NameIsCopiedAndNullStaysNull) {
    char name[] = "Deck Wind";
    ControlParameter copied(name, 115, 2, 255, 128);
    name[0] = 'X';
    EXPECT_STREQ(copied.name(), "Deck Wind");

    ControlParameter unnamed(nullptr, 1024, 2, -1, 0);
    EXPECT_EQ(unnamed.name(), nullptr);
    ControlParameter empty("", 1025, 2, -1, 0);
    EXPECT_STREQ(empty.name(), "");
}

TEST(ControlParameterTest, SlotsOutsideTheArrayAreRefusedAndNeverWritten) {
    ControlParameter p("Deck Start/Stop", 100, 2, 1, 0);
    for (int slot : {-1, 16, 255, 256, INT_MIN, INT_MAX}) {
        EXPECT_FALSE(p.setValue(slot, 9)) << slot;
        EXPECT_FALSE(p.raiseFlags(slot, kEngine)) << slot;
        EXPECT_FALSE(p.clearFlags(slot, kEngine)) << slot;
        EXPECT_FALSE(p.takeFlags(slot, kEngine)) << slot;
        EXPECT_EQ(p.value(slot), 0) << slot;
        EXPECT_EQ(p.flags(slot), 0) << slot;
    }
    for (int slot = 0; slot < ControlParameter::kSlotCapacity; ++slot) {
        EXPECT_EQ(p.value(slot), 0);
        EXPECT_EQ(p.flags(slot), 7);
    }
    EXPECT_TRUE(p.setValue(15, 1));
    EXPECT_EQ(p.value(15), 1);
}

TEST_F(ControlRegistryTest, SetRaisesTheFlagsAskedFor) {
    struct Case {
        bool view;
        bool engine;
        uint16_t flags;
    };
    const Case cases[] = {
        {false, false, 0},
        {true, false, kView},
        {false, true, kEngine | kMark},
        {true, true, kEngine | kView | kMark},
    };
    for (const Case& c : cases) {
        clearAllFlags();
        EXPECT_TRUE(registry.set(123, 1, 40000, c.view, c.engine));
        EXPECT_EQ(registry.get(123, 1), 40000);
        EXPECT_EQ(tempo().flags(1), c.flags) << c.view << c.engine;
        EXPECT_EQ(tempo().flags(0), 0) << "the other slot keeps its flags";
        EXPECT_EQ(registry.get(123, 0), 32768);
    }
}

TEST_F(ControlRegistryTest, SetNeverClearsFlagsAlreadyRaised) {
    clearAllFlags();
    registry.set(123, 0, 1, true, false);
    registry.set(123, 0, 2, false, true);
    EXPECT_EQ(tempo().flags(0), kEngine | kView | kMark);
}

TEST_F(ControlRegistryTest, UnknownIdsReadZeroAndWriteNothing) {
    EXPECT_EQ(registry.find(999), nullptr);
    EXPECT_EQ(registry.get(999, 0), 0);
    EXPECT_FALSE(registry.set(999, 0, 5, true, true));
    EXPECT_EQ(registry.get(999, 0), 0);
    EXPECT_EQ(registry.get(5, 0), 128);
    EXPECT_EQ(registry.get(123, 0), 32768);
}

TEST_F(ControlRegistryTest, SlotOutOfRangeIsRefusedWithoutTouchingAnySlot) {
    clearAllFlags();
    for (int slot : {16, 17, 255, -1}) {
        EXPECT_FALSE(registry.set(123, slot, 7, true, true)) << slot;
        EXPECT_EQ(registry.get(123, slot), 0) << slot;
    }
    for (int slot = 0; slot < ControlParameter::kSlotCapacity; ++slot) {
        EXPECT_EQ(registry.get(123, slot), 32768);
        EXPECT_EQ(tempo().flags(slot), 0);
    }
}

TEST_F(ControlRegistryTest, ValuesAboveTheMaximumAreStoredUnchanged) {
    EXPECT_TRUE(registry.set(5, 0, 1000, false, true));
    EXPECT_EQ(registry.get(5, 0), 1000);
    EXPECT_TRUE(registry.set(5, 0, -7, false, true));
    EXPECT_EQ(registry.get(5, 0), -7);
}

TEST_F(ControlRegistryTest, DuplicateIdKeepsTheFirstParameter) {
    auto* second = new ControlParameter("Other", 5, 0, 1, 1);
    EXPECT_EQ(registry.add(second), 1);
    EXPECT_STREQ(registry.find(5)->name(), "X-Fader");
    EXPECT_EQ(registry.count(), 3);
    EXPECT_EQ(registry.parameter(2), second);
    EXPECT_EQ(registry.add(nullptr), 0);
    EXPECT_EQ(registry.count(), 3);
    EXPECT_EQ(registry.parameter(3), nullptr);
    EXPECT_EQ(registry.parameter(-1), nullptr);
}

// The engine side takes the flag before it reads the value; a write that lands between the take and the next
// pass must be seen on that pass, and a view-only write must not wake the engine side.
TEST_F(ControlRegistryTest, EngineSideTakesEachChangeOnce) {
    ControlParameter& p = tempo();
    ASSERT_TRUE(p.takeFlags(0, kEngine)) << "defaults are applied once";
    EXPECT_FALSE(p.takeFlags(0, kEngine));
    EXPECT_EQ(p.flags(0), kView | kMark) << "taking bit 0 leaves the view flag for the user interface";

    registry.set(123, 0, 30000, false, true);
    ASSERT_TRUE(p.takeFlags(0, kEngine));
    EXPECT_EQ(p.value(0), 30000);
    registry.set(123, 0, 31000, false, true); // lands after the take
    ASSERT_TRUE(p.takeFlags(0, kEngine));
    EXPECT_EQ(p.value(0), 31000);
    EXPECT_FALSE(p.takeFlags(0, kEngine));

    registry.set(123, 0, 29000, true, false); // a display write-back
    EXPECT_FALSE(p.takeFlags(0, kEngine));
    EXPECT_TRUE(p.takeFlags(0, kView));
    EXPECT_EQ(p.flags(0), kMark);
}

} // namespace
