// The application's job commands in a running program, with their real job threads and the application's
// own questions asked from them: the export (options, copies with their tags, the same folder, a cancel
// from the overwrite question), tag writing (the failure message from the job's results, terminal mode, the
// ID3v1 tag it leaves), the analysis (the reanalyse question, the hidden mute switch in live mode, the
// failure message with each file's reason, a cancel during a track) and the folder import.

#include "support/AppDialogRun.h"
#include "support/OtherProcesses.h"

#include "collection/Playlist.h"
#include "collection/TagAccess.h"
#include "collection/Track.h"
#include "collection/analysis/StripeFiles.h"
#include "collection/analysis/TrackAnalysis.h"
#include "collection/id3/Id3TagAccess.h"
#include "collection/testing/RunProgram.h"
#include "collection/testing/TaggerTools.h"
#include "collection/testing/TempTree.h"
#include "engine/testing/DeckFiles.h"
#include "platform/signals/TermSignal.h"
#include "resources/forms/DialogForms.h"
#include "resources/forms/JobOptionForms.h"
#include "resources/forms/TrackEditForm.h"
#include "ui/dialogs/TrackEditDialog.h"
#include "ui/jobs/AnalyseTracksDialog.h"
#include "ui/jobs/JobOptionDialogs.h"
#include "ui/src/MessageDialog.h"
#include "uia/src/GuiCalls.h"
#include "uia/src/MessageLoop.h"
#include "xgl/src/Form.h"
#include "xgl/src/Label.h"
#include "xgl/src/LevelMonitor.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using namespace dialogforms;

constexpr int32_t buttonYes = messageFirstButton;
constexpr int32_t buttonCancel = messageFirstButton + 2;

// MPEG-1 layer III frames of silence (128 kbit/s, 44.1 kHz, 417 bytes each).
// What a message box was given to say (it keeps the text with one blank appended).
std::string messageText(ModalDialog& dialog) {
    std::string text = dynamic_cast<MessageDialog&>(dialog).text();
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string mpegSilence(int frames) {
    std::string frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    std::string out;
    for (int i = 0; i < frames; ++i)
        out += frame;
    return out;
}

// A tone of that pitch with a slow swell, in interleaved stereo samples.
std::vector<int16_t> tone(double hz, int seconds) {
    std::vector<int16_t> samples(size_t(44100) * 2 * size_t(seconds));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i / 2) / 44100.0;
        samples[i] = int16_t(12000.0 * std::sin(2.0 * 3.14159265358979 * hz * t) *
                             (0.6 + 0.4 * std::sin(2.0 * 3.14159265358979 * 2.0 * t)));
    }
    return samples;
}

// A tag access whose writes fail, as on a file that another program holds.
class FailingTags : public TagAccess {
public:
    bool readId3Tags(Track&, bool) override { return false; }
    bool writeId3Tags(const Track&, bool, bool, bool, TagWriteFailure* failure) override {
        ++writes;
        if (failure) failure->fault = TagWriteFault::inUse;
        return false;
    }
    std::atomic<int> writes{0};
};

class JobCommands : public RunningProgram {
protected:
    // A row of the list for a file of the tree, selected.
    Track* addRow(Playlist& list, const std::string& relative) {
        const int32_t row = list.addFile(tree.path(relative), false, nullptr, FixedDiskMedia, false);
        EXPECT_GE(row, 0);
        list.setSelected(row, true);
        return list.track(row);
    }
    // The message box's text, then its button.
    DialogScript& readMessage(DialogScripts& scripts, std::vector<std::string>& texts, int32_t button) {
        return message(scripts)
            .advance(40)
            .call([&texts](ModalDialog& d) { texts.push_back(messageText(d)); })
            .click(button);
    }
    // The next of the cases shown as the current list, holding the files of the tree, selected.
    std::vector<Track*> showNextCase(const std::vector<const char*>& files) {
        app->selectList(nextCase_++);
        std::vector<Track*> tracks;
        for (const char* file : files)
            tracks.push_back(addRow(*app->currentList(), file));
        return tracks;
    }
    std::vector<std::string> playlistFiles(const std::string& relative) {
        Playlist back;
        std::vector<std::string> out;
        if (!back.readQxl(tree.path(relative), false, nullptr, nullptr, false, nullptr, false, false))
            return out;
        for (int32_t i = 0; i < back.count(); ++i) {
            Path location;
            back.track(i)->getLocation(location);
            out.push_back(location.fullPath());
        }
        return out;
    }
    std::string readTitle(const std::string& relative) {
        Track t;
        t.setLocation(tree.path(relative));
        return t.readTags() == 1 ? std::string(t.title) : std::string("(no tag)");
    }

