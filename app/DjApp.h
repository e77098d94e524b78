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
#include "controller/ControllerMapping.h"
#include "controller/MidiMessageQueue.h"

#include "ab/src/AbStatus.h"
#include "engine/turntable/TimecodeDecoder.h"
#include "gp/src/Common/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AnalysisReport;
struct FailedTagWrite;
class AudioClient;
class BlockStream;
class FileProgress;
class Track;
class Window;

// What a turntable deck's timecode does, as the deck panel shows it.
enum TimecodeMode : int32_t {
    TimecodeOff = 0,
    TimecodeWaiting = 1,
    TimecodeCalibrating = 2,
    TimecodeTracking = 3,
    TimecodeStopped = 4,
};

// The timecode mode of a decoder state.
TimecodeMode timecodeModeOfState(int32_t decoderState);
// The key ratio time stretching gives a deck playing at speed x tempo ratio product x, after the ratio
// given the chunk before.
double keyCorrectionStep(double product, double previous);
// "Deck Scratch" for a record speed: 32768 + speed x 2048, truncated, within the parameter's 0 .. 65536.
int32_t scratchValueOfSpeed(double speed);

// One turntable deck's state between its blocks. The ring and the decoder's integrals belong to the
// Platterbox workers under the audio lock; the fields the deck panel reads are atomics.
struct DeckAudioState {
    static constexpr int32_t ringFrames = 4096;

