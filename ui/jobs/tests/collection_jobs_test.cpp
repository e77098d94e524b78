// The collection jobs with their real job threads on the headless back-end, in temporary folders: the import
// (folder text, cancel), the export (no selection, questions and their memory, same-folder export, cancel
// clean-up, copy failures, the playlist's name, tags into the copies), tag writing (MP3 against WAV, failed
// writes) and the analysis dialog (progress maths, cancel, the hidden mute switch).

#include "support/JobsFixture.h"

#include "ui/jobs/AnalyseTracksDialog.h"
#include "ui/jobs/CollectionJobs.h"
#include "ui/src/MessageDialog.h"

#include "resources/forms/JobOptionForms.h"

#include "collection/Playlist.h"
#include "collection/TagAccess.h"
#include "collection/Track.h"
#include "collection/analysis/StripeFiles.h"
#include "collection/analysis/TrackAnalysisPlayer.h"
#include "collection/id3/Id3TagAccess.h"
#include "collection/testing/TempTree.h"
#include "collection/testing/XmlEnvironment.h"

#include "xgl/src/Label.h"
#include "xgl/src/LevelMonitor.h"
#include "xgl/src/Switch.h"

#include <atomic>
#include <cstring>

namespace {

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment and deletes it, so nothing here may.
const ::testing::Environment* const xmlEnvironment = ::testing::AddGlobalTestEnvironment(new XmlEnvironment);

// MPEG-1 layer III frames of silence (128 kbit/s, 44.1 kHz, 417 bytes each).
std::string mpegSilence(int frames) {
    // The frame length is 144 * 128000 / 44100 = 417.9, cut to 417 because the frames carry no
    // padding byte. Everything after the header bytes stays zero.
    std::string frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    std::string out;
    for (int i = 0; i < frames; ++i)
        out += frame;
    return out;
}

// GoogleTest builds a new fixture object for each test, so the temporary tree, the scripted
// answers and the recorded questions start fresh and no test sees the files of another.
class CollectionJobsTest : public ProgramDialogTest {
protected:
    // Runs a job to its end: the script waits for the work and lets the dialog close on its tick.
    template <class Job> int32_t runToEnd(Job& job, const char* title = "Job") {
        // The script has to be in place before runJob, which does not return until the dialog has
        // closed. It refers to the job by reference and is destroyed before the job is.
        DialogScripts scripts(*video);
        scripts.forTitle(title).waitUntil([&] { return !job.working(); }, "the work").advance(320);
        return job.runJob(titled(title), 0);
    }
    // The file need not exist: tests of failed copies add rows for paths they never created and
    // still expect a valid row index.
    int32_t addRow(Playlist& list, const std::string& relative, bool select = true) {
        const int32_t row = list.addFile(tree.path(relative), false, nullptr, FixedDiskMedia, false);
        EXPECT_GE(row, 0);
        list.setSelected(row, select);
        return row;
    }
    Path folder(const std::string& relative) { return tree.folderPath(relative); }
    // Reads an exported playlist back as full paths in row order. A file that cannot be read gives
    // an empty list, so callers compare against a list or size that is not empty.
    std::vector<std::string> playlistFiles(const Path& file) {
        Playlist back;
        std::vector<std::string> out;
        if (!back.readQxl(file, false, nullptr, nullptr, false, nullptr, false, false)) return out;
        for (int32_t i = 0; i < back.count(); ++i) {
            Path location;
            back.track(i)->getLocation(location);
            out.push_back(location.fullPath());
        }
        return out;
    }

