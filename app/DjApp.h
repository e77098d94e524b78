#pragma once
// The middle of the application object: the part that opens and closes the program. It holds the audio lock
// that serialises the two turntable decks' real-time blocks, the two timecode decoders, the main window,
// the preferences (read once at start, written once when the data is stored) and the started flag that lets
// the data be stored only after a complete open and only once.
//
// Threads: everything here runs on the GUI thread, except processAudio (a Platterbox worker, under the
// audio lock) and the engine hooks, which the engine calls where MixEngine.h says.

#include "app/AppCore.h"
#include "app/AppMainWindow.h"

#include "engine/turntable/TimecodeDecoder.h"
#include "gp/src/Common/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class AudioClient;

class DjApp : public AppCore {
public:
    static constexpr float tempoSpan = 0.9f;

    DjApp();
    ~DjApp() override;

    // The module's name and message-box caption, the engine, the audio lock, the toolkit's set-up, the
    // base open, the main window, the audio start, the log and the stripe folder, the worker thread. False
    // when a step the program cannot run without failed; what was started stays for the shut-down.
    bool open() override;
    // Stores the data (storeAll), then stops and deletes what open started, logging each step, and closes
    // the log. Runs on whatever exists.
    void shutDown();
    // Stores every piece of user data, at most once a run and only after a complete open.
    void storeAll();
    // The user's quit: asks the main window unless forced (it refuses in live mode), then stores the data
    // and ends the message loop.
    void requestQuit(bool force);

    void readPreferences();
    void writePreferences();

    // Leaves full screen first when it is on, then minimises the main window.
    void minimize();
    // The mix modes of the engine's recorder, which this program neither records nor plays: nothing.
    virtual void setMixMode(int32_t) {}
    virtual void setMixRecording(int32_t) {}
    virtual void setMixPlayback(int32_t, int32_t) {}

    // The speed a deck panel shows: 1 - r + 2r x "Deck Tempo" / 65536 with r = tempoSpan (the timecode
    // speed once the deck follows a record).
    double deckSpeed(int32_t deck);
    // 0 when only input A is in use, 1 when only B is, -1 when both or neither.
    int32_t singleInputDeck() const;

    // Mutes and unmutes the audio clients.
    virtual void setMuted(bool on);
    bool isMuted() const { return muted_.load(std::memory_order_relaxed); }
    // Stores the "OutputVolume" value (0 .. 255).
    virtual void setOutputVolume(int32_t volume);
    // Starts the turntable channels (once a process) and the pre-listen device.
    virtual bool startAudio(bool useA, bool useB) = 0;
    virtual void setLatencyMode(int32_t mode) = 0;
    virtual int32_t latencyMode() = 0;
    // The device layer's "DeviceAdd" and "DeviceRemoved": the audio is started again.
    void onDeviceChange();
    // The audio client that plays the preview deck to the pre-listen device; null until one is made.
    AudioClient* prelistenOutput() const { return prelisten_.get(); }
    // A pre-listen device was found and opened.
    bool prelistenOpen = false;
    // The pre-listen device starts streaming once it is opened.
    bool prelistenEnabled = true;
    // The folder of the program file.
    virtual void installFolder(Path& out) = 0;
    // The user's personal (documents) folder in the program's path form, without a trailing backslash;
    // false when it is not known.
    virtual bool personalFolder(std::string& out) = 0;
    // The collection folder a first start gets: the personal folder followed by "\Selvane\".
    std::string defaultCollectionFolder();

    // The real-time processing of one block of a turntable deck, under the audio lock.
    virtual void processAudio(float* left, float* right, uint32_t frames, int32_t deck);

    // Engine hooks.
    void onRunStop(ControlParameter* runStop) override;
    int32_t clockMs(bool includePreview) override;
    float previewPlayPosition() override;
    int32_t loadTrack(int32_t deck, const Path& location, int32_t entryId) override;

    AppMainWindow* appWindow() override { return mainWindow_.get(); }
    bool isStarted() const { return started_; }
    CriticalSection& audioLock() { return audioLock_; }
    TimecodeDecoder& timecodeDecoder(int32_t deck) { return decoders_[deck == 1 ? 1 : 0]; }
    bool inputEnabled[2] = {true, true};

    // Seconds of the engine's automatic cross-fade ("AutoFadeTime" holds milliseconds).
    float autoFadeTime() { return controlState().fadeTimeSeconds; }
    void setAutoFadeTime(float seconds) { controlState().fadeTimeSeconds = seconds; }

    // Preferences (DjApp::readPreferences names their keys).
    int32_t runCount = 0;
    uint32_t fontSize = 1;
    bool resetPitchOnPause = true;
    bool cueDeckOnLoad = false;
    uint32_t scratchMouseTransmission = 1;
    uint32_t leadInTime = 5;
    uint32_t endIndicatorTime = 10;
    uint32_t autoGainMode = 0;
    uint32_t stripeMode = 2;
    bool hidePitch = true;
    uint32_t waveMode = 2;
    bool waveBeatHighlight = false;
    bool timeDisplayHundredths = false;
    bool transparentPopupMenus = false;
    bool startupFullScreen = false;
    int32_t autoSaveInterval = 0;
    bool scanInitial = true;
    bool itunesEnabled = false;
    bool itunesPlaylistsEnable = false;
    bool itunesOnlyAddNew = true;
    bool playlistResortingSecurityCheck = true;
    bool syncPlaylists = false;
    bool disableMp3TagReadingInExplorer = false;
    uint32_t outputVolume = 255;
    uint32_t fullscreenMode = 255;
    int32_t timecodeMaxError = 112;
    bool timecodeErrorAdjust = true;

protected:
    bool handleEvent(int32_t id, void* data) override;

    // The steps of open and storeAll that other parts of the application supply; each is safe to call
    // whatever the open reached.
    // Makes the default collection folder when the collection folder is that one and does not exist yet:
    // the installation did it where the program was designed to run.
    void makeDefaultCollectionFolder();
    virtual void checkInstallation() {}
    virtual void toggleFullscreen() {}
    virtual bool readControllerSettings(const Path&) { return false; }
    virtual bool writeControllerSettings(const Path&) { return false; }
    virtual void loadCollection() {}
    virtual bool saveCollection() { return true; }
    virtual bool savePlaylist(const Path&) { return true; }
    virtual void openLastPlaylist(const Path&) {}
    virtual void loadAudioCdList(int32_t) {}
    virtual bool firstRunSetup() { return true; }

    bool started_ = false;
    std::unique_ptr<AudioClient> prelisten_;

private:
    bool openAudio();
    bool openStripeFolder();
    void openPrelistenOutput();
    void closePrelistenOutput();
    void startTick();
    void stopTick();

    CriticalSection audioLock_;
    TimecodeDecoder decoders_[2];
    std::unique_ptr<AppMainWindow> mainWindow_;
    std::atomic<bool> muted_{false};
    Timer* tick_ = nullptr;
    bool xmlStarted_ = false;
    bool engineStarted_ = false;
};