    TempTree tree;
    int32_t nextCase_ = ListCase1;
};

// The options dialog gives the destination and the playlist's title; the job copies the selection there
// with the edited tags written into the copies (the originals keep their bytes) and lists the copies in the
// playlist. Cancelled options export nothing.
TEST_F(JobCommands, ExportCopiesTheSelectionWithTagsIntoTheCopies) {
    const std::string audio = mpegSilence(6);
    tree.put("src/song.mp3", audio);
    tree.put("src/other.mp3", audio);
    tree.makeFolder("out");
    Playlist source;
    std::strcpy(addRow(source, "src/song.mp3")->title, "Edited Title");
    std::strcpy(addRow(source, "src/other.mp3")->title, "Second");

    Path destination = tree.folderPath("out");
    {
        DialogScripts scripts(headlessVideo());
        scripts.forTitle("Exporting Tracks").advance(40).click(exportOptionsForm::cancel);
        EXPECT_EQ(app->exportTracks(destination, &source, "Set"), 0);
    }
    EXPECT_FALSE(tree.exists("out/song.mp3"));
    EXPECT_EQ(destination.fullPath(), tree.folderPath("out").fullPath());

    {
        DialogScripts scripts(headlessVideo());
        scripts.forTitle("Exporting Tracks")
            .advance(40)
            .call([](ModalDialog& d) {
                auto* edit = dynamic_cast<TextEdit*>(
                    dynamic_cast<ExportOptionsDialog&>(d).form().findControl(exportOptionsForm::title));
                ASSERT_NE(edit, nullptr);
                edit->setTextString("Friday.QXL");
            })
            .click(exportOptionsForm::ok);
        jobToItsEnd(scripts, "Exporting Tracks...");
        EXPECT_EQ(app->exportTracks(destination, &source, "Set"), 1);
    }
    EXPECT_EQ(tree.read("src/song.mp3"), audio) << "the original keeps its bytes";
    EXPECT_EQ(tree.read("src/other.mp3"), audio);
    EXPECT_EQ(readTitle("out/song.mp3"), "Edited Title");
    EXPECT_EQ(readTitle("out/other.mp3"), "Second");
    EXPECT_FALSE(tree.exists("out/Friday.QXL.qxl")) << "a title ending in .qxl gets no second extension";
    EXPECT_EQ(playlistFiles("out/Friday.QXL"),
              (std::vector<std::string>{tree.path("out/song.mp3").fullPath(),
                                        tree.path("out/other.mp3").fullPath()}));
}

// Exporting into the tracks' own folder asks nothing and never copies a file onto itself nor deletes it,
// also when the run is cancelled afterwards.
TEST_F(JobCommands, ExportIntoTheSourceFolderLeavesTheOriginals) {
    const std::string audio = mpegSilence(4);
    tree.put("music/a.mp3", audio);
    tree.put("music/b.mp3", audio);
    Playlist source;
    addRow(source, "music/a.mp3");
    addRow(source, "music/b.mp3");
    Path destination = tree.folderPath("music");
    DialogScripts scripts(headlessVideo());
    scripts.forTitle("Exporting Tracks").advance(40).click(exportOptionsForm::ok);
    jobToItsEnd(scripts, "Exporting Tracks...");
    app->exportTracks(destination, &source, "Here");
    EXPECT_EQ(tree.read("music/a.mp3"), audio);
    EXPECT_EQ(tree.read("music/b.mp3"), audio);
    EXPECT_EQ(
        playlistFiles("music/Here.qxl"),
        (std::vector<std::string>{tree.path("music/a.mp3").fullPath(), tree.path("music/b.mp3").fullPath()}));
}

