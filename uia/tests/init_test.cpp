/*
 * Checks that the window layer ends the process for a caller with the wrong version or build
 * number, starts and stops on a headless backend, and can start again after a failed attempt.
 */
#include "uia/src/Init_UIA.h"

#include "gp/src/Common/Init_GP.h"
#include "platform/video/HeadlessVideo.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(UiaInitDeathTest, CallerOfAnotherVersionEndsTheProcess) {
    // In this style each death test runs in a freshly started copy of the test program, not in a
    // bare fork that may have inherited threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each call has one wrong number and must stop at a check with a message of its own.
    EXPECT_EXIT(uiaInit(0x02010002, uiaBuild), testing::ExitedWithCode(1), "Error Init_UIA:186");
    EXPECT_EXIT(uiaInit(uiaVersion, 0x00060032), testing::ExitedWithCode(1), "Error Init_UIA:189");
    EXPECT_EXIT(uiaInit(uiaVersion, 0x00070031), testing::ExitedWithCode(1), "Error Init_UIA:192");
}

TEST(UiaInitTest, StartsOnTheHeadlessBackEndAndStopsAgain) {
    platform::setVideoBackend(std::make_unique<platform::HeadlessVideo>());
    EXPECT_TRUE(uiaInit(uiaVersion, uiaBuild));
    EXPECT_TRUE(uiaInitialised());
    uiaExit();
    EXPECT_FALSE(uiaInitialised());
    uiaExit(); // twice is harmless
}

// Without a display the SDL road cannot start: the layer stops again and reports failure.
TEST(UiaInitTest, FailsCleanlyWithoutADisplay) {
    // Removes the backend left by an earlier test, so uiaInit has to choose one from the
    // environment.
    platform::shutDownVideo();
    setenv("SELVANECX_VIDEO", "sdl", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(uiaInit(uiaVersion, uiaBuild));
    EXPECT_FALSE(uiaInitialised());
    EXPECT_EQ(platform::videoBackend(), nullptr);
    uiaExit();
    // The failed start must leave nothing behind that stops a new one in the same process.
    setenv("SELVANECX_VIDEO", "headless", 1);
    EXPECT_TRUE(uiaInit(uiaVersion, uiaBuild));
    EXPECT_TRUE(platform::videoBackend()->isHeadless());
    uiaExit();
}

} // namespace