    int16_t inputRing[ringFrames * 2] = {};
    int32_t inputFill = 0;
    // The record's place in frames from the track start (negative in the lead-in), kept with its fraction:
    // between the places the decoder reads, the speed is summed into it chunk by chunk.
    double timecodeFrame = 0.0;
    double lastSpeed = 0.0;
    // Whether the record's place is known: not before the decoder has read one, nor after the needle left
    // the record (the input fell to digital silence), until it reads one again.
    bool placeKnown = false;
    // Frames of digital silence at the end of the input decoded so far.
    int32_t silentFrames = 0;
    // The needle left the record (a silence longer than a few spoiled USB packets) and the deck has not
    // found its place since; meanwhile the deck's output is held silent. needleGain is the gain its last
    // chunk ended at.
    bool needleOff = false;
    float needleGain = 1.0f;
    double keyCorrection = 1.0;
    float autoGain = 0.0f;
    std::atomic<int32_t> timecodeMode{TimecodeOff};
    // The record's place for the seek bar: frames at 44.1 kHz from the track start, 0 in the lead-in.
    std::atomic<int32_t> trackFrame{0};
    std::atomic<double> averageSpeed{0.0};
    std::atomic<double> steadySpeed{0.0};
    std::atomic<int32_t> steadyCount{0};
    std::atomic<float> leadInRemaining{0.0f};
    std::atomic<bool> positionSeen{false};
    std::atomic<float> playTimeMs{0.0f};
};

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
    // and ends the message loop. A job that runs meanwhile is cancelled first (see terminate).
    void requestQuit(bool force);
    // The session ends the program (SIGTERM), from any loop, without questions and without a box. A job
    // whose work runs (it changes the lists without a lock) is cancelled as its Cancel button does; once
    // every job has ended, what a quit stores is stored once and every loop unwinds. Until then the program
    // is ending: no message is shown, and a job that starts meanwhile is cancelled on the next GUI tick.
    void terminate() override;
    // From the first quit or termination that goes ahead until the program's end.
    bool isEnding() const { return ending_.load() != Ending::No; }
    bool messagesHeld() const override { return isEnding(); }

    void readPreferences();
    void writePreferences();

    // Leaves full screen first when it is on, then minimises the main window.
    void minimize();
    // Switches the main window between the window and full screen.
    virtual void toggleFullscreen() {}
    // The user interface's commands, which the dialogs and the key handling fill in: a key event of the main
    // window (true when it was taken), the About box, the preferences and the BPM editor of a deck.
    virtual bool handleKey(bool pressed, bool firstPress, int32_t key, int32_t modifiers);
    // The "About..." window, on its second page with secondPage (DjAppDialogs.cpp).
    virtual void showAbout(bool secondPage);
    void showAboutAltPage() { showAbout(true); }
    virtual bool showPreferences() { return false; }
    // The timecode monitor: how well each deck's decoder reads its record.
    virtual void showCxMonitor();
    // The controller mapping alone in a dialog, to assign keys.
    virtual void showControllerLearn() {}
    // The live controller mapping: keys and MIDI controls to control parameters and commands.
    ControllerMapping& controllerMapping() { return controllerMapping_; }
    // Key handling and the controller commands (DjAppControls.cpp); GUI thread unless noted.
    // Carries out an entry of the live table with a new value: an engine control parameter of the entry's
    // deck or one of the application's commands. Returns the value the entry stored.
    uint32_t applyControl(ControllerEntry& entry, uint32_t value);
    // One short MIDI message (status, data 1, data 2) for the first entry assigned to its control. Any
    // thread, without allocating or blocking: the message is queued and applied by the next controller
    // tick on the GUI thread (from one producer thread at a time). False when the queue was full and the
    // message was dropped.
    bool handleMidiMessage(const uint8_t message[3]);
    // Off while a modal dialog runs or the browser's search field has the focus: keys then reach
    // neither the deck controls nor the commands. Either way the held keys, their repeats and the Tab layer
    // are forgotten: a release that came while the keys were off never reached them. Switching off gives
    // a held key's control parameter without toggle its release (value 0) first.
    void setKeysEnabled(bool on);
    bool keysEnabled() const { return keysEnabled_; }
    bool tabHeld() const { return tabHeld_; }
    // The deck an entry's target works on: A for A and global, B for B, the focused or the other deck by
    // "Deck Focus Select".
    int32_t controllerDeck(int32_t target);
    // The BPM editor of a deck's track ("Edit BPM Deck A" / "B"); OK stores the deck's BPM into its track.
    virtual void editBpm(int32_t deck);
    // The mix modes of the engine's recorder, which this program neither records nor plays: nothing.
    virtual void setMixMode(int32_t) {}
    virtual void setMixRecording(int32_t) {}
    virtual void setMixPlayback(int32_t, int32_t) {}

    // The collection's files (DjAppCollection.cpp). loadCollection reads the collection, the cases and the
    // iTunes library in a progress job and checks every track's file. saveCollection writes the collection
    // into "collectionNew.qxl" (as a job, or directly) and, once that is complete, installs it with the
    // backups shifted when keepBackups (CollectionFiles.h); caption null gives the job's own text. A
    // collection whose file was there but could not be read is never written over: the user is told at
    // start (the file, its backups) and the session's collection is stored beside it in a new file
    // ("collectionSession<n>.qxl", the first name not taken). A store is refused while a job runs (its work
    // changes the lists). True when installed.
    void loadCollection();
    const Path& collectionSessionFile() const { return collectionSessionFile_; }
    // The message at start about a collection file that could not be read; picks the session's file.
    void reportUnreadableCollection(const Path& file);
    virtual bool saveCollection(bool keepBackups, bool asJob, bool showCancel, const char* caption);
    // Case index (0 .. 8) from "Case<index+1>.qxl"; the read's result. A case whose file is there but
    // cannot be read keeps no file of its own, so that the exit does not write the empty case over it.
    bool loadCase(int32_t index);
    // A playlist file (M3U, else QXL) into the current list; a QXL file read into the deck playlist with
    // allowMix brings its mix along (the mix file looked for at its location, then beside the playlist).
    bool openPlaylistFile(const Path& file, bool allowMix, bool append, FileProgress* progress);
    // The current list as a QXL file (with the recorded mix beside it for the deck playlist).
    bool savePlaylist(const Path& file);
    bool loadMix(const Path& file);
    bool saveMix(const Path& file);

    // The file commands (DjAppCommands.cpp). The choosers run on the main window and are not shown without
    // one. openFile opens a file by its type: M3U and QXL playlists into the current list (a QXL file that
    // replaces the list brings its mix), a QXM mix, any other file added to the current list as a track
    // (false then).
    bool openFile(const Path& file, bool append);
    void openFiles();
    bool choosePlaylistFile(Path& file);
    bool chooseTrackFile(Path& file, Window* parent = nullptr);
    void openTrackDialog(int32_t deck);
    void openListDialog();
    void savePlaylistDialog();
    void openMixDialog();
    void saveMixDialog();
    // A page of the program's own (a file of the installation folder) or of the web, from the string table.
    void openWebLink(int32_t stringId, bool localFile);
    void reportInvalidPlaylistsFolder(const std::string& folder);
    // The files whose tags were not written, and whether files of a type without tags were given.
    void reportTagWriteFailure(const std::vector<FailedTagWrite>& notWritten, bool unsupportedType);
    // Imports a folder into target in a progress job titled title (none when empty); false when cancelled.
    bool runJob(const std::string& title, Playlist* target, Track* defaults, Path& folder,
                bool includeSubfolders, bool overwrite);

    // The dialog and job commands on tracks and the collection (DjAppDialogs.cpp). Each runs its dialog or
    // job on the main window and leaves the caller's values alone unless it ends with OK.
    // The "Reset" question: 1 "Clear Playlist", 2 "Reset Playmarker", 0 cancelled; the caller acts on it.
    virtual int32_t showResetDialog();
    // The "Track Search" dialog over pattern, the "Search Collection" choice preset and read back; OK stores
    // the criteria into pattern and rebuilds the collection's browse sets.
    virtual bool openTrackSearch(Track& pattern, bool& searchCollection);
    // "Track Edit" (one track) or "Track Group Edit"; OK stores the values into the tracks (and their tags
    // when writeTagsOnOk) and rebuilds the browse sets.
    virtual bool editTracks(const std::vector<Track*>& tracks, bool writeTagsOnOk);
    // The tags of the tracks written in the "Writing ID3 Tags" job; refused in terminal mode. False (with
    // the failure reported) unless every tag was written.
    virtual bool writeTagsWithProgress(Track** tracks, int32_t count);
    // Analyses the current list's selection ("Analysing Track(s)"), asking first whether tracks analysed
    // already are analysed again.
    virtual void analyseTracks();
    // The "Collection Import" options; OK writes them back and answers true.
    virtual bool importToCollection(bool& includeSubfolders, bool& analyse, bool& overwrite);
    // The "Exporting Tracks" options (destination, playlist title, tag writing), then the export of the
    // source list's selection; the job's result, 0 when the options were cancelled.
    virtual int32_t exportTracks(Path& destination, Playlist* source, const char* title);

    // The folder and setup questions of a start (DjAppSetup.cpp). checkInstallation asks until the
    // collection, playlists and music folders exist; firstRunSetup asks a new user for the music folder and
    // offers to import it; false when the user put the setup off.
    void checkInstallation();
    bool firstRunSetup();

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
    // The device layer's "DeviceRemoved" and "DeviceAdd" (GUI thread). They concern the pre-listen output
    // alone (the Platterbox channels and their input choices are not the device layer's): its device gone,
    // or a device come while it has none, and it is opened again. When that fails it is tried again about
    // every prelistenRetryMs on the GUI tick until it plays, and the failure is logged once.
    void onDeviceChange(bool removed, DeviceHandle device);
    // From any thread: onDeviceChange on the GUI thread, while the device listeners are registered.
    void postDeviceChange(bool removed, DeviceHandle device);
    static constexpr float prelistenRetryMs = 1000.0f;
    // The audio client that plays the preview deck to the pre-listen device; null until one is made.
    AudioClient* prelistenOutput() const { return prelisten_.get(); }
    AudioClient* previewClient() const override { return prelisten_.get(); }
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

    // The real-time processing of one block of a turntable deck (Platterbox worker): records the timecode
    // input, lets the deck follow the record chunk by chunk, and writes the deck's audio over the outputs.
    // Takes the audio lock for the whole call; frames beyond the last whole 128-frame chunk are left alone.
    virtual void processAudio(float* const* inputs, float* const* outputs, uint32_t inCount,
                              uint32_t outCount, uint32_t frames, int32_t deck);
    // Applies the deck's changed control parameters and renders one chunk into the block stream; under the
    // audio lock.
    void updateDeckFromControls(BlockStream& stream, int32_t chunkIndex, int32_t deck);
    // The controller tick of the GUI thread (every timer tick, with the time it stands for): the queued
    // MIDI messages applied, the entries of engine control parameters brought in step with their
    // parameters, and every 100 ms the held increment and decrement entries repeated.
    virtual void tickControllers(float elapsedMs);

    // Engine hooks.
    void onRunStop(ControlParameter* runStop) override;
    int32_t clockMs(bool includePreview) override;
    float previewPlayPosition() override;
    int32_t loadTrack(int32_t deck, const Path& location, int32_t entryId) override;

    // The deck playlist row to load next: the row after the rows decks A and B hold, -1 when none.
    int32_t nextTrackIndex();
    // Loads that row into the deck; false when there is none or its track has no location.
    bool loadNextTrack(int32_t deck);
    // Looks at the decks' loads that ended since the last look (GUI tick): a load the user asked for that
    // failed says why in a message (once no dialog runs); one the program made itself is logged and its
    // deck playlist row marked missing, never a box during a set.
    void checkDeckLoads();
    // Logs the files that the lists refused or the list files left out since the last call, as their names
    // cannot be stored (GUI tick, and after the store).
    void logUnstorableFiles();
    // Why a file did not load onto a deck, as the message says it.
    static std::string loadFailureReason(const Path& location);
    // Sets a deck's play controls and mixer controls back to their neutral values.
    void resetDeckControls(int32_t deck, bool playControls, bool mixerControls);

    // The deck's state as the deck panel reads it (any thread).
    TimecodeMode timecodeMode(int32_t deck) const {
        return static_cast<TimecodeMode>(deckAudio(deck).timecodeMode.load(std::memory_order_relaxed));
    }
    const DeckAudioState& deckAudio(int32_t deck) const { return deckAudio_[deck == 1 ? 1 : 0]; }
    // Whether the decoder delivered a position since the last call.
    bool takePositionSeen(int32_t deck) { return deckAudio_[deck == 1 ? 1 : 0].positionSeen.exchange(false); }
    float playTimeMs(int32_t deck) const override;
    // Frames processed on both turntable decks together.
    uint64_t sampleClock() const { return sampleClock_.load(std::memory_order_relaxed); }
    // The engine clock in ms as the latest block stored it.
    int32_t blockClockMs() const { return blockClockMs_.load(std::memory_order_relaxed); }

    AppMainWindow* appWindow() override { return mainWindow_.get(); }
    bool isStarted() const { return started_; }
    CriticalSection& audioLock() { return audioLock_; }
    TimecodeDecoder& timecodeDecoder(int32_t deck) { return decoders_[deck == 1 ? 1 : 0]; }
    // The "Use This Input" choices of the Platterbox's two inputs; the Platterbox workers read them.
    std::atomic<bool> inputEnabled[2] = {true, true};

    // Seconds of the engine's automatic cross-fade ("AutoFadeTime" holds milliseconds).
    float autoFadeTime() { return controlState().fadeTimeSeconds; }
    void setAutoFadeTime(float seconds) { controlState().fadeTimeSeconds = seconds; }

    // Preferences (DjApp::readPreferences names their keys). The atomic ones are read by the Platterbox
    // workers every chunk while the preferences dialog may change them.
    int32_t runCount = 0;
    uint32_t fontSize = 1;
    std::atomic<bool> resetPitchOnPause{true};
    bool cueDeckOnLoad = false;
    uint32_t scratchMouseTransmission = 1;
    std::atomic<uint32_t> leadInTime{5};
    uint32_t endIndicatorTime = 10;
    std::atomic<uint32_t> autoGainMode{0};
    std::atomic<uint32_t> stripeMode{2};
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
    std::atomic<int32_t> timecodeMaxError{112};
    std::atomic<bool> timecodeErrorAdjust{true};

