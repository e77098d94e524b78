#pragma once
// The application object, the one object that ties the program together: the framework's main module,
// the playback engine, the listener of the drive list and of the two Platterbox channels. It adds to DjApp
// the two Platterbox channels (A and B), the single-instance block, the drive watch and the NumLock state.
// Made by the program's start-up on the heap, opened when it is registered as the main module, closed and
// deleted by the program's end (AppEntry.h).
//
// Threads: GUI thread, except processBlock, which each Platterbox channel's worker calls for every block.

#include "app/DjApp.h"

#include "engine/turntable/PlatterboxDevice.h"
#include "engine/turntable/PlatterboxListener.h"
#include "platform/instance/InstanceBlock.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class AppearancePage;
class AudioPage;
class BrowserPage;
class InputPage;
class PlayerPage;

// The pages of the preferences dialog, as the application fills and applies them.
struct PreferencePageSet {
    AudioPage& audio;
    PlayerPage& player;
    InputPage& input;
    AppearancePage& appearance;
    BrowserPage& browser;
};

class CxApp : public DjApp, public PlatterboxListener {
public:
    // The single-instance block: a state byte (0 idle, 1 a request waits, 2 it is being handled), then the
    // file to open (260 bytes, ended by a zero byte).
    static constexpr size_t instanceBlockSize = 261;
    static constexpr const char* instanceBlockName = "SelvaneCX";
    static constexpr int32_t iconId = 128;
    // The string table's texts are read through a buffer of this many bytes (the last for the end mark).
    static constexpr uint32_t stringBufferSize = 1024;

    CxApp();
    // Closes the application when nobody did.
    ~CxApp() override;

    // Single instance, drives, system, preferences, command line; DjApp::open; then the main window shown,
    // the controller settings, the lists, NumLock and the first-run setup. False for a second start and
    // when DjApp::open failed.
    bool open() override;
    // The NumLock state kept (after a complete open), both Platterbox channels stopped, DjApp::shutDown.
    // Runs once; later calls do nothing.
    void close();

    // One block of a turntable channel: the deck's processing under the audio lock, in place.
    void processBlock(float* left, float* right, uint32_t frames, int32_t deckIndex) override;

    bool startAudio(bool useA, bool useB) override;
    void setOutputVolume(int32_t volume) override;
    void setLatencyMode(int32_t mode) override;
    int32_t latencyMode() override;

    // The preferences dialog ("Setup"): the pages filled from the preferences and the application's state,
    // run, and on OK applied in a fixed order (CxAppPreferencesDialog.cpp). False when cancelled.
    bool showPreferences() override;
    void fillPreferencePages(PreferencePageSet pages);
    void applyPreferencePages(PreferencePageSet pages);
    // The controller mapping alone ("Input Controller Learn"), merged back into the live mapping on OK.
    void showControllerLearn() override;

    void installFolder(Path& out) override;
    bool personalFolder(std::string& out) override;
    // Would tell the desktop which of the program's file types it opens; nothing on this system.
    void registerShellFileTypes() {}
    // The loaded string of the program's string table ("" for an unknown id); true.
    bool loadString(int32_t id, std::string& out);

    void onVolumeChange(VolumeChange change, const Volume& volume) override;

    // The audio-CD list of CD drive 0 or 1: from "index.qxl" in the disc's root when it is a QXL file,
    // else from the disc's table of contents. False for another drive, while a CD list is being read, and
    // for a drive without a medium (the list then stays as it was).
    bool loadAudioCdList(int32_t drive);
    // Hands the drive back to the CD layer and empties its list, names included; false for another drive.
    bool clearAudioCdList(int32_t drive);

    // The worker's second (worker thread): a request in the single-instance block, the decks' state and
    // the drives' media are each handed to the GUI thread without waiting for it.
    void workerPass() override;
    // Takes a waiting request from the single-instance block (state 1 -> 2) and has the GUI thread open
    // its file and set the state back to 0. Any thread.
    void pollInstanceRequest();
    // Compares the drives' media with the drive-root set and reports what arrived and went (on the NT line
    // of the system only). GUI thread.
    void rescanVolumes();

    // Window and full screen ("FullscreenMode": 0 800 x 600, 1 1024 x 768, else the desktop's size).
    void toggleFullscreen() override;
    // The main window's frame offers no maximise box; nothing to take away on this system.
    void removeMaximizeBox() {}

    PlatterboxDevice& platterbox(int32_t channel) { return platterbox_[channel == 1 ? 1 : 0]; }
    bool channelPresent(int32_t channel) const { return present_[channel == 1 ? 1 : 0]; }
    const platform::InstanceBlock& instanceBlock() const { return instanceBlock_; }
    bool isOpened() const { return opened_; }
    // Whether open ended because another start of the program holds the single-instance block.
    bool wasSecondStart() const { return secondStart_; }
    bool isNt() const { return isNt_; }

private:
    // The single-instance test and, for the first start, the block; false when another start holds it.
    bool takeInstanceBlock();
    // The GUI thread's half of a request: the file opened and the engine started, the state back to 0.
    void openInstanceRequest(const std::string& file);
    // The GUI thread's half of a drive poll: media per drive root, as the worker found them.
    void applyDriveMedia(const std::vector<std::pair<Volume, bool>>& media);
    // Work the worker hands over runs only while the program is open and no dialog (or job) runs.
    bool readyForWorkerCalls() const;
    void recordDrivesWithMedia();
    bool numLockOn() const;

    PlatterboxDevice platterbox_[2];
    bool present_[2] = {false, false};
    bool audioStarted_ = false;
    platform::InstanceBlock instanceBlock_;
    bool isNt_ = false;
    std::set<std::string> driveRoots_;
    bool opened_ = false;
    bool closed_ = false;
    bool secondStart_ = false;
    bool startNumLock_ = false;
    bool cdListBusy_ = false;
    // Cleared when the application closes: calls the worker posted and that run later do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Full screen: the window's position and the layout's size before it.
    int32_t savedX_ = 0;
    int32_t savedY_ = 0;
    int32_t savedWidth_ = 0;
    int32_t savedHeight_ = 0;
};
