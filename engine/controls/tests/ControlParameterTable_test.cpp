/*
 * Compares the parameter table with a second copy written out in literals, from the rows
 * themselves to the live objects. The fixture builds a registry and the internal array before each
 * of its tests and notes the sink calls in order, so that defaults, registration and recording
 * order can be checked on the result. The tests without the fixture read the rows directly or
 * build without a sink. A deliberate change to the table has to be made in both copies.
 */
#include "engine/controls/ControlId.h"
#include "engine/controls/ControlParameterTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The table as mapping files and mix files know it, in creation order: name, id, slots, maximum, default,
// recorded ('-' no, 'r' recorded, 'o' recorded and overridable).
struct Expected {
    const char* name;
    int32_t id;
    int32_t slots;
    int32_t maximum;
    int32_t defaultValue;
    char recorded;
};

// Ids are plain numbers instead of ControlId constants, so renumbering a constant fails here even
// though the table and the constants still agree with each other.
const Expected kNamed[] = {
    {"RUN-STOP", 65536, 0, 1, 0, '-'},
    {"X-Fader", 5, 0, 255, 128, 'o'},
    {"Master Volume", 6, 0, 255, 191, '-'},
    {"Master Balance", 10, 0, 255, 128, '-'},
    {"Monitor Volume", 8, 0, 255, 191, '-'},
    {"Master Limiter", 7, 0, 1, 1, '-'},
    {"Monitor Limiter", 18, 0, 1, 1, '-'},
    {"Master Auto Gain", 11, 0, 1, 0, '-'},
    {"Deck Focus Select", 9, 0, 1, 0, '-'},
    {"Monitor Output Mode", 16, 0, 1, 0, '-'},
    {"Monitor X-Fader", 17, 0, 255, 128, '-'},
    {"X-Fader Mode", 13, 0, 1, 0, 'r'},
    {"X-Fader Curve", 14, 0, 255, 0, 'r'},
    {"Deck Tempo Range Mode", 19, 0, 2, 0, 'r'},
    {"Deck Pitch/Scratch Sound", 20, 0, 1, 1, 'r'},
    {"Master Tempo Lock", 21, 0, 1, 1, '-'},
    {"Deck Start/Stop", 100, 2, 1, 0, 'r'},
    {"Deck Pitch (old)", 101, 2, 4096, 2048, '-'},
    {"Deck Tempo", 123, 2, 65536, 32768, 'r'},
    {"Deck Volume", 102, 2, 255, 255, 'o'},
    {"Deck Gain", 117, 2, 255, 128, 'o'},
    {"Deck Gain Auto", 118, 2, 1, 0, '-'},
    {"Deck Seek Position", 103, 2, 4096, 0, '-'},
    {"EQ Active", 300, 2, 1, 1, 'o'},
    {"EQ Low", 301, 2, 255, 128, 'o'},
    {"EQ Mid", 302, 2, 255, 128, 'o'},
    {"EQ High", 303, 2, 255, 128, 'o'},
    {"EQ Low Kill", 304, 2, 1, 0, 'o'},
    {"EQ Mid Kill", 305, 2, 1, 0, 'o'},
    {"EQ High Kill", 306, 2, 1, 0, 'o'},
    {"Filter Active", 310, 2, 1, 0, '-'},
    {"Filter Amount", 315, 2, 255, 0, 'o'},
    {"Filter Notch Mode", 314, 2, 1, 0, 'o'},
    {"Filter Low Cut", 311, 2, 255, 0, 'o'},
    {"Filter Width", 312, 2, 255, 255, 'o'},
    {"Filter Resonance", 313, 2, 255, 128, 'o'},
    {"Deck Punch In", 104, 2, 2, 0, 'o'},
    {"Deck Mute", 105, 2, 1, 0, 'o'},
    {"Deck Skip Forward", 107, 2, 1, 0, 'r'},
    {"Deck Skip Backward", 108, 2, 1, 0, 'r'},
    {"Deck Monitor Cue", 119, 2, 1, 0, '-'},
    {"Deck Cue Jump", 200, 2, 1, 0, '-'},
    {"Deck Cue Set", 201, 2, 1, 0, '-'},
    {"Deck Cue Loop", 202, 2, 1, 0, 'r'},
    {"Deck Cue Set Beat Loop", 203, 2, 1024, 0, '-'},
    {"Deck Reverse", 109, 2, 1, 0, 'r'},
    {"Deck Pitch Bend", 110, 2, 255, 128, 'r'},
    {"Deck Tempo Up/Down", 116, 2, 255, 128, '-'},
    {"Deck PFL", 111, 2, 1, 0, '-'},
    {"Deck Tempo Sync", 112, 2, 2, 0, '-'},
    {"Deck Scratch On", 114, 2, 2, 0, 'r'},
    {"Deck Scratch", 113, 2, 65536, 32768, 'r'},
    {"Deck Wind", 115, 2, 255, 128, 'r'},
    {"Deck Pitch Key Lock (old)", 120, 2, 1, 1, '-'},
    {"Deck Tempo Sync Set", 121, 2, 1, 0, '-'},
    {"Deck Tempo Sync Master", 122, 2, 1, 0, '-'},
    {"Deck Time Stretch On", 400, 2, 1, 0, '-'},
    {"Deck Time Stretch", 401, 2, 65536, 32768, 'r'},
    {"Deck Key", 402, 2, 65536, 32768, 'r'},
    {"Deck Key Up/Down", 403, 2, 255, 128, '-'},
    {"Deck Tempo Bend Up/Down", 404, 2, 255, 128, '-'},
};

