/*
 * Takes the program from its start to its end: it claims the single-instance block, reads drives
 * and settings, opens the engine through DjApp, loads the lists, and ends it all in close. Once
 * audio has started, the Platterbox workers enter through processBlock with their deck number,
 * while volume and latency go out to both channels together. close reads opened_ and audioStarted_
 * to skip steps that the start never reached.
 */
#include "app/CxApp.h"

#include "app/AppEntry.h"
#include "app/AppFileTypes.h"
#include "app/PlatterboxWait.h"
#include "app/PrelistenDevice.h"

#include "ab/src/AudioClient.h"

#include "collection/CollectionValues.h"
#include "collection/drives/DriveLists.h"
#include "engine/sources/CdReader.h"
#include "engine/turntable/PlatterboxPresence.h"
#include "engine/turntable/PlatterboxWorkerExit.h"
#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/ProgramResources.h"
#include "gp/src/Common/SettingsStore.h"
#include "gp/src/Common/ShellFolders.h"
#include "gp/src/Common/SystemInfo.h"
#include "gp/src/Common/Volume.h"
#include "platform/system/ProgramFile.h"
#include "platform/video/VideoBackend.h"
#include "uia/src/Window.h"

namespace {

// The NT line of the system (osCode 5 and up), where the worker polls the drives.
constexpr int32_t firstNtOsCode = 5;

} // namespace

CxApp::CxApp() = default;

CxApp::~CxApp() {
    close();
}

// Only AlreadyRunning ends the start. Without an instance folder the result stays Unavailable, and
// the program then runs on without a block.
bool CxApp::takeInstanceBlock() {
    std::string folder;
    platform::InstanceBlockResult result = platform::InstanceBlockResult::Unavailable;
    if (platform::instanceFolder(folder))
        result = instanceBlock_.create(folder, instanceBlockName, instanceBlockSize);
    if (result == platform::InstanceBlockResult::AlreadyRunning) {
        secondStart_ = true;
        return false;
    }
    if (result == platform::InstanceBlockResult::Created)
        instanceBlock_.view()[0] = 0;
    else
        debugPrint("SelvaneCX: no single-instance block; further starts are not held back\n");
    return true;
}

// Seeds driveRoots_ with the media already inserted, so that the first applyDriveMedia reports
// only what changed since the start and not every disc that was there before.
void CxApp::recordDrivesWithMedia() {
    isNt_ = systemInfo().osCode >= firstNtOsCode;
    if (!isNt_) return;
    for (int32_t i = 0; i < volumeCount(); ++i) {
        Volume volume;
        if (!getVolume(i, volume) || volume.kind == VolumeKind::Fixed) continue;
        if (volume.isMediaPresent()) driveRoots_.insert(volume.root);
    }
}

bool CxApp::numLockOn() const {
    platform::VideoBackend* video = platform::videoBackend();
    return video && (video->modifierState() & platform::ModNumLock) != 0;
}

bool CxApp::open() {
    if (!takeInstanceBlock()) return false;
    scanDrives();
    for (int32_t i = 0; i < cdDriveCount(); ++i)
        setCdDriveLetter(i, cdDriveName(i));
    recordDrivesWithMedia();
    detectSystem();
    readPreferences();
    // Comes after readPreferences so that the command line wins over the stored mode.
    if (processCommandLine().find("-1024x768") != std::string::npos) fullscreenMode = 1;
    registerShellFileTypes();
    if (!DjApp::open()) return false;

    AppMainWindow* window = appWindow();
    window->frame().setIcon(iconId);
    window->frame().show();
    window->frame().setFocus();
    // The process keeps its scheduling class: only the audio threads run in real time here.

    Path file = collectionFolder;
    file.setFileName("SCX.ksv");
    file.setType(appFileTypes.ksv);
    readControllerSettings(file);
    // The output stays muted while the collection and the lists load.
    setMuted(true);
    loadCollection();
    if (startupFullScreen) toggleFullscreen();
    for (int32_t i = 0; i < cdDriveCount(); ++i)
        loadAudioCdList(i);
    file.setFileName("last.qxl");
    file.setType(appFileTypes.qxl);
    openLastPlaylist(file);

    // The wanted NumLock state cannot be set from here: the state found is kept and stored at the end.
    startNumLock_ = numLockOn();
    // From here readyForWorkerCalls lets posted worker calls through, so the lists have to be
    // loaded by now. opened_ in turn makes close store the NumLock state.
    started_ = true;
    opened_ = true;
    firstRunSetup();
    window->frame().bringToTop();
    setMuted(false);
    return true;
}

