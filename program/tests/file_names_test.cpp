// Files of a music folder whose names the program must never take for one another, through the whole
// program with its main window: two names that differ only in case, and a Latin-1 name beside its UTF-8
// twin. The explorer shows the folder, "Add to Collection" imports the rows, the quit stores the lists and a
// new start reads them, and "Erase from HD" must delete the file of the row it runs on and no other.

#include "support/MainWindowFixture.h"

#include "app/CxApp.h"
#include "app/tests/support/AppDialogRun.h"

#include "collection/Playlist.h"
#include "collection/StorableFiles.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"
#include "engine/testing/DeckFiles.h"
#include "program/window/MainBrowserPanel.h"
#include "program/window/MainWindow.h"
#include "resources/forms/DialogForms.h"
#include "resources/forms/JobOptionForms.h"
#include "resources/forms/TrackEditForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Silence of the given length as a 16-bit stereo WAV file of the music folder.
void writeSeconds(const AppProfile& profile, const std::string& name, int seconds) {
    writeWav(profile.tree().native("music/" + name), std::vector<int16_t>(size_t(seconds) * 44100 * 2, 0));
}

// The whole program, ended by a click on its main window's close box when the scope ends (also when a
// check ended the test early: the program's loop would wait for the close otherwise).
struct ProgramRun {
    ~ProgramRun() { run.closeWindowAndFinish(); }
    AppRun run;
};

// A profile whose music folder holds the files; the main window is the program's own.
class FileNames : public ::testing::Test {
protected:
    void SetUp() override {
        profile.tree().makeFolder("music");
        profile.writeString("MusicDirectory", profile.tree().folderPath("music").fullPath());
        installMainWindowMaker();
    }
    void TearDown() override { setMainWindowMaker(nullptr); }

    // The program started, its collection's load played to its end.
    CxApp& start(ProgramRun& program) {
        DialogScripts scripts(headlessVideo());
        jobToItsEnd(scripts, "Loading Track Collection");
        EXPECT_TRUE(program.run.start());
        return *theApp();
    }

    static MainBrowserPanel& browserOf(CxApp& app) {
        return dynamic_cast<MainWindow&>(*app.appWindow()).browser();
    }

    // Explorer -> Music Folder: the explorer list shows the folder's files.
    static Playlist& showMusicFolder(CxApp& app) {
        MainBrowserPanel& browser = browserOf(app);
        browser.selectNode(browser.musicFolderNode(), false);
        EXPECT_EQ(app.currentListIndex(), ListExplorer);
        return app.explorerList();
    }

    static void selectOnly(Playlist& list, const std::vector<int32_t>& rows) {
        list.deselectAll();
        for (int32_t row : rows)
            list.setSelected(row, true);
    }

    static void choose(CxApp& app, browserMenus::Kind kind, int32_t command) {
        chooseMenuItem(browserOf(app), kind, command);
    }

    // "Add to Collection" on the explorer's selected rows, without the analysis; the edit that follows the
    // import is cancelled (its title tells how many tracks the collection took).
    static void addToCollection(CxApp& app, const char* editTitle) {
        DialogScripts scripts(headlessVideo());
        scripts.forTitle("Collection Import")
            .advance(40)
            .click(importOptionsForm::analyse)
            .click(importOptionsForm::ok);
        scripts.forTitle(editTitle).advance(40).click(trackEditForm::cancel);
        choose(app, browserMenus::ListD, browserMenus::AddToCollection);
    }

    // "Erase from HD" on the selected rows of the list shown, its question answered Yes.
    static void eraseFromDisk(CxApp& app, browserMenus::Kind menu) {
        DialogScripts scripts(headlessVideo());
        scripts.forTitle(app.name()).advance(40).click(dialogforms::messageFirstButton);
        choose(app, menu, browserMenus::EraseFromDisk);
    }

    static int32_t rowOf(const Playlist& list, const Path& file) {
        return list.search().findByLocation(0, file);
    }

    static size_t entries(const std::string& qxl) {
        size_t count = 0;
        for (size_t at = qxl.find("<ENTRY"); at != std::string::npos; at = qxl.find("<ENTRY", at + 1))
            ++count;
        return count;
    }

    AppProfile profile;
};

