#include "support/AppRun.h"

#include "app/CxApp.h"
#include "app/LogFile.h"
#include "app/PlatterboxWait.h"
#include "app/PrelistenDevice.h"

#include "ab/src/AudioClient.h"
#include "ab/src/DeviceFunctions.h"
#include "ab/src/DeviceManager.h"
#include "ab/src/sim/SimAudioDevice.h"
#include "ab/src/sim/SimAudioSystem.h"
#include "engine/turntable/PlatterboxHardwareIds.h"
#include "engine/turntable/PlatterboxHost.h"
#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/Thread.h"
#include "platform/instance/InstanceBlock.h"
#include "platform/usb/SimUsbBus.h"
#include "platform/video/HeadlessVideo.h"
#include "platform/video/VideoBackend.h"
#include "resources/forms/CaldrixMonitorForm.h"
#include "ui/src/CaldrixMonitorDialog.h"
#include "ui/testing/DialogScript.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/Window.h"
#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"
#include "xgl/src/List.h"
#include "xgl/src/ResourceProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const std::vector<std::string> storingLines = {"deinit: muting audio",     "deinit: unloading decks",
                                               "deinit: storing profile",  "deinit: storing SCX.ksv",
                                               "deinit: storing last.qxl", "deinit: storing collection",
                                               "deinit: storing cases",    "deinit: storing playlists"};
const std::vector<std::string> shutDownLines = {"deinit: shutdown audio engine",
                                                "deinit: destroying windows",
                                                "deinit: Platterbox-A",
                                                "deinit: Platterbox-B",
                                                "deinit: pre-listen device",
                                                "deinit: release audio sections",
                                                "deinit: clean up"};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The log of one run with its time stamps taken out: the open line, the steps, the close line.
std::vector<std::string> withoutStamps(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.rfind(">>> LOG OPEN, ", 0) == 0)
            out.push_back(">>> LOG OPEN");
        else if (line.rfind("<<< LOG CLOSE, ", 0) == 0)
            out.push_back("<<< LOG CLOSE");
        else
            out.push_back(line);
    }
    return out;
}

std::vector<std::string> oneRun(const std::vector<std::string>& steps) {
    return concat({{"", ">>> LOG OPEN", ""}, steps, {"", "<<< LOG CLOSE", ""}});
}

TEST(ApplicationRun, StartsQuitsAndLogsItsStepsInOrder) {
    AppProfile profile;
    {
        AppRun run;
        EXPECT_EQ(theApp(), nullptr);
        ASSERT_TRUE(run.start());
        CxApp* app = theApp();
        ASSERT_NE(app, nullptr);
        EXPECT_TRUE(app->isOpened());
        EXPECT_TRUE(app->isStarted());
        EXPECT_TRUE(app->isRunning());
        EXPECT_TRUE(app->instanceBlock().isCreated());
        EXPECT_EQ(app->instanceBlock().view()[0], 0);
        EXPECT_STREQ(app->name(), "Selvane Caldrix");
        EXPECT_TRUE(app->appWindow()->frame().isVisible());
        // Forms can be read: every control kind of the toolkit and of the program is known, and forms update
        // per layer.
        for (const char* kind :
             {"Switch", "Selector", "List", "Tree View", "LevelMonitor", "ShadeArea", "Label", "TextEdit",
              "ValueEdit", "Scope", "Selvane.WaveDisplay", "Selvane.MarkerDisplay", "Selvane.ResizeArea"})
            EXPECT_TRUE(isControlKindRegistered(kind)) << kind;
        EXPECT_EQ(defaultFormUpdateMode, 2);
        // The pictures and text styles every form takes come from the program's picture and font maps.
        EXPECT_TRUE(app->resourceProvider().isInitialised());
        EXPECT_NE(app->resourceProvider().pictureManager(), nullptr);
        EXPECT_NE(app->resourceProvider().fontManager(), nullptr);
        run.closeWindowAndFinish();
        EXPECT_EQ(theApp(), nullptr);
        EXPECT_EQ(run.entry().outcome(), AppEntry::Outcome::Opened);
    }
    EXPECT_EQ(withoutStamps(profile.logLines()),
              oneRun(concat({{"init: set stripe dir"}, storingLines, shutDownLines})));
    int32_t runs = 0;
    EXPECT_TRUE(profile.readInt("Run", runs));
    EXPECT_EQ(runs, 1);
    std::string installDir;
    EXPECT_TRUE(profile.readString("InstallDir", installDir));
    EXPECT_FALSE(installDir.empty());
    EXPECT_TRUE(profile.messages().empty());

    // The next start reads what the first one wrote and appends to the same log.
    {
        AppRun run;
        ASSERT_TRUE(run.start());
        run.closeWindowAndFinish();
    }
    EXPECT_TRUE(profile.readInt("Run", runs));
    EXPECT_EQ(runs, 2);
    std::vector<std::string> one = oneRun(concat({{"init: set stripe dir"}, storingLines, shutDownLines}));
    EXPECT_EQ(withoutStamps(profile.logLines()), concat({one, one}));
}