    TempTree tree;
    FakeJobApplication application;
};

// ---------------------------------------------------------------------------------------------------------

class CountingImport : public CollectionImportJob {
public:
    using CollectionImportJob::CollectionImportJob;
    void progressHook() override { ++hooks; }
    bool onFile(const Path& file) override {
        // The count is raised before the comparison, so 3 cancels at the third file and the
        // default -1 never matches. Cancelling ahead of the base call lets the base see the flag
        // for this same file.
        if (++files == cancelAtFile) setCancelled();
        return CollectionImportJob::onFile(file);
    }
    int32_t hooks = 0;
    int32_t files = 0;
    int32_t cancelAtFile = -1;
};

TEST_F(CollectionJobsTest, ImportFollowsTheFoldersAndACancelLeavesTheCollectionAlone) {
    // Twelve folders with one file each, plus two more files in f100, make the 14 files expected
    // below. The extra files show that folders are counted and not files.
    for (int i = 0; i < 12; ++i)
        tree.put("in/f" + std::to_string(100 + i) + "/a.wav");
    tree.put("in/f100/b.wav");
    tree.put("in/f100/c.wav");
    Playlist collection;
    Track defaults;
    const Path from = folder("in");
    {
        Playlist importList;
        CountingImport job(site.get(), &from, true, &collection, &importList, &defaults, &application, false);
        runToEnd(job);
        EXPECT_TRUE(job.complete);
        EXPECT_EQ(collection.count(), 14);
        EXPECT_EQ(job.files, 14);
        EXPECT_EQ(job.hooks, 1) << "one hook at the tenth new folder";
        // The tenth new folder uses up ten of the twelve changes, which leaves 2.
        EXPECT_EQ(job.folderChanges, 2) << "twelve folders, three files in one of them";
        // rfind with position 0 is a starts-with test. The prefix f1 fits every folder from f100
        // to f111, so the check does not depend on the order of the scan.
        EXPECT_EQ(job.lastFolder.rfind(tree.folderPath("in").fullPath() + "f1", 0), 0u) << job.lastFolder;
    }
    {
        Playlist other;
        Playlist importList;
        CountingImport job(site.get(), &from, true, &other, &importList, &defaults, &application, false);
        // The scan stops with files already found, and the separate empty collection shows that
        // none of them got past the temporary list.
        job.cancelAtFile = 3;
        runToEnd(job);
        EXPECT_FALSE(job.complete);
        EXPECT_EQ(other.count(), 0) << "a cancelled scan imports nothing";
    }
    EXPECT_TRUE(application.questions.empty());
}

// ---------------------------------------------------------------------------------------------------------

TEST_F(CollectionJobsTest, ThePlaylistIsNamedFromTheTitle) {
    // The extension is matched without regard to case and the title keeps its own spelling. A
    // title that merely contains .qxl, such as \"tail.qxl.\" with its closing dot, still gets the
    // extension appended.
    const struct {
        const char* title;
        const char* name;
    } table[] = {{"Friday", "Friday.qxl"}, {"Set.QXL", "Set.QXL"},   {"set.qxl", "set.qxl"},
                 {"a.b", "a.b.qxl"},       {"Mix.qx", "Mix.qx.qxl"}, {"tail.qxl.", "tail.qxl..qxl"}};
    for (const auto& row : table) {
        const Path file = ExportTracksJob::playlistPath("C:\\Out\\", row.title);
        EXPECT_EQ(file.fullPath(), std::string("C:\\Out\\") + row.name) << row.title;
    }
}

TEST_F(CollectionJobsTest, ExportWithoutSelectionDoesNothing) {
    tree.put("src/a.wav");
    tree.makeFolder("out");
    Playlist source;
    // The source file exists and only its row is unselected, so a missing copy can be put down to
    // the selection alone.
    addRow(source, "src/a.wav", false);
    ExportTracksJob job(site.get(), &application, folder("out"), &source, "Playlist", false);
    runToEnd(job);
    EXPECT_FALSE(tree.exists("out/a.wav"));
    EXPECT_FALSE(tree.exists("out/Playlist.qxl"));
    EXPECT_TRUE(application.questions.empty());
}

TEST_F(CollectionJobsTest, ExportCopiesListsAndRemembersTheSkipAnswer) {
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        // Source and destination differ in content, so reading a file back tells whether it was
        // skipped or overwritten.
        tree.put(std::string("src/") + name, "new");
        tree.put(std::string("out/") + name, "old");
    }
    tree.put("src/d.wav", "fresh");
    Playlist source;
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"})
        addRow(source, std::string("src/") + name);
    // The first existing file: No, then Yes to "Always skip": no further question.
    application.answers = {AnswerNo, AnswerYes};
    ExportTracksJob job(site.get(), &application, folder("out"), &source, "Set", false);
    runToEnd(job);
    // Three files exist already but only a.wav leads to questions; b.wav and c.wav follow the
    // remembered answer.
    ASSERT_EQ(application.questions.size(), 2u);
    EXPECT_EQ(application.questions[0], "\"a.wav\" already exists.\n\nOverwrite File ?");
    EXPECT_EQ(application.questions[1], "Always skip already existing files ?");
    EXPECT_EQ(application.sets, (std::vector<int32_t>{3, 3}));
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        EXPECT_EQ(tree.read(std::string("out/") + name), "old");
    EXPECT_EQ(tree.read("out/d.wav"), "fresh");
    std::vector<std::string> listed = playlistFiles(tree.path("out/Set.qxl"));
    ASSERT_EQ(listed.size(), 4u) << "skipped rows are listed too";
    EXPECT_EQ(listed[0], tree.path("out/a.wav").fullPath());
    // The fourth entry is the one fresh copy, which shows that skipped and copied rows keep their
    // order in the playlist.
    EXPECT_EQ(listed[3], tree.path("out/d.wav").fullPath());

