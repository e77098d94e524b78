/*
 * Checks the log's text byte for byte by writing to a temporary folder and reading the file back.
 * The fixture fixes the time zone and replaces the log's clock with a member that tests advance by
 * hand, so the open and close stamps are predictable. The stamp format itself is compared
 * separately with the C library, without the fixture.
 */
#include "collection/testing/TempTree.h"

#include "app/AppFileTypes.h"
#include "app/LogFile.h"

#include "gp/src/Common/Init_GP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stamps are compared as literal text, so the zone must not depend on the machine; tzset
        // makes the C library reread TZ. The setting is process-wide and stays after the test.
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_TRUE(gpInit(gpVersion, gpBuild));
        ASSERT_TRUE(registerAppFileTypes(token_));
        // The lambda reads clock_ at each call, so a test moves time by adding seconds to it.
        setLogClock([this] { return clock_; });
    }
    void TearDown() override {
        // The installed clock captures this fixture, so it is dropped before the fixture is
        // destroyed.
        setLogClock({});
        unregisterAppFileTypes(token_);
        gpExit();
    }
    Path logPath(const std::string& relative) {
        Path path = tree_.path(relative);
        path.setType(appFileTypes.log);
        return path;
    }

    TempTree tree_;
    FileTypeRegistration token_;
    std::time_t clock_ = 741400148; // Wed Jun 30 00:29:08 1993 UTC
};

TEST(AsctimeText, MatchesTheStandardLibrary) {
    struct Case {
        int year, month, day, hour, minute, second;
    };
    for (const Case& c : {Case{1993, 6, 30, 21, 49, 8}, Case{2024, 1, 5, 0, 0, 0},
                          Case{1999, 12, 31, 23, 59, 59}, Case{2038, 2, 9, 7, 3, 1}}) {
        std::tm time{};
        time.tm_year = c.year - 1900;
        time.tm_mon = c.month - 1;
        time.tm_mday = c.day;
        time.tm_hour = c.hour;
        time.tm_min = c.minute;
        time.tm_sec = c.second;
        std::time_t t = timegm(&time);
        std::tm normalised{};
        // Derives the weekday, which the cases don't give and asctime prints. The reference also
        // ends in a newline, so asctimeText must too.
        gmtime_r(&t, &normalised);
        char reference[64];
        asctime_r(&normalised, reference);
        EXPECT_EQ(asctimeText(normalised), reference);
    }
}

TEST_F(LogFileTest, TwoRunsAppendTheirLinesWithOpenAndCloseStamps) {
    Path file = logPath("SelvaneCX.log");
    openLogFile(file);
    EXPECT_TRUE(logOpened());
    logLine("init: set stripe dir");
    // Carries into the minute: 00:29:08 becomes 00:30:09 in the close stamp.
    clock_ += 61;
    closeLogFile();
    EXPECT_FALSE(isLogOpen());

    clock_ += 3600;
    openLogFile(file);
    logLine("deinit: clean up");
    // An empty line still writes its newline.
    logLine("");
    closeLogFile();

    EXPECT_EQ(tree_.read("SelvaneCX.log"), "\n"
                                           ">>> LOG OPEN, Wed Jun 30 00:29:08 1993\n\n"
                                           "init: set stripe dir\n"
                                           "\n"
                                           "<<< LOG CLOSE, Wed Jun 30 00:30:09 1993\n\n"
                                           "\n"
                                           ">>> LOG OPEN, Wed Jun 30 01:30:09 1993\n\n"
                                           "deinit: clean up\n"
                                           "\n"
                                           "\n"
                                           "<<< LOG CLOSE, Wed Jun 30 01:30:09 1993\n\n");
}

TEST_F(LogFileTest, EarlierContentIsKeptAndLinesAreOnDiskAtOnce) {
    tree_.put("SelvaneCX.log", "an earlier run\n");
    openLogFile(logPath("SelvaneCX.log"));
    logLine("init: set stripe dir");
    // Flushed with the line: a crash from here on would not lose it.
    EXPECT_EQ(tree_.read("SelvaneCX.log"),
              "an earlier run\n\n>>> LOG OPEN, Wed Jun 30 00:29:08 1993\n\ninit: set stripe dir\n");
    closeLogFile();
}

TEST_F(LogFileTest, LinesGoNowhereWhileTheLogIsClosed) {
    // Logging and closing before any open must neither fail nor create a file.
    logLine("deinit: clean up");
    closeLogFile();
    // A folder that does not exist: the log stays closed and nothing is reported.
    openLogFile(logPath("missing/SelvaneCX.log"));
    EXPECT_FALSE(isLogOpen());
    logLine("deinit: clean up");
    closeLogFile();
    EXPECT_FALSE(tree_.exists("missing"));
    EXPECT_FALSE(tree_.exists("SelvaneCX.log"));
}

} // namespace
