// The application's collection files, file commands, setup questions and full screen in a running program.

#include "support/AppRun.h"

#include "app/AppDialogOwner.h"
#include "app/AppFileTypes.h"
#include "app/CollectionJobs.h"
#include "app/CxApp.h"

#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "gp/src/Common/FileOps.h"
#include "gp/src/Common/NativePath.h"
#include "platform/video/HeadlessVideo.h"
#include "platform/video/VideoBackend.h"
#include "resources/forms/DialogForms.h"
#include "ui/src/MessageDialog.h"
#include "ui/src/ModalDialog.h"
#include "ui/src/ProgressJob.h"
#include "ui/src/ThreadedDialog.h"
#include "ui/testing/DialogScript.h"
#include "uia/src/Window.h"
#include "uia/src/WindowSpec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace dialogforms;

struct ClosesAtTheEnd {
    AppRun& run;
    ~ClosesAtTheEnd() { run.closeWindowAndFinish(); }
};

platform::HeadlessVideo& headless() {
    return dynamic_cast<platform::HeadlessVideo&>(*platform::videoBackend());
}

// A job of the application's: its work runs to its end, the dialog closes on its next poll.
void jobToEnd(DialogScripts& scripts, const std::string& title) {
    scripts.forTitle(title)
        .waitUntil(
            [] {
                auto& running = ModalDialog::running();
                auto* job = running.empty() ? nullptr : dynamic_cast<ThreadedDialog*>(running.back());
                return job && !job->working();
            },
            title)
        .advance(400);
}

