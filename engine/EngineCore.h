#pragma once
// The part of the mix engine that owns the three decks (A, B and the preview deck), their load requests,
// the mixer model and two workers: the track loader, which opens requested tracks so that neither the GUI
// nor the audio threads ever wait for a file, and the deck timer, which wakes the loader within 50 ms of a
// request and otherwise reads every loaded deck ahead into its sample memory.
//
// Threads: the GUI files requests, unloads decks and reads the per-deck state (loading, tag, track) and the
// decks; the loader and the timer run between start and stop. Requests pass to the loader under a small
// lock per deck. The decks guard their own data. The mixer setters run on whichever thread applies the
// controls. Owns the decks (on the heap) and one use of each deck's Track.

#include "engine/EngineThreads.h"
#include "engine/LoadRequest.h"
#include "engine/deck/DeckPlayer.h"
#include "engine/deck/MsClock.h"
#include "engine/mixer/MixerControls.h"
#include "engine/mixer/MixerDsp.h"
#include "gp/src/Common/Event.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore>

class Track;

class EngineCore {
public:
    static constexpr int32_t deckCount = 3;
    static constexpr int32_t previewDeck = 2;
    static constexpr uint32_t timerPeriodMs = 50;
    static constexpr uint32_t minReadAheadMs = 30;
    static constexpr int32_t maxReadAheadMs = 100;
    static constexpr uint32_t pauseAfterMs = 5000;
    // The first cue point of this type is where a track starts when asked to.
    static constexpr int32_t loadCueType = 3;

    // clock drives the read-ahead timing (the tick clock unless a test drives it).
    explicit EngineCore(MsClock clock = tickClockMs);
    // Stops the workers when still running, then lets go of the tracks.
    ~EngineCore();
    EngineCore(const EngineCore&) = delete;
    EngineCore& operator=(const EngineCore&) = delete;

    // Opens the decks and starts both workers; false (with nothing left running) when one of them fails.
    bool start();
    // Stops both workers, waiting for a load in progress (and its pause), then closes the decks.
    void stop();
    bool isRunning() const { return running_; }

    // Files a load for the loader and marks the deck loading; a later request for the deck replaces this
    // one while it is pending. A null path only cancels what is pending (the deck then stays marked loading
    // until its next load). Keeps one use of track, which may be null. GUI thread. 1, or 0 for a bad deck.
    int32_t requestLoad(int32_t deck, const char* path, int32_t tag, Track* track, float bpm,
                        float bpmQuality, bool pauseAfter, bool cueOnLoad);
    // Empties the deck and lets go of its track. GUI thread. 1, or 0 for a bad deck.
    int32_t unloadDeck(int32_t deck);

    // The track's title, else its file name without extension, else the source's name; at most 63 bytes,
    // valid until the next call for the deck. GUI thread. Empty for a bad deck.
    const char* deckTitle(int32_t deck);
    // The gain that brings the deck's track to the reference loudness: its perceived loudness (when asked
    // and measured), else its peak level (when measured), else the deck's own peak estimate. The levels are
    // those the track had when its load was requested. Any thread, the audio thread included.
    float autoGainFactor(int32_t deck, bool perceived) const;
    void setStretchQuality(bool useMarkerStretcher, bool gridMarkers);

    // A deck of 0 .. 2; any other number gives deck A.
    DeckPlayer& deck(int32_t deck) { return *decks_[validDeck(deck) ? deck : 0]; }
    const DeckPlayer& deck(int32_t deck) const { return *decks_[validDeck(deck) ? deck : 0]; }
    bool isLoading(int32_t deck) const { return validDeck(deck) && state_[deck].loading.load(); }
    int32_t tag(int32_t deck) const { return validDeck(deck) ? state_[deck].tag.load() : 0; }
    Track* track(int32_t deck) const { return validDeck(deck) ? state_[deck].track.load() : nullptr; }
    bool isLoadPending() const;

    // One pass of the deck timer without its sleep: wakes the loader when a request is pending, else reads
    // the loaded decks ahead by the time since the last pass (at least 30 ms, counted as at most 100 ms;
    // at once after a wake).
    void timerPass();
    // Wakes the deck timer for a pass now: a deck jumped to a place it may not hold. Any thread, the audio
    // thread included: it allocates nothing and takes no lock.
    void wakeReadAhead();
    bool readAheadWakePending() const { return readAheadWake_.load(std::memory_order_relaxed); }

