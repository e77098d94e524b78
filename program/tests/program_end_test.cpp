// The program's end while a job runs, through the whole program with its main window in a process of its
// own: a new user's first start imports a folder of generated tracks, "analyse" runs over all of them, and
// while its progress window shows, the session ends the program (SIGTERM from this test process) or the
// desktop asks it to quit. The analysis is cancelled as its Cancel button would, everything is stored once,
// no box opens, and the process ends well within its deadline.

#include "app/CxApp.h"
#include "app/tests/support/AppRun.h"

#include "collection/Playlist.h"
#include "engine/testing/ClickTrack.h"
#include "engine/testing/DeckFiles.h"
#include "platform/signals/TermSignal.h"
#include "platform/video/HeadlessVideo.h"
#include "platform/video/VideoBackend.h"
#include "program/window/MainWindow.h"
#include "resources/forms/DialogForms.h"
#include "resources/forms/JobOptionForms.h"
#include "ui/jobs/AnalyseTracksDialog.h"
#include "ui/src/ModalDialog.h"
#include "ui/src/ThreadedDialog.h"
#include "ui/testing/DialogScript.h"
#include "uia/src/GuiCalls.h"
#include "uia/src/MessageLoop.h"
#include "xgl/src/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace dialogforms;

constexpr int trackCount = 40;
constexpr uint32_t trackFrames = 8 * 44100;
// How long the program may take from the request to its end before it counts as hung.
constexpr auto endDeadline = std::chrono::seconds(30);

enum class Ending { SessionEnd, QuitRequest };

void PrintTo(Ending ending, std::ostream* out) {
    *out << (ending == Ending::SessionEnd ? "SIGTERM" : "quit request");
}

std::string trackName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%02d.wav", i);
    return name;
}

// Click tracks at tempi of their own, as 16-bit stereo WAV files in the music folder.
void writeTracks(const AppProfile& profile) {
    profile.tree().makeFolder("music");
    for (int i = 0; i < trackCount; ++i) {
        const std::vector<int16_t> mono = clickTrack(beatFrames(100.0 + i, 40, 2000, 0), trackFrames);
        std::vector<int16_t> stereo(mono.size() * 2);
        for (size_t f = 0; f < mono.size(); ++f)
            stereo[2 * f] = stereo[2 * f + 1] = mono[f];
        writeWav(profile.tree().native("music/" + trackName(i)), stereo);
    }
    profile.writeString("MusicDirectory", profile.tree().folderPath("music").fullPath());
}

platform::HeadlessVideo& headless() {
    return dynamic_cast<platform::HeadlessVideo&>(*platform::videoBackend());
}

bool innermostJobDone() {
    auto& running = ModalDialog::running();
    auto* job = running.empty() ? nullptr : dynamic_cast<ThreadedDialog*>(running.back());
    return job && !job->working();
}

void jobToEnd(DialogScripts& scripts, const std::string& title) {
    scripts.forTitle(title).waitUntil(innermostJobDone, title).advance(400);
}

// The track the analysis window counts ("3/40" gives 3), 0 before it counts this run's tracks.
int countedTrack(ModalDialog& dialog) {
    auto* analysis = dynamic_cast<AnalyseTracksDialog*>(&dialog);
    auto* label = analysis ? dynamic_cast<Label*>(analysis->form().findControl(analyseForm::count)) : nullptr;
    int track = 0;
    int count = 0;
    if (!label || std::sscanf(label->text().c_str(), "%d/%d", &track, &count) != 2 || count != trackCount)
        return 0;
    return track;
}

