#pragma once
// The engine object: the control registry with the whole parameter table, the deck playlist, the engine's
// block stream, the engine core (decks, mixer model, loader and timer) and the mix recorder. The
// application core derives from it and fills in its hooks. It holds the master tempo and the running beat
// phase and carries the time-stretch preference to the decks.
//
// Threads: built, started and stopped on the GUI thread; the registry and the tempo words are shared with
// every thread without a lock (atomics). applyControls runs on the one thread that calls it. About 25 MB
// with its decks: always allocate it on the heap.

#include "collection/Playlist.h"
#include "engine/controls/ControlParameterTable.h"
#include "engine/controls/ControlRegistry.h"
#include "engine/analysis/DeckAnalysisPlayer.h"
#include "engine/EngineCore.h"
#include "engine/MixControlState.h"
#include "engine/mixfile/MixRecorder.h"
#include "engine/sources/BlockStream.h"

#include <atomic>
#include <cstdint>

class Path;

class MixEngine {
public:
    static constexpr int32_t engineRate = 44100;
    static constexpr int32_t blockFrames = 128;

    MixEngine();
    virtual ~MixEngine();
    MixEngine(const MixEngine&) = delete;
    MixEngine& operator=(const MixEngine&) = delete;

    // The hooks in the order the application overrides them.
    virtual void reservedHook1(int32_t) {}
    // One pass over the registry: every parameter changed for the engine goes to the mixer model or the
    // decks; clocks, beat phase and display values move on.
    virtual void applyControls(float elapsedMs);
    virtual void reservedHook3(int32_t) {}
    virtual void onRunStop(ControlParameter* runStop) = 0;
    // The engine clock: processed frames in ms, with includePreview the pre-listen position added.
    virtual int32_t clockMs(bool includePreview) = 0;
    virtual float previewPlayPosition() = 0;
    virtual int32_t loadTrack(int32_t deck, const Path& location, int32_t entryId) = 0;
    virtual int32_t unloadDeck(int32_t deck) = 0;
    // phase += bpm × ms / 60000, wrapped down while above 0.5; a negative phase stays as it is.
    virtual void advanceBeatPhase(float ms);
    virtual float masterBpm() { return masterBpm_.load(std::memory_order_relaxed); }
    virtual void setMasterBpm(float bpm) { masterBpm_.store(bpm, std::memory_order_relaxed); }
    virtual float beatPhase() { return beatPhase_.load(std::memory_order_relaxed); }
    virtual void setBeatPhase(float phase) { beatPhase_.store(phase, std::memory_order_relaxed); }

    // Starts the engine core, makes the recorder's lock and offers the collection analysis players; stop
    // reverses it. Both give 1.
    int32_t start();
    int32_t stop();
    bool isRunning() const { return running_; }

    // 0 switches time stretching off on both decks; then the decks get the stretcher of the mode: 1 the
    // marker stretcher, 2 the phase vocoder, 3 the marker stretcher on grid markers.
    void setTimeStretchMode(int32_t mode);
    int32_t timeStretchMode() const { return timeStretchMode_.load(std::memory_order_relaxed); }

    ControlRegistry& registry() { return registry_; }
    Playlist& deckPlaylist() { return deckPlaylist_; }
    BlockStream& blockStream() { return blockStream_; }
    EngineCore& engineCore() { return engineCore_; }
    MixRecorder& mixRecorder() { return mixRecorder_; }
    const InternalControlParameters& internalParameters() const { return internals_; }

    // Forces the mixer's monitor section and the decks' mixer controls to neutral values in applyControls.
    bool monitorOverride = false;
    // 2: automatic gain follows the perceived loudness; anything else the peak level.
    int32_t autoGainSource = 1;
    // 0 off, 1 "Deck Focus Select" follows the cross-fader, 2 the same inverted.
    int32_t crossfaderFocusMode = 1;

protected:
    MixControlState& controlState() { return control_; }

private:
    // The steps of applyControls (MixEngineControls*.cpp).
    int32_t value(int32_t id, int slot) { return registry_.get(id, slot); }
    // Takes the engine flag: whether the slot changed since the last pass.
    bool changed(int32_t id, int slot);
    // Whether the engine flag is up, leaving it so.
    bool pending(int32_t id, int slot) const;
    // Writes a value with the view flag, and with engine the engine flags too.
    void put(int32_t id, int slot, int32_t value, bool engine);
    // Writes a value without raising a flag.
    void store(int32_t id, int slot, int32_t value);
    void applyMixerControl(int32_t id, int deck, int32_t neutral, void (EngineCore::*setter)(int, int32_t));
    void takeHeld(int32_t id, int deck, float& counter, void (MixEngine::*step)(int, int32_t));
    void keyStep(int deck, int32_t held);
    void applyFocus();
    void applyMasters();
    void applyMonitor();
    void applyRanges();
    void applyPlayAndSeek(int deck);
    void advanceClocks(float ms);
    void applySync();
    void syncDeck(int deck);
    void applyTempoSteps(int deck);
    void tempoStep(int deck, int32_t held);
    void applyPitchOld();
    void applyKeySteps(int deck);
    void applyTempoAndKey(int deck);
    void showTempoAndKey(int deck);
    void applyBends(int deck);
    void applyAutoGain(int deck);
    void applyDeckMixer(int deck);
    void applySkips(int deck);
    void skip(int32_t id, int deck, float& counter, float seconds);
    void applyCues(int deck);
    void applyBeatLoop(int deck);
    void applyScratch(int deck);

    ControlRegistry registry_;
    std::atomic<int32_t> timeStretchMode_{0};
    std::atomic<float> masterBpm_{120.0f};
    std::atomic<float> beatPhase_{0.0f};
    Playlist deckPlaylist_;
    BlockStream blockStream_{engineRate};
    EngineCore engineCore_;
    // Before the recorder, so that the recorder, which points at them, goes first.
    InternalControlParameters internals_;
    MixRecorder mixRecorder_;
    MixControlState control_;
    DeckAnalysisPlayerFactory analysisPlayers_;
    bool running_ = false;
};