// The collection's load job at start.
void loadJob(DialogScripts& scripts) {
    jobToEnd(scripts, "Loading Track Collection");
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

// A settings file saved by an editor that puts a UTF-8 byte-order mark in front: its first line counts like
// any other. With "ScanInitial" first the setup does not ask again; with "Run" first the run count goes on.
// The quit writes the file plain, with each value once.
TEST(FirstRun, ASettingsFileWithAByteOrderMarkIsReadFromItsFirstLine) {
    for (const std::string first : {"ScanInitial = dword:0", "Run = dword:41"}) {
        SCOPED_TRACE(first);
        AppProfile profile;
        profile.writeUInt("Run", 41);
        const TempTree& tree = profile.tree();
        // The file as the program wrote it, its comment dropped and the chosen line put first.
        std::string text = "\xEF\xBB\xBF" + first + "\r\n";
        std::istringstream written(tree.read("config/settings.conf"));
        const std::string name = first.substr(0, first.find(' '));
        for (std::string line; std::getline(written, line);)
            if (line.rfind("#", 0) != 0 && line.rfind(name + " =", 0) != 0) text += line + "\r\n";
        tree.put("config/settings.conf", text);
        {
            AppRun run;
            auto scripts = std::make_unique<DialogScripts>(headless());
            loadJob(*scripts); // a setup question now would fail the run
            ASSERT_TRUE(run.start());
            ClosesAtTheEnd closer{run};
            scripts.reset();
            EXPECT_FALSE(theApp()->scanInitial);
        }
        int32_t runs = 0;
        EXPECT_TRUE(profile.readInt("Run", runs));
        EXPECT_EQ(runs, 42);
        const std::string after = tree.read("config/settings.conf");
        EXPECT_EQ(after.find("\xEF\xBB\xBF"), std::string::npos);
        for (const char* line : {"\nScanInitial = dword:0\n", "\nRun = dword:42\n"}) {
            const size_t at = after.find(line);
            EXPECT_NE(at, std::string::npos) << line;
            EXPECT_EQ(after.find(line, at + 1), std::string::npos) << line;
        }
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
    const std::string backup0 = tree.read("Selvane/collection.qxl.bak.000");
    const std::string backup1 = tree.read("Selvane/collection.qxl.bak.001");
    for (int session = 1; session <= 2; ++session) {
        SCOPED_TRACE(session);
        // The second time the file is empty: unreadable all the same.
        if (session == 2) {
            EXPECT_EQ(tree.read("Selvane/collection.qxl"), damaged);
            tree.put("Selvane/collection.qxl", "");
        }
        // The user is told at start: the file, that it stays, its backups, and where this session goes.
        std::string told;
        AppRun run;
        {
            // The scripts end with the start, before the program's exit takes the window back-end away.
            DialogScripts scripts(headless());
            loadJob(scripts);
            scripts.forTitle("Selvane Caldrix")
                .call([&](ModalDialog& d) { told = dynamic_cast<MessageDialog&>(d).text(); })
                .enter();
            ASSERT_TRUE(run.start());
        }
        ClosesAtTheEnd closer{run};
        CxApp& app = *theApp();
        EXPECT_EQ(app.collection().count(), 0);
        const std::string sessionName = "collectionSession" + std::to_string(session) + ".qxl";
        EXPECT_NE(told.find(tree.path("Selvane/collection.qxl").fullPath()), std::string::npos) << told;
        EXPECT_NE(told.find("kept untouched"), std::string::npos) << told;
        EXPECT_NE(told.find("collection.qxl.bak.000, collection.qxl.bak.001."), std::string::npos) << told;
        EXPECT_NE(told.find(tree.path("Selvane/" + sessionName).fullPath()), std::string::npos) << told;
        Track t = track("C:\\music\\late.mp3");
        app.caseList(2).addTrack(&t, false, false, false, false, false);
        // An automatic save (with Cancel, so without a word) and the exit both store the session's
        // collection beside the unreadable file.
        Track added = track("C:\\music\\session" + std::to_string(session) + ".mp3");
        app.collection().addTrack(&added, false, false, false, false, false);
        DialogScripts saves(headless());
        jobToEnd(saves, app.name());
        EXPECT_TRUE(app.saveCollection(false, true, true, "Auto-saving Collection..."));
        EXPECT_NE(tree.read("Selvane/" + sessionName).find("session" + std::to_string(session) + ".mp3"),
                  std::string::npos);
    }
    EXPECT_NE(tree.read("Selvane/collectionSession1.qxl").find("session1.mp3"), std::string::npos)
        << "an earlier session's file is never written over";
    EXPECT_EQ(tree.read("Selvane/collectionSession1.qxl").find("session2.mp3"), std::string::npos);
    EXPECT_EQ(tree.read("Selvane/collection.qxl.bak.000"), backup0);
    EXPECT_EQ(tree.read("Selvane/collection.qxl.bak.001"), backup1);
    EXPECT_EQ(tree.read("Selvane/collection.qxl"), "");
    EXPECT_EQ(tree.read("Selvane/Case3.qxl"), damaged);
    EXPECT_EQ(tree.read("Selvane/last.qxl"), damaged);
    EXPECT_FALSE(tree.exists("Selvane/collectionNew.qxl"));
    EXPECT_TRUE(tree.exists("Selvane/Case4.qxl")) << "the readable cases are stored as ever";
}

// A start and a quit change no record that nothing touched: audio-CD rows keep their play time although
// no disc is in any drive, and every other field of every row comes back as it was stored.
TEST(CollectionFiles, AStartAndAQuitKeepEveryRecordWithItsCdRows) {
    AppProfile profile;
    const TempTree& tree = profile.tree();
    {
        AppRun run;
        ASSERT_TRUE(run.start());
        ClosesAtTheEnd closer{run};
        CxApp& app = *theApp();
        for (int i = 1; i <= 12; ++i) {
            Track t =
                track(i % 3 == 0 ? "C:\\music\\file" + std::to_string(i) + ".mp3"
                                 : "D:\\Track" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".cda");
            t.media = i % 3 == 0 ? FixedDiskMedia : AudioCdMedia;
            t.playtime = 100 + 17 * i;
            t.albumTrack = i;
            std::snprintf(t.title, sizeof t.title, "Row %d", i);
            app.collection().addTrack(&t, false, false, false, false, false);
        }
    }
    {
        // The start reads and checks every row; the quit stores the collection (the first file becomes
        // backup 000).
        AppRun run;
        ASSERT_TRUE(run.start());
        ClosesAtTheEnd closer{run};
        EXPECT_EQ(theApp()->collection().count(), 12);
    }
    ASSERT_TRUE(tree.exists("Selvane/collection.qxl.bak.000"));
    AppRun run;
    ASSERT_TRUE(run.start());
    ClosesAtTheEnd closer{run};
    Playlist before;
    Playlist after;
    // The first run's file (backup 000 now) against what the second run stored.
    Path first = typed(tree.path("Selvane/collection.qxl.bak.000"), qxlPlaylistFileType);
    Path stored = typed(tree.path("Selvane/collection.qxl"), qxlPlaylistFileType);
    ASSERT_TRUE(before.readQxl(first, false, nullptr, nullptr, false, nullptr, false, false));
    ASSERT_TRUE(after.readQxl(stored, false, nullptr, nullptr, false, nullptr, false, false));
    ASSERT_EQ(before.count(), 12);
    ASSERT_EQ(after.count(), before.count());
    for (int32_t i = 0; i < before.count(); ++i) {
        SCOPED_TRACE(before.track(i)->file);
        EXPECT_EQ(after.track(i)->playtime, 100 + 17 * (i + 1));
        EXPECT_TRUE(*after.track(i) == *before.track(i));
    }
}

// The store at quit shows no Cancel button: Esc and the window's close box do not cancel it either, so the
// session's changes are written. A store shown with Cancel is cancelled by Esc as before.
class HeldStoreJob : public StoreCollectionJob {
public:
    using StoreCollectionJob::StoreCollectionJob;
    // The first entry written waits until the test has sent its keys.
    void progressHook() override {
        if (reached.exchange(true)) return;
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<bool> reached{false};
    std::atomic<bool> release{false};
};

TEST(CollectionFiles, AStoreWithoutCancelIgnoresEscAndTheCloseBox) {
    AppProfile profile;
    const TempTree& tree = profile.tree();
    AppRun run;
    ASSERT_TRUE(run.start());
    ClosesAtTheEnd closer{run};
    CxApp& app = *theApp();
    for (int i = 0; i < 3; ++i) {
        Track t = track("C:\\music\\kept" + std::to_string(i) + ".mp3");
        app.collection().addTrack(&t, false, false, false, false, false);
    }
    for (bool showCancel : {false, true}) {
        SCOPED_TRACE(showCancel);
        const Path target =
            typed(tree.path(showCancel ? "Selvane/a.qxl" : "Selvane/b.qxl"), qxlPlaylistFileType);
        AppDialogOwner owner(app);
        HeldStoreJob job(owner.site(), app, &target, &app.collection(), nullptr, showCancel);
        DialogScripts scripts(headless());
        scripts.forTitle("Store")
            .waitUntil([&] { return job.reached.load(); }, "the first entry")
            .escape()
            .closeBox()
            .advance(40)
            .call([&](ModalDialog&) { job.release = true; })
            .waitUntil([&] { return !job.working(); }, "the store")
            .advance(400);
        WindowSpec spec;
        spec.setTitle("Store");
        const int32_t result = job.runJob(spec, 0);
        EXPECT_EQ(job.cancelled(), showCancel);
        EXPECT_EQ(result, showCancel ? 0 : 1);
        if (!showCancel) {
            const std::string written = tree.read("Selvane/b.qxl");
            for (int i = 0; i < 3; ++i)
                EXPECT_NE(written.find("kept" + std::to_string(i) + ".mp3"), std::string::npos);
        }
    }
}

// A store never starts while a job's work changes the lists (the load at start, an import, an analysis):
// it could write a half-read collection over the whole one.
class HeldListJob : public ProgressJob {
public:
    using ProgressJob::ProgressJob;
    void work() override {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<bool> release{false};
};

TEST(CollectionFiles, NoStoreStartsWhileAJobChangesTheLists) {
    AppProfile profile;
    const TempTree& tree = profile.tree();
    AppRun run;
    ASSERT_TRUE(run.start());
    ClosesAtTheEnd closer{run};
    CxApp& app = *theApp();
    Track t = track("C:\\music\\first.mp3");
    app.collection().addTrack(&t, false, false, false, false, false);
    bool stored = true;
    AppDialogOwner owner(app);
    HeldListJob job(owner.site(), nullptr, true);
    DialogScripts scripts(headless());
    scripts.forTitle("Importing")
        .advance(40)
        .call([&](ModalDialog&) {
            stored = app.saveCollection(false, true, true, "Auto-saving Collection...");
            job.release = true;
        })
        .waitUntil([&] { return !job.working(); }, "the job")
        .advance(400);
    WindowSpec spec;
    spec.setTitle("Importing");
    job.runJob(spec, 0);
    EXPECT_FALSE(stored);
    EXPECT_FALSE(tree.exists("Selvane/collection.qxl"));
    EXPECT_FALSE(tree.exists("Selvane/collectionNew.qxl"));
    // Once the job has ended the store runs.
    DialogScripts after(headless());
    jobToEnd(after, app.name());
    EXPECT_TRUE(app.saveCollection(false, true, true, "Auto-saving Collection..."));
    EXPECT_NE(tree.read("Selvane/collection.qxl").find("first.mp3"), std::string::npos);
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
