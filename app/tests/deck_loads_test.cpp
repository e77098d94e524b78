// Loads that fail in a running program: a load the user asked for says why in the program's message box
// (missing, empty, not audio, no channels), one the program makes itself (the track advance) is logged and
// its row marked without any box. The message is written to a PNG file (DECK_LOAD_PREVIEW_DIR) for review.

#include "support/AppDialogRun.h"
#include "support/OtherProcesses.h"

#include "collection/testing/TaggerTools.h"

#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"
#include "engine/EngineCore.h"
#include "engine/deck/DeckPlayer.h"
#include "engine/testing/DeckFiles.h"
#include "resources/forms/DialogForms.h"
#include "ui/src/MessageDialog.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/Picture.h"
#include "xgl/testing/PngFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits (real time, at most ten seconds) until the engine's loader thread has served the deck, then looks
// at the loads as the application's tick does.
void serveAndLook(CxApp& app, int32_t deck) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (app.engineCore().isLoading(deck) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(app.engineCore().isLoading(deck));
    app.checkDeckLoads();
}

class DeckLoads : public RunningProgram {
protected:
    void serveAndLook(int32_t deck) { ::serveAndLook(*app, deck); }

    void snapshot(ModalDialog& dialog, const std::string& name) {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(headlessVideo().readWindowPixels(dialog.handle(), pixels, width, height));
        Picture picture;
        ASSERT_TRUE(picture.setSize(uint32_t(width), uint32_t(height), true));
        std::copy(pixels.begin(), pixels.end(), picture.pixels());
        std::string error;
        EXPECT_TRUE(writePng(picture, std::string(DECK_LOAD_PREVIEW_DIR) + "/" + name + ".png", error))
            << error;
    }

    TempTree tree;
};

TEST_F(DeckLoads, ALoadTheUserAskedForSaysWhyItFailed) {
    tree.put("bad/empty.wav", "");
    tree.put("bad/garbage.mp3", std::string(4000, 'g'));
    // A WAV header that says no channels.
    tree.put("bad/nochannels.wav",
             std::string(
                 "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\0\0\x44\xac\0\0\0\0\0\0\0\0\x10\0data\0\0\0\0", 44));
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"bad/missing.wav", "The file is missing."},
        {"bad/empty.wav", "The file is empty."},
        {"bad/garbage.mp3", "The file is damaged or holds no playable audio."},
        {"bad/nochannels.wav", "The file is damaged or holds no playable audio."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string said;
        DialogScripts scripts(headlessVideo());
        message(scripts)
            .advance(40)
            .call([&](ModalDialog& d) {
                said = static_cast<MessageDialog&>(d).text();
                if (std::string(c.file) == "bad/garbage.mp3") snapshot(d, "load-failure-message");
            })
            .click(dialogforms::messageFirstButton);
        const Path location = tree.path(c.file);
        ASSERT_EQ(app->loadTrack(1, location, 0), 1);
        serveAndLook(1);
        EXPECT_EQ(said.find("Could not load a track onto deck B.\n"), 0u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_NE(said.find(location.fullPath()), std::string::npos) << said;
        EXPECT_FALSE(app->engineCore().deck(1).isLoaded());
    }

    // A good file loads without a word (a box here would have no script and fail the test).
    std::vector<int16_t> samples(44100 * 2, 1000);
    tree.makeFolder("good");
    writeWav(tree.native("good/tone.wav"), samples);
    DialogScripts quiet(headlessVideo());
    ASSERT_EQ(app->loadTrack(0, tree.path("good/tone.wav"), 0), 1);
    serveAndLook(0);
    EXPECT_TRUE(app->engineCore().deck(0).isLoaded());
}

