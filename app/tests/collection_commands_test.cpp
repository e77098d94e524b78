// The application's collection files, file commands, setup questions and full screen in a running program.

#include "support/AppRun.h"

#include "app/AppFileTypes.h"
#include "app/CxApp.h"

#include "collection/Playlist.h"
#include "collection/Track.h"
#include "gp/src/Common/FileOps.h"
#include "gp/src/Common/NativePath.h"
#include "platform/video/HeadlessVideo.h"
#include "platform/video/VideoBackend.h"
#include "ui/src/DialogForms.h"
#include "ui/src/ModalDialog.h"
#include "ui/src/ThreadedDialog.h"
#include "ui/testing/DialogScript.h"
#include "uia/src/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace dialogforms;

struct ClosesAtTheEnd {
    AppRun& run;
    ~ClosesAtTheEnd() { run.closeWindowAndFinish(); }
};

platform::HeadlessVideo& headless() {
    return dynamic_cast<platform::HeadlessVideo&>(*platform::videoBackend());
}

// The collection's load job at start: its work ends by itself, the dialog closes on its next tick.
void loadJob(DialogScripts& scripts) {
    scripts.forTitle("Loading Track Collection")
        .waitUntil(
            [] {
                auto& running = ModalDialog::running();
                auto* job = running.empty() ? nullptr : dynamic_cast<ThreadedDialog*>(running.back());
                return job && !job->working();
            },
            "the load")
        .advance(400);
}

Path typed(const Path& path, FileType type) {
    Path out = path;
    out.setType(type);
    return out;
}

Track track(const std::string& file) {
    Track t;
    t.file = file;
    return t;
}

// A new user's first start: nothing in the settings. The setup asks, the user says yes, keeps the offered
// music folder (the user's own, never the root of the system) and declines the import; the program then
// runs, and the next start asks nothing.
TEST(FirstRun, ANewUserIsLedThroughTheSetupToARunningProgram) {
    AppProfile profile(false, false);
    profile.tree().makeFolder("home/Music");
    {
        AppRun run;
        std::unique_ptr<DialogScripts> scripts = std::make_unique<DialogScripts>(headless());
        loadJob(*scripts);
        scripts->forTitle("Selvane Caldrix").advance(40).click(messageFirstButton); // Configure now? Yes
        scripts->forTitle("Select Directory...").advance(40).click(inputOk);
        scripts->forTitle("Selvane Caldrix").advance(40).click(messageFirstButton + 1); // Import? No
        ASSERT_TRUE(run.start());
        ClosesAtTheEnd closer{run};
        scripts.reset();
        CxApp& app = *theApp();
        EXPECT_TRUE(app.isOpened());
        EXPECT_FALSE(app.scanInitial);
        EXPECT_TRUE(folderExists(app.collectionFolder));
        EXPECT_TRUE(folderExists(app.playlistsFolder));
        EXPECT_EQ(app.playlistsFolder.fullPath(), app.collectionFolder.fullPath() + "Playlists\\");
        EXPECT_TRUE(folderExists(app.musicFolder));
    }
    uint32_t scan = 1;
    EXPECT_TRUE(profile.readUInt("ScanInitial", scan));
    EXPECT_EQ(scan, 0u);
    std::string music;
    EXPECT_TRUE(profile.readString("MusicDirectory", music));
    EXPECT_EQ(music, profile.tree().folderPath("home/Music").fullPath());

    AppRun again;
    ASSERT_TRUE(again.start()); // no script: a question now would fail the run
    EXPECT_TRUE(theApp()->isOpened());
    again.closeWindowAndFinish();
}