protected:
    bool handleEvent(int32_t id, void* data) override;

    // The steps of open and storeAll that other parts of the application supply; each is safe to call
    // whatever the open reached.
    // Makes the default collection folder when the collection folder is that one and does not exist yet:
    // the installation did it where the program was designed to run.
    void makeDefaultCollectionFolder();
    // The user's key and MIDI assignments ("SCX.ksv") into the live table and back. A file that is there
    // but cannot be read leaves the built-in assignments; at exit it is moved aside (the first free
    // "SCXUnreadable<n>.ksv" beside it) before the session's keys are written, and never written over.
    virtual bool readControllerSettings(const Path& file);
    virtual bool writeControllerSettings(const Path& file);
    // "last.qxl" into the current list; a file that is there but cannot be read is kept from being
    // written over at exit.
    void openLastPlaylist(const Path& file);

    bool started_ = false;
    std::unique_ptr<AudioClient> prelisten_;

private:
    bool openAudio();
    bool openStripeFolder();
    void removeLeftovers();
    void openPrelistenOutput();
    void closePrelistenOutput();
    // Opens the pre-listen output's device again after it was lost; logs the first failure of a loss.
    void reopenPrelistenDevice();
    // The ending (requestQuit, terminate): waits for the jobs, then stores and quits (finishEnding).
    enum class Ending { No, Waiting, Storing };
    void beginEnding(bool destroyWindow);
    // Cancels every job whose work runs and that was not cancelled yet, and the questions such work waits
    // for; whether a job is still to end.
    bool cancelRunningJobs();
    void finishEnding();
    // A file of the store that could not be written: logged, and shown in the system box unless the
    // session is ending (nobody would close it, and the program would not end).
    void reportStoreFailure(const std::string& text);
    void startTick();
    void stopTick();

    void recordInput(const float* const* inputs, uint32_t blocks, int32_t single, int32_t deck);
    void followRecord(DeckAudioState& state, int32_t deck, int32_t consumed, int32_t length);
    void clearPlayTime(int32_t deck);
    // The deck parameters the block reads, found once (the registry is fixed after construction).
    enum DeckControl {
        StartStop,
        SeekPosition,
        Scratch,
        ScratchOn,
        Tempo,
        TimeStretchOn,
        CaldrixOn,
        MonitorInput,
        PitchScratchSound,
        DeckControlCount
    };
    ControlParameter* deckControls_[DeckControlCount] = {};

    CriticalSection audioLock_;
    TimecodeDecoder decoders_[2];
    DeckAudioState deckAudio_[2];
    std::atomic<uint64_t> sampleClock_{0};
    std::atomic<int32_t> blockClockMs_{0};
    std::unique_ptr<AppMainWindow> mainWindow_;
    ControllerMapping controllerMapping_;
    // The key handling's state (DjAppControls.cpp).
    void registerControllerCommands();
    // The auto-repeat step of the six list-moving commands; counter is the pair's shared counter.
    void repeatListCommand(int32_t command, uint32_t value, int32_t& counter);
    // Runs a table command or sets its control parameter for a changed value.
    void runControllerCommand(const ControllerEntry& entry, int32_t deck, uint32_t value);
    // Keeps keyHeldEntries_ up to date with a key event that reached the entry at this index.
    void noteHeldKey(uint32_t index, bool pressed);
    bool keysEnabled_ = true;
    bool tabHeld_ = false;
    // The table indexes of the entries without toggle that a key holds now (pressed, not yet released):
    // they are let go when the keys are switched off, since their releases will not come here.
    std::vector<uint32_t> keyHeldEntries_;
    float repeatTimer_ = 0.0f;
    int32_t selectRepeat_ = 0;
    int32_t pageRepeat_ = 0;
    int32_t moveRepeat_ = 0;
    bool ticking_ = false;
    bool controllerFileUnreadable_ = false;
    MidiMessageQueue midiMessages_;
    std::atomic<bool> muted_{false};
    Timer* tick_ = nullptr;
    bool xmlStarted_ = false;
    bool engineStarted_ = false;
    // Files found at start that could not be read: they are not written over with what was loaded.
    bool collectionUnreadable_ = false;
    // Where the session's collection goes instead while collection.qxl could not be read: a new file beside
    // it, named in the message at start.
    Path collectionSessionFile_;
    bool lastPlaylistUnreadable_ = false;
    // The loads of decks A and B watched until the engine has served them (DjAppDecks.cpp).
    struct DeckLoadWatch {
        bool active = false;
        bool askedByUser = true;
        int32_t entryId = 0;
        std::string file;
    };
    DeckLoadWatch loadWatch_[2];
    bool programLoad_ = false;
    // Alive while the device listeners are registered: a device change posted from a device thread is
    // dropped once the pre-listen output has been closed.
    std::shared_ptr<bool> deviceListening_;
    // The pre-listen output lost its device and has not got it back; the next try is due when the
    // countdown (GUI tick time, ms) has run out; the loss was logged.
    bool prelistenLost_ = false;
    float prelistenRetryDueMs_ = 0.0f;
    bool prelistenLossLogged_ = false;
    // Read by job threads (through showMessage).
    std::atomic<Ending> ending_{Ending::No};
    bool sessionEnding_ = false;
    bool destroyWindowAtEnd_ = false;
    // The newest dialog run that the ending cancelled (ModalDialog::runSerial).
    uint64_t lastCancelledRun_ = 0;
};

// The one message at the end of an analysis: the tracks that could not be analysed and those whose tags
// could not be written, by name, and the folder where waveform overviews could not be stored; empty when
// nothing failed.
std::string analysisSummary(bool failed, const AnalysisReport& report);
// The message of a tag-writing job that did not write every tag.
std::string tagWriteFailureText(const std::vector<FailedTagWrite>& notWritten, bool unsupportedType);