TEST(ApplicationRun, LiveModeRefusesTheQuitUntilItIsForced) {
    AppProfile profile;
    AppRun run;
    ASSERT_TRUE(run.start());
    CxApp* app = theApp();
    app->liveMode = true;
    app->requestQuit(false);
    EXPECT_TRUE(app->isStarted());
    EXPECT_FALSE(app->quitRequested());
    uint32_t unused = 0;
    EXPECT_FALSE(profile.readUInt("FontSize", unused));

    app->requestQuit(true);
    EXPECT_FALSE(app->isStarted());
    EXPECT_TRUE(app->quitRequested());
    EXPECT_TRUE(profile.readUInt("FontSize", unused));
    run.finish();
    // Stored once, by the quit; the shut-down found nothing left to store.
    std::vector<std::string> lines = profile.logLines();
    for (const std::string& step : storingLines)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), step), 1) << step;
}

TEST(ApplicationRun, AStripeFolderThatCannotBeMadeEndsTheStartAndStoresNothing) {
    AppProfile profile;
    profile.tree().put("Selvane/Stripes", "a plain file where the folder belongs");
    std::string collectionFolder;
    ASSERT_TRUE(profile.readString("CollectionDirectory", collectionFolder));
    {
        AppRun run;
        EXPECT_FALSE(run.start());
        EXPECT_EQ(run.entry().outcome(), AppEntry::Outcome::OpenFailed);
        // The framework closed the module that failed to open and keeps it registered; the program's exit
        // closes it again, and so may anyone else: the shut-down runs once.
        ASSERT_NE(theApp(), nullptr);
        theApp()->close();
        theApp()->close();
        run.finish();
        EXPECT_EQ(theApp(), nullptr);
    }
    std::string error = "Error resolving the stripe directory (" + collectionFolder + ").";
    ASSERT_EQ(profile.messages().size(), 1u);
    EXPECT_EQ(profile.messages()[0], error);
    EXPECT_EQ(withoutStamps(profile.logLines()),
              oneRun(concat({{"init: set stripe dir", error}, shutDownLines})));
    uint32_t unused = 0;
    EXPECT_FALSE(profile.readUInt("FontSize", unused));
    int32_t runs = 0;
    EXPECT_FALSE(profile.readInt("Run", runs));
}

// A general library that cannot start (here: its threads are taken already) ends the start-up with a message,
// before anything is opened or written; the exit after it stops what did start, and the next start works.
TEST(ApplicationRun, AGeneralLibraryThatCannotStartEndsTheStartWithAMessage) {
    AppProfile profile;
    ASSERT_TRUE(initThreads());
    {
        AppRun run;
        EXPECT_FALSE(run.start());
        EXPECT_EQ(run.entry().outcome(), AppEntry::Outcome::LibraryFailed);
        EXPECT_EQ(theApp(), nullptr);
        run.finish();
    }
    EXPECT_FALSE(gpInitialised());
    ASSERT_EQ(profile.messages().size(), 1u);
    EXPECT_NE(profile.messages()[0].find("general library did not start"), std::string::npos);
    EXPECT_FALSE(profile.tree().exists("Selvane/SelvaneCX.log"));
    uint32_t unused = 0;
    EXPECT_FALSE(profile.readUInt("FontSize", unused));

    AppRun again;
    ASSERT_TRUE(again.start());
    again.closeWindowAndFinish();
    EXPECT_TRUE(profile.readUInt("FontSize", unused));
}