// The overwrite question comes from the job thread as the application's own message box; Cancel there
// deletes what this run copied and writes no playlist, and the file that was already there stays.
TEST_F(JobCommands, ACancelAtTheOverwriteQuestionCleansUp) {
    tree.put("src/1.mp3", mpegSilence(2));
    tree.put("src/2.mp3", mpegSilence(2));
    tree.put("out/2.mp3", "mine");
    Playlist source;
    addRow(source, "src/1.mp3");
    addRow(source, "src/2.mp3");
    Path destination = tree.folderPath("out");
    std::vector<std::string> questions;
    DialogScripts scripts(headlessVideo());
    scripts.forTitle("Exporting Tracks").advance(40).click(exportOptionsForm::ok);
    jobToItsEnd(scripts, "Exporting Tracks...");
    readMessage(scripts, questions, buttonCancel);
    EXPECT_EQ(app->exportTracks(destination, &source, "Set"), 0);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].substr(0, questions[0].find('\n')), "\"2.mp3\" already exists.");
    EXPECT_FALSE(tree.exists("out/1.mp3")) << "the copy of this run is deleted again";
    EXPECT_EQ(tree.read("out/2.mp3"), "mine");
    EXPECT_FALSE(tree.exists("out/Set.qxl"));
}

// The session's end while the export waits at its overwrite question, which nobody is there to answer: the
// question gets its Esc answer and the job its Cancel, the export cleans up, and only once it has ended is
// everything stored, once and without a box; then the program ends.
TEST_F(JobCommands, TheSessionsEndAtTheOverwriteQuestionEndsTheExportThenStoresOnce) {
    tree.put("src/1.mp3", mpegSilence(2));
    tree.put("src/2.mp3", mpegSilence(2));
    tree.put("out/2.mp3", "mine");
    Playlist source;
    addRow(source, "src/1.mp3");
    addRow(source, "src/2.mp3");
    Path destination = tree.folderPath("out");
    platform::watchTermSignal();
    {
        DialogScripts scripts(headlessVideo());
        scripts.forTitle("Exporting Tracks").advance(40).click(exportOptionsForm::ok);
        jobToItsEnd(scripts, "Exporting Tracks...");
        // The signal as the session sends it; the question's loop takes it once its wait ends.
        message(scripts).advance(40).call([](ModalDialog&) { std::raise(SIGTERM); }).advance(200);
        jobToItsEnd(scripts, app->name()); // the collection's store
        EXPECT_EQ(app->exportTracks(destination, &source, "Set"), 0);
        EXPECT_FALSE(app->quitRequested());
        // The program's loop takes it from here.
        while (!app->quitRequested())
            if (!app->messageLoop().pumpOnce()) break;
    }
    EXPECT_FALSE(tree.exists("out/1.mp3")) << "the copy of this run is deleted again";
    EXPECT_EQ(tree.read("out/2.mp3"), "mine");
    EXPECT_FALSE(tree.exists("out/Set.qxl"));
    const std::vector<std::string> lines = profile.logLines();
    for (const char* step :
         {"deinit: storing collection", "deinit: storing last.qxl", "deinit: storing cases"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), step), 1) << step;
    EXPECT_TRUE(profile.messages().empty());
}

// Tag writing: true only when every tag was written; otherwise the one message names the reasons the
// job found. In terminal mode the message closes by itself and nothing is written.
TEST_F(JobCommands, TagWritingReportsWhatTheJobFound) {
    tree.put("t/song.mp3", mpegSilence(4));
    tree.put("t/loop.wav", "RIFF");
    auto at = [&](const char* relative, const char* title) {
        Track t;
        t.setLocation(tree.path(relative));
        std::strcpy(t.title, title);
        return t;
    };
    const std::string head = "Not all ID3 tag(s) have been written.\n";
    const std::string types = "- Not all audio file types support ID3 Tags\n";
    const std::string locked = "- Please make sure that the files are not write-protected or in use\n";
    const std::string inUse = "ID3 tags not written: song.mp3 (in use)\n";
    struct Case {
        const char* what;
        std::vector<Track> tracks;
        bool writesFail;
        bool result;
        std::string message; // empty: none
    };
    const Case cases[] = {
        {"mp3", {at("t/song.mp3", "Written")}, false, true, ""},
        {"wav and mp3", {at("t/loop.wav", "x"), at("t/song.mp3", "Again")}, false, false, head + types},
        {"failed write", {at("t/song.mp3", "x")}, true, false, head + locked + inUse},
        {"both", {at("t/song.mp3", "x"), at("t/loop.wav", "x")}, true, false, head + types + locked + inUse},
    };
    FailingTags failing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.writesFail) setTagAccess(&failing);
        std::vector<Track> tracks = c.tracks;
        std::vector<Track*> pointers;
        for (Track& t : tracks)
            pointers.push_back(&t);
        std::vector<std::string> messages;
        DialogScripts scripts(headlessVideo());
        jobToItsEnd(scripts, "Writing ID3 Tags");
        if (!c.message.empty()) readMessage(scripts, messages, messageFirstButton);
        EXPECT_EQ(app->writeTagsWithProgress(pointers.data(), int32_t(pointers.size())), c.result);
        installId3TagAccess();
        EXPECT_EQ(messages,
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
    EXPECT_EQ(failing.writes.load(), 2);
    EXPECT_EQ(readTitle("t/song.mp3"), "Again");

    app->terminalMode = true;
    Track t = at("t/song.mp3", "Terminal");
    Track* one[] = {&t};
    std::vector<std::string> messages;
    DialogScripts scripts(headlessVideo());
    message(scripts)
        .advance(40)
        .call([&](ModalDialog& d) { messages.push_back(messageText(d)); })
        .advance(1600);
    EXPECT_FALSE(app->writeTagsWithProgress(one, 1));
    app->terminalMode = false;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Operation not allowed while in Terminal Mode !");
    EXPECT_EQ(readTitle("t/song.mp3"), "Again") << "nothing written";
}