const Expected kInternal[] = {
    {"", 1025, 2, -1, 0, '-'}, {"", 1024, 2, -1, 0, 'r'}, {"", 1028, 2, -1, 0, 'r'},
    {"", 1029, 2, -1, 0, 'r'}, {"", 1030, 2, -1, 0, 'r'}, {"", 1026, 5, -1, 0, 'r'},
    {"", 1027, 5, -1, 0, 'r'},
};

const Expected kApplication[] = {
    {"Preview Deck Start/Stop", 4300, 0, 2, 0, '-'},
    {"Preview Deck Seek Position", 4301, 0, 4096, 0, '-'},
    {"Deck Caldrix On", 5121, 2, 1, 1, '-'},
    {"Deck Monitor Input Signal", 5122, 2, 1, 0, '-'},
};

// Checks all 16 slots even for a parameter that declares 0 or 2, because the constructor fills the
// whole capacity. flags only reads, so kAllFlags stays raised afterwards.
void expectFresh(const ControlParameter& p, const Expected& e) {
    EXPECT_STREQ(p.name(), e.name);
    EXPECT_EQ(p.id(), e.id) << e.name;
    EXPECT_EQ(p.slots(), e.slots) << e.name;
    EXPECT_EQ(p.maximum(), e.maximum) << e.name;
    for (int slot = 0; slot < ControlParameter::kSlotCapacity; ++slot) {
        EXPECT_EQ(p.value(slot), e.defaultValue) << e.name << " slot " << slot;
        EXPECT_EQ(p.flags(slot), ControlParameter::kAllFlags) << e.name << " slot " << slot;
    }
}

char recordingCode(ControlRecording r) {
    return r == ControlRecording::No ? '-' : r == ControlRecording::Yes ? 'r' : 'o';
}

class ControlParameterTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink runs inside this call and keeps bare pointers. The registry and internals own
        // the objects and live as long as the fixture, so the pointers stay valid throughout the
        // test.
        buildControlParameterTable(registry, internals, [this](ControlParameter& p, bool overridable) {
            recorded.emplace_back(&p, overridable);
        });
    }

    ControlRegistry registry;
    InternalControlParameters internals;
    std::vector<std::pair<ControlParameter*, bool>> recorded;
};

TEST_F(ControlParameterTableTest, EveryNamedParameterIsRegisteredInOrderWithItsDefaults) {
    ASSERT_EQ(registry.count(), 61);
    // Both counts are asserted, not just expected, because the loop indexes kNamed up to the
    // registry's count.
    ASSERT_EQ(std::size(kNamed), 61u);
    for (int i = 0; i < registry.count(); ++i) {
        const Expected& e = kNamed[i];
        SCOPED_TRACE(e.name);
        // find goes through the id map, parameter through the index. Were an id used twice, the
        // map would keep the first parameter and the later index would no longer match.
        EXPECT_EQ(registry.parameter(i), registry.find(e.id)) << "created in table order, ids unique";
        ASSERT_NE(registry.find(e.id), nullptr);
        expectFresh(*registry.find(e.id), e);
    }
}

