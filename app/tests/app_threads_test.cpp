// The application's threads while it runs: both simulated Platterbox channels stream into the application's
// block processing under the audio lock while the worker thread makes its passes, and everything stops in
// order at the end.

#include "support/AppRun.h"

#include "app/AppWorkerThread.h"
#include "app/CxApp.h"

#include <gtest/gtest.h>

#include <chrono>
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

} // namespace