// The track edit dialog asked to write tags on OK does it through the application's tag job, into the
// edited track's file.
TEST_F(JobCommands, TrackEditWritesTagsThroughTheTagJob) {
    tree.put("e/tune.mp3", mpegSilence(4));
    Track track;
    track.setLocation(tree.path("e/tune.mp3"));
    std::strcpy(track.title, "Before");
    DialogScripts scripts(headlessVideo());
    scripts.forTitle("Track Edit")
        .advance(40)
        .call([](ModalDialog& d) {
            auto& form = dynamic_cast<TrackEditDialog&>(d).form();
            auto* edit = dynamic_cast<TextEdit*>(form.findControl(trackEditForm::title));
            auto* apply = dynamic_cast<Switch*>(form.findControl(trackEditForm::titleSwitch));
            ASSERT_TRUE(edit && apply);
            edit->setTextString("After");
            apply->setValue(1);
        })
        .click(trackEditForm::ok);
    jobToItsEnd(scripts, "Writing ID3 Tags");
    EXPECT_TRUE(app->editTracks({&track}, true));
    EXPECT_STREQ(track.title, "After");
    EXPECT_EQ(readTitle("e/tune.mp3"), "After");
}

// Beside an MP3 made by lame lie the working copies of earlier tag writes of it: those of a killed writer
// (with the tag library's own copy of one), one a writer that runs is using, one of another MP3, and a
// hidden file of the user's. Writing the tag removes the dead writer's two copies of this file only, and
// the log names them.
TEST_F(JobCommands, ATagWriteRemovesOnlyTheCopiesThatAKilledWriterLeftOfItsFile) {
    std::vector<int16_t> samples(44100 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(8000.0 * std::sin(0.05 * static_cast<double>(i / 2)));
    tree.makeFolder("m");
    writeWav(tree.native("m/tone.wav"), samples);
    ASSERT_TRUE(encodeWithLame(tree.native("m/tone.wav"), tree.native("m/song.mp3"),
                               {"--add-id3v2", "--tt", "Before", "--ta", "Someone"}));
    const std::string mp3 = tree.read("m/song.mp3");
    const std::string dead = std::to_string(finishedProcessId());
    RunningProcess writer;
    const std::vector<std::string> gone = {"m/.song.mp3.tag-" + dead + "-0-512",
                                           "m/.song.mp3.tag-" + dead + "-0-512.k3Zq9A"};
    const std::vector<std::string> kept = {"m/.song.mp3.tag-" + std::to_string(writer.id()) + "-2-77",
                                           "m/.other.mp3.tag-" + dead + "-1-3", "m/.song.mp3.tag-notes"};
    for (const std::string& file : gone)
        tree.put(file, mp3);
    for (const std::string& file : kept)
        tree.put(file, mp3);

    Track t;
    t.setLocation(tree.path("m/song.mp3"));
    std::strcpy(t.title, "After");
    Track* one[] = {&t};
    DialogScripts scripts(headlessVideo());
    jobToItsEnd(scripts, "Writing ID3 Tags");
    EXPECT_TRUE(app->writeTagsWithProgress(one, 1));
    EXPECT_EQ(readTitle("m/song.mp3"), "After");
    for (const std::string& file : gone)
        EXPECT_FALSE(tree.exists(file)) << file;
    for (const std::string& file : kept)
        EXPECT_TRUE(tree.exists(file)) << file;
    // The job's removals reach the log through the GUI thread's queue.
    runGuiCalls();
    const std::vector<std::string> lines = profile.logLines();
    for (const std::string& file : gone) {
        const std::string line =
            "files: removed " + tree.path(file).fullPath() + ", left behind by an interrupted save";
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

// The analysis of the current list's selection: the job hides its mute switch in live mode, and files
// that cannot be analysed end in the failure message.
TEST_F(JobCommands, AnalysisHidesMuteInLiveModeAndReportsFailures) {
    tree.put("a/broken.mp3", "not audio at all");
    app->selectList(ListCase1);
    Playlist* list = app->currentList();
    ASSERT_EQ(list, &app->caseList(0));
    addRow(*list, "a/broken.mp3");
    for (bool live : {false, true}) {
        SCOPED_TRACE(live);
        app->liveMode = live;
        bool muteShown = !live;
        std::vector<std::string> messages;
        DialogScripts scripts(headlessVideo());
        scripts.forTitle("Analysing Track(s)")
            .waitUntil(innermostJobDone, "the analysis")
            .call([&](ModalDialog& d) {
                Control* mute = dynamic_cast<AnalyseTracksDialog&>(d).form().findControl(analyseForm::mute);
                muteShown = mute && mute->isVisible();
            })
            .advance(ThreadedDialog::pollPeriodMs + 20);
        readMessage(scripts, messages, messageFirstButton);
        app->analyseTracks();
        EXPECT_EQ(muteShown, !live);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].substr(0, 35), "Not all tracks have been analysed.\n");
    }
    app->liveMode = false;
}

// Files that are missing, empty, not audio or without channels, and a file whose tags cannot be written:
// one message at the end names them all.
TEST_F(JobCommands, TheAnalysisSummaryNamesWhatFailed) {
    tree.put("s/garbage.mp3", "not audio at all");
    tree.put("s/empty.wav", "");
    // A WAV header that says no channels.
    std::string noChannels("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\0\0\x44\xac\0\0\0\0\0\0\0\0\x10\0"
                           "data\0\0\0\0",
                           44);
    tree.put("s/silent.wav", noChannels);
    tree.put("s/tune.mp3", mpegSilence(200));
    app->selectList(ListCase1);
    Playlist* list = app->currentList();
    for (const char* file : {"s/garbage.mp3", "s/empty.wav", "s/silent.wav", "s/tune.mp3"})
        addRow(*list, file);
    list->setSelected(list->addFile(tree.path("s/gone.mp3"), false, nullptr, FixedDiskMedia, false), true);
    ASSERT_EQ(list->count(), 5);

    FailingTags failing;
    setTagAccess(&failing);
    std::vector<std::string> messages;
    {
        DialogScripts scripts(headlessVideo());
        jobToItsEnd(scripts, "Analysing Track(s)");
        readMessage(scripts, messages, messageFirstButton);
        app->analyseTracks();
    }
    installId3TagAccess();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        messages[0],
        "Not all tracks have been analysed.\n- Please make sure the tracks are accesible and valid audio "
        "files\nNot analysed: garbage.mp3, empty.wav, silent.wav and 1 more\nID3 tags not written: "
        "tune.mp3 (in use)");
    EXPECT_EQ(splitMessageLines(messages[0] + " ")[3], "ID3 tags not written: tune.mp3 (in use)");

    // Only the tags failed: the tag message, naming the file.
    AnalysisReport report;
    report.tagsNotWritten = {{tree.path("s/tune.mp3").fullPath(), {TagWriteFault::inUse, ""}}};
    EXPECT_EQ(
        analysisSummary(false, report),
        "Not all ID3 tag(s) have been written.\n- Please make sure that the files are not write-protected "
        "or in use\nID3 tags not written: tune.mp3 (in use)");
    EXPECT_EQ(analysisSummary(false, AnalysisReport{}), "");
}