TEST(ApplicationRun, ASecondStartInTheSameSessionEndsAtOnceWithoutALog) {
    AppProfile profile;
    std::string folder;
    ASSERT_TRUE(platform::instanceFolder(folder));
    EXPECT_EQ(folder.rfind(profile.runtimeFolder(), 0), 0u);
    platform::InstanceBlock running;
    ASSERT_EQ(running.create(folder, CxApp::instanceBlockName, CxApp::instanceBlockSize),
              platform::InstanceBlockResult::Created);
    running.view()[0] = 1; // a request the running program has not taken yet
    {
        AppRun run;
        EXPECT_FALSE(run.start());
        EXPECT_EQ(run.entry().outcome(), AppEntry::Outcome::SecondInstance);
        EXPECT_FALSE(isLogOpen());
        run.finish();
    }
    EXPECT_FALSE(profile.tree().exists("Selvane/SelvaneCX.log"));
    EXPECT_EQ(running.view()[0], 1);
    std::string unused;
    EXPECT_FALSE(profile.readString("InstallDir", unused));
    EXPECT_TRUE(profile.messages().empty());
}

// A program that died holding the block (killed outright, with a request half taken) leaves its file
// behind but no lock: the next start takes the block and begins with no request waiting.
TEST(ApplicationRun, AStartAfterACrashedRunIsNotHeldBack) {
    AppProfile profile;
    std::string folder;
    ASSERT_TRUE(platform::instanceFolder(folder));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::InstanceBlock block;
        if (block.create(folder, CxApp::instanceBlockName, CxApp::instanceBlockSize) !=
            platform::InstanceBlockResult::Created)
            _exit(1);
        block.view()[0] = 2;
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not take the block";

    AppRun run;
    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.entry().outcome(), AppEntry::Outcome::Opened);
    EXPECT_TRUE(theApp()->instanceBlock().isCreated());
    EXPECT_EQ(theApp()->instanceBlock().view()[0], 0);
    run.closeWindowAndFinish();
}