    // Yes, then Yes to "Always overwrite": every existing file replaced, one pair of questions.
    application.questions.clear();
    // The new job asks again, since a remembered answer lasts for one run. By now d.wav exists in
    // the destination too, so all four rows meet an existing file and still only two questions
    // come.
    application.answers = {AnswerYes, AnswerYes};
    ExportTracksJob again(site.get(), &application, folder("out"), &source, "Set", false);
    runToEnd(again);
    EXPECT_EQ(application.questions.size(), 2u);
    // c.wav is checked because it comes after the file that was asked about, so it was replaced by
    // the remembered answer.
    EXPECT_EQ(tree.read("out/c.wav"), "new");
}

TEST_F(CollectionJobsTest, ACancelledExportDeletesOnlyWhatItCreatedAndWritesNoPlaylist) {
    for (const char* name : {"1.wav", "2.wav", "3.wav", "4.wav", "5.wav"})
        tree.put(std::string("src/") + name);
    // Only the third file collides. The run has therefore copied 1.wav and 2.wav when the question
    // comes, and the Cancel answer leaves two files to delete and two rows that are never reached.
    tree.put("out/3.wav", "theirs");
    Playlist source;
    for (const char* name : {"1.wav", "2.wav", "3.wav", "4.wav", "5.wav"})
        addRow(source, std::string("src/") + name);
    application.answers = {AnswerCancel};
    ExportTracksJob job(site.get(), &application, folder("out"), &source, "Set", false);
    runToEnd(job);
    EXPECT_TRUE(job.cancelled());
    EXPECT_FALSE(tree.exists("out/1.wav")) << "deleted again";
    EXPECT_FALSE(tree.exists("out/2.wav"));
    EXPECT_EQ(tree.read("out/3.wav"), "theirs") << "a file the run did not make stays";
    EXPECT_FALSE(tree.exists("out/4.wav"));
    EXPECT_FALSE(tree.exists("out/Set.qxl"));
    for (const char* name : {"1.wav", "2.wav", "3.wav", "4.wav", "5.wav"})
        EXPECT_TRUE(tree.exists(std::string("src/") + name));
}

TEST_F(CollectionJobsTest, ExportIntoTheSourceFolderNeverTouchesTheOriginals) {
    tree.put("music/a.wav", "original a");
    tree.put("music/b.wav", "original b");
    Playlist source;
    addRow(source, "music/a.wav");
    addRow(source, "music/b.wav");
    // This path is never created in the tree. It stands last, so both originals have been handled
    // before the run is aborted and the clean-up starts.
    addRow(source, "elsewhere/missing.wav");
    // The missing file cannot be copied: Retry once, then Abort cancels the run and its clean-up follows.
    application.answers = {AnswerRetry, AnswerAbort};
    ExportTracksJob job(site.get(), &application, folder("music"), &source, "Here", true);
    runToEnd(job);
    EXPECT_EQ(application.questions,
              (std::vector<std::string>{"Could not copy file.", "Could not copy file."}));
    EXPECT_EQ(application.sets, (std::vector<int32_t>{5, 5}));
    // Both files are in the destination already, but as the sources themselves. They must not be
    // recorded as created, or the clean-up after the abort would delete the user's originals.
    EXPECT_EQ(tree.read("music/a.wav"), "original a") << "no question, no copy onto itself, no clean-up";
    EXPECT_EQ(tree.read("music/b.wav"), "original b");
    EXPECT_FALSE(tree.exists("music/Here.qxl"));

    // Without the failing row the export lists the originals where they are.
    source.setSelected(2, false);
    // Row 2 is the missing file; the two remaining rows need no copying, so the run reaches the
    // playlist without a question.
    application.questions.clear();
    ExportTracksJob listed(site.get(), &application, folder("music"), &source, "Here", true);
    runToEnd(listed);
    EXPECT_TRUE(application.questions.empty());
    EXPECT_EQ(tree.read("music/a.wav"), "original a");
    EXPECT_EQ(
        playlistFiles(tree.path("music/Here.qxl")),
        (std::vector<std::string>{tree.path("music/a.wav").fullPath(), tree.path("music/b.wav").fullPath()}));
}