    // The mixer model and its setters (control values as the parameter table gives them).
    const MixerDsp& mixer() const { return mixer_; }
    MixerControls& mixerControls() { return controls_; }
    void setClickPeriod(int32_t deck, int32_t period) { controls_.setClickPeriod(deck, period); }
    void setCrossfader(int32_t v) { controls_.setCrossfader(v); }
    void setCrossfaderMode(int32_t v) { controls_.setCrossfaderMode(v); }
    void setCrossfaderCurve(int32_t v) { controls_.setCrossfaderCurve(v); }
    void setMasterVolume(int32_t v) { controls_.setMasterVolume(v); }
    void setMasterLimiter(bool on) { controls_.setMasterLimiter(on); }
    void setMasterBalance(int32_t v) { controls_.setMasterBalance(v); }
    void setMonitorVolume(int32_t v) { controls_.setMonitorVolume(v); }
    void setMonitorLimiter(bool on) { controls_.setMonitorLimiter(on); }
    void setMonitorCrossfader(int32_t v) { controls_.setMonitorCrossfader(v); }
    void setMonitorOutputMode(int32_t mode) { controls_.setMonitorOutputMode(mode); }
    void setDeckVolume(int deck, int32_t v) { controls_.setDeckVolume(deck, v); }
    void setDeckGain(int deck, int32_t v) { controls_.setDeckGain(deck, v); }
    void setDeckMute(int deck, int32_t state) { controls_.setDeckMute(deck, state); }
    void setDeckPunchIn(int deck, int32_t state) { controls_.setDeckPunchIn(deck, state); }
    void setDeckPfl(int deck, int32_t state) { controls_.setDeckPfl(deck, state); }
    void setDeckMonitorCue(int deck, int32_t state) { controls_.setDeckMonitorCue(deck, state); }
    void setEqActive(int deck, int32_t state) { controls_.setEqActive(deck, state); }
    void setEqGain(int deck, int band, int32_t v) { controls_.setEqGain(deck, band, v); }
    void setEqKill(int deck, int band, int32_t state) { controls_.setEqKill(deck, band, state); }
    void setFilterLowCut(int deck, int32_t v) { controls_.setFilterLowCut(deck, v); }
    void setFilterWidth(int deck, int32_t v) { controls_.setFilterWidth(deck, v); }
    void setFilterResonance(int deck, int32_t v) { controls_.setFilterResonance(deck, v); }
    void setFilterAmount(int deck, int32_t v) { controls_.setFilterAmount(deck, v); }
    void setFilterNotchMode(int deck, int32_t state) { controls_.setFilterNotchMode(deck, state); }

private:
    friend class TrackLoaderThread;
    friend class DeckTimerThread;

    // The loudness gains of the deck's track, taken from the record when it is handed in, so that the audio
    // thread never reads a record the GUI may free; 0 where a level was not measured.
    struct TrackGains {
        float perceived = 0.0f;
        float peak = 0.0f;
    };
    static_assert(std::atomic<TrackGains>::is_always_lock_free);

    struct DeckState {
        std::atomic<bool> loading{false};
        std::atomic<int32_t> tag{0};
        std::atomic<Track*> track{nullptr};
        std::atomic<TrackGains> gains{TrackGains{}};
        char title[64] = {};
    };

    static bool validDeck(int32_t deck) { return deck >= 0 && deck < deckCount; }
    void runLoader();
    void runTimer();
    void load(int32_t deck, const LoadRequest& request);
    void keepTrack(int32_t deck, Track* track);
    void stopWorkers();

    MixerDsp mixer_;
    MixerControls controls_{mixer_};
    std::array<LoadRequestSlot, deckCount> requests_;
    TrackLoaderThread loaderThread_{*this};
    DeckTimerThread timerThread_{*this};
    Event loaderEvent_;
    std::atomic<bool> loaderRunning_{false};
    std::atomic<bool> timerRunning_{false};
    // The timer's sleep, which a wake cuts short; released at most once per wake flag set.
    std::counting_semaphore<2> timerWake_{0};
    std::atomic<bool> readAheadWake_{false};
    bool running_ = false;
    uint32_t lastStreamMs_ = 0;
    MsClock clock_;
    std::array<DeckState, deckCount> state_;
    std::array<std::unique_ptr<DeckPlayer>, deckCount> decks_;
};
