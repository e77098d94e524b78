#include "app/DjApp.h"

#include "app/AppFileTypes.h"
#include "app/AppWorkerThread.h"
#include "app/CxApp.h"
#include "app/LeftoverFiles.h"
#include "app/LogFile.h"
#include "app/PrelistenDevice.h"
#include "app/PrelistenOutput.h"

#include "ab/kinds/AudioListKinds.h"
#include "ab/src/AudioClient.h"
#include "ab/src/AudioControlKinds.h"
#include "ab/src/AudioEngine.h"
#include "ab/src/DeviceFunctions.h"
#include "collection/analysis/StripeFiles.h"
#include "collection/qxl/QxlServices.h"
#include "collection/xml/XmlLayer.h"
#include "engine/controls/ControlId.h"
#include "engine/controls/ControlParameterTable.h"
#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/MessageBox.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/SettingsStore.h"
#include "gp/src/Common/VolumePoller.h"
#include "kinds/ProgramKinds.h"
#include "platform/settings/SettingsFolders.h"
#include "ui/src/ModalDialog.h"
#include "ui/src/ThreadedDialog.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/GuiCalls.h"
#include "uia/src/Window.h"
#include "xgl/src/Form.h"
#include "xgl/src/ResourceProvider.h"
#include "xgl/src/ToolkitKinds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The widget toolkit's update mode for every form: dirty regions kept per layer.
constexpr int32_t perLayerFormUpdates = 2;
constexpr int32_t pictureMapId = 1;
constexpr int32_t fontMapId = 1;

// The device layer's notice of a device that came or went. A device reports its removal from its own
// thread: the change is handed to the GUI thread.
void deviceListChanged(const char* property, DeviceHandle device, int, void* object) {
    const bool removed = property && std::strcmp(property, "DeviceRemoved") == 0;
    static_cast<DjApp*>(object)->postDeviceChange(removed, device);
}

} // namespace

DjApp::DjApp() {
    // "Deck Caldrix On" (vinyl control, on at start) and "Deck Monitor Input Signal", per deck.
    for (const ControlParameterRow& row : applicationControlParameterRows())
        if (row.id == ControlDeckCaldrixOn || row.id == ControlDeckMonitorInputSignal)
            registry().add(makeControlParameter(row));
    registry().set(ControlDeckPitchScratchSound, 0, 1, true, true);
    setTimeStretchMode(3);
    const int32_t ids[DeckControlCount] = {ControlDeckStartStop,
                                           ControlDeckSeekPosition,
                                           ControlDeckScratch,
                                           ControlDeckScratchOn,
                                           ControlDeckTempo,
                                           ControlDeckTimeStretchOn,
                                           ControlDeckCaldrixOn,
                                           ControlDeckMonitorInputSignal,
                                           ControlDeckPitchScratchSound};
    for (int32_t i = 0; i < DeckControlCount; ++i)
        deckControls_[i] = registry().find(ids[i]);
    registerControllerCommands();
}

DjApp::~DjApp() = default;