TEST_F(CollectionJobsTest, IgnoreListsTheDestinationAlthoughNothingWasCopied) {
    tree.makeFolder("out");
    Playlist source;
    addRow(source, "src/gone.wav");
    application.answers = {AnswerIgnore};
    ExportTracksJob job(site.get(), &application, folder("out"), &source, "Set", false);
    runToEnd(job);
    EXPECT_FALSE(tree.exists("out/gone.wav"));
    // The playlist holds the path in the destination and not the source path, although no file is
    // there.
    EXPECT_EQ(playlistFiles(tree.path("out/Set.qxl")),
              (std::vector<std::string>{tree.path("out/gone.wav").fullPath()}));
}

class Id3Installed : public CollectionJobsTest {
protected:
    void SetUp() override {
        CollectionJobsTest::SetUp();
        // The tag access is a global setting, so it is installed after the base set-up and taken
        // out before the base tear-down; other tests then do not run with it.
        installId3TagAccess();
    }
    void TearDown() override {
        setTagAccess(nullptr);
        CollectionJobsTest::TearDown();
    }
};

TEST_F(Id3Installed, ExportWritesTheTagsIntoTheCopiesOnly) {
    const std::string audio = mpegSilence(6);
    tree.put("src/song.mp3", audio);
    tree.makeFolder("out");
    Playlist source;
    const int32_t row = addRow(source, "src/song.mp3");
    // The title is changed in the track only, and the file has no tags. A copy that reads back
    // this title can only have got it from the track. The text must fit the track's fixed
    // character array.
    std::strcpy(source.track(row)->title, "Edited Title");
    ExportTracksJob job(site.get(), &application, folder("out"), &source, "Set", true);
    runToEnd(job);
    EXPECT_EQ(tree.read("src/song.mp3"), audio) << "the original keeps its bytes";
    ASSERT_TRUE(tree.exists("out/song.mp3"));
    Track copy;
    copy.setLocation(tree.path("out/song.mp3"));
    ASSERT_EQ(copy.readTags(), 1);
    EXPECT_STREQ(copy.title, "Edited Title");
}

// A tag access whose writes fail.
class FailingTags : public TagAccess {
public:
    bool readId3Tags(Track&, bool) override { return false; }
    // Reports a fault only when the caller passed somewhere to put it. The counter is atomic
    // because the writes happen on the job thread while the test owns the object.
    bool writeId3Tags(const Track&, bool, bool, bool, TagWriteFailure* failure) override {
        ++writes;
        if (failure) failure->fault = TagWriteFault::inUse;
        return false;
    }
    std::atomic<int> writes{0};
};

TEST_F(Id3Installed, WriteTagsWritesMp3AndMarksOtherTypes) {
    tree.put("t/a.wav", "RIFF");
    tree.put("t/b.mp3", mpegSilence(6));
    Track wav;
    wav.setLocation(tree.path("t/a.wav"));
    Track mp3;
    mp3.setLocation(tree.path("t/b.mp3"));
    std::strcpy(mp3.artist, "Written Artist");
    Track nowhere; // no location: passed over
    // The masks start at zero, so all ones afterwards can only come from the job, and a zero shows
    // that the track was left alone.
    wav.changeMask = 0;
    mp3.changeMask = 0;
    // The MP3 comes last, so its tags are written only if neither the WAV nor the track without a
    // location ends the run.
    Track* tracks[] = {&wav, &nowhere, &mp3};
    {
        WriteTagsJob job(site.get(), tracks, 3, &application);
        runToEnd(job);
        EXPECT_TRUE(job.unsupportedType);
        // An unsupported type is not a failed write: the WAV sets its own flag and leaves
        // allWritten true.
        EXPECT_TRUE(job.allWritten);
        EXPECT_EQ(wav.changeMask, 0u);
        EXPECT_EQ(mp3.changeMask, 0xFFFFFFFFu);
        Track check;
        check.setLocation(tree.path("t/b.mp3"));
        ASSERT_EQ(check.readTags(), 1);
        EXPECT_STREQ(check.artist, "Written Artist");
    }
    // Declared ahead of the job, because the global setting holds a plain pointer to it for the
    // whole run.
    FailingTags failing;
    setTagAccess(&failing);
    // The first run left the mask at all ones, so it is set back for the check after the failed
    // write to mean something.
    mp3.changeMask = 0;
    Track* onlyMp3[] = {&mp3};
    WriteTagsJob job(site.get(), onlyMp3, 1, &application);
    runToEnd(job);
    EXPECT_EQ(failing.writes.load(), 1);
    EXPECT_FALSE(job.allWritten);
    EXPECT_FALSE(job.unsupportedType);
    EXPECT_EQ(mp3.changeMask, 0xFFFFFFFFu) << "all ones even when the write failed";
}