// ZED.wav and zed.wav are two tracks on a deck: the second load takes a row and a record of its own, and
// what the deck gives back at the next load or the unload (its length, the "loaded" mark) goes to the
// record of the file it played.
TEST_F(DeckLoads, NamesThatDifferOnlyInCaseLoadAsTwoTracks) {
    tree.makeFolder("case");
    writeWav(tree.native("case/ZED.wav"), std::vector<int16_t>(3 * 44100 * 2, 1000));
    writeWav(tree.native("case/zed.wav"), std::vector<int16_t>(4 * 44100 * 2, 1000));
    DialogScripts quiet(headlessVideo());
    for (const char* file : {"case/ZED.wav", "case/zed.wav"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(app->loadTrack(0, tree.path(file), 0), 1);
        serveAndLook(0);
        ASSERT_TRUE(app->engineCore().deck(0).isLoaded());
        const Track* onDeck = app->engineCore().track(0);
        ASSERT_NE(onDeck, nullptr);
        EXPECT_EQ(onDeck->file, tree.path(file).fullPath());
    }
    app->unloadDeck(0);
    EXPECT_EQ(app->deckPlaylist().count(), 2);
    Playlist& collection = app->collection();
    const Track* upper = collection.track(collection.search().findByLocation(0, tree.path("case/ZED.wav")));
    const Track* lower = collection.track(collection.search().findByLocation(0, tree.path("case/zed.wav")));
    ASSERT_TRUE(upper && lower);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(upper->playtime, 3);
    EXPECT_EQ(lower->playtime, 4);
    EXPECT_NE(upper->flags & 2, 0);
    EXPECT_NE(lower->flags & 2, 0);
}

TEST_F(DeckLoads, TheTrackAdvanceLogsAndMarksTheRowWithoutABox) {
    Playlist& list = app->deckPlaylist();
    const int32_t row = list.addFile(tree.path("gone/next.wav"), false, nullptr, FixedDiskMedia, false);
    ASSERT_GE(row, 0);
    list.track(row)->present = 1;
    DialogScripts none(headlessVideo());
    ASSERT_TRUE(app->loadNextTrack(0));
    serveAndLook(0);
    EXPECT_FALSE(list.isTrackPresent(row)) << "the row shows its file as missing";
    EXPECT_TRUE(none.opened().empty());
    const std::vector<std::string> lines = profile.logLines();
    const bool logged = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find("deck A: could not load " + tree.path("gone/next.wav").fullPath()) !=
               std::string::npos;
    });
    EXPECT_TRUE(logged);
}

// The program run by a user who may not read two MP3 files made by lame: one without read permission, one
// in a folder the user may not enter. Each load the user asks for says that the file cannot be read, not
// that it is damaged or missing; given its permission back, the same file loads.
void loadUnreadableFiles() {
    AppProfile profile;
    const TempTree& tree = profile.tree();
    tree.makeFolder("music");
    tree.makeFolder("locked");
    std::vector<int16_t> samples(44100 * 4);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i / 2) % 100 * 200 - 10000);
    writeWav(tree.native("music/tone.wav"), samples);
    ASSERT_TRUE(encodeWithLame(tree.native("music/tone.wav"), tree.native("music/song.mp3"), {}));
    ASSERT_TRUE(encodeWithLame(tree.native("music/tone.wav"), tree.native("locked/inner.mp3"), {}));
    ASSERT_EQ(chmod(tree.native("music/song.mp3").c_str(), 0200), 0);
    ASSERT_EQ(chmod(tree.native("locked").c_str(), 0600), 0);
    struct Permissions {
        const TempTree& tree;
        ~Permissions() {
            chmod(tree.native("music/song.mp3").c_str(), 0600);
            chmod(tree.native("locked").c_str(), 0700);
        }
    } restored{tree};

    AppRun run;
    {
        DialogScripts scripts(headlessVideo());
        jobToItsEnd(scripts, "Loading Track Collection");
        ASSERT_TRUE(run.start());
    }
    struct Closes {
        AppRun& run;
        ~Closes() { run.closeWindowAndFinish(); }
    } closes{run};
    CxApp& app = *theApp();
    for (const char* file : {"music/song.mp3", "locked/inner.mp3"}) {
        SCOPED_TRACE(file);
        std::string said;
        DialogScripts scripts(headlessVideo());
        scripts.forTitle(app.name())
            .advance(40)
            .call([&](ModalDialog& d) { said = static_cast<MessageDialog&>(d).text(); })
            .click(dialogforms::messageFirstButton);
        const Path location = tree.path(file);
        ASSERT_EQ(app.loadTrack(1, location, 0), 1);
        serveAndLook(app, 1);
        EXPECT_EQ(said.find("Could not load a track onto deck B.\n"), 0u) << said;
        EXPECT_NE(said.find("The file cannot be read (permission denied)."), std::string::npos) << said;
        EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
        EXPECT_NE(said.find(location.fullPath()), std::string::npos) << said;
        EXPECT_FALSE(app.engineCore().deck(1).isLoaded());
    }

    ASSERT_EQ(chmod(tree.native("music/song.mp3").c_str(), 0600), 0);
    ASSERT_EQ(chmod(tree.native("locked").c_str(), 0700), 0);
    for (const char* file : {"music/song.mp3", "locked/inner.mp3"}) {
        SCOPED_TRACE(file);
        DialogScripts quiet(headlessVideo());
        ASSERT_EQ(app.loadTrack(0, tree.path(file), 0), 1);
        serveAndLook(app, 0);
        EXPECT_TRUE(app.engineCore().deck(0).isLoaded());
    }
}

// In a child that has given up root's rights, who may read every file.
TEST(DeckLoadRights, AFileTheUserMayNotReadIsSaidToBeUnreadable) {
    EXPECT_TRUE(runWithoutRootRights(loadUnreadableFiles));
}

} // namespace
