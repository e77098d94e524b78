// What interrupted saves leave behind, met by the next start of the program: the hidden temporary files of
// replacements in the program's own folders (collection, playlists, settings, stripes). Those of a process
// that is gone are removed and named in the log; those of a running process and the user's own files stay.

#include "support/AppRun.h"
#include "support/OtherProcesses.h"

#include "app/CxApp.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "platform/files/OwnTemporaryFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

struct EndsTheRun {
    AppRun& run;
    ~EndsTheRun() { run.closeWindowAndFinish(); }
};

bool loggedLine(const AppProfile& profile, const std::string& text) {
    const std::vector<std::string> lines = profile.logLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::string removalLine(const AppProfile& profile, const std::string& relative) {
    return "files: removed " + profile.tree().path(relative).fullPath() +
           ", left behind by an interrupted save";
}

TEST(LeftoverFiles, TheStartRemovesOnlyWhatDeadSavesLeftInTheProgramsFolders) {
    AppProfile profile;
    const TempTree& tree = profile.tree();
    tree.makeFolder("lists");
    profile.writeString("PlaylistsDirectory", tree.folderPath("lists").fullPath());
    const std::string dead = std::to_string(finishedProcessId());
    RunningProcess running;
    const std::string alive = std::to_string(running.id());
    const std::vector<std::string> folders = {"Selvane", "lists", "config", "Selvane/Stripes/042"};
    std::vector<std::string> gone, kept;
    for (const std::string& folder : folders) {
        gone.push_back(folder + "/.collection.qxl." + dead + "-0-4711.tmp");
        gone.push_back(folder + "/.Set 1.qxl." + dead + "-12-9.tmp");
        // Another copy of the program writing this very moment.
        kept.push_back(folder + "/.collection.qxl." + alive + "-3-5.tmp");
        // The user's own hidden files, one of them nearly of the program's form.
        kept.push_back(folder + "/.notes");
        kept.push_back(folder + "/.Set 1.qxl." + dead + "-12-9.tmp.old");
    }
    // A tag writer's copy belongs beside its MP3: the start leaves it to the next tag write.
    kept.push_back("Selvane/.song.mp3.tag-" + dead + "-0-1");
    for (const std::string& file : gone)
        tree.put(file, std::string(4096, 'q'));
    for (const std::string& file : kept)
        tree.put(file, "mine");

    AppRun run;
    ASSERT_TRUE(run.start());
    EndsTheRun ender{run};
    for (const std::string& file : gone) {
        EXPECT_FALSE(tree.exists(file)) << file;
        EXPECT_TRUE(loggedLine(profile, removalLine(profile, file))) << file;
    }
    for (const std::string& file : kept) {
        EXPECT_TRUE(tree.exists(file)) << file;
        EXPECT_FALSE(loggedLine(profile, profile.tree().path(file).fullPath())) << file;
    }
    EXPECT_TRUE(profile.messages().empty());
}

// The program saving its collection over and over in a child process, killed in the middle of writing:
// the hidden file it was writing stays behind, with the killed process in its name, and the next start
// removes it.
TEST(LeftoverFiles, ASaveKilledMidWayLeavesAFileThatTheNextStartRemoves) {
    // The child: the program on the profile the parent made (its settings and folders are in the
    // environment), storing a large collection again and again.
    whenChildCopy([] {
        AppRun run;
        if (!run.start()) {
            ADD_FAILURE() << "the program did not start";
            return;
        }
        CxApp& app = *theApp();
        for (int i = 0; i < 3000; ++i) {
            Track t;
            t.file = "C:\\music\\folder " + std::to_string(i % 40) + "\\track " + std::to_string(i) + ".mp3";
            t.comment = std::string(300, 'c');
            app.collection().addTrack(&t, false, false, false, false, false);
        }
        while (app.saveCollection(false, false, true, nullptr)) {
        }
        ADD_FAILURE() << "a store failed";
        run.closeWindowAndFinish();
    });
    AppProfile profile;
    const std::string folder = profile.collectionNative();
    ChildCopy child;

    // Killed while its temporary file stands.
    std::string leftover;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (leftover.empty() && std::chrono::steady_clock::now() < limit) {
        int status = 0;
        ASSERT_FALSE(child.ended(status)) << "the saving child ended by itself";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            long pid = 0;
            const std::string name = entry.path().filename().string();
            if (platform::isReplacementName(name, pid) && pid == child.id()) leftover = name;
        }
        if (leftover.empty()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_FALSE(leftover.empty()) << "the child wrote no collection";
    ASSERT_TRUE(child.kill());
    ASSERT_TRUE(profile.tree().exists("Selvane/" + leftover)) << leftover;

    AppRun run;
    ASSERT_TRUE(run.start());
    EndsTheRun ender{run};
    EXPECT_FALSE(profile.tree().exists("Selvane/" + leftover)) << leftover;
    EXPECT_TRUE(loggedLine(profile, removalLine(profile, "Selvane/" + leftover)));
}

} // namespace