TEST_F(CollectionJobsTest, WriteTagsStopsWhenCancelled) {
    tree.put("t/a.mp3", mpegSilence(2));
    tree.put("t/b.mp3", mpegSilence(2));
    Track a;
    a.setLocation(tree.path("t/a.mp3"));
    Track b;
    b.setLocation(tree.path("t/b.mp3"));
    a.changeMask = b.changeMask = 0;
    Track* tracks[] = {&a, &b};
    WriteTagsJob job(site.get(), tracks, 2, &application);
    // Cancelling before the run makes the result independent of thread timing. It also requires
    // that starting the job does not clear the flag.
    job.setCancelled();
    runToEnd(job);
    EXPECT_EQ(a.changeMask, 0u) << "nothing after the cancel";
    EXPECT_EQ(b.changeMask, 0u);
}

// ---------------------------------------------------------------------------------------------------------

// An analysis that reports its percentages and waits, per file, until the test lets it go on.
class SteppedAnalysis : public AnalysisPlayerFactory {
public:
    class Player : public AnalysisPlayer {
    public:
        explicit Player(SteppedAnalysis& owner) : owner_(owner) {}
        bool open() override { return true; }
        void close() override {}
        bool measureSeconds(const std::string&, float&) override { return false; }
        bool analyse(const std::string&, AnalyseListener* listener, TrackAnalysisResult& result) override {
            // Counted before the first report, so a script that waits for the count may still have
            // to advance the dialog before the labels show the file.
            ++owner_.started;
            for (int32_t percent : {0, 50, 100}) {
                // A listener that returns true ends the analysis as not completed. This happens
                // only at a report, so a cancel made during the wait below takes effect at the
                // next percentage.
                if (listener && listener->onPercent(percent)) return false;
                // The wait follows the report: while hold is set, the first file stays at 0
                // percent until the test clears the flag from the GUI thread.
                while (owner_.hold.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            result.stripe.resize(4);
            result.lengthSeconds = 60;
            return true;
        }

    private:
        SteppedAnalysis& owner_;
    };
    // The object makes itself the global factory for its lifetime, so it has to exist before an
    // analysis starts and until the last one has ended.
    SteppedAnalysis() { setAnalysisPlayerFactory(this); }
    ~SteppedAnalysis() { setAnalysisPlayerFactory(nullptr); }
    std::unique_ptr<AnalysisPlayer> makePlayer() override { return std::make_unique<Player>(*this); }
    std::atomic<bool> hold{false};
    std::atomic<int> started{0};
};

class AnalyseTest : public CollectionJobsTest {
protected:
    void SetUp() override {
        CollectionJobsTest::SetUp();
        tree.makeFolder("collection");
        // The stripes folder is global and is derived from the collection file's path; TearDown
        // clears it so that it does not point into a deleted tree.
        ASSERT_TRUE(setStripesFolder(tree.path("collection/collection.qxl")));
        for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
            tree.put(std::string("music/") + name);
            // The rows are added unselected on purpose. A full run still starts three analyses, so
            // the dialog works on the whole list and not on the selection.
            addRow(list, std::string("music/") + name, false);
        }
    }
    void TearDown() override {
        stripesFolder.clear();
        CollectionJobsTest::TearDown();
    }
    static int32_t monitor(AnalyseTracksDialog& d, int32_t id) {
        // The cast to a reference throws if the control is of another type, which fails the test
        // instead of giving a made-up value.
        return dynamic_cast<LevelMonitor&>(*d.form().findControl(id)).value();
    }
    static std::string label(AnalyseTracksDialog& d, int32_t id) {
        return dynamic_cast<Label&>(*d.form().findControl(id)).text();
    }

