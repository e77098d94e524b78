/*
 * Sets up a private profile and drives a complete program run in the test's own process.
 * AppProfile makes the folders, points the environment at them, writes the first settings and
 * collects message boxes, so it must exist before AppRun::start and outlive the run. AppRun starts
 * the application, then closes its window through a posted event, runs the message loop and stops
 * it. The settings helpers open a store of their own for each call and share only the folder with
 * the program.
 */
#include "AppRun.h"

#include "app/CxApp.h"
#include "app/PlainMainWindow.h"

#include "gp/src/Common/ProgramResources.h"
#include "gp/src/Common/RegistrySettings.h"
#include "platform/video/HeadlessVideo.h"
#include "platform/video/VideoBackend.h"
#include "resources/EmbeddedResources.h"
#include "uia/src/ApplicationEntry.h"
#include "uia/src/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

namespace {

RegistrySettings& openStore(const std::string& folder, RegistrySettings& store) {
    return store.openFolders(folder, "");
}

} // namespace

AppProfile::AppProfile(bool collection, bool settled) {
    tree_.makeFolder("config");
    tree_.makeFolder("run");
    tree_.makeFolder("home");
    // A runtime folder has to be accessible to its owner alone.
    chmod(runtimeFolder().c_str(), 0700);
    setenv("SELVANECX_CONFIG_HOME", configFolder().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtimeFolder().c_str(), 1);
    setenv("HOME", tree_.native("home").c_str(), 1);
    // A value from the tester's own session would otherwise carry over into the run.
    unsetenv("XDG_CONFIG_HOME");
    setenv("SELVANECX_VIDEO", "headless", 1);
    setenv("SELVANECX_PLATTERBOX", "sim", 1);
    setenv("SELVANECX_AUDIO", "sim", 1);
    if (collection) {
        tree_.makeFolder("Selvane");
        Path folder = tree_.folderPath("Selvane");
        writeString("CollectionDirectory", folder.fullPath());
    }
    if (settled) writeUInt("ScanInitial", 0);
    // The callback gets its own share of the list and not a pointer to the profile, so the list
    // lives as long as either needs it.
    auto messages = messages_;
    previousBackend_ = platform::setMessageBoxBackend([messages](const platform::MessageBoxRequest& request) {
        messages->push_back(request.text);
        // Answers at once with the default button, so no box waits for a user; a box without
        // buttons gets Ok.
        return request.buttons.empty() ? platform::MessageBoxAnswer::Ok
                                       : request.buttons[request.defaultButton];
    });
}

AppProfile::~AppProfile() {
    // Puts back the back-end found at construction, so nested profiles have to end in reverse
    // order.
    platform::setMessageBoxBackend(previousBackend_);
}

std::vector<std::string> AppProfile::logLines() const {
    std::vector<std::string> lines;
    std::istringstream in(logText());
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool AppProfile::readUInt(const std::string& key, uint32_t& out) const {
    RegistrySettings store;
    // False means the key is not stored at the user level.
    return openStore(configFolder(), store).readUInt(key, 0, out, settingsUserScope);
}

bool AppProfile::readInt(const std::string& key, int32_t& out) const {
    RegistrySettings store;
    return openStore(configFolder(), store).readInt(key, 0, out, settingsUserScope);
}

bool AppProfile::readString(const std::string& key, std::string& out) const {
    RegistrySettings store;
    return openStore(configFolder(), store).readString(key, "", out, settingsUserScope);
}

void AppProfile::writeUInt(const std::string& key, uint32_t value) const {
    RegistrySettings store;
    openStore(configFolder(), store).writeUInt(key, value, false);
    store.close();
}

void AppProfile::writeString(const std::string& key, const std::string& value) const {
    RegistrySettings store;
    openStore(configFolder(), store).writeString(key, value, false);
    store.close();
}

AppRun::AppRun(std::unique_ptr<AppEntry> entry)
    : entry_(entry ? std::move(entry) : std::make_unique<AppEntry>()) {}

AppRun::~AppRun() {
    // Ends the program even when a test left early, for instance after a failed assertion.
    if (!finished_) finish();
}

bool AppRun::start() {
    setProgramResources(&embeddedResources());
    return startApplication();
}

CxApp* AppRun::app() {
    return theApp();
}

void AppRun::closeWindowAndFinish(uint64_t atVirtualMs) {
    // Gives null for another back-end; then nothing is posted and finish() alone ends the run.
    auto* video = dynamic_cast<platform::HeadlessVideo*>(platform::videoBackend());
    CxApp* application = app();
    if (video && application && application->appWindow()) {
        platform::VideoEvent close;
        close.type = platform::VideoEventType::Close;
        close.window = application->appWindow()->frame().handle();
        // The time counts from the current virtual time: at 1000 ms, the default 200 closes the
        // window at 1200 ms.
        video->post(close, video->nowMs() + atVirtualMs);
    }
    finish();
}

void AppRun::finish() {
    if (finished_) return;
    // Set before the loop runs, so a second call, such as the destructor's, does nothing.
    finished_ = true;
    // A failed start skips the message loop, but the exit still runs to clean up what was begun.
    if (entry_->initResult()) runApplication();
    stopApplication();
}
