#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/MessageBox.h"

#include <gtest/gtest.h>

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

TEST(GpInit, StartsStopsAndStartsAgain) {
    ASSERT_TRUE(gpInit(gpVersion, gpBuild));
    EXPECT_TRUE(gpInitialised());
    gpExit();
    EXPECT_FALSE(gpInitialised());
    gpExit(); // a second stop is harmless
    ASSERT_TRUE(gpInit(gpVersion, gpBuild));
    gpExit();
}