bool DjApp::open() {
    setName("Selvane Caldrix");
    setMessageBoxCaption(name());

    start();
    engineStarted_ = true;
    for (int32_t deck = 0; deck < EngineCore::deckCount; ++deck) {
        engineCore().deck(deck).setTempoRange(tempoSpan);
        engineCore().deck(deck).setOnsetFeed(false);
    }
    // The two Platterbox workers take it for a whole block each: a waiting worker lends its priority.
    if (!audioLock_.create(LockProtocol::PriorityInheritance)) {
        debugPrint("SelvaneCX: the audio lock could not be made\n");
        return false;
    }

    // The preview deck's audio client; opened once the main window exists (openPrelistenOutput).
    if (!prelisten_) prelisten_ = std::make_unique<PrelistenOutput>(*this);

    defaultFormUpdateMode = perLayerFormUpdates;
    // Every kind before the first form is read: the toolkit's own first; the program's widgets (wave display,
    // marker display, resize area) register right after them.
    registerToolkitKinds();
    registerProgramKinds();
    // The audio layer's lists join them when the first audio client opens.
    setAudioControlKindRegistrar(registerAudioListKinds);
    // Without its maps the provider serves no picture or font; the plain main window needs neither, and a
    // form opened later shows what is missing.
    if (!resourceProvider().init(pictureMapId, fontMapId))
        debugPrint("SelvaneCX: the picture map or the font map is missing from the program's resources\n");

    if (!AppCore::open()) return false;
    xmlStarted_ = xmlInit();
    if (!xmlStarted_) debugPrint("SelvaneCX: the XML layer did not start\n");

    mainWindow_ = makeMainWindow(static_cast<CxApp&>(*this));
    if (!mainWindow_ || !mainWindow_->open()) {
        debugPrint("SelvaneCX: the main window could not be made\n");
        return false;
    }
    mainWindow_->loadSettings();
    mainWindow_->setFontSize(static_cast<int32_t>(fontSize));
    selectList(ListDeckPlaylist);
    addVolumeListener(this);
    startTick();
    registry().set(ControlMonitorOutputMode, 0, 0, true, true);
    setLiveMode(liveMode);
    openPrelistenOutput();
    startAudio(true, true);

    Path installDir;
    installFolder(installDir);
    if (settingsStore) {
        settingsStore->writeString("InstallDir", installDir.fullPath(), false);
        settingsStore->flush();
    }
    makeDefaultCollectionFolder();
    checkInstallation();
    // Ended while a folder was asked for: nothing was loaded, nothing is stored.
    if (quitRequested()) return false;

    Path logFile = collectionFolder;
    logFile.setFileName("SelvaneCX.log");
    logFile.setType(appFileTypes.log);
    openLogFile(logFile);
    if (!openStripeFolder()) return false;
    removeLeftovers();

    workerThread().start(ThreadPriority(ThreadPriority::levelLowest), 0);
    return true;
}

void DjApp::openPrelistenOutput() {
    if (!prelisten_) return;
    prelisten_->open(mainWindow_ ? &mainWindow_->frame() : nullptr);
    deviceListening_ = std::make_shared<bool>(true);
    abSetListener(deviceListChanged, "DeviceRemoved", 0, this);
    abSetListener(deviceListChanged, "DeviceAdd", 0, this);
}

void DjApp::closePrelistenOutput() {
    if (!prelisten_) return;
    abSetListener(nullptr, "DeviceRemoved", 0, nullptr);
    abSetListener(nullptr, "DeviceAdd", 0, nullptr);
    deviceListening_.reset();
    prelisten_->close();
    prelistenOpen = false;
}

// What killed or crashed runs left of their saves in the program's own folders. Each leftover names the
// process that wrote it; those of a process that still runs (another copy of the program) stay.
void DjApp::removeLeftovers() {
    logRemovedLeftovers();
    std::string settings;
    if (!platform::userSettingsFolder("SelvaneCX", settings)) settings.clear();
    removeLeftoversIn({toNative(collectionFolder), toNative(playlistsFolder), settings}, false);
    // The stripes lie in folders below their own.
    removeLeftoversIn({toNative(stripesFolder)}, true);
}

bool DjApp::openStripeFolder() {
    logLine("init: set stripe dir");
    if (setStripesFolder(collectionFolder)) return true;
    char text[512];
    std::snprintf(text, sizeof text, "Error resolving the stripe directory (%s).",
                  collectionFolder.fullPath().c_str());
    showMessageBox(text, MessageBoxOk, MessageBoxResultNone);
    logLine(text);
    return false;
}

void DjApp::startTick() {
    if (!tick_) tick_ = startTimer(0, 0);
}

void DjApp::stopTick() {
    stopTimer(tick_);
    tick_ = nullptr;
}

bool DjApp::handleEvent(int32_t id, void* data) {
    if (id == EventQueryQuit && data) {
        // The quit goes through the application's own path, which ends the loop itself when it goes ahead.
        *static_cast<bool*>(data) = false;
        requestQuit(false);
        return true;
    }
    if (id == EventTimer && data && static_cast<TimerEventData*>(data)->timer == tick_) {
        const float elapsedMs = static_cast<float>(static_cast<TimerEventData*>(data)->period);
        // The ending waits here for the jobs it cancelled (and cancels those begun since).
        if (ending_.load() == Ending::Waiting && !cancelRunningJobs()) {
            finishEnding();
            return true;
        }
        volumePollTick();
        checkDeckLoads();
        logUnstorableFiles();
        if (prelistenRetryDueMs_ > 0.0f) prelistenRetryDueMs_ -= elapsedMs;
        if (prelistenLost_ && prelistenRetryDueMs_ <= 0.0f) reopenPrelistenDevice();
        // The key repeats count the tick's nominal time: a busy GUI slows them down instead of bunching them.
        tickControllers(elapsedMs);
        return true;
    }
    return AppCore::handleEvent(id, data);
}

