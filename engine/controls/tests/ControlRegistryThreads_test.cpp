#include "engine/controls/ControlId.h"
#include "engine/controls/ControlParameterTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr uint16_t kEngine = ControlParameter::kEngineFlag;
constexpr uint16_t kView = ControlParameter::kViewFlag;

// One thread plays the user interface (writes values for the engine, redraws what the engine writes back);
// the other plays a real-time worker (applies changed values, writes the seek position back for display).
TEST(ControlRegistryThreadsTest, WriterAndApplierNeverLoseTheLastValue) {
    ControlRegistry registry;
    InternalControlParameters internals;
    buildControlParameterTable(registry, internals, {});
    ControlParameter& fader = *registry.find(ControlXFader);
    ControlParameter& tempo = *registry.find(ControlDeckTempo);
    ControlParameter& seek = *registry.find(ControlDeckSeekPosition);
    // The engine's first pass takes the defaults before any writer runs.
    fader.clearFlags(0, kEngine);
    tempo.clearFlags(1, kEngine);

    constexpr int kWrites = 20000;
    std::atomic<bool> writerDone{false};
    std::atomic<bool> applierDone{false};
    int appliedFader = -1;
    int appliedTempo = -1;
    bool faderWentBack = false;

    std::thread applier([&] {
        auto pass = [&] {
            if (fader.takeFlags(0, kEngine)) {
                const int v = fader.value(0);
                faderWentBack |= v < appliedFader;
                appliedFader = v;
            }
            if (tempo.takeFlags(1, kEngine)) appliedTempo = registry.get(ControlDeckTempo, 1);
            registry.set(ControlDeckSeekPosition, 1, appliedFader, true, false);
        };
        while (!writerDone.load(std::memory_order_acquire))
            pass();
        pass();
        applierDone.store(true, std::memory_order_release);
    });

    int redrawn = 0;
    for (int i = 1; i <= kWrites; ++i) {
        registry.set(ControlXFader, 0, i, true, true);
        registry.set(ControlDeckTempo, 1, 2 * i, false, true);
        if (seek.takeFlags(1, kView)) redrawn = registry.get(ControlDeckSeekPosition, 1);
    }
    writerDone.store(true, std::memory_order_release);
    applier.join();

    EXPECT_TRUE(applierDone.load());
    EXPECT_EQ(appliedFader, kWrites);
    EXPECT_EQ(appliedTempo, 2 * kWrites);
    EXPECT_FALSE(faderWentBack);
    EXPECT_LE(redrawn, kWrites);
    EXPECT_FALSE(fader.takeFlags(0, kEngine));
    EXPECT_EQ(fader.flags(0) & kView, kView) << "the view flag stays for the user interface";
}

} // namespace
