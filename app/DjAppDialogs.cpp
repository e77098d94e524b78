// The application's dialog and job commands on decks, tracks and the collection: each builds its dialog or
// job on its own stack, owned by the main window's dialog site, titles it, runs it, reads the result back
// and destroys it on every path. GUI thread; the jobs' work runs on their job thread meanwhile.

#include "app/DjApp.h"

#include "app/AppDialogLinks.h"
#include "app/AppDialogOwner.h"
#include "app/AppFileTypes.h"
#include "app/LogFile.h"

#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/analysis/TrackAnalysis.h"
#include "engine/EngineCore.h"
#include "engine/deck/DeckPlayer.h"
#include "ui/dialogs/DialogCommands.h"
#include "ui/jobs/AnalyseTracksDialog.h"
#include "ui/jobs/BpmDeck.h"
#include "ui/jobs/BpmEditDialog.h"
#include "ui/jobs/CollectionJobs.h"
#include "ui/jobs/JobOptionDialogs.h"
#include "uia/src/WindowSpec.h"

namespace {

// analyseTracks compares the message box's answer with these two values; anything else counts as a
// cancel and starts no job.
constexpr int32_t answerYes = 2;
constexpr int32_t answerNo = 3;
constexpr int32_t buttonsYesNoCancel = 3;
constexpr int32_t terminalModeMessage = 13110;

WindowSpec titled(const char* title) {
    WindowSpec spec;
    spec.setTitle(title);
    return spec;
}

// Lends out the addresses of the collection's own sets and copies nothing, so the collection must
// stay in place for as long as a dialog holds the result.
BrowseSets browseSetsOf(Playlist& collection) {
    BrowseSets sets;
    sets.artists = &collection.artists;
    sets.albums = &collection.albums;
    sets.labels = &collection.labels;
    sets.genres = &collection.genres;
    return sets;
}

} // namespace

int32_t AppJobLink::showMessage(const std::string& text, int32_t buttonSet) {
    return app_.showMessage(text, buttonSet, 0, false);
}

void AppJobLink::setMuted(bool on) {
    app_.setMuted(on);
}

FileTypeGroup AppJobLink::trackFileGroup() {
    return appFileTypes.trackGroup;
}

// The vector is copied because the app's method takes a plain Track** and a const vector cannot
// give one. Only the pointers are copied, so the writing works on the caller's own tracks.
bool AppTrackEditLink::writeTagsWithProgress(const std::vector<Track*>& tracks) {
    std::vector<Track*> list = tracks;
    return app_.writeTagsWithProgress(list.data(), static_cast<int32_t>(list.size()));
}

bool AppTrackEditLink::chooseTrackFile(Path& file, Window* parent) {
    return app_.chooseTrackFile(file, parent);
}

void DjApp::showAbout(bool secondPage) {
    AppDialogOwner owner(*this);
    runAbout(owner.site(), secondPage,
             [this](int32_t stringId, bool localFile) { openWebLink(stringId, localFile); });
}

int32_t DjApp::showResetDialog() {
    AppDialogOwner owner(*this);
    return runReset(owner.site());
}

void DjApp::editBpm(int32_t deck) {
    // Deck 0 is A and any other number is taken as B, so the index given to the engine is 0 or 1
    // whatever the caller passes.
    const int32_t index = deck == 0 ? 0 : 1;
    DeckPlayer& player = engineCore().deck(index);
    // Declared before the dialog that is given it, so it is destroyed after the dialog.
    DeckPlayerBpmDeck bpmDeck(player, engineCore(), index);
    AppDialogOwner owner(*this);
    BpmEditDialog dialog(owner.site(), bpmDeck, index);
    // The deck's present BPM, quality and range are handed over before the run, while they still
    // hold the values from before any edit.
    dialog.savedBpm = player.effectiveBpm();
    dialog.savedQuality = player.bpmQuality();
    dialog.savedRangeMode = player.bpmRangeMode();
    dialog.savedRangeBase = player.bpmRangeBase();
    player.resetTapTempo();
    const int32_t result = dialog.run(titled(index == 0 ? "Edit BPM Deck A" : "Edit BPM Deck B"), 0);
    // Tap tempo is reset on both sides of the run. This second reset comes before the result is
    // looked at, so a cancelled dialog gets it too.
    player.resetTapTempo();
    if (result == 1) storeDeckState(index, false, true);
}

// Both references carry values in and out: the dialog works on the caller's pattern and search
// scope directly. False means the search was not accepted.
bool DjApp::openTrackSearch(Track& pattern, bool& searchCollection) {
    AppTrackEditLink host(*this);
    AppDialogOwner owner(*this);
    if (!runTrackSearch(owner.site(), host, pattern, searchCollection, browseSetsOf(collection())))
        return false;
    // The dialog was lent the browse sets, so they are rebuilt once it is accepted; after a cancel
    // they are left as they stand.
    collection().rebuildBrowseSets();
    return true;
}