// Saying yes to the import brings the music folder's tracks into the collection and ends the setup for good.
TEST(FirstRun, TheImportOfTheMusicFolderFillsTheCollection) {
    AppProfile profile(false, false);
    profile.tree().put("music/a/one.mp3", "x");
    profile.tree().put("music/b/two.mp3", "x");
    profile.tree().put("music/b/notes.txt", "x");
    profile.writeString("MusicDirectory", profile.tree().folderPath("music").fullPath());
    {
        AppRun run;
        auto scripts = std::make_unique<DialogScripts>(headless());
        loadJob(*scripts);
        scripts->forTitle("Selvane Caldrix").advance(40).click(messageFirstButton); // Configure now? Yes
        scripts->forTitle("Select Directory...").advance(40).click(inputOk);
        scripts->forTitle("Selvane Caldrix").advance(40).click(messageFirstButton); // Import? Yes
        scripts->forTitle("Import Directory")
            .waitUntil(
                [] {
                    auto& running = ModalDialog::running();
                    auto* job = running.empty() ? nullptr : dynamic_cast<ThreadedDialog*>(running.back());
                    return job && !job->working();
                },
                "the import")
            .advance(400);
        ASSERT_TRUE(run.start());
        ClosesAtTheEnd closer{run};
        scripts.reset();
        CxApp& app = *theApp();
        EXPECT_FALSE(app.scanInitial);
        EXPECT_EQ(app.collection().count(), 2);
    }
    uint32_t scan = 1;
    EXPECT_TRUE(profile.readUInt("ScanInitial", scan));
    EXPECT_EQ(scan, 0u);
}

// Putting the setup off leaves a working program that asks again at the next start, once.
TEST(FirstRun, PuttingTheSetupOffStillStartsTheProgram) {
    AppProfile profile(false, false);
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        AppRun run;
        auto scripts = std::make_unique<DialogScripts>(headless());
        loadJob(*scripts);
        scripts->forTitle("Selvane Caldrix").advance(40).click(messageFirstButton + 2); // Cancel
        ASSERT_TRUE(run.start());
        ClosesAtTheEnd closer{run};
        scripts.reset();
        EXPECT_TRUE(theApp()->isOpened());
        EXPECT_TRUE(theApp()->scanInitial);
    }
}

// openFile goes by the file's type: playlists into the current list (a replacing QXL with its mix), a mix
// file into the recorder, anything else added to the list as a track (and false).
TEST(FileCommands, OpenFileGoesByTheFilesType) {
    AppProfile profile;
    profile.tree().makeFolder("files");
    profile.tree().put("files/a.mp3", "not really audio");
    profile.tree().put("files/list.m3u", "#EXTM3U\n" + profile.tree().native("files/a.mp3") + "\n");
    AppRun run;
    ASSERT_TRUE(run.start());
    ClosesAtTheEnd closer{run};
    CxApp& app = *theApp();
    const TempTree& tree = profile.tree();

    // A QXL list of two tracks with a mix whose file was moved into the list's folder.
    {
        Playlist list;
        for (const char* name : {"C:\\music\\one.mp3", "C:\\music\\two.mp3"}) {
            Track t = track(name);
            list.addTrack(&t, false, false, false, false, false);
        }
        MixRecorder& recorder = app.mixRecorder();
        recorder.clear(true);
        recorder.setTitle("Friday");
        Path mix = typed(tree.path("files/set.qxm"), appFileTypes.qxm);
        ASSERT_TRUE(recorder.save(mix, &list));
        Path elsewhere = tree.path("gone/set.qxm");
        recorder.setLocation(elsewhere.fullPath());
        ASSERT_TRUE(list.writeQxl(typed(tree.path("files/set.qxl"), appFileTypes.qxl), &recorder, nullptr));
        recorder.clear(true);
    }

    app.selectList(ListDeckPlaylist);
    EXPECT_TRUE(app.openFile(tree.path("files/list.m3u"), false));
    EXPECT_EQ(app.deckPlaylist().count(), 1);

    // Appending a QXL leaves the recorder alone; replacing brings the mix, found beside the list.
    EXPECT_TRUE(app.openFile(tree.path("files/set.qxl"), true));
    EXPECT_EQ(app.deckPlaylist().count(), 3);
    EXPECT_NE(app.mixRecorder().title(), "Friday");
    EXPECT_TRUE(app.openFile(tree.path("files/set.qxl"), false));
    EXPECT_EQ(app.deckPlaylist().count(), 2);
    EXPECT_EQ(app.mixRecorder().title(), "Friday");

    EXPECT_TRUE(app.openFile(tree.path("files/set.qxm"), false));
    EXPECT_FALSE(app.openFile(tree.path("files/missing.qxl"), false));

    // Any other file is a track for the current list; the answer is false.
    app.selectList(ListCase1);
    int32_t before = app.caseList(0).count();
    EXPECT_FALSE(app.openFile(tree.path("files/a.mp3"), true));
    EXPECT_EQ(app.caseList(0).count(), before + 1);
}

