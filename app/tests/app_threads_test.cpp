// The application's threads while it runs: both simulated Platterbox channels stream into the application's
// block processing under the audio lock while the worker thread makes its passes, and everything stops in
// order at the end.

#include "support/AppRun.h"

#include "app/AppWorkerThread.h"
#include "app/CxApp.h"

#include "gp/src/Common/Init_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

template <typename Condition> bool waitFor(Condition condition, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(ApplicationThreads, ChannelsAndWorkerRunWhileOpenAndStopAtTheEnd) {
    AppProfile profile;
    AppRun run;
    ASSERT_TRUE(run.start());
    CxApp* app = theApp();
    EXPECT_TRUE(app->channelPresent(0));
    EXPECT_TRUE(app->channelPresent(1));
    EXPECT_TRUE(waitFor(
        [&] { return app->platterbox(0).blocksHanded() > 0 && app->platterbox(1).blocksHanded() > 0; },
        std::chrono::seconds(60)));
    EXPECT_TRUE(waitFor([&] { return app->workerThread().passes() > 0; }, std::chrono::seconds(60)));

    // A block handed on while the decks run: the channel gets the deck's audio (silence while no deck plays),
    // never its own timecode back.
    float left[256], right[256];
    for (int i = 0; i < 256; ++i)
        left[i] = right[i] = 0.5f;
    app->processBlock(left, right, 256, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(left[i] == 0.0f && right[i] == 0.0f) << i;

    run.closeWindowAndFinish();
    EXPECT_EQ(theApp(), nullptr);
    EXPECT_FALSE(profile.logLines().empty());
}

TEST(ApplicationThreads, AQuitStopsTheWorkerBeforeTheDataIsStored) {
    AppProfile profile;
    AppRun run;
    ASSERT_TRUE(run.start());
    CxApp* app = theApp();
    EXPECT_TRUE(app->workerThread().isRunning());
    app->requestQuit(true);
    EXPECT_FALSE(app->workerThread().isRunning());
    EXPECT_FALSE(app->workerThread().handle().valid());
    run.finish();
}

// A MIDI input thread hands its messages over while the GUI thread ticks: each one reaches its entry in
// the order sent, none is lost while the sender waits for room, and the last one decides the value.
TEST(ApplicationThreads, MidiMessagesCrossToTheGuiThreadInOrder) {
    setenv("SELVANECX_PLATTERBOX", "sim", 1);
    ASSERT_TRUE(gpInit(gpVersion, gpBuild));
    {
        auto app = std::make_unique<CxApp>();
        ControllerEntry* correction = app->controllerMapping().find(400, 1, 3);
        ASSERT_NE(correction, nullptr);
        correction->midiControl = 7;
        constexpr int messages = 20000;
        std::atomic<bool> sent{false};
        std::thread midi([&] {
            for (int i = 0; i < messages; ++i) {
                // Control change 7: alternately full and zero, the last one full.
                const uint8_t message[3] = {0xB0, 7, static_cast<uint8_t>(i % 2 == 1 ? 127 : 0)};
                while (!app->handleMidiMessage(message))
                    std::this_thread::yield();
            }
            sent = true;
        });
        int changes = 0;
        int32_t last = app->registry().get(400, 1);
        while (!sent.load()) {
            app->tickControllers(0.0f);
            int32_t now = app->registry().get(400, 1);
            changes += now != last;
            last = now;
        }
        midi.join();
        app->tickControllers(0.0f);
        EXPECT_EQ(app->registry().get(400, 1), 1);
        EXPECT_GT(changes, 0);
    }
    gpExit();
}

} // namespace