// The program's run in the child process, as main runs it (the signal watched, the real main window): the
// first start's setup and import, then "analyse" on the whole collection. Once the analysis is on its third
// track the end is asked for: one byte on ready tells the parent, which sends SIGTERM for the session's end;
// a quit request is posted here as the desktop's. Its own checks failing give exit status 1.
int runProgram(const AppProfile& profile, Ending ending, int ready) {
    platform::watchTermSignal();
    installMainWindowMaker();
    {
        AppRun run;
        auto scripts = std::make_unique<DialogScripts>(headless());
        jobToEnd(*scripts, "Loading Track Collection");
        scripts->forTitle("Selvane Caldrix").advance(40).click(messageFirstButton); // Configure now? Yes
        scripts->forTitle("Select Directory...").advance(40).click(inputOk);
        scripts->forTitle("Selvane Caldrix").advance(40).click(messageFirstButton); // Import? Yes
        jobToEnd(*scripts, "Import Directory");
        scripts->forTitle("Analysing Track(s)")
            .waitUntil([] { return countedTrack(*ModalDialog::running().back()) >= 3; }, "the third track")
            .call([&](ModalDialog&) {
                if (ending == Ending::QuitRequest) {
                    platform::VideoEvent quit;
                    quit.type = platform::VideoEventType::Quit;
                    headless().post(quit);
                }
                const char byte = 1;
                EXPECT_EQ(write(ready, &byte, 1), 1);
            })
            .waitUntil(innermostJobDone, "the analysis to stop")
            .advance(400);
        // The store of the collection (titled with the program's name), and nothing else.
        jobToEnd(*scripts, "Selvane Caldrix");
        if (!run.start()) {
            ADD_FAILURE() << "the program did not start";
            return 1;
        }
        CxApp& app = *theApp();
        EXPECT_EQ(app.collection().count(), trackCount);
        app.selectList(ListCollection);
        app.collection().selectAll();
        // The browser's analyse switch, from the program's loop.
        postGuiCall([&app] { app.analyseTracks(); });
        // The program's loop until it quits, with the scripts on watch; they go before the exit takes the
        // window back-end down.
        while (!app.quitRequested())
            if (!app.messageLoop().pumpOnce()) break;
        scripts.reset();
        run.finish();
    }
    // The boxes the program showed, for the parent (none is the rule).
    std::string shown;
    for (const std::string& text : profile.messages())
        shown += text + "\n";
    profile.tree().put("messages.txt", shown);
    return ::testing::Test::HasFailure() ? 1 : 0;
}

// The files below a folder, in all its sub-folders.
int filesBelow(const std::string& folder) {
    std::error_code error;
    int count = 0;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file()) ++count;
    return count;
}

class ProgramEnd : public ::testing::TestWithParam<Ending> {};

TEST_P(ProgramEnd, DuringAJobCancelsItStoresOnceAndEnds) {
    AppProfile profile(true, false);
    writeTracks(profile);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        const int result = runProgram(profile, GetParam(), pipeEnds[1]);
        // Without the exit's clean-up: the profile's folders belong to the parent.
        std::fflush(nullptr);
        std::_Exit(result);
    }
    close(pipeEnds[1]);
    struct Reaped {
        pid_t child;
        bool done = false;
        ~Reaped() {
            if (done) return;
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    } reaped{child};

    // The start with its import comes first.
    pollfd word{pipeEnds[0], POLLIN, 0};
    char byte = 0;
    const bool asked = poll(&word, 1, 180000) == 1 && read(pipeEnds[0], &byte, 1) == 1;
    close(pipeEnds[0]);
    ASSERT_TRUE(asked) << "the program did not get to the analysis";
    const auto askedAt = std::chrono::steady_clock::now();
    if (GetParam() == Ending::SessionEnd) kill(child, SIGTERM);

    int status = -1;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - askedAt < endDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(ended, child) << "the program had not ended " << endDeadline.count() << " s after the request";
    reaped.done = true;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - askedAt).count();
    RecordProperty("SecondsToEnd", std::to_string(seconds));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the program's run failed its checks (see above)";

    EXPECT_EQ(profile.tree().read("messages.txt"), "");
    // Every imported track is in the stored collection; the analysis stopped early (one stripe a track).
    const std::string stored = profile.tree().read("Selvane/collection.qxl");
    std::string missing;
    for (int i = 0; i < trackCount; ++i)
        if (stored.find("FILE=\"" + trackName(i) + "\"") == std::string::npos) missing += " " + trackName(i);
    EXPECT_EQ(missing, "") << "tracks missing from collection.qxl";
    const int analysed = filesBelow(profile.tree().native("Selvane/Stripes"));
    EXPECT_GE(analysed, 2);
    EXPECT_LT(analysed, trackCount);
    const std::vector<std::string> lines = profile.logLines();
    for (const char* step :
         {"deinit: storing collection", "deinit: storing last.qxl", "deinit: storing cases"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), step), 1) << step;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "the session asked the program to end"),
              GetParam() == Ending::SessionEnd ? 1 : 0);
    EXPECT_NE(profile.logText().find("<<< LOG CLOSE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Requests, ProgramEnd, ::testing::Values(Ending::SessionEnd, Ending::QuitRequest),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                             return info.param == Ending::SessionEnd ? "SessionsEndSignal" : "QuitRequest";
                         });

} // namespace