bool DjApp::editTracks(const std::vector<Track*>& tracks, bool writeTagsOnOk) {
    AppTrackEditLink host(*this);
    AppDialogOwner owner(*this);
    if (!runTrackEdit(owner.site(), host, tracks, writeTagsOnOk, browseSetsOf(collection()))) return false;
    collection().rebuildBrowseSets();
    return true;
}

// Returns true only for a complete success. Each failure has already been shown to the user when
// this returns, so a caller need not report it again.
bool DjApp::writeTagsWithProgress(Track** tracks, int32_t count) {
    if (terminalMode) {
        showMessageById(terminalModeMessage, 0, true);
        return false;
    }
    // The link and the owner come before the job because the job is given both; destruction runs
    // in reverse, so the job goes first.
    AppJobLink link(*this);
    AppDialogOwner owner(*this);
    WriteTagsJob job(owner.site(), tracks, count, &link);
    job.runJob(titled("Writing ID3 Tags"), 0);
    // Both conditions count: a run that reports everything written but met an unsupported file
    // type still ends in the failure message.
    if (job.allWritten && !job.unsupportedType) return true;
    reportTagWriteFailure(job.notWritten, job.unsupportedType);
    return false;
}

void DjApp::analyseTracks() {
    Playlist* list = currentList();
    if (!list) return;
    bool reanalyse = false;
    // A first pass over the list that only decides whether to ask the question; the analysis
    // itself is done by the job further down.
    if (analysePlaylist(*list, nullptr, false, true)) {
        const int32_t answer = showMessage(
            "Some of the selected tracks have already been analysed.\n\n Reanalyse these tracks ?",
            buttonsYesNoCancel, 0, false);
        // Yes and No both go on to the job and differ only in the reanalyse flag. Cancel leaves
        // before any job is built.
        if (answer != answerYes && answer != answerNo) return;
        reanalyse = answer == answerYes;
    }
    AppJobLink link(*this);
    AppDialogOwner owner(*this);
    AnalyseTracksDialog job(owner.site(), list, &link);
    job.hideMute = liveMode;
    job.reanalyse = reanalyse;
    job.runJob(titled("Analysing Track(s)"), 0);
    // The cause for each single file goes to the log, as the summary shown afterwards names only a
    // few files and gives no cause for a waveform overview.
    for (const FailedStripeWrite& failed : job.report.stripesNotStored)
        logLine("analysis: the waveform overview of " + failed.file + " was not stored: " + failed.cause);
    for (const FailedTagWrite& failed : job.report.tagsNotWritten)
        logLine("analysis: ID3 tags not written to " + failed.file + ": " + failed.failure.detail);
    const std::string summary = analysisSummary(job.failed, job.report);
    if (!summary.empty()) showMessage(summary, 0, 0, false);
}

namespace {

constexpr const char* tagsHead = "Not all ID3 tag(s) have been written.";
constexpr const char* tagsLocked = "- Please make sure that the files are not write-protected or in use";

// A file's name without its folder.
std::string shownFileName(const std::string& file) {
    Path path(file.c_str());
    const std::string name = path.name() + path.extension();
    // A path that yields no name is shown whole, so the message never has a blank entry for a
    // file.
    return name.empty() ? file : name;
}

// The names, the first few and how many more.
std::string namedFiles(const std::vector<std::string>& names) {
    // With five names the text is "a, b, c and 2 more"; with exactly three it is "a, b, c" and no
    // count is added. An empty list gives an empty string.
    constexpr size_t named = 3;
    std::string text;
    for (size_t i = 0; i < names.size() && i < named; ++i)
        text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > named) text += " and " + std::to_string(names.size() - named) + " more";
    return text;
}

// Why a file's tags were not written, in a few words; empty when the writer gave no reason.
std::string tagFaultWords(TagWriteFault fault) {
    switch (fault) {
    case TagWriteFault::notFound:
        return "not found";
    case TagWriteFault::cannotOpen:
        return "cannot be opened";
    case TagWriteFault::inUse:
        return "in use";
    case TagWriteFault::notCopied:
        return "cannot be copied";
    case TagWriteFault::notReplaced:
        return "cannot be replaced";
    case TagWriteFault::version22Tag:
        return "ID3v2.2 tag, not rewritten";
    case TagWriteFault::version24Tag:
        return "ID3v2.4 tag, not rewritten";
    case TagWriteFault::damagedTag:
        return "damaged ID3v2 tag, not rewritten";
    case TagWriteFault::unusualTag:
        return "ID3v2 tag of a kind not rewritten";
    case TagWriteFault::cueName:
        return "a cue point name holds \"|\"";
    case TagWriteFault::notWritten:
        return "write failed";
    // Leaves the switch for the empty return below, which makes notWrittenLine drop the brackets.
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added fault.
    case TagWriteFault::unknown:
        break;
    }
    return {};
}

