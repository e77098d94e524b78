#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/MessageBox.h"
#include "platform/msgbox/MessageBoxBackend.h"
#include "platform/system/Debugger.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

// The message box falls back to stderr without a display, so the death tests read the report there.

TEST(GpCheckVersionDeathTest, AcceptsOwnVersionAndBuild) {
    gpCheckVersion(0x01020001, 0x00060031);
    SUCCEED();
}

TEST(GpCheckVersionDeathTest, EndsTheProcessAtTheFailingCheck) {
    struct Case {
        uint32_t version, build;
        const char* report;
    };
    const Case cases[] = {
        {0x01020002, 0x00060031, "Error Init_GP:121"},
        {0x01020002, 0x00070032, "Error Init_GP:121"}, // the version word is checked before the build
        {0x01020001, 0x00060032, "Error Init_GP:124"},
        {0x01020001, 0x00070031, "Error Init_GP:127"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(gpCheckVersion(c.version, c.build), testing::ExitedWithCode(1), c.report) << c.report;
    }
}

TEST(GpInitDeathTest, SecondStartIsFatal) {
    EXPECT_EXIT(
        {
            gpInit(gpVersion, gpBuild);
            gpInit(gpVersion, gpBuild);
        },
        testing::ExitedWithCode(1), "Error Init_GP:51");
}

TEST(GpInitDeathTest, FatalErrorShowsCaptionAndText) {
    EXPECT_EXIT(
        {
            setMessageBoxCaption("SelvaneCX");
            fatalError("Init_XGL", 77);
        },
        testing::ExitedWithCode(1), "\\[SelvaneCX\\] Error Init_XGL:77");
}

// With no memory left for the message box, the report still ends the process as it should, on stderr.
TEST(GpInitDeathTest, FatalErrorWithoutMemoryForTheBoxStillReports) {
    EXPECT_EXIT(
        {
            platform::setMessageBoxBackend(
                [](const platform::MessageBoxRequest&) -> platform::MessageBoxAnswer {
                    throw std::bad_alloc();
                });
            fatalError("Init_XGL", 78);
        },
        testing::ExitedWithCode(1), "Error Init_XGL:78");
}

TEST(GpInit, StartsStopsAndStartsAgain) {
    ASSERT_TRUE(gpInit(gpVersion, gpBuild));
    EXPECT_TRUE(gpInitialised());
    gpExit();
    EXPECT_FALSE(gpInitialised());
    gpExit(); // a second stop is harmless
    ASSERT_TRUE(gpInit(gpVersion, gpBuild));
    gpExit();
}

// The nested fatal error asks whether a debugger is attached from a fixed buffer: whatever the status text
// holds, the answer is a plain yes or no.
TEST(FatalErrorDebugger, TracerLineOfTheStatusText) {
    struct Case {
        const char* text;
        bool traced;
    };
    const Case cases[] = {
        {"Name:\tSelvaneCX\nState:\tS\nTracerPid:\t0\nUid:\t1000\n", false},
        {"Name:\tSelvaneCX\nTracerPid:\t4242\nUid:\t1000\n", true},
        {"TracerPid:  17", true},
        {"TracerPid:\tabc\n", false},
        {"TracerPid:\t\n", false},
        {"TracerPid:", false},
        {"NotTracerPid:\t5\n", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::statusShowsTracer(c.text, std::strlen(c.text)), c.traced) << c.text;
    // A status text cut short inside the line reads only what is there.
    const char cut[] = "TracerPid:\t99";
    EXPECT_FALSE(platform::statusShowsTracer(cut, 11));
}
