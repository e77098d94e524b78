// The automatic save that fails, through the whole program with its main window: the main window's tick
// starts the save after its interval, the save cannot write into the collection folder (made read-only, in
// a child that has given up root's rights, who could write anyway), and no box tells the user. Each failed
// save leaves one line in the log that says when and why; once the folder takes files again, the next
// automatic save goes through and adds no such line.

#include "app/CxApp.h"
#include "app/LogFile.h"
#include "app/tests/support/AppDialogRun.h"
#include "app/tests/support/OtherProcesses.h"

#include "collection/Playlist.h"
#include "collection/Track.h"
#include "program/window/MainWindow.h"
#include "uia/src/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<std::string> failureLines(const AppProfile& profile) {
    std::vector<std::string> found;
    for (const std::string& line : profile.logLines())
        if (line.rfind("collection: not stored at ", 0) == 0) found.push_back(line);
    return found;
}

// The program's loop, virtual time running, until the condition holds (at most ten virtual minutes).
bool runUntil(CxApp& app, const std::function<bool()>& condition) {
    const uint64_t until = headlessVideo().nowMs() + 10 * 60 * 1000;
    while (!condition() && headlessVideo().nowMs() < until)
        if (!app.messageLoop().pumpOnce()) break;
    return condition();
}

constexpr std::time_t startOfRun = 1'800'000'000;

// The program's run: an automatic save every minute of virtual time (which the log's clock follows), two
// of them into the read-only folder, then one after the folder takes files again. Any box would wait for
// an answer that no script gives, and fail the run.
void runTheSaves() {
    installMainWindowMaker();
    AppProfile profile;
    profile.writeUInt("AutoSaveInterval", 1);
    AppRun run;
    {
        DialogScripts scripts(headlessVideo());
        jobToItsEnd(scripts, "Loading Track Collection");
        ASSERT_TRUE(run.start());
    }
    setLogClock([] { return startOfRun + static_cast<std::time_t>(headlessVideo().nowMs() / 1000); });
    const std::string folder = profile.collectionNative();
    // Whatever ends the run, the folder takes files again before the program stores everything at its end.
    struct Ends {
        AppRun& run;
        const std::string& folder;
        ~Ends() {
            chmod(folder.c_str(), 0700);
            setLogClock({});
            run.closeWindowAndFinish();
        }
    } ends{run, folder};
    CxApp& app = *theApp();
    Track t;
    t.file = "C:\\music\\kept.mp3";
    app.collection().addTrack(&t, false, false, false, false, false);
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    std::vector<uint64_t> seenAt;
    {
        DialogScripts noBox(headlessVideo());
        ASSERT_TRUE(runUntil(app, [&] {
            if (failureLines(profile).size() > seenAt.size()) seenAt.push_back(headlessVideo().nowMs());
            return seenAt.size() >= 2;
        }));
    }
    const std::vector<std::string> lines = failureLines(profile);
    ASSERT_EQ(lines.size(), 2u);
    // One line for each save, the next save's about a minute later, each with its own time. The save runs on
    // a thread of its own while the virtual clock goes on, so on a loaded machine a line may be seen some
    // seconds late; two lines of one save would come within a moment.
    EXPECT_GT(seenAt[1] - seenAt[0], 30000u);
    EXPECT_LT(seenAt[1] - seenAt[0], 120000u);
    const std::string prefix = "collection: not stored at ";
    const std::string cause = ": " + profile.tree().path("Selvane/collectionNew.qxl").fullPath() +
                              " could not be written (Permission denied)";
    std::vector<std::string> stamps;
    for (const std::string& line : lines) {
        ASSERT_GT(line.size(), prefix.size() + cause.size()) << line;
        EXPECT_EQ(line.substr(line.size() - cause.size()), cause) << line;
        stamps.push_back(line.substr(prefix.size(), line.size() - prefix.size() - cause.size()));
        EXPECT_EQ(stamps.back().size(), 24u) << line; // "Fri Jan 15 08:01:00 2027"
    }
    EXPECT_NE(stamps[0], stamps[1]);
    EXPECT_FALSE(profile.tree().exists("Selvane/collection.qxl"));
    EXPECT_FALSE(profile.tree().exists("Selvane/collectionNew.qxl"));

    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    {
        DialogScripts noBox(headlessVideo());
        EXPECT_TRUE(runUntil(app, [&] { return profile.tree().exists("Selvane/collection.qxl"); }));
    }
    EXPECT_EQ(failureLines(profile).size(), 2u);
    EXPECT_NE(profile.tree().read("Selvane/collection.qxl").find("kept.mp3"), std::string::npos);
    EXPECT_TRUE(profile.messages().empty());
}

TEST(AutoSave, EachFailedAutomaticSaveLeavesOneLogLineWithItsCauseAndNoBox) {
    EXPECT_TRUE(runWithoutRootRights(runTheSaves));
}

} // namespace