// "ID3 tags not written: " and the files, each with its reason.
std::string notWrittenLine(const std::vector<FailedTagWrite>& notWritten) {
    std::vector<std::string> names;
    for (const FailedTagWrite& failed : notWritten) {
        const std::string words = tagFaultWords(failed.failure.fault);
        names.push_back(shownFileName(failed.file) + (words.empty() ? "" : " (" + words + ")"));
    }
    return "ID3 tags not written: " + namedFiles(names);
}

// One such fault is enough to bring in the advice about write-protected files. An empty list gives
// false.
bool anyFileAccessFault(const std::vector<FailedTagWrite>& notWritten) {
    for (const FailedTagWrite& failed : notWritten)
        if (isFileAccessFault(failed.failure.fault)) return true;
    return false;
}

} // namespace

// Builds up to three parts: tracks not analysed, tags not written, overviews not stored. Each part
// puts a line break before itself only if text is already there. An empty result means nothing
// went wrong, and analyseTracks then shows no box.
std::string analysisSummary(bool failed, const AnalysisReport& report) {
    std::string text;
    // The job can fail without naming a file; then the general sentence stands alone, without the
    // "Not analysed" line.
    if (failed || !report.notAnalysed.empty()) {
        text = "Not all tracks have been analysed.\n- Please make sure the tracks are accesible and valid "
               "audio files";
        std::vector<std::string> names;
        for (const std::string& file : report.notAnalysed)
            names.push_back(shownFileName(file));
        if (!names.empty()) text += "\nNot analysed: " + namedFiles(names);
    }
    if (!report.tagsNotWritten.empty()) {
        // The tag heading and its advice appear only when tags are the first trouble. After an
        // analysis failure just the line with the file names is added.
        if (text.empty()) {
            text = tagsHead;
            if (anyFileAccessFault(report.tagsNotWritten)) text += std::string("\n") + tagsLocked;
        }
        text += "\n" + notWrittenLine(report.tagsNotWritten);
    }
    if (!report.stripesNotStored.empty())
        text += (text.empty() ? "" : "\n") + std::string("The waveform overviews could not be stored in ") +
                report.stripeFolder;
    return text;
}

// Unlike analysisSummary, this always starts with the heading, even for an empty list, and ends
// every line with a line break.
std::string tagWriteFailureText(const std::vector<FailedTagWrite>& notWritten, bool unsupportedType) {
    std::string text = std::string(tagsHead) + "\n";
    if (unsupportedType) text += "- Not all audio file types support ID3 Tags\n";
    if (anyFileAccessFault(notWritten)) text += std::string(tagsLocked) + "\n";
    if (!notWritten.empty()) text += notWrittenLine(notWritten) + "\n";
    return text;
}

// Only asks for the options and imports nothing itself. The arguments preset the dialog and are
// written back on OK alone, so a cancel leaves the caller's choices untouched.
bool DjApp::importToCollection(bool& includeSubfolders, bool& analyse, bool& overwrite) {
    AppDialogOwner owner(*this);
    ImportOptionsDialog dialog(owner.site());
    dialog.includeSubfolders = includeSubfolders;
    dialog.analyse = analyse;
    dialog.overwrite = overwrite;
    if (dialog.run(titled("Collection Import"), 0) != 1) return false;
    includeSubfolders = dialog.includeSubfolders;
    analyse = dialog.analyse;
    overwrite = dialog.overwrite;
    return true;
}

// Two steps under one owner: the options dialog, then the job. Returns 0 when the options are
// cancelled, otherwise whatever the job's run returns.
int32_t DjApp::exportTracks(Path& destination, Playlist* source, const char* title) {
    AppDialogOwner owner(*this);
    ExportOptionsDialog options(owner.site());
    options.writeTags = true;
    options.destination = destination;
    // A null title leaves the dialog's own starting value in place.
    if (title) options.title = title;
    if (options.run(titled("Exporting Tracks"), 0) != 1) return 0;
    // Handed back before the job runs, so the caller keeps the chosen folder even if the export
    // then fails.
    destination = options.destination;
    AppJobLink link(*this);
    ExportTracksJob job(owner.site(), &link, options.destination, source, options.title, options.writeTags);
    return job.runJob(titled("Exporting Tracks..."), 0);
}
