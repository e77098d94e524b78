/*
 * Runs the presence check against a simulated USB bus and checks where the hardware ids come from.
 * The bus tests register devices under a set of ids, call platterboxPresence, then read its answer
 * together with the bus's restart count and clock, which show whether a restart and its wait took
 * place. Without the loader the answer is not connected, whatever channels are there; with it,
 * both channels are needed for ready. The settings test installs a temporary settings store and
 * releases it before its assertions on the ids.
 */
#include "engine/turntable/PlatterboxHardwareIds.h"
#include "engine/turntable/PlatterboxPresence.h"
#include "platform/usb/SimUsbBus.h"

#include "gp/src/Common/RegistrySettings.h"
#include "gp/src/Common/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using platform::SimUsbClock;

// The three presence flags describe the bus before the call. expected and restarts describe the
// outcome, and restarts also decides whether a wait is expected.
struct PresenceCase {
    const char* name;
    bool loader;
    bool channelA;
    bool channelB;
    bool allowRestart;
    bool channelsAppearOnRestart;
    int32_t expected;
    int32_t restarts;
};

// The bus clock is virtual, so the wait after a restart costs no real time.
TEST(PlatterboxPresence, AnswersFromTheDevicesPresent) {
    const PresenceCase cases[] = {
        {"nothing plugged in", false, false, false, true, true, platterboxNotConnected, 0},
        {"loader only, no restart", true, false, false, false, true, platterboxNotReady, 0},
        {"loader only, restart brings the channels", true, false, false, true, true, platterboxReady, 1},
        {"loader only, restart brings nothing", true, false, false, true, false, platterboxNotReady, 1},
        {"only channel A", true, true, false, false, false, platterboxNotReady, 0},
        {"only channel B", true, false, true, false, false, platterboxNotReady, 0},
        {"everything", true, true, true, true, false, platterboxReady, 0},
        {"channels without the loader", false, true, true, true, false, platterboxNotConnected, 0},
    };
    const PlatterboxHardwareIds ids = PlatterboxHardwareIds::defaults();
    for (const PresenceCase& c : cases) {
        // A fresh bus for each case, so that restarts and clock time from one case cannot leak
        // into the next.
        platform::SimUsbBus bus(SimUsbClock::Kind::Virtual);
        bus.addLoader(*ids.loader, c.loader);
        bus.addChannel(*ids.channelA, nullptr, nullptr, c.channelA);
        bus.addChannel(*ids.channelB, nullptr, nullptr, c.channelB);
        bus.setChannelsAppearOnRestart(c.channelsAppearOnRestart);
        const uint64_t before = bus.clock().nowNs();
        EXPECT_EQ(platterboxPresence(bus, ids, c.allowRestart), c.expected) << c.name;
        EXPECT_EQ(bus.restarts(), c.restarts) << c.name;
        const uint64_t waitedMs = (bus.clock().nowNs() - before) / 1000000;
        // The full wait is expected after a restart even when the channels come back, and no clock
        // time at all may pass without one.
        EXPECT_EQ(waitedMs, c.restarts ? platterboxRestartWaitMs : 0u) << c.name;
        // Compared with the bus as it stands after the call, not with the flags of the case,
        // because the restart may have added the channels.
        EXPECT_EQ(platterboxInterfacePresent(bus, ids, 0), bus.isPresent(*ids.channelA)) << c.name;
        EXPECT_EQ(platterboxInterfacePresent(bus, ids, 1), bus.isPresent(*ids.channelB)) << c.name;
        // An index that is neither 0 nor 1 is answered as channel A.
        EXPECT_EQ(platterboxInterfacePresent(bus, ids, 7), bus.isPresent(*ids.channelA)) << c.name;
    }
}

// A stop cuts the wait after a restart short.
TEST(PlatterboxPresence, RestartWaitEndsOnCancel) {
    const PlatterboxHardwareIds ids = PlatterboxHardwareIds::defaults();
    platform::SimUsbBus bus(SimUsbClock::Kind::Virtual);
    bus.addLoader(*ids.loader);
    // Set before the call, so the restart is still issued but the wait ends before the clock
    // leaves 0.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(platterboxPresence(bus, ids, true, &cancel), platterboxNotReady);
    EXPECT_EQ(bus.restarts(), 1);
    EXPECT_EQ(bus.clock().nowNs(), 0u);
}

// A setting that is not a hardware id finds nothing, rather than some other device.
TEST(PlatterboxPresence, MalformedIdFindsNothing) {
    PlatterboxHardwareIds ids = PlatterboxHardwareIds::defaults();
    platform::SimUsbBus bus(SimUsbClock::Kind::Virtual);
    bus.addLoader(*ids.loader);
    bus.addChannel(*ids.channelA, nullptr, nullptr);
    bus.addChannel(*ids.channelB, nullptr, nullptr);
    // The product part has two hex digits instead of four, so parsing gives no id. The real
    // channel B stays on the bus: falling back to the default id would find it and answer ready.
    ids.channelB = platform::parseUsbHardwareId("USB\\VID_0416&PID_01");
    EXPECT_FALSE(ids.channelB.has_value());
    EXPECT_EQ(platterboxPresence(bus, ids, false), platterboxNotReady);
    // With no loader id the loader counts as absent, even though the device is on the bus and a
    // restart is allowed.
    ids.loader.reset();
    EXPECT_EQ(platterboxPresence(bus, ids, true), platterboxNotConnected);
}

TEST(PlatterboxHardwareIds, DefaultsNameTheChannelsAndTheLoader) {
    const PlatterboxHardwareIds ids = PlatterboxHardwareIds::defaults();
    ASSERT_TRUE(ids.channelA && ids.channelB && ids.loader);
    EXPECT_EQ(ids.channelA->product, 0x0100);
    EXPECT_EQ(ids.channelB->product, 0x0101);
    EXPECT_EQ(ids.channelA->vendor, ids.channelB->vendor);
    EXPECT_EQ(*ids.loader, (platform::UsbDeviceId{0x0416, 0x5518}));
}

// The ids come from the settings, in any letter case; a missing value takes its default.
TEST(PlatterboxHardwareIds, ComeFromTheSettings) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/selvane-platterbox-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    auto* store = new RegistrySettings();
    store->openFolders(root + "/user", "");
    ASSERT_TRUE(setSettingsStore(store));
    settingsStore->writeString(platterboxChannelASetting, "usb\\vid_1d2c&pid_0100", false);
    settingsStore->writeString(platterboxLoaderSetting, "not an id", false);
    const PlatterboxHardwareIds ids = PlatterboxHardwareIds::fromSettings();
    // The ids are already held by value, so the store and its folder go first; a failing ASSERT
    // below then leaves neither behind.
    releaseSettingsStore();
    std::filesystem::remove_all(root);

    ASSERT_TRUE(ids.channelA);
    EXPECT_EQ(*ids.channelA, (platform::UsbDeviceId{0x1d2c, 0x0100}));
    EXPECT_EQ(ids.channelB, PlatterboxHardwareIds::defaults().channelB);
    // Unlike the missing channel B value, a value that is present but malformed gives no id and
    // does not fall back to the default.
    EXPECT_FALSE(ids.loader);
}

} // namespace