void DjApp::requestQuit(bool force) {
    // Already on its way out (a job is being waited for, or the data is being stored).
    if (isEnding()) return;
    if (!force && mainWindow_ && !mainWindow_->canQuit()) return;
    beginEnding(true);
}

void DjApp::terminate() {
    if (quitRequested()) return;
    // Nobody is there to close a box: not even a failed store may show one from here on.
    sessionEnding_ = true;
    if (isEnding()) return;
    logLine("the session asked the program to end");
    beginEnding(false);
}

// The data is stored while the loops still run (the store's job needs one), from inside any dialog, but
// never while a job's work changes the lists: such a job is cancelled, and the GUI tick finishes the ending
// once it has returned. Then every loop unwinds and the shut-down finds everything stored.
void DjApp::beginEnding(bool destroyWindow) {
    ending_.store(Ending::Waiting);
    destroyWindowAtEnd_ = destroyWindow;
    setMuted(true);
    if (cancelRunningJobs()) {
        logLine("the program ends once the running job has stopped");
        return;
    }
    finishEnding();
}

bool DjApp::cancelRunningJobs() {
    uint64_t newest = lastCancelledRun_;
    // A dialog above a job whose work runs is that work's question (an export's "Overwrite File ?"): the
    // work waits for its answer, so it gets its Esc answer, as the job gets its Cancel.
    bool aboveWork = false;
    const std::vector<ModalDialog*> running = ModalDialog::running();
    for (ModalDialog* dialog : running) {
        auto* job = dynamic_cast<ThreadedDialog*>(dialog);
        const bool working = job && job->working();
        if (dialog->runSerial() > lastCancelledRun_ && (working || (!job && aboveWork))) dialog->onCancel();
        newest = std::max(newest, dialog->runSerial());
        aboveWork = aboveWork || working;
    }
    lastCancelledRun_ = newest;
    return ThreadedDialog::runningJobs() > 0;
}

void DjApp::finishEnding() {
    ending_.store(Ending::Storing);
    setMuted(true);
    storeAll();
    if (destroyWindowAtEnd_ && mainWindow_) mainWindow_->frame().destroy();
    quit();
}

void DjApp::reportStoreFailure(const std::string& text) {
    logLine("store: " + text);
    if (!sessionEnding_) showMessageBox(text.c_str(), MessageBoxOk, MessageBoxResultNone);
}

void DjApp::minimize() {
    if (fullscreen) toggleFullscreen();
    if (mainWindow_) mainWindow_->frame().minimize();
}

void DjApp::storeAll() {
    if (!started_) return;
    started_ = false;
    if (fullscreen) toggleFullscreen();
    workerThread().stop();

    logLine("deinit: muting audio");
    setMuted(true);
    logLine("deinit: unloading decks");
    unloadDeck(0);
    unloadDeck(1);
    logLine("deinit: storing profile");
    writePreferences();
    if (mainWindow_) mainWindow_->saveSettings();
    logLine("deinit: storing SCX.ksv");
    Path file = collectionFolder;
    file.setFileName("SCX.ksv");
    file.setType(appFileTypes.ksv);
    writeControllerSettings(file);

    selectList(ListDeckPlaylist);
    logLine("deinit: storing last.qxl");
    file.setFileName("last.qxl");
    file.setType(appFileTypes.qxl);
    if (!savePlaylist(file)) reportStoreFailure("Error saving playlist");
    logLine("deinit: storing collection");
    saveCollection(true, true, false, nullptr);
    logLine("deinit: storing cases");
    for (int32_t i = 0; i < caseCount; ++i)
        caseList(i).saveToFile();
    logLine("deinit: storing playlists");
    playlistsList().saveToFile();
    logUnstorableFiles();
    unregisterOwnFileTypes();
}