    Playlist list;
    SteppedAnalysis analysis;
};

TEST_F(AnalyseTest, ProgressIsIntegerMathsOverTheWholeRun) {
    AnalyseTracksDialog dialog(site.get(), &list, &application);
    // On the GUI thread the changes apply at once.
    EXPECT_FALSE(dialog.onTrackProgress(tree.path("music/b.wav"), 1, 3));
    EXPECT_EQ(label(dialog, analyseForm::file), tree.path("music/b.wav").fullPath());
    EXPECT_EQ(label(dialog, analyseForm::count), "2/3");
    EXPECT_EQ(monitor(dialog, analyseForm::total), 33);
    EXPECT_FALSE(dialog.onPercent(50));
    EXPECT_EQ(monitor(dialog, analyseForm::current), 50);
    EXPECT_EQ(monitor(dialog, analyseForm::total), 50) << "(50 + 100) / 3";
    dialog.onCancel();
    // The return value is the only way the analysis learns of the cancel; the same call returned
    // false before it.
    EXPECT_TRUE(dialog.onPercent(60)) << "a cancel stops the analysis at its next report";
}

TEST_F(AnalyseTest, ARunInLiveModeHidesTheMuteSwitchAndUnmutesAtTheEnd) {
    AnalyseTracksDialog dialog(site.get(), &list, &application);
    dialog.hideMute = true;
    // Set before the run, so the first file cannot finish before the script has looked at the
    // form.
    analysis.hold = true;
    DialogScripts scripts(*video);
    scripts.forTitle("Analyse")
        .waitUntil([&] { return analysis.started.load() == 1; }, "the first file")
        .advance(80)
        .call([&](ModalDialog& d) {
            EXPECT_FALSE(dialog.form().findControl(analyseForm::mute)->isVisible());
            EXPECT_FALSE(dialog.form().findControl(analyseForm::muteLabel)->isVisible());
            EXPECT_EQ(label(dialog, analyseForm::count), "1/3");
            EXPECT_EQ(d.view()->contentSize(), (Size{492, 160}));
            // Released only after the checks. The flag stays false from here, so the other two
            // files run through without stopping.
            analysis.hold = false;
        })
        .waitUntil([&] { return !dialog.working(); }, "the work")
        .advance(320);
    dialog.runJob(titled("Analyse"), 0);
    EXPECT_FALSE(dialog.failed);
    EXPECT_EQ(analysis.started.load(), 3);
    // The single false is the unmute at the end; no true before it shows that the run never muted
    // the output.
    EXPECT_EQ(application.mutesSoFar(), (std::vector<bool>{false}));
}

TEST_F(AnalyseTest, CancelWithTheMuteOnUnmutesAtOnceAndClosesWhenTheAnalysisStops) {
    AnalyseTracksDialog dialog(site.get(), &list, &application);
    analysis.hold = true;
    DialogScripts scripts(*video);
    // These steps are only recorded here and are played while runJob shows the dialog, so the
    // captured objects must live until it returns.
    scripts.forTitle("Analyse")
        .waitUntil([&] { return analysis.started.load() == 1; }, "the first file")
        .advance(80)
        .click(analyseForm::mute)
        .call([&](ModalDialog&) { EXPECT_EQ(application.mutesSoFar(), (std::vector<bool>{true})); })
        .click(analyseForm::cancel)
        .advance(640)
        .call([&](ModalDialog& d) {
            EXPECT_EQ(application.mutesSoFar(), (std::vector<bool>{true, false})) << "unmuted at once";
            EXPECT_TRUE(d.isCreated()) << "open until the analysis reports again";
            // The analysis is still waiting after its 0 percent report. Once released it reports
            // 50, is told to stop, and only then can the work end and the dialog close.
            analysis.hold = false;
        })
        .waitUntil([&] { return !dialog.working(); }, "the work")
        .advance(320);
    dialog.runJob(titled("Analyse"), 0);
    EXPECT_TRUE(dialog.cancelled.load());
    // The count would be 2 if the cancel ended only the current file and the run went on to the
    // next.
    EXPECT_EQ(analysis.started.load(), 1) << "no file after the cancel";
}

} // namespace