// Only MP3 files carry tags: an analysed WAV is passed over, not a failed write. With the program's own tag
// writing, a WAV alone ends without a message, and beside an MP3 whose write fails (another writer holds
// the file) only the MP3 is named; the WAV's bytes stay as they were.
TEST_F(JobCommands, TheAnalysisNamesOnlyTheMp3sWhoseTagsFailed) {
    tree.makeFolder("w");
    writeWav(tree.native("w/alone.wav"), tone(330.0, 6));
    writeWav(tree.native("w/tone.wav"), tone(440.0, 6));
    tree.put("w/tune.mp3", mpegSilence(200));
    const std::string wavBytes = tree.read("w/tone.wav");
    ASSERT_GT(wavBytes.size(), 44u);
    struct Case {
        const char* what;
        std::vector<const char*> files;
        bool mp3Held;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"a WAV alone", {"w/alone.wav"}, false, {}},
        {"a WAV beside an MP3 that another writer holds",
         {"w/tone.wav", "w/tune.mp3"},
         true,
         {"Not all ID3 tag(s) have been written.\n- Please make sure that the files are not write-protected "
          "or in use\nID3 tags not written: tune.mp3 (in use)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showNextCase(c.files);
        const int held = c.mp3Held ? ::open(tree.native("w/tune.mp3").c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (c.mp3Held) {
            ASSERT_EQ(::flock(held, LOCK_EX), 0);
        }
        std::vector<std::string> messages;
        {
            DialogScripts scripts(headlessVideo());
            jobToItsEnd(scripts, "Analysing Track(s)");
            if (!c.messages.empty()) readMessage(scripts, messages, messageFirstButton);
            app->analyseTracks();
        }
        if (held >= 0) ::close(held);
        EXPECT_EQ(messages, c.messages);
        for (int32_t row = 0; row < app->currentList()->count(); ++row)
            EXPECT_EQ(app->currentList()->track(row)->hasAudioId, 1) << "row " << row << " not analysed";
    }
    EXPECT_EQ(tree.read("w/tone.wav"), wavBytes);
}

// Files that another tagger wrote ID3v2.4 tags into are refused, not write-protected: each file named
// carries its reason, and the line about write protection comes only with a file that could not be taken.
// The log has the writer's own words.
TEST_F(JobCommands, EachFileWhoseTagsWereNotWrittenCarriesItsReason) {
    if (!haveProgram(lameProgram) || !haveProgram(mid3v2Program)) GTEST_SKIP() << "needs lame and mid3v2";
    // Each case its own files, so that no row is analysed already.
    for (const char* folder : {"a", "b", "c"}) {
        tree.makeFolder(folder);
        const std::string v24 = tree.native(std::string(folder) + "/v24.mp3");
        ASSERT_TRUE(encodeWithLame(v24, {"--tt", "Made Elsewhere"}));
        ASSERT_EQ(runProgram({mid3v2Program, "--artist", "Another Tagger", v24}), 0);
        ASSERT_EQ(tree.read(std::string(folder) + "/v24.mp3").substr(0, 4), std::string("ID3\x04", 4));
    }
    ASSERT_TRUE(encodeWithLame(tree.native("b/held.mp3"), {"--tt", "Held"}));
    const std::string v24Bytes = tree.read("a/v24.mp3");
    const std::string head = "Not all ID3 tag(s) have been written.";
    const std::string locked = "- Please make sure that the files are not write-protected or in use";
    const std::string refused = "v24.mp3 (ID3v2.4 tag, not rewritten)";
    struct Case {
        const char* what;
        std::vector<const char*> files;
        bool analyse; // else "Write File Tag"
        std::string message;
    };
    const Case cases[] = {
        {"analysis of the ID3v2.4 file", {"a/v24.mp3"}, true, head + "\nID3 tags not written: " + refused},
        {"analysis beside a file another writer holds",
         {"b/v24.mp3", "b/held.mp3"},
         true,
         head + "\n" + locked + "\nID3 tags not written: " + refused + ", held.mp3 (in use)"},
        {"Write File Tag on the ID3v2.4 file",
         {"c/v24.mp3"},
         false,
         head + "\nID3 tags not written: " + refused + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Track*> tracks = showNextCase(c.files);
        const int held = ::open(tree.native("b/held.mp3").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        std::vector<std::string> messages;
        {
            DialogScripts scripts(headlessVideo());
            jobToItsEnd(scripts, c.analyse ? "Analysing Track(s)" : "Writing ID3 Tags");
            readMessage(scripts, messages, messageFirstButton);
            if (c.analyse)
                app->analyseTracks();
            else
                app->writeTagsWithProgress(tracks.data(), int32_t(tracks.size()));
        }
        ::close(held);
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
    }
    EXPECT_EQ(tree.read("a/v24.mp3"), v24Bytes) << "the refusal stays";
    const std::vector<std::string> lines = profile.logLines();
    const std::string why = ": the ID3v2 tag is damaged or of a version or kind that cannot be rewritten";
    for (const std::string& logged :
         {"analysis: ID3 tags not written to " + tree.path("a/v24.mp3").fullPath() + why,
          "analysis: ID3 tags not written to " + tree.path("b/held.mp3").fullPath() + ": file is in use",
          "tags: ID3 tags not written to " + tree.path("c/v24.mp3").fullPath() + why})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), logged), 1) << logged;
}

// The tags the analysis writes leave the ID3v1 tag lame wrote as it was (the accented letters of its
// UTF-16 frames and the genre given by name included), and a file without one gets one; "Write File Tag"
// after an edit puts the edited title in as ISO-8859-1, a letter outside it as "?", and the genre by its
// number.
TEST_F(JobCommands, TagWritesLeaveAnId3v1TagThatReadersRead) {
    if (!haveProgram(lameProgram)) GTEST_SKIP() << "lame is not installed";
    tree.makeFolder("v1");
    ASSERT_TRUE(encodeWithLame(tree.native("v1/accents.mp3"), {"--add-id3v2", "--id3v2-utf16", "--ta",
                                                               "Zo\xC3\xAB Br\xC3\xBBl\xC3\xA9", "--tt",
                                                               "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9"
                                                               "e",
                                                               "--tl", "\xC3\x89t\xC3\xA9", "--tg", "Jazz"}));
    ASSERT_TRUE(encodeWithLame(tree.native("v1/plain.mp3"),
                               {"--add-id3v2", "--ta", "Plain Artist", "--tt", "Plain Title", "--tl",
                                "Plain Album", "--tg", "Techno"}));
    ASSERT_TRUE(encodeWithLame(tree.native("v1/bare.mp3"),
                               {"--id3v2-only", "--id3v2-utf16", "--tt", "Caf\xC3\xA9", "--tg", "House"}));
    auto lastBytes = [this](const char* relative) {
        const std::string bytes = tree.read(relative);
        return bytes.substr(bytes.size() - 128);
    };
    const std::string accents = lastBytes("v1/accents.mp3");
    const std::string plain = lastBytes("v1/plain.mp3");
    ASSERT_EQ(accents.substr(0, 15), "TAGCr\xE8me Br\xFBl\xE9"
                                     "e");
    ASSERT_EQ(accents[127], '\x08');
    ASSERT_EQ(plain[127], '\x12');
    // As the import reads them.
    std::vector<Track*> tracks = showNextCase({"v1/accents.mp3", "v1/plain.mp3", "v1/bare.mp3"});
    for (Track* track : tracks)
        track->readTags();
    {
        DialogScripts scripts(headlessVideo());
        jobToItsEnd(scripts, "Analysing Track(s)");
        app->analyseTracks();
    }
    for (Track* track : tracks)
        ASSERT_EQ(track->hasAudioId, 1) << track->file;
    EXPECT_EQ(lastBytes("v1/accents.mp3"), accents);
    EXPECT_EQ(lastBytes("v1/plain.mp3"), plain);
    const std::string bare = lastBytes("v1/bare.mp3");
    EXPECT_EQ(bare.substr(0, 8), std::string("TAGCaf\xE9\0", 8));
    EXPECT_EQ(bare[127], '\x23');

    std::strcpy(tracks[1]->title, "\xC5\xBDi\xC5\xBE"
                                  "ek D\xC3\xA9j\xC3\xA0 Vu"); // "Žižek Déjà Vu"
    {
        DialogScripts scripts(headlessVideo());
        jobToItsEnd(scripts, "Writing ID3 Tags");
        EXPECT_TRUE(app->writeTagsWithProgress(&tracks[1], 1));
    }
    const std::string written = lastBytes("v1/plain.mp3");
    std::string title = "TAG?i?ek D\xE9j\xE0 Vu";
    title.resize(33, '\0');
    EXPECT_EQ(written.substr(0, 33), title);
    EXPECT_EQ(written.substr(33), plain.substr(33)) << "the other fields as they were";
}

// The user's Cancel during a track is no failure: the track it cut short is neither named nor counted and
// stays not analysed; only a track that failed before the cancel brings the message, naming it alone.
TEST_F(JobCommands, ACancelDuringATrackIsNoFailure) {
    tree.makeFolder("c");
    tree.put("c/broken.mp3", "not audio at all");
    writeWav(tree.native("c/long00.wav"), tone(220.0, 60));
    struct Case {
        const char* what;
        std::vector<const char*> files;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"a cancel alone", {"c/long00.wav"}, {}},
        {"a cancel after a failed track",
         {"c/broken.mp3", "c/long00.wav"},
         {"Not all tracks have been analysed.\n- Please make sure the tracks are accesible and valid audio "
          "files\nNot analysed: broken.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showNextCase(c.files);
        // The job shows the file under way and how far it is.
        ModalDialog* job = nullptr;
        auto inTheLongTrack = [&job] {
            auto* analysis = dynamic_cast<AnalyseTracksDialog*>(job);
            if (!analysis) return false;
            auto* file = dynamic_cast<Label*>(analysis->form().findControl(analyseForm::file));
            auto* current = dynamic_cast<LevelMonitor*>(analysis->form().findControl(analyseForm::current));
            return file && current && file->text().find("long00.wav") != std::string::npos &&
                   current->value() > 0;
        };
        std::vector<std::string> messages;
        {
            DialogScripts scripts(headlessVideo());
            scripts.forTitle("Analysing Track(s)")
                .call([&job](ModalDialog& d) { job = &d; })
                .waitUntil(inTheLongTrack, "the long track under way")
                .click(analyseForm::cancel)
                .waitUntil(innermostJobDone, "the analysis to stop")
                .advance(ThreadedDialog::pollPeriodMs + 20);
            if (!c.messages.empty()) readMessage(scripts, messages, messageFirstButton);
            app->analyseTracks();
        }
        EXPECT_EQ(messages, c.messages);
        const Playlist& shown = *app->currentList();
        EXPECT_EQ(shown.track(shown.count() - 1)->hasAudioId, 0) << "the track cut short stays not analysed";
    }
}

// A selection with a track analysed already asks first: Cancel ends the command, No analyses only the
// others (here none, so nothing fails), Yes analyses it again (its file is not audio, so that fails).
TEST_F(JobCommands, TheReanalyseQuestionDecidesWhatIsAnalysed) {
    tree.put("a/done.mp3", "not audio either");
    app->selectList(ListCase1 + 1);
    Playlist* list = app->currentList();
    Track* done = addRow(*list, "a/done.mp3");
    uint8_t id[256];
    for (int i = 0; i < 256; ++i)
        id[i] = uint8_t(i * 7 + 1);
    done->setAudioId(id);
    ASSERT_TRUE(writeStripe(done->audioId, StripeData()));
    ASSERT_TRUE(done->hasStripe());
    const std::string question =
        "Some of the selected tracks have already been analysed.\n\n Reanalyse these tracks ?";
    struct Case {
        const char* what;
        int32_t button;
        bool runs;
        bool fails;
    };
    const Case cases[] = {
        {"Cancel", buttonCancel, false, false},
        {"No", messageFirstButton + 1, true, false},
        {"Yes", buttonYes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> messages;
        DialogScripts scripts(headlessVideo());
        readMessage(scripts, messages, c.button);
        if (c.runs) jobToItsEnd(scripts, "Analysing Track(s)");
        if (c.fails) readMessage(scripts, messages, messageFirstButton);
        app->analyseTracks();
        ASSERT_EQ(messages.size(), c.fails ? 2u : 1u);
        EXPECT_EQ(messages[0], question);
        EXPECT_EQ(scripts.opened().size(), messages.size() + (c.runs ? 1u : 0u));
    }
}

// A folder imported through the application's job: the tracks reach the target list; an empty title is
// allowed.
TEST_F(JobCommands, AFolderImportFillsTheTarget) {
    tree.put("in/one/a.mp3", "x");
    tree.put("in/two/b.wav", "x");
    tree.put("in/two/notes.txt", "x");
    Playlist target;
    Track defaults;
    Path folder = tree.folderPath("in");
    DialogScripts scripts(headlessVideo());
    scripts.forForm(progressFormId)
        .waitUntil(innermostJobDone, "the import")
        .advance(ThreadedDialog::pollPeriodMs + 20);
    EXPECT_TRUE(app->runJob("", &target, &defaults, folder, true, false));
    EXPECT_EQ(target.count(), 2);
}

} // namespace