void CxApp::close() {
    if (closed_) return;
    // Set before any of the work, so the destructor's call after an explicit close returns at
    // once.
    closed_ = true;
    *alive_ = false;
    if (opened_) {
        opened_ = false;
        if (settingsStore) settingsStore->writeUInt("KeyboardNumLock", numLockOn() ? 1 : 0, false);
    }
    // The channels stop before shutDown because their workers call processBlock on this object;
    // the exit event they share is closed after both.
    platterbox_[0].close();
    platterbox_[1].close();
    if (audioStarted_) platterboxWorkerExitEvent().close();
    audioStarted_ = false;
    shutDown();
}

void CxApp::processBlock(float* left, float* right, uint32_t frames, int32_t deckIndex) {
    float* const pair[2] = {left, right};
    processAudio(pair, pair, 2, 2, frames, deckIndex);
}

// Starts both channels whatever the two flags say, and keeps each start's result in present_. When
// the exit event already exists the channels were started before: the call then returns false, but
// the new input flags have been taken.
bool CxApp::startAudio(bool useA, bool useB) {
    inputEnabled[0] = useA;
    inputEnabled[1] = useB;
    if (platterboxPresence(false) != platterboxReady)
        if (PlatterboxWaitJob wait = platterboxWaitJob()) wait(*this, platterboxWaitTitle);
    Event& stopEvent = platterboxWorkerExitEvent();
    if (stopEvent.isCreated() || !stopEvent.create(EventReset::Manual)) return false;
    audioStarted_ = true;
    for (int32_t channel = 0; channel < 2; ++channel)
        present_[channel] = platterbox_[channel].start(channel, this);
    // Sent again so that the channels just started get the current gain.
    setOutputVolume(static_cast<int32_t>(outputVolume));
    prelistenOpen = false;
    if (AudioClient* client = prelistenOutput())
        if (AudioEngine* engine = client->engine())
            prelistenOpen = openPrelistenDevice(*engine, prelistenEnabled);
    setMuted(false);
    return true;
}

void CxApp::setOutputVolume(int32_t volume) {
    DjApp::setOutputVolume(volume);
    // Expects 0 to 255: 255 gives a gain of 1.0 and 51 gives 0.2. A negative volume would wrap to
    // a huge number in the unsigned cast; AppPreferencesHost clamps before it calls.
    float gain = static_cast<float>(static_cast<uint32_t>(volume)) / 255.0f;
    platterbox_[0].setVolume(gain);
    platterbox_[1].setVolume(gain);
}

void CxApp::setLatencyMode(int32_t mode) {
    platterbox_[0].setLatencyMode(mode);
    platterbox_[1].setLatencyMode(mode);
}

// Channel A answers for both, as setLatencyMode gives them the same mode.
int32_t CxApp::latencyMode() {
    return platterbox_[0].latencyMode();
}

void CxApp::installFolder(Path& out) {
    out.clear();
    std::string native;
    Path program;
    if (!platform::programFilePath(native) || !fromNative(native, program)) return;
    out.setFolder(program.folder());
}

bool CxApp::personalFolder(std::string& out) {
    return readShellFolder("Personal", out);
}

bool CxApp::loadString(int32_t id, std::string& out) {
    const unsigned char* bytes = nullptr;
    uint32_t size = 0;
    out.clear();
    if (findResource(nullptr, id, "STRING", bytes, size)) {
        // A text ends at its first zero byte, and is cut where the string buffer ended, on a character's
        // start.
        uint32_t length = 0;
        while (length < size && bytes[length] != 0)
            ++length;
        if (length > stringBufferSize - 1) {
            length = stringBufferSize - 1;
            // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte character lies
            // at 1022 and 1023, the cut at 1023 would split it, so length steps back to 1022 and
            // the whole character is dropped.
            while (length > 0 && (bytes[length] & 0xC0) == 0x80)
                --length;
        }
        out.assign(reinterpret_cast<const char*>(bytes), length);
    }
    return true;
}

// applyDriveMedia calls AppCore::onVolumeChange directly; going through this override, its reports
// would be dropped by the NT test.
void CxApp::onVolumeChange(VolumeChange change, const Volume& volume) {
    // On the NT line the worker polls the drives itself.
    if (isNt_) return;
    if (volume.kind == VolumeKind::Fixed || volume.kind == VolumeKind::Remote) return;
    AppCore::onVolumeChange(change, volume);
}