TEST_F(FileNames, NamesThatDifferOnlyInCaseAreTwoFiles) {
    writeSeconds(profile, "ZED.wav", 3);
    writeSeconds(profile, "zed.wav", 4);
    const std::string upperBytes = profile.tree().read("music/ZED.wav");
    const Path upper = profile.tree().path("music/ZED.wav");
    const Path lower = profile.tree().path("music/zed.wav");
    ProgramRun program;
    CxApp& app = start(program);

    Playlist& explorer = showMusicFolder(app);
    ASSERT_EQ(explorer.count(), 2);
    explorer.selectAll();
    addToCollection(app, "Track Group Edit");
    Playlist& collection = app.collection();
    ASSERT_EQ(collection.count(), 2);
    const Track* upperRecord = collection.track(rowOf(collection, upper));
    const Track* lowerRecord = collection.track(rowOf(collection, lower));
    ASSERT_TRUE(upperRecord && lowerRecord);
    EXPECT_NE(upperRecord, lowerRecord);
    EXPECT_EQ(upperRecord->file, upper.fullPath());
    EXPECT_EQ(lowerRecord->file, lower.fullPath());

    // Each explorer row shows the collection's record of its own file.
    showMusicFolder(app);
    ASSERT_EQ(explorer.count(), 2);
    const int32_t lowerRow = rowOf(explorer, lower);
    ASSERT_GE(lowerRow, 0);
    EXPECT_EQ(explorer.track(lowerRow), lowerRecord);
    EXPECT_EQ(explorer.track(1 - lowerRow), upperRecord);
    EXPECT_STREQ(explorer.track(lowerRow)->title, "zed");

    selectOnly(explorer, {lowerRow});
    eraseFromDisk(app, browserMenus::ListD);
    EXPECT_FALSE(profile.tree().exists("music/zed.wav"));
    ASSERT_TRUE(profile.tree().exists("music/ZED.wav"));
    EXPECT_EQ(profile.tree().read("music/ZED.wav"), upperBytes);
    ASSERT_EQ(explorer.count(), 1);
    EXPECT_EQ(explorer.track(0)->file, upper.fullPath());
}

// "caf\xE9.wav" (Latin-1) cannot be stored as its own name: the collection and the deck playlist take only
// "café.wav", the log names the other, the stored lists hold one entry, and after a new start "Erase from
// HD" on the collection's row deletes café.wav and leaves the Latin-1 file alone.
TEST_F(FileNames, ANameThatIsNotUtf8IsNeverStoredAsAnotherFilesName) {
    const std::string utf8 = "caf\xC3\xA9.wav";
    const std::string latin1 = "caf\xE9.wav";
    writeSeconds(profile, utf8, 3);
    writeSeconds(profile, latin1, 4);
    const std::string latin1Bytes = profile.tree().read("music/" + latin1);
    const Path utf8Path = profile.tree().path("music/" + utf8);
    const Path latin1Path = profile.tree().path("music/" + latin1);
    {
        ProgramRun program;
        CxApp& app = start(program);
        Playlist& explorer = showMusicFolder(app);
        ASSERT_EQ(explorer.count(), 2);
        explorer.selectAll();
        addToCollection(app, "Track Edit");
        ASSERT_EQ(app.collection().count(), 1);
        EXPECT_EQ(app.collection().track(0)->file, utf8Path.fullPath());

        showMusicFolder(app);
        explorer.selectAll();
        choose(app, browserMenus::ListD, browserMenus::AddAtEnd);
        ASSERT_EQ(app.deckPlaylist().count(), 1);
        EXPECT_EQ(app.deckPlaylist().track(0)->file, utf8Path.fullPath());
    }
    const std::string collectionFile = profile.tree().read("Selvane/collection.qxl");
    EXPECT_EQ(entries(collectionFile), 1u) << collectionFile;
    EXPECT_NE(collectionFile.find("FILE=\"" + utf8 + "\""), std::string::npos) << collectionFile;
    const std::string lastFile = profile.tree().read("Selvane/last.qxl");
    EXPECT_EQ(entries(lastFile), 1u) << lastFile;
    const std::vector<std::string> lines = profile.logLines();
    const std::string named = "lists: " + printableFileName(latin1Path.fullPath()) + " is left out";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind(named, 0) == 0;
    })) << profile.logText();
    EXPECT_NE(named.find("caf<E9>.wav"), std::string::npos);

    ProgramRun again;
    CxApp& app = start(again);
    Playlist& collection = app.collection();
    ASSERT_EQ(collection.count(), 1);
    EXPECT_EQ(collection.track(0)->file, utf8Path.fullPath());
    browserOf(app).selectNode(browserOf(app).collectionNode(), false);
    ASSERT_EQ(app.currentListIndex(), ListCollection);
    collection.selectAll();
    eraseFromDisk(app, browserMenus::ListC);
    EXPECT_FALSE(profile.tree().exists("music/" + utf8));
    ASSERT_TRUE(profile.tree().exists("music/" + latin1));
    EXPECT_EQ(profile.tree().read("music/" + latin1), latin1Bytes);
}

} // namespace