// At exit the collection is written with its backups; a collection or case file that is there but cannot
// be read is never written over with the little that was loaded.
TEST(CollectionFiles, TheExitKeepsBackupsAndNeverWritesOverAnUnreadableList) {
    AppProfile profile;
    const TempTree& tree = profile.tree();
    for (int runNumber = 1; runNumber <= 3; ++runNumber) {
        SCOPED_TRACE(runNumber);
        AppRun run;
        ASSERT_TRUE(run.start());
        ClosesAtTheEnd closer{run};
        CxApp& app = *theApp();
        EXPECT_EQ(app.collection().count(), runNumber - 1);
        EXPECT_EQ(app.caseList(4).name(), "F5: Case 5");
        Track t = track("C:\\music\\run" + std::to_string(runNumber) + ".mp3");
        app.collection().addTrack(&t, false, false, false, false, false);
    }
    EXPECT_TRUE(tree.exists("Selvane/collection.qxl"));
    EXPECT_TRUE(tree.exists("Selvane/collection.qxl.bak.000"));
    EXPECT_TRUE(tree.exists("Selvane/collection.qxl.bak.001"));
    EXPECT_FALSE(tree.exists("Selvane/collection.qxl.bak.002")) << "the first run found no collection";
    EXPECT_TRUE(tree.exists("Selvane/Case3.qxl"));

    const std::string damaged = "<?xml version=\"1.0\"?><QXL VERSION=\"5\"><HEAD/><ENTRY LOCA";
    tree.put("Selvane/collection.qxl", damaged);
    tree.put("Selvane/Case3.qxl", damaged);
    tree.put("Selvane/last.qxl", damaged);
    {
        AppRun run;
        ASSERT_TRUE(run.start());
        ClosesAtTheEnd closer{run};
        CxApp& app = *theApp();
        EXPECT_EQ(app.collection().count(), 0);
        Track t = track("C:\\music\\late.mp3");
        app.caseList(2).addTrack(&t, false, false, false, false, false);
    }
    EXPECT_EQ(tree.read("Selvane/collection.qxl"), damaged);
    EXPECT_EQ(tree.read("Selvane/Case3.qxl"), damaged);
    EXPECT_EQ(tree.read("Selvane/last.qxl"), damaged);
    EXPECT_FALSE(tree.exists("Selvane/collectionNew.qxl"));
    EXPECT_TRUE(tree.exists("Selvane/Case4.qxl")) << "the readable cases are stored as ever";
}

// Full screen takes the size "FullscreenMode" names (the desktop's for any other value) and going back puts
// the window and its layout exactly where they were.
TEST(WindowMode, FullScreenTakesTheModesSizeAndGivesTheWindowBack) {
    AppProfile profile;
    AppRun run;
    ASSERT_TRUE(run.start());
    ClosesAtTheEnd closer{run};
    CxApp& app = *theApp();
    platform::HeadlessVideo& video = headless();
    video.setDesktopBounds({0, 0, 1680, 1050});
    Window& frame = app.appWindow()->frame();
    frame.setPosition(120, 80);
    int32_t x = 0, y = 0, width = 0, height = 0;
    frame.getPosition(x, y);
    app.appWindow()->layoutSize(width, height);

    struct Case {
        uint32_t mode;
        int32_t width, height;
    };
    for (Case c : {Case{0, 800, 600}, Case{1, 1024, 768}, Case{255, 1680, 1050}, Case{7, 1680, 1050}}) {
        SCOPED_TRACE(c.mode);
        app.fullscreenMode = c.mode;
        app.toggleFullscreen();
        EXPECT_TRUE(app.fullscreen);
        EXPECT_TRUE(video.isFullscreen(frame.handle()));
        EXPECT_EQ(video.displayMode().width(), c.width);
        EXPECT_EQ(video.displayMode().height(), c.height);
        int32_t w = 0, h = 0;
        app.appWindow()->layoutSize(w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        int32_t fx = -1, fy = -1;
        frame.getPosition(fx, fy);
        EXPECT_EQ(fx, 0);
        EXPECT_EQ(fy, 0);

        app.toggleFullscreen();
        EXPECT_FALSE(app.fullscreen);
        EXPECT_FALSE(video.isFullscreen(frame.handle()));
        app.appWindow()->layoutSize(w, h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        frame.getPosition(fx, fy);
        EXPECT_EQ(fx, x);
        EXPECT_EQ(fy, y);
        EXPECT_FALSE(frame.isMinimized());
    }
    // The exit leaves full screen first.
    app.toggleFullscreen();
}

} // namespace
