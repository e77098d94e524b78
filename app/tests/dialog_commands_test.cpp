// The application's dialog commands in a running program: each opens its dialog with its title on the
// main window, and the caller gets back what the dialog ended with (the About window and its read-me link,
// the Reset question, the BPM editor on a loaded deck, track edit and search, the import options).

#include "support/AppDialogRun.h"

#include "collection/Playlist.h"
#include "collection/Track.h"
#include "engine/EngineCore.h"
#include "engine/deck/DeckPlayer.h"
#include "engine/testing/DeckFiles.h"
#include "gp/src/Common/FileOps.h"
#include "gp/src/Common/NativePath.h"
#include "resources/forms/AboutForms.h"
#include "resources/forms/BpmEditForm.h"
#include "resources/forms/DialogForms.h"
#include "resources/forms/JobOptionForms.h"
#include "resources/forms/ResetForm.h"
#include "resources/forms/TrackEditForm.h"
#include "ui/dialogs/TrackEditDialog.h"
#include "ui/src/MessageDialog.h"
#include "uia/src/DocumentOpener.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using DialogCommands = RunningProgram;

// The Reset question answers with the button that closed it; the close box and Cancel answer 0.
TEST_F(DialogCommands, TheResetQuestionAnswersWithTheChosenButton) {
    struct Case {
        const char* what;
        std::function<void(DialogScript&)> answer;
        int32_t expected;
    };
    const Case cases[] = {
        {"Clear Playlist", [](DialogScript& s) { s.click(resetForm::clearPlaylist); }, 1},
        {"Reset Playmarker", [](DialogScript& s) { s.click(resetForm::resetPlayMarkers); }, 2},
        {"Cancel", [](DialogScript& s) { s.click(resetForm::cancel); }, 0},
        {"close box", [](DialogScript& s) { s.closeBox(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScripts scripts(headlessVideo());
        c.answer(scripts.forTitle("Reset").advance(40));
        EXPECT_EQ(app->showResetDialog(), c.expected);
    }
}

// The About window opens on its first page, or on the help page for the alternative entry, whose local
// link opens the read-me that ships beside the program, as a file link through the desktop.
TEST_F(DialogCommands, AboutOpensItsPagesAndTheLocalReadMe) {
    std::vector<std::string> links;
    const DocumentOpener before = setDocumentOpener([&](const char* link) {
        links.push_back(link);
        return true;
    });
    {
        DialogScripts scripts(headlessVideo());
        scripts.forTitle("About...").advance(40).click(aboutForms::closes[0].control);
        app->showAbout(false);
    }
    EXPECT_TRUE(links.empty());
    {
        DialogScripts scripts(headlessVideo());
        // The help page (8): its read-me link, then its close switch.
        scripts.forTitle("About...").advance(40).click(308).advance(40).click(301);
        app->showAboutAltPage();
    }
    setDocumentOpener(before);
    ASSERT_EQ(links.size(), 1u);
    const std::string prefix = "file://";
    ASSERT_EQ(links[0].compare(0, prefix.size(), prefix), 0) << links[0];
    const std::string file = links[0].substr(prefix.size());
    EXPECT_EQ(file.substr(file.rfind('/') + 1), "Readme.html");
    Path program;
    app->installFolder(program);
    std::string folder;
    ASSERT_TRUE(toNative(program, folder));
    EXPECT_EQ(file.compare(0, folder.size(), folder), 0) << file << " is not in " << folder;
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

// A failing desktop is reported with the program's message.
TEST_F(DialogCommands, ALinkTheDesktopRefusesIsReported) {
    const DocumentOpener before = setDocumentOpener([](const char*) { return false; });
    std::string shown;
    {
        DialogScripts scripts(headlessVideo());
        message(scripts)
            .advance(40)
            .call([&](ModalDialog& dialog) { shown = dynamic_cast<MessageDialog&>(dialog).text(); })
            .click(dialogforms::messageFirstButton);
        app->openWebLink(aboutForms::readmeString, true);
    }
    setDocumentOpener(before);
    EXPECT_EQ(shown.substr(0, 44), "Problems when starting the Internet browser.");
}

class BpmCommand : public RunningProgram {
protected:
    void SetUp() override {
        RunningProgram::SetUp();
        if (HasFatalFailure()) return;
        writeWav(folder.native("beat.wav"), std::vector<int16_t>(44100 * 2 * 4, 0));
        const Path file = folder.path("beat.wav");
        Playlist& list = app->deckPlaylist();
        const int32_t row = list.addFile(file, false, nullptr, FixedDiskMedia, false);
        ASSERT_GE(row, 0);
        track = list.track(row);
        track->bpm = 128.0f;
        track->bpmQuality = 0.5f;
        ASSERT_EQ(app->loadTrack(0, file, list.entryId(row)), 1);
        ASSERT_EQ(app->engineCore().track(0), track);
        // The engine's loader thread opens the file.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((app->engineCore().isLoading(0) || !deck().isLoaded()) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(deck().isLoaded());
    }
    DeckPlayer& deck() { return app->engineCore().deck(0); }

    ScratchFolder folder;
    Track* track = nullptr;
};

// The title names the deck; Lock sets the quality to 1; OK keeps it and the deck's BPM goes into its
// track, Cancel puts the deck back as it was and leaves the track alone.
TEST_F(BpmCommand, OkStoresTheDecksBpmIntoItsTrackAndCancelRestoresTheDeck) {
    ASSERT_NEAR(deck().bpmQuality(), 0.5f, 1e-6);
    {
        DialogScripts scripts(headlessVideo());
        scripts.forTitle("Edit BPM Deck A")
            .advance(40)
            .click(bpmEditForm::lock)
            .advance(40)
            .click(bpmEditForm::cancel);
        app->editBpm(0);
    }
    EXPECT_NEAR(deck().bpmQuality(), 0.5f, 1e-6) << "Cancel restores the deck";
    EXPECT_NEAR(track->bpmQuality, 0.5f, 1e-6);
    {
        DialogScripts scripts(headlessVideo());
        scripts.forTitle("Edit BPM Deck A")
            .advance(40)
            .click(bpmEditForm::lock)
            .advance(40)
            .click(bpmEditForm::ok);
        app->editBpm(0);
    }
    EXPECT_FLOAT_EQ(deck().bpmQuality(), 1.0f);
    EXPECT_FLOAT_EQ(track->bpmQuality, 1.0f) << "OK writes the deck's BPM into the track";
    EXPECT_NEAR(track->bpm, 128.0f, 0.01f);

    // Every deck but A is deck B.
    for (int32_t other : {1, 2, -1}) {
        SCOPED_TRACE(other);
        DialogScripts scripts(headlessVideo());
        scripts.forTitle("Edit BPM Deck B").advance(40).escape();
        app->editBpm(other);
    }
}

Track named(const char* artist, const char* title) {
    Track t;
    std::strcpy(t.artist, artist);
    std::strcpy(t.title, title);
    return t;
}

// Sets a text field of the track edit form and switches its apply switch on, as typing into it does.
void setField(ModalDialog& dialog, int32_t switchId, int32_t fieldId, const char* text) {
    Form& form = dynamic_cast<TrackEditDialog&>(dialog).form();
    auto* edit = dynamic_cast<TextEdit*>(form.findControl(fieldId));
    ASSERT_NE(edit, nullptr);
    edit->setTextString(text);
    auto* apply = dynamic_cast<Switch*>(form.findControl(switchId));
    ASSERT_NE(apply, nullptr);
    apply->setValue(1);
}

// One track is a "Track Edit", several a "Track Group Edit"; OK stores the edit and the collection's
// browse sets follow it; Cancel changes nothing.
TEST_F(DialogCommands, TrackEditTitlesByCountAndStoresOnlyOnOk) {
    using namespace trackEditForm;
    Track a = named("Ann", "One");
    Track b = named("Bob", "Two");
    struct Case {
        std::vector<Track*> tracks;
        const char* title;
        bool ok;
    };
    const Case cases[] = {
        {{&a}, "Track Edit", false},
        {{&a}, "Track Edit", true},
        {{&a, &b}, "Track Group Edit", true},
    };
    int32_t round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(c.ok ? " OK" : " Cancel"));
        const std::string artist = "Artist " + std::to_string(++round);
        DialogScripts scripts(headlessVideo());
        scripts.forTitle(c.title)
            .advance(40)
            .call([&](ModalDialog& d) { setField(d, artistSwitch, trackEditForm::artist, artist.c_str()); })
            .click(c.ok ? ok : cancel);
        const std::vector<std::string> before{a.artist, b.artist};
        EXPECT_EQ(app->editTracks(c.tracks, false), c.ok);
        if (!c.ok) {
            EXPECT_EQ(std::string(a.artist), before[0]);
            continue;
        }
        for (Track* t : c.tracks)
            EXPECT_EQ(std::string(t->artist), artist);
        EXPECT_STREQ(b.title, "Two") << "only the applied field changes";
    }
    EXPECT_FALSE(app->editTracks({}, false)) << "nothing to edit, nothing shown";

    // The collection's artists after an edit of one of its tracks.
    Playlist& collection = app->collection();
    Track member = named("Old", "Song");
    member.file = "song.mp3";
    const int32_t row = collection.addTrack(&member, false, false, false, false, false);
    ASSERT_GE(row, 0);
    collection.rebuildBrowseSets();
    DialogScripts scripts(headlessVideo());
    scripts.forTitle("Track Edit")
        .advance(40)
        .call([](ModalDialog& d) { setField(d, artistSwitch, trackEditForm::artist, "New"); })
        .click(ok);
    EXPECT_TRUE(app->editTracks({collection.track(row)}, false));
    EXPECT_EQ(collection.artists.count("New"), 1u);
    EXPECT_EQ(collection.artists.count("Old"), 0u);
}

// The search takes the criteria into the pattern and reads the "Search Collection" choice back on OK; a
// cancelled search leaves both as they were.
TEST_F(DialogCommands, TrackSearchReadsCriteriaAndChoiceBackOnOk) {
    using namespace trackEditForm;
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        Track pattern;
        bool searchCollection = true;
        DialogScripts scripts(headlessVideo());
        scripts.forTitle("Track Search")
            .advance(40)
            .call([](ModalDialog& d) { setField(d, titleSwitch, title, "Needle"); })
            .click(trackEditForm::searchCollection)
            .advance(40)
            .click(accept ? ok : cancel);
        EXPECT_EQ(app->openTrackSearch(pattern, searchCollection), accept);
        EXPECT_EQ(std::string(pattern.title), accept ? "Needle" : "");
        EXPECT_EQ(searchCollection, !accept) << "the switch was turned off";
    }
}

// The import options come back only with OK.
TEST_F(DialogCommands, ImportOptionsComeBackOnlyWithOk) {
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        bool subfolders = true;
        bool analyse = true;
        bool overwrite = false;
        DialogScripts scripts(headlessVideo());
        scripts.forTitle("Collection Import")
            .advance(40)
            .click(importOptionsForm::includeSubfolders)
            .click(importOptionsForm::overwrite)
            .click(accept ? importOptionsForm::ok : importOptionsForm::cancel);
        EXPECT_EQ(app->importToCollection(subfolders, analyse, overwrite), accept);
        EXPECT_EQ(subfolders, !accept);
        EXPECT_TRUE(analyse);
        EXPECT_EQ(overwrite, accept);
    }
}

} // namespace
