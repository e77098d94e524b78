/*
 * Runs the two worker loops. The loader empties the request slots and then waits for an event,
 * which the timer's pass sets for as long as a request is pending; a pass that finds none streams
 * the loaded decks ahead instead.
 */
#include "engine/EngineThreads.h"

#include "engine/EngineCore.h"
#include "gp/src/Common/Timing.h"

#include <algorithm>
#include <chrono>

void TrackLoaderThread::run() {
    core_.runLoader();
}

void DeckTimerThread::run() {
    core_.runTimer();
}

void EngineCore::runLoader() {
    while (loaderRunning_) {
        // Goes round again until no slot is filled, since a deck can get a new request while
        // another one loads.
        while (isLoadPending())
            for (int32_t deck = 0; deck < deckCount; ++deck)
                if (std::optional<LoadRequest> request = requests_[deck].take()) load(deck, *request);
        loaderEvent_.wait();
    }
}

void EngineCore::load(int32_t deck, const LoadRequest& request) {
    DeckPlayer& player = *decks_[deck];
    state_[deck].loading = true;
    player.load(request.path.c_str(), &request.audioId);
    player.setBpm(request.bpm, request.bpmQuality);
    if (request.cueOnLoad) {
        int32_t cue = player.findCueByType(loadCueType);
        if (cue >= 0) player.jumpToCue(cue, 0.0);
    }
    // Holds the loader itself, so the other decks' requests wait these 5 seconds too and this deck
    // stays marked loading.
    if (request.pauseAfter) sleepMilliseconds(pauseAfterMs);
    requests_[deck].finish(state_[deck].loading);
}

void EngineCore::runTimer() {
    while (timerRunning_) {
        timerPass();
        (void)timerWake_.try_acquire_for(std::chrono::milliseconds(timerPeriodMs));
    }
}

void EngineCore::wakeReadAhead() {
    if (!readAheadWake_.exchange(true, std::memory_order_relaxed)) timerWake_.release();
}

void EngineCore::timerPass() {
    // Comes before the wake flag is taken, so a wake that meets a pending load is kept for a later
    // pass.
    if (isLoadPending()) {
        loaderEvent_.set();
        return;
    }
    const bool woken = readAheadWake_.exchange(false, std::memory_order_relaxed);
    const uint32_t now = clock_();
    // The unsigned difference survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const uint32_t elapsed = now - lastStreamMs_;
    // Leaves lastStreamMs_ alone, so short gaps add up: after passes at 20 and 40 ms the second
    // one streams 40.
    if (elapsed <= minReadAheadMs && !woken) return;
    lastStreamMs_ = now;
    const int32_t ms = static_cast<int32_t>(std::min<uint32_t>(elapsed, maxReadAheadMs));
    for (auto& deck : decks_)
        if (deck->isLoaded()) deck->stream(ms);
}