TEST_F(ControlParameterTableTest, InternalParametersExistButAreNotRegistered) {
    for (int i = 0; i < kInternalControlParameterCount; ++i) {
        ASSERT_NE(internals[i], nullptr);
        expectFresh(*internals[i], kInternal[i]);
        EXPECT_EQ(registry.find(kInternal[i].id), nullptr);
    }
    // An unknown id reads as 0, which is also the default of these parameters, so it is the find
    // check above that shows they are unregistered.
    for (int32_t id = 1024; id <= 1030; ++id)
        EXPECT_EQ(registry.get(id, 0), 0);
}

// The recorder's list, and with it the layout of mix files, follows this order exactly.
TEST_F(ControlParameterTableTest, RecordedParametersReachTheRecorderInTableOrder) {
    std::vector<std::pair<int32_t, bool>> expected;
    for (const Expected& e : kNamed)
        if (e.recorded != '-') expected.emplace_back(e.id, e.recorded == 'o');
    // No internal row is overridable, so the flag is false for all of them; the unrecorded 1025
    // drops out and 1024 comes first.
    for (const Expected& e : kInternal)
        if (e.recorded != '-') expected.emplace_back(e.id, false);

    std::vector<std::pair<int32_t, bool>> got;
    for (const auto& [parameter, overridable] : recorded)
        got.emplace_back(parameter->id(), overridable);
    EXPECT_EQ(got, expected);
    // front and back are undefined on an empty vector, so the test must end here if nothing was
    // recorded.
    ASSERT_FALSE(recorded.empty());
    // RUN-STOP, the first row, is not recorded, so X-Fader leads the list.
    EXPECT_EQ(recorded.front().first, registry.find(ControlXFader));
    EXPECT_EQ(recorded.back().first, internals[6].get());
}

TEST(ControlParameterRowsTest, RowsMatchTheSharedTable) {
    struct Set {
        std::span<const ControlParameterRow> rows;
        std::span<const Expected> expected;
    };
    // Each Set pairs a public accessor with its literal copy; the arrays convert to spans that
    // carry their length.
    for (const Set& set :
         {Set{namedControlParameterRows(), kNamed}, Set{internalControlParameterRows(), kInternal},
          Set{applicationControlParameterRows(), kApplication}}) {
        // expected is indexed up to the size of rows, so a mismatch has to end the test before the
        // loop can read past the shorter list.
        ASSERT_EQ(set.rows.size(), set.expected.size());
        for (size_t i = 0; i < set.rows.size(); ++i) {
            const ControlParameterRow& row = set.rows[i];
            const Expected& e = set.expected[i];
            EXPECT_STREQ(row.name, e.name);
            EXPECT_EQ(row.id, e.id) << e.name;
            EXPECT_EQ(row.slots, e.slots) << e.name;
            EXPECT_EQ(row.maximum, e.maximum) << e.name;
            EXPECT_EQ(row.defaultValue, e.defaultValue) << e.name;
            EXPECT_EQ(recordingCode(row.recording), e.recorded) << e.name;
        }
    }
}

TEST(ControlParameterRowsTest, IdsAndNamesAreUniqueAcrossTheWholeIdSpace) {
    // One id set covers all three row lists, so a clash between an application id and an internal
    // one is caught too; insert gives second = false for a repeated key.
    std::set<int32_t> ids;
    std::set<std::string> names;
    for (auto rows : {namedControlParameterRows(), applicationControlParameterRows()})
        for (const ControlParameterRow& row : rows) {
            EXPECT_TRUE(ids.insert(row.id).second) << row.id;
            EXPECT_TRUE(names.insert(row.name).second) << row.name;
        }
    // The internal rows share a single name, so only their ids can be unique.
    for (const ControlParameterRow& row : internalControlParameterRows())
        EXPECT_TRUE(ids.insert(row.id).second) << row.id;
}

TEST(ControlParameterTableBuildTest, WorksWithoutARecorder) {
    ControlRegistry registry;
    InternalControlParameters internals;
    // The braces make an empty sink, which passRecorded has to skip for every recorded row.
    buildControlParameterTable(registry, internals, {});
    EXPECT_EQ(registry.count(), 61);
    // Slot 1 shows that the default reaches beyond the first slot; 32768 is the middle of 0 to
    // 65536.
    EXPECT_EQ(registry.get(ControlDeckTempo, 1), 32768);
    EXPECT_EQ(registry.get(ControlRunStop, 0), 0);
    // Internal parameters are created even when no sink takes them; index 5 is id 1026.
    EXPECT_NE(internals[5], nullptr);
}

} // namespace
