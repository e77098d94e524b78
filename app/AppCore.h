#pragma once
// The application object's base: the framework's main module with the toolkit's resources, the playback
// engine (its control registry, decks, deck playlist, block stream and mix recorder), and a listener of the
// drive list. It holds every long-lived list of the program (the collection and the special lists, the
// nine cases, the two audio-CD lists), the four folder and file locations, the worker thread and the
// program-wide modes. Only the final class, CxApp, is ever made (on the heap: the engine's decks make it
// large); it lives from the program's start-up to its end.
//
// Threads: built, opened, closed and destroyed on the GUI thread; the lists and locations belong to the GUI
// thread. The engine parts follow MixEngine.h; workerPass runs on the worker thread.

#include "app/AppResourceModule.h"

#include "collection/Playlist.h"
#include "engine/MixEngine.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/Path.h"
#include "gp/src/Common/VolumeListener.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class AppMainWindow;
class AppWorkerThread;
class AudioClient;
class Window;

// The list index by which the application and the user interface name a list.
enum AppListIndex : int32_t {
    ListDeckPlaylist = 0,
    ListExplorer = 1,
    ListCollection = 2,
    ListBrowse = 3,
    ListSearchResults = 4,
    ListPlaylists = 5,
    ListAudioCd0 = 6,
    ListAudioCd1 = 7,
    ListCase1 = 10,
    ListCase9 = 18,
};

class AppCore : public AppResourceModule, public MixEngine, public VolumeListener {
public:
    static constexpr int32_t caseCount = 9;
    static constexpr int32_t cdListCount = 2;

    AppCore();
    ~AppCore() override;

    // The program's file types, drag types and the collection's defaults. True.
    bool open() override;

    // Makes a list the current one (0 .. 7 and 10 .. 18; other indexes keep the current list) and shows it.
    virtual void selectList(int32_t index);
    int32_t currentListIndex() const { return currentListIndex_; }
    Playlist* currentList() const { return currentList_; }
    // The list of a list index; null for 8, 9 and anything outside the table.
    Playlist* listOf(int32_t index);

    virtual void setLiveMode(bool on);
    virtual void setTerminalMode(bool on);

    // The engine hook that empties a deck: its state stored into its track, then the engine core's unload.
    int32_t unloadDeck(int32_t deck) override;
    // Stores a deck's play count, play time, bit rate, BPM (when better, or forced), cue points and loops
    // into the deck's track. False in terminal mode and for a deck without a track. GUI or worker thread.
    bool storeDeckState(int32_t deck, bool countPlay, bool forceBpm);
    // The play time of the track on a turntable deck, in ms (0 where nobody counts it).
    virtual float playTimeMs(int32_t) const { return 0.0f; }

    // The preview deck: load (the previous track's state stored first) and unload; GUI thread.
    bool loadPreview(const Path& file, Track* track);
    void unloadPreview();
    // Applies the preview deck's start and seek requests and reports its position; device thread.
    void updatePreviewDeck(float elapsedMs);
    // Renders the preview deck into the pre-listen device's buffers, whole 128-frame chunks; device thread,
    // without the audio lock.
    void processPreviewAudio(float* const* inputs, float* const* outputs, unsigned inCount, unsigned outCount,
                             unsigned frames);
    // The audio client the preview deck plays through, null when there is none.
    virtual AudioClient* previewClient() const { return nullptr; }

    // One pass of the worker thread's periodic work; on the worker thread.
    virtual void workerPass() {}

    void onVolumeChange(VolumeChange change, const Volume& volume) override;

    // The main window, null before the open made it and after the shut-down deleted it.
    virtual AppMainWindow* appWindow() { return nullptr; }

    // The application's questions to the user, asked through the program's dialogs (see ui's AppDialogs.h
    // for the button sets and answers). Any thread: from another thread the question is asked on the GUI
    // thread and the caller waits for the answer. While messagesHeld, nothing is shown: a question gets its
    // most cautious answer at once (Cancel, else No, else Abort; OK for a plain message).
    int32_t showMessage(const std::string& text, int32_t buttonSet, int32_t autoAnswer, bool useAutoAnswer,
                        Window* parent = nullptr);
    bool showMessageById(int32_t stringId, int32_t kind, bool useAutoAnswer, Window* parent = nullptr);
    // True while the program is on its way out and nobody is there to answer a message. Any thread.
    virtual bool messagesHeld() const { return false; }
    bool askText(const std::string& prompt, std::string& text);
    bool chooseDirectory(const std::string& prompt, Path& folder, Window* parent = nullptr);

    AppWorkerThread& workerThread() { return *worker_; }
    Playlist& collection() { return specialLists_[1]; }
    Playlist& explorerList() { return specialLists_[0]; }
    Playlist& browseList() { return specialLists_[2]; }
    Playlist& searchResults() { return specialLists_[3]; }
    Playlist& playlistsList() { return specialLists_[4]; }
    Playlist& caseList(int32_t index) { return cases_[static_cast<size_t>(index)]; }
    Playlist& audioCdList(int32_t index) { return cdLists_[static_cast<size_t>(index)]; }

    // Locations (preferences): the collection folder holds the collection, its backups, the cases,
    // "last.qxl", "SCX.ksv", the log and the stripe folder.
    Path playlistsFolder;
    Path collectionFolder;
    Path musicFolder;
    Path itunesLibrary;

    bool liveMode = false;
    bool terminalMode = false;
    bool fullscreen = false;

protected:
    // Takes back the file types that open registered; nothing when it registered none.
    void unregisterOwnFileTypes();

private:
    std::unique_ptr<AppWorkerThread> worker_;
    // Explorer, collection, browse, search results, playlists (list indexes 1 to 5).
    std::array<Playlist, 5> specialLists_;
    std::array<Playlist, caseCount> cases_;
    std::array<Playlist, cdListCount> cdLists_;
    int32_t currentListIndex_ = 0;
    Playlist* currentList_ = nullptr;
    FileTypeRegistration fileTypeToken_;
};