void DjApp::shutDown() {
    storeAll();
    // Stopped there already after a complete open; this catches an open that ended after starting it.
    workerThread().stop();
    logLine("deinit: shutdown audio engine");
    if (engineStarted_) stop();
    engineStarted_ = false;
    logLine("deinit: destroying windows");
    stopTick();
    mainWindow_.reset();
    // Two further deck clients of the audio layer belong to another edition of the program; here they
    // never exist.
    logLine("deinit: Platterbox-A");
    logLine("deinit: Platterbox-B");
    logLine("deinit: pre-listen device");
    closePrelistenOutput();
    logLine("deinit: release audio sections");
    audioLock_.destroy();
    logLine("deinit: clean up");
    if (xmlStarted_) xmlExit();
    xmlStarted_ = false;
    resourceProvider().exit();
    prelisten_.reset();
    setQxlServices(nullptr);
    // After a failed open the storing step above did not run: the program's file types go here, before the
    // general library undoes its own.
    unregisterOwnFileTypes();
    stopLoggingLeftovers();
    closeLogFile();
}

std::string DjApp::defaultCollectionFolder() {
    std::string personal;
    personalFolder(personal);
    return personal + "\\Selvane\\";
}

void DjApp::makeDefaultCollectionFolder() {
    Path wanted;
    wanted.setFolder(defaultCollectionFolder());
    if (collectionFolder.fullPath() != wanted.fullPath() || folderExists(collectionFolder)) return;
    // One level at a time from the drive's root: the personal folder itself may be missing too.
    const std::string& directory = wanted.directory();
    for (size_t end = directory.find('\\', 1); end != std::string::npos;
         end = directory.find('\\', end + 1)) {
        Path level;
        level.setFolder(wanted.drive() + directory.substr(0, end + 1));
        createFolder(level);
    }
}

void DjApp::setMuted(bool on) {
    muted_.store(on, std::memory_order_relaxed);
    // The two deck clients of the audio layer another edition of the program has never exist here.
    if (prelisten_) prelisten_->suspend(on);
}

void DjApp::setOutputVolume(int32_t volume) {
    outputVolume = static_cast<uint32_t>(volume);
}

void DjApp::onDeviceChange(bool removed, DeviceHandle device) {
    AudioEngine* engine = prelisten_ ? prelisten_->engine() : nullptr;
    if (!engine) return;
    // Another card's report, or a card that came while the pre-listen output plays: nothing to do.
    if (removed ? device != engine->currentAudioDevice() : !prelistenLost_) return;
    prelistenLost_ = true;
    // At most one try a retry period: a device that fails again right after it opened is not hammered.
    if (prelistenRetryDueMs_ <= 0.0f) reopenPrelistenDevice();
}

void DjApp::reopenPrelistenDevice() {
    AudioEngine* engine = prelisten_ ? prelisten_->engine() : nullptr;
    prelistenRetryDueMs_ = prelistenRetryMs;
    if (!engine) return;
    prelistenOpen = openPrelistenDevice(*engine, prelistenEnabled);
    if (prelistenOpen) {
        if (prelistenLossLogged_) logLine("pre-listen: the device plays again");
        prelistenLost_ = false;
        prelistenLossLogged_ = false;
        return;
    }
    if (prelistenLossLogged_) return;
    prelistenLossLogged_ = true;
    logLine(
        "pre-listen: the device went and could not be opened again; pre-listening is off until it is back");
}

// Called under the device layer's listener lock, which closePrelistenOutput's abSetListener waits for: the
// token is read before it can be reset.
void DjApp::postDeviceChange(bool removed, DeviceHandle device) {
    std::weak_ptr<bool> listening = deviceListening_;
    postGuiCall([this, listening, removed, device] {
        if (listening.lock()) onDeviceChange(removed, device);
    });
}

double DjApp::deckSpeed(int32_t deck) {
    if ((deck == 0 || deck == 1) && timecodeMode(deck) != TimecodeOff)
        return deckAudio(deck).averageSpeed.load(std::memory_order_relaxed);
    double r = tempoSpan;
    return (1.0 - r) + 2.0 * r * registry().get(ControlDeckTempo, deck) / 65536.0;
}

int32_t DjApp::singleInputDeck() const {
    if (inputEnabled[0] == inputEnabled[1]) return -1;
    return inputEnabled[0] ? 0 : 1;
}