// The program itself, started as a second process while this one runs: it ends at once, with success, and
// leaves the running program's files alone.
TEST(ApplicationRun, TheProgramStartedAgainLeavesTheRunningOneAlone) {
    AppProfile profile;
    AppRun run;
    ASSERT_TRUE(run.start());
    std::string logBefore = profile.logText();

    const char* argv[] = {SELVANECX_PROGRAM, nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, SELVANECX_PROGRAM, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the second start did not end";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(profile.logText(), logBefore);
    EXPECT_EQ(theApp()->instanceBlock().view()[0], 0);
    EXPECT_TRUE(theApp()->isStarted());
    run.closeWindowAndFinish();
}

// The program as a child process of this test, and its end within a minute (killed otherwise).
class ProgramProcess {
public:
    ProgramProcess() {
        const char* argv[] = {SELVANECX_PROGRAM, nullptr};
        started_ =
            posix_spawn(&child_, SELVANECX_PROGRAM, nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
    }
    ~ProgramProcess() {
        if (started_ && !ended_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }
    bool started() const { return started_; }
    void signal(int number) { kill(child_, number); }
    // False when it did not end in time.
    bool waitForEnd(int& status) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        pid_t ended = 0;
        while ((ended = waitpid(child_, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ended_ = ended == child_;
        return ended_;
    }

private:
    pid_t child_ = 0;
    bool started_ = false;
    bool ended_ = false;
};

// Polls (real time, up to a minute) until ready holds.
bool eventually(const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// SIGTERM, as a desktop sends at log-out, ends the program from the start-up's folder question, which asks
// again and again for a stored playlists folder that was deleted (nothing is loaded, so nothing is stored).
TEST(ApplicationRun, TheSessionsEndSignalEndsTheFolderQuestion) {
    AppProfile profile;
    profile.writeString("PlaylistsDirectory", profile.tree().folderPath("deleted-lists").fullPath());
    ProgramProcess program;
    ASSERT_TRUE(program.started());
    // The open wrote this just before it asks for the folders.
    std::string installed;
    ASSERT_TRUE(eventually([&] { return profile.readString("InstallDir", installed); }));
    program.signal(SIGTERM);
    int status = -1;
    ASSERT_TRUE(program.waitForEnd(status)) << "SIGTERM did not end the question";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by the program";
    EXPECT_FALSE(profile.tree().exists("Selvane/collection.qxl"));
}

// SIGTERM on a running program: the shut-down stores what a quit stores and closes the log.
TEST(ApplicationRun, TheSessionsEndSignalStoresWhatAQuitStores) {
    AppProfile profile;
    ProgramProcess program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(
        eventually([&] { return profile.logText().find("init: set stripe dir") != std::string::npos; }));
    program.signal(SIGTERM);
    int status = -1;
    ASSERT_TRUE(program.waitForEnd(status)) << "SIGTERM did not end the program";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string log = profile.logText();
    for (const char* line : {"the session asked the program to end", "deinit: storing collection",
                             "deinit: storing last.qxl", "deinit: storing cases", "<<< LOG CLOSE"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_TRUE(profile.tree().exists("Selvane/collection.qxl"));
}

// The program where there is no screen to open its window on: one line that says so, a failure, no crash,
// and nothing written.
TEST(ApplicationRun, WithoutADisplayTheProgramSaysSoInOneLine) {
    AppProfile profile;
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SELVANECX_VIDEO="})
            if (variable.rfind(name, 0) == 0) variable.clear();
        if (!variable.empty()) variables.push_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::string errors = profile.tree().native("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char* argv[] = {SELVANECX_PROGRAM, nullptr};
    pid_t child = 0;
    ASSERT_EQ(
        posix_spawn(&child, SELVANECX_PROGRAM, &actions, nullptr, const_cast<char**>(argv), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string text = profile.tree().read("stderr.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("No display"), std::string::npos) << text;
    EXPECT_FALSE(profile.tree().exists("Selvane/SelvaneCX.log"));
}

TEST(ApplicationRun, TheSmallFullScreenSwitchOnTheCommandLineIsStored) {
    AppProfile profile;
    const char* argv[] = {"SelvaneCX", "-1024x768"};
    setProcessCommandLine(2, argv);
    {
        AppRun run;
        ASSERT_TRUE(run.start());
        EXPECT_EQ(theApp()->fullscreenMode, 1u);
        run.closeWindowAndFinish();
    }
    setProcessCommandLine(0, nullptr);
    uint32_t mode = 0;
    EXPECT_TRUE(profile.readUInt("FullscreenMode", mode));
    EXPECT_EQ(mode, 1u);
}

TEST(ApplicationRun, AFirstStartMakesTheDefaultCollectionFolder) {
    AppProfile profile(false);
    std::string personal;
    {
        AppRun run;
        ASSERT_TRUE(run.start());
        CxApp* app = theApp();
        ASSERT_TRUE(app->personalFolder(personal));
        EXPECT_EQ(app->collectionFolder.fullPath(), personal + "\\Selvane\\");
        EXPECT_TRUE(folderExists(app->collectionFolder));
        run.closeWindowAndFinish();
    }
    Path log;
    log.setFolder(personal + "\\Selvane\\");
    log.setFileName("SelvaneCX.log");
    EXPECT_TRUE(fileExists(log));
    // Where the first start put it: below the home folder of this profile.
    EXPECT_EQ(toNative(log).rfind(profile.tree().native("home"), 0), 0u);
}

TEST(ApplicationRun, TextsComeFromTheProgramsStringTable) {
    AppProfile profile;
    AppRun run;
    ASSERT_TRUE(run.start());
    std::string text = "left over";
    EXPECT_TRUE(theApp()->loadString(13109, text));
    EXPECT_EQ(text, "Changes will not be stored in Terminal Mode !");
    EXPECT_TRUE(theApp()->loadString(4, text));
    EXPECT_EQ(text, "");
    run.closeWindowAndFinish();
}

TEST(ApplicationRun, MinimizeTakesTheMainWindowOffTheScreen) {
    AppProfile profile;
    AppRun run;
    ASSERT_TRUE(run.start());
    EXPECT_FALSE(theApp()->appWindow()->frame().isMinimized());
    theApp()->minimize();
    EXPECT_TRUE(theApp()->appWindow()->frame().isMinimized());
    run.closeWindowAndFinish();
}

TEST(ApplicationRun, TheApplicationIsReachableOnlyWhileItIsRegistered) {
    AppProfile profile;
    AppRun run;
    EXPECT_EQ(theApp(), nullptr);
    ASSERT_TRUE(run.start());
    EXPECT_EQ(theApp(), run.entry().mainModule());
    run.closeWindowAndFinish();
    EXPECT_EQ(theApp(), nullptr);
    EXPECT_EQ(run.entry().mainModule(), nullptr);
}

// A pre-listen client that counts the blocks it is asked to fill; silence.
class CountingClient : public AudioClient {
public:
    void process(float* const*, float* const* outputs, int, int outCount, int frames) override {
        for (int channel = 0; channel < outCount; ++channel)
            if (outputs[channel]) std::fill(outputs[channel], outputs[channel] + frames, 0.0f);
        blocks.fetch_add(1);
    }
    bool supportsSampleRate(float rate) override { return rate == 44100.0f; }
    void getInputChannelName(int, std::string&) override {}
    void getOutputChannelName(int, std::string&) override {}
    int inputChannelCount() override { return 0; }
    int outputChannelCount() override { return 2; }
    void sampleRateChanged(float) override {}

    std::atomic<int> blocks{0};
};

class PrelistenApp : public CxApp {
public:
    PrelistenApp() { prelisten_ = std::make_unique<CountingClient>(); }
    CountingClient& client() { return static_cast<CountingClient&>(*prelisten_); }
};

class PrelistenEntry : public AppEntry {
protected:
    CxApp* makeApplication() override { return new PrelistenApp; }
};

SimAudioDeviceSpec card(const std::string& name, int32_t type) {
    SimAudioDeviceSpec spec;
    spec.name = name;
    spec.driverType = type;
    spec.rates = {44100, 48000};
    return spec;
}

class PrelistenRun : public ::testing::Test {
protected:
    void SetUp() override { SimAudioSystem::instance().setPacing(SimPacing::OnCommand); }
    void TearDown() override { SimAudioSystem::instance().reset(); }
};

// The pre-listen output opens on the main window, plays on the first "DS " device of the list, and is closed
// at the shut-down's own step; without such a device the program runs on without pre-listening.
TEST_F(PrelistenRun, ThePreviewPlaysOnTheFirstDirectSoundDeviceOnly) {
    struct Case {
        std::vector<SimAudioDeviceSpec> devices;
        const char* expected; // the device opened, null for none
    };
    const Case cases[] = {
        {{card("MME Card", DriverTypeMultiMedia), card("DS Card", DriverTypeDirectSound)}, "DS Card"},
        {{card("DS First", DriverTypeDirectSound), card("DS Second", DriverTypeDirectSound)}, "DS First"},
        {{card("MME Card", DriverTypeMultiMedia)}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "none");
        SimAudioSystem::instance().setDevices(c.devices);
        AppProfile profile;
        AppRun run(std::make_unique<PrelistenEntry>());
        ASSERT_TRUE(run.start());
        auto* app = static_cast<PrelistenApp*>(theApp());
        AudioEngine* engine = app->prelistenOutput()->engine();
        ASSERT_NE(engine, nullptr);
        EXPECT_TRUE(engine->isOpen());
        EXPECT_EQ(app->prelistenOpen, c.expected != nullptr);
        for (const SimAudioDeviceSpec& spec : c.devices) {
            SimAudioDevice* device = SimAudioSystem::instance().findDevice(spec.name);
            ASSERT_NE(device, nullptr);
            bool chosen = c.expected && spec.name == c.expected;
            EXPECT_EQ(device->isAcquired(), chosen) << spec.name;
            EXPECT_EQ(device->isPrimed(), chosen) << spec.name;
            if (!chosen) continue;
            DeviceHandle current = engine->currentAudioDevice();
            std::string name;
            ASSERT_EQ(engine->getDeviceName(current, name), AbOk);
            EXPECT_EQ(name, c.expected);
            EXPECT_EQ(engine->getLatency(current), prelistenLatencyMs);
            EXPECT_EQ(engine->channelPort(true, 0), 0);
            EXPECT_EQ(engine->channelPort(true, 1), 1);
            EXPECT_EQ(device->runBlocks(3), 3);
            EXPECT_GT(app->client().blocks.load(), 0);
        }
        run.closeWindowAndFinish();
        // The pre-listen engine was the last of the process: the device layer is gone with it.
        EXPECT_EQ(abDeviceManager(), nullptr);
        EXPECT_EQ(withoutStamps(profile.logLines()),
                  oneRun(concat({{"init: set stripe dir"}, storingLines, shutDownLines})));
    }
}

// Only the first audio start opens the devices; later ones (a changed input choice) take the new inputs and
// leave the device as it plays. The device is found again when asked directly.
TEST_F(PrelistenRun, ALaterAudioStartLeavesThePlayingDeviceAlone) {
    SimAudioSystem::instance().setDevices({card("DS Card", DriverTypeDirectSound)});
    AppProfile profile;
    AppRun run(std::make_unique<PrelistenEntry>());
    ASSERT_TRUE(run.start());
    auto* app = static_cast<PrelistenApp*>(theApp());
    SimAudioDevice* device = SimAudioSystem::instance().findDevice("DS Card");
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(app->startAudio(false, true));
    EXPECT_EQ(app->singleInputDeck(), 1);
    EXPECT_TRUE(device->isPrimed());

    // Asked again, the device is stopped and closed first, then opened anew (here without streaming).
    AudioEngine& engine = *app->prelistenOutput()->engine();
    EXPECT_TRUE(openPrelistenDevice(engine, false));
    EXPECT_TRUE(device->isAcquired());
    EXPECT_FALSE(device->isPrimed());
    run.closeWindowAndFinish();
}

// Counts the Platterbox waits an audio start would open (each a dialog over the main window).
std::atomic<int> platterboxWaits{0};

void countPlatterboxWait(CxApp&, const char*) {
    platterboxWaits.fetch_add(1);
}

// The pre-listen card pulled out while input A alone steers both decks and the interface's loader is gone
// (an audio start would wait for it with a dialog): the report, which the card's stream makes on its own
// thread, reaches the pre-listen output alone, on the GUI thread. The input choices, the single-input deck
// and the channels stay as they are and nothing is waited for; the card plugged in again plays again, and a
// card gone for good leaves one line in the log however often it is tried again.
TEST_F(PrelistenRun, ARemovedPrelistenCardTouchesOnlyThePrelistenOutput) {
    SimAudioSystem::instance().setDevices({card("DS Card", DriverTypeDirectSound)});
    AppProfile profile;
    AppRun run(std::make_unique<PrelistenEntry>());
    ASSERT_TRUE(run.start());
    auto* app = static_cast<PrelistenApp*>(theApp());
    SimAudioDevice* device = SimAudioSystem::instance().findDevice("DS Card");
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(app->prelistenOpen);
    EXPECT_FALSE(app->startAudio(true, false)); // the Input page with A's "Use This Input" alone
    ASSERT_EQ(app->singleInputDeck(), 0);
    ASSERT_TRUE(app->channelPresent(0) && app->channelPresent(1));

    auto* bus = dynamic_cast<platform::SimUsbBus*>(&platterboxHost());
    ASSERT_NE(bus, nullptr);
    const platform::UsbDeviceId loader = *PlatterboxHardwareIds::fromSettings().loader;
    bus->setLoaderPresent(loader, false);
    const PlatterboxWaitJob installedWait = platterboxWaitJob();
    setPlatterboxWaitJob(&countPlatterboxWait);
    platterboxWaits = 0;
    struct PutBack {
        AppRun& run;
        platform::SimUsbBus& bus;
        platform::UsbDeviceId loader;
        PlatterboxWaitJob wait;
        ~PutBack() {
            setPlatterboxWaitJob(wait);
            bus.setLoaderPresent(loader, true);
            run.closeWindowAndFinish();
        }
    } putBack{run, *bus, loader, installedWait};

    auto& video = dynamic_cast<platform::HeadlessVideo&>(*platform::videoBackend());
    auto runFor = [&](uint64_t ms) {
        const uint64_t until = video.nowMs() + ms;
        while (video.nowMs() < until)
            app->messageLoop().pumpOnce();
    };
    auto lossLines = [&] {
        const std::vector<std::string> lines = profile.logLines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.rfind("pre-listen: ", 0) == 0; });
    };
    auto unplug = [&] {
        device->setUnplugged(true);
        // The stream's pass that finds the card gone.
        EXPECT_EQ(device->runBlocks(1), 0);
        EXPECT_FALSE(device->isPrimed());
    };

    unplug();
    EXPECT_TRUE(app->prelistenOpen); // not handled on the card's thread
    runFor(200);
    EXPECT_FALSE(app->prelistenOpen);
    EXPECT_TRUE(app->inputEnabled[0].load());
    EXPECT_FALSE(app->inputEnabled[1].load());
    EXPECT_EQ(app->singleInputDeck(), 0);
    EXPECT_TRUE(app->channelPresent(0) && app->channelPresent(1));
    EXPECT_EQ(platterboxWaits.load(), 0);
    EXPECT_TRUE(profile.messages().empty());
    EXPECT_EQ(lossLines(), 1);

    // Plugged in again: the next try opens it, and the preview deck's client is fed again.
    device->setUnplugged(false);
    runFor(static_cast<uint64_t>(DjApp::prelistenRetryMs) + 200);
    EXPECT_TRUE(app->prelistenOpen);
    EXPECT_TRUE(device->isPrimed());
    const int before = app->client().blocks.load();
    EXPECT_EQ(device->runBlocks(3), 3);
    EXPECT_GT(app->client().blocks.load(), before);

    // Gone for good: tried again every second, and one line more in the log for the whole loss.
    const size_t linesBefore = profile.logLines().size();
    unplug();
    runFor(10 * static_cast<uint64_t>(DjApp::prelistenRetryMs));
    EXPECT_FALSE(app->prelistenOpen);
    EXPECT_FALSE(device->isAcquired());
    EXPECT_EQ(profile.logLines().size(), linesBefore + 1);
    EXPECT_EQ(app->singleInputDeck(), 0);
    EXPECT_EQ(platterboxWaits.load(), 0);
}

// The application's timecode monitor shows the two decks' own decoders, refreshed as they read, and its
// Reset clears their totals.
TEST(ApplicationRun, TheTimecodeMonitorShowsBothDecksDecoders) {
    AppProfile profile;
    AppRun run;
    ASSERT_TRUE(run.start());
    CxApp& app = *theApp();
    auto& video = dynamic_cast<platform::HeadlessVideo&>(*platform::videoBackend());
    int32_t readsSeen = -1;
    {
        DialogScripts scripts(video);
        scripts.forTitle("Caldrix Monitor")
            .advance(CaldrixMonitorDialog::refreshMs + 20)
            .call([&](ModalDialog& d) {
                auto& monitor = dynamic_cast<CaldrixMonitorDialog&>(d);
                List* list = monitor.list();
                ASSERT_NE(list, nullptr);
                ASSERT_EQ(list->rowCount(), CaldrixMonitorDialog::rowCount);
                EXPECT_EQ(list->column(1).title, "Deck A");
                EXPECT_EQ(list->column(2).title, "Deck B");
                for (int32_t r = 0; r < list->rowCount(); ++r) {
                    EXPECT_EQ(std::string(list->row(r).cell(0)), CaldrixMonitorDialog::rowNames[r]);
                    EXPECT_FALSE(list->row(r).cell(1).empty());
                    EXPECT_FALSE(list->row(r).cell(2).empty());
                }
                readsSeen = app.timecodeDecoder(0).readsTotal();
            })
            .click(caldrixMonitorForm::reset)
            .call([&](ModalDialog&) {
                // The deck's worker may read again at once, but the total starts over from nothing.
                EXPECT_LE(app.timecodeDecoder(0).readsTotal(), readsSeen);
            })
            .click(caldrixMonitorForm::ok);
        app.showCxMonitor();
        EXPECT_EQ(scripts.opened(), (std::vector<std::string>{"Caldrix Monitor"}));
    }
    EXPECT_GE(readsSeen, 0);
    run.closeWindowAndFinish();
}

} // namespace
