/*
 * Hands load requests from the GUI to the loader thread and keeps, for each deck, one counted use
 * of its track with the gains and title taken from it. A request goes into the deck's slot, the
 * timer's next pass finds it pending and sets the loader's event, and the loader opens the file on
 * the deck. start opens the decks before the threads that work on them, and stop joins those
 * threads before it closes the decks.
 */
#include "engine/EngineCore.h"

#include "collection/TextField.h"
#include "collection/Track.h"
#include "gp/src/Common/Path.h"

#include <cmath>
#include <cstring>

namespace {

// Gives up one use of a track the engine held; the last use deletes it.
void releaseTrack(Track* track) {
    // A deck without a track gives null from its exchange, and callers pass that on unchecked.
    if (track == nullptr) return;
    if (track->useCount > 0) --track->useCount;
    if (track->useCount == 0) delete track;
}

float gainOfDb(float db) {
    // An amplitude ratio, so 20 dB is a factor of ten: 0 dB gives 1.0, -6 dB about 0.501 and +6 dB
    // about 1.995.
    return static_cast<float>(std::pow(10.0, db * 0.05));
}

} // namespace

EngineCore::EngineCore(MsClock clock) : clock_(std::move(clock)) {
    for (auto& deck : decks_)
        deck = std::make_unique<DeckPlayer>();
}

EngineCore::~EngineCore() {
    stop();
    for (DeckState& state : state_)
        releaseTrack(state.track.exchange(nullptr));
}

bool EngineCore::start() {
    if (running_) return true;
    for (auto& deck : decks_)
        if (!deck->isOpen() && !deck->open()) {
            // Closes the decks opened in earlier rounds here, because running_ is still false and
            // stop would return at once.
            for (auto& opened : decks_)
                opened->close();
            return false;
        }
    loaderEvent_.create(EventReset::Automatic);
    // Both loops test their flag on entry, so the flags go up before the threads start; running_
    // does too, or stop would do nothing when a thread fails to start.
    loaderRunning_ = true;
    timerRunning_ = true;
    running_ = true;
    const ThreadPriority normal(ThreadPriority::levelNormal);
    if (!loaderThread_.start(normal) || !timerThread_.start(normal)) {
        stop();
        return false;
    }
    return true;
}

void EngineCore::stop() {
    if (!running_) return;
    stopWorkers();
    for (auto& deck : decks_)
        deck->close();
    running_ = false;
}

void EngineCore::stopWorkers() {
    // The flags drop before the event is set, so the woken loader finds its loop over. The timer
    // needs no signal, as its sleep ends within 50 ms by itself.
    loaderRunning_ = false;
    timerRunning_ = false;
    loaderEvent_.set();
    loaderThread_.join();
    loaderThread_.closeHandle();
    timerThread_.join();
    timerThread_.closeHandle();
    // Closed only after both joins: the loader waits on this event and the timer sets it.
    loaderEvent_.close();
}

int32_t EngineCore::requestLoad(int32_t deck, const char* path, int32_t tag, Track* track, float bpm,
                                float bpmQuality, bool pauseAfter, bool cueOnLoad) {
    if (!validDeck(deck)) return 0;
    std::optional<LoadRequest> request;
    if (path != nullptr) {
        request.emplace();
        request->path = path;
        request->bpm = bpm;
        request->bpmQuality = bpmQuality;
        request->pauseAfter = pauseAfter;
        request->cueOnLoad = cueOnLoad;
        if (track != nullptr) request->audioId = track->audioId;
    }
    state_[deck].tag = tag;
    keepTrack(deck, track);
    // Filed last: from here on the loader may take the request, and tag, track and gains already
    // belong to the new load.
    requests_[deck].file(std::move(request), state_[deck].loading);
    return 1;
}

// Takes a use of the new track before dropping the old one, which may be the same record, and publishes
// its gains before the old record can go.
void EngineCore::keepTrack(int32_t deck, Track* track) {
    TrackGains gains;
    if (track != nullptr) {
        ++track->useCount;
        // An unmeasured level leaves its gain at 0, which a power of ten does not reach for
        // ordinary levels, so autoGainFactor can tell the two apart.
        if (track->perceivedDb != Track::unmeasuredDb) gains.perceived = gainOfDb(track->perceivedDb);
        if (track->peakDb != Track::unmeasuredDb) gains.peak = gainOfDb(track->peakDb);
    }
    state_[deck].gains.store(gains, std::memory_order_relaxed);
    releaseTrack(state_[deck].track.exchange(track));
}

int32_t EngineCore::unloadDeck(int32_t deck) {
    if (!validDeck(deck)) return 0;
    state_[deck].tag = 0;
    state_[deck].gains.store(TrackGains{}, std::memory_order_relaxed);
    // track() gives null from here on, but the record itself is released only once the deck has
    // been unloaded.
    Track* old = state_[deck].track.exchange(nullptr);
    decks_[deck]->unload();
    releaseTrack(old);
    return 1;
}

const char* EngineCore::deckTitle(int32_t deck) {
    static const char empty[] = "";
    if (!validDeck(deck)) return empty;
    std::string text;
    if (const Track* track = state_[deck].track.load()) {
        text = track->title[0] != '\0' ? std::string(track->title) : Path(track->file).name();
    } else {
        text = decks_[deck]->sourceName();
    }
    copyFieldText(state_[deck].title, sizeof state_[deck].title, text);
    return state_[deck].title;
}

float EngineCore::autoGainFactor(int32_t deck, bool perceived) const {
    if (!validDeck(deck)) return 1.0f;
    // Both gains come in one atomic load, so they cannot stem from two different tracks. A 0 falls
    // through: perceived 0 and peak 1.41 give 1.41 even when the perceived gain is asked for.
    const TrackGains gains = state_[deck].gains.load(std::memory_order_relaxed);
    if (perceived && gains.perceived > 0.0f) return gains.perceived;
    if (gains.peak > 0.0f) return gains.peak;
    return decks_[deck]->peakGain();
}

void EngineCore::setStretchQuality(bool useMarkerStretcher, bool gridMarkers) {
    for (auto& deck : decks_)
        deck->setStretchQuality(useMarkerStretcher, gridMarkers);
}

bool EngineCore::isLoadPending() const {
    for (const LoadRequestSlot& request : requests_)
        if (request.isPending()) return true;
    return false;
}
