// Putting tracks on the decks: every track a deck plays passes through the deck playlist and the
// collection, and each load starts the deck from neutral controls with the track's cue points, loops and
// BPM. Also the engine's clock and its run/stop hook. GUI thread, except clockMs (any thread).

#include "app/DjApp.h"

#include "app/DeckTrackTransfer.h"
#include "app/LogFile.h"

#include "collection/Track.h"
#include "collection/TrackSearch.h"
#include "engine/controls/ControlId.h"
#include "gp/src/Common/FileOps.h"
#include "gp/src/Common/LocationMatch.h"
#include "gp/src/Common/NativePath.h"
#include "ui/src/ModalDialog.h"

#include <algorithm>
#include <cmath>

namespace {

// 1000 / 44100 as the engine clock has it, in single precision.
constexpr float msPerFrame = 0.022675737f;

bool sameFile(const Track& a, const Track& b) {
    return &a == &b || sameLocation(a.file, b.file);
}

} // namespace

int32_t DjApp::loadTrack(int32_t deck, const Path& location, int32_t entryId) {
    storeDeckState(deck, true, false);
    Playlist& list = deckPlaylist();
    Playlist& tracks = collection();
    int32_t collectionRow = tracks.search().findByLocation(0, location);
    bool moveToNext = false;
    if (entryId == 0) {
        if (collectionRow < 0) collectionRow = tracks.addFile(location, true, nullptr, FixedDiskMedia, true);
        // A file the collection refuses stays off the deck playlist; the deck still gets the request.
        if (Track* known = tracks.track(collectionRow)) {
            int32_t held = list.findEntryById(engineCore().tag(deck));
            Track* onDeck = list.track(held);
            if (onDeck && sameFile(*onDeck, *known)) {
                entryId = list.entryId(held);
            } else {
                int32_t row = list.addTrack(known, true, false, false, false, false);
                entryId = list.entryId(row);
                moveToNext = row >= 0;
            }
        }
    } else if (collectionRow < 0) {
        if (Track* row = list.track(list.findEntryById(entryId)))
            tracks.addTrack(row, true, true, false, true, false);
    }

    float bpm = 0.0f;
    float quality = 0.0f;
    int32_t row = list.findEntryById(entryId);
    Track* track = list.track(row);
    if (track) {
        if (moveToNext) {
            int32_t next = nextTrackIndex();
            if (next >= 0 && next != row && list.moveEntry(row, next)) row = next;
        }
        bpm = track->bpm;
        quality = track->bpmQuality;
        copyCuesAndLoopsToDeck(*track, engineCore().deck(deck));
        list.currentRow = row;
    }

    registry().set(ControlDeckStartStop, deck, 0, true, true);
    registry().set(ControlDeckCueLoop, deck, 0, true, true);
    registry().set(ControlDeckTempoSyncSet, deck, 0, true, true);
    clearPlayTime(deck);
    resetDeckControls(deck, true, false);

    const std::string path = location.fullPath();
    int32_t result = engineCore().requestLoad(deck, path.c_str(), entryId, track, bpm, quality,
                                              mixRecorder().isRecording(), cueDeckOnLoad);
    list.setChanged(false);
    if (result == 1 && (deck == 0 || deck == 1))
        loadWatch_[deck] = DeckLoadWatch{true, !programLoad_, entryId, path};
    return result;
}

std::string DjApp::loadFailureReason(const Path& location) {
    std::string native;
    // First: a folder on the way that the user may not enter hides the file, which is not missing then.
    if (readingRefused(location)) return "The file cannot be read (permission denied).";
    if (!fileExists(location) || !toNative(location, native)) return "The file is missing.";
    uint64_t size = 0;
    if (fileSize(location, size) && size == 0) return "The file is empty.";
    return "The file is damaged or holds no playable audio.";
}

void DjApp::checkDeckLoads() {
    for (int32_t deck = 0; deck < 2; ++deck) {
        DeckLoadWatch& watch = loadWatch_[deck];
        if (!watch.active || engineCore().isLoading(deck)) continue;
        if (engineCore().deck(deck).isLoaded() || engineCore().tag(deck) != watch.entryId) {
            watch.active = false;
            continue;
        }
        const Path location(watch.file.c_str());
        const std::string reason = loadFailureReason(location);
        const char* deckName = deck == 0 ? "A" : "B";
        if (!watch.askedByUser) {
            watch.active = false;
            logLine(std::string("deck ") + deckName + ": could not load " + watch.file + ": " + reason);
            Playlist& list = deckPlaylist();
            if (Track* track = list.track(list.findEntryById(watch.entryId))) {
                track->present = 0;
                track->changeMask = Track::allViews;
                list.setChanged(false);
            }
            continue;
        }
        // Not over a dialog that runs: the next look after it shows the message.
        if (!ModalDialog::running().empty()) continue;
        watch.active = false;
        showMessage(std::string("Could not load a track onto deck ") + deckName + ".\n" + reason + "\n" +
                        watch.file,
                    0, 0, false);
    }
}

int32_t DjApp::nextTrackIndex() {
    Playlist& list = deckPlaylist();
    int32_t a = list.findEntryById(engineCore().tag(0));
    int32_t b = list.findEntryById(engineCore().tag(1));
    int32_t next = std::max(a, b) + 1;
    return next >= 0 && next < list.count() ? next : -1;
}

bool DjApp::loadNextTrack(int32_t deck) {
    int32_t row = nextTrackIndex();
    Playlist& list = deckPlaylist();
    Track* track = list.track(row);
    if (!track) return false;
    Path location;
    if (!track->getLocation(location)) return false;
    // Track advance: a failure is logged, never a box in the middle of a set.
    programLoad_ = true;
    loadTrack(deck, location, list.entryId(row));
    programLoad_ = false;
    return true;
}

void DjApp::resetDeckControls(int32_t deck, bool playControls, bool mixerControls) {
    struct Neutral {
        int32_t id;
        int32_t value;
    };
    static constexpr Neutral play[] = {
        {ControlDeckTempoSync, 0},     {ControlDeckTempo, 32768}, {ControlDeckReverse, 0},
        {ControlFilterAmount, 0},      {ControlFilterLowCut, 0},  {ControlFilterWidth, 255},
        {ControlFilterResonance, 128}, {ControlDeckCueLoop, 0},
    };
    static constexpr Neutral mixer[] = {
        {ControlDeckVolume, 255}, {ControlDeckGain, 128}, {ControlEqActive, 1},
        {ControlEqLow, 128},      {ControlEqLowKill, 0},  {ControlEqMid, 128},
        {ControlEqMidKill, 0},    {ControlEqHigh, 128},   {ControlEqHighKill, 0},
    };
    if (playControls)
        for (const Neutral& n : play)
            registry().set(n.id, deck, n.value, true, true);
    if (mixerControls)
        for (const Neutral& n : mixer)
            registry().set(n.id, deck, n.value, true, true);
}

int32_t DjApp::clockMs(bool includePreview) {
    // The frame count is kept in 64 bits, so the clock's low 32 bits run on through a long night instead of
    // jumping when a 32-bit frame count would wrap.
    double ms = static_cast<double>(sampleClock()) * static_cast<double>(msPerFrame);
    if (includePreview) ms += previewPlayPosition();
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(ms))));
}

float DjApp::previewPlayPosition() {
    // The deck client whose device would report it does not exist in this program.
    return 0.0f;
}

void DjApp::onRunStop(ControlParameter* runStop) {
    if (!runStop) return;
    if (runStop->takeFlags(0, ControlParameter::kEngineFlag)) {
        if (runStop->value(0) == 0) {
            mixRecorder().setPlaying(false);
            registry().set(ControlDeckStartStop, 0, 0, true, true);
            registry().set(ControlDeckStartStop, 1, 0, true, true);
        } else {
            registry().set(ControlDeckStartStop, 0, 1, true, true);
            registry().set(ControlDeckStartStop, 1, 1, true, true);
            controlState().runClockMs = 0.0f;
        }
        return;
    }
    if ((registry().get(ControlDeckStartStop, 0) != 0 || registry().get(ControlDeckStartStop, 1) != 0) &&
        runStop->value(0) != 1)
        registry().set(ControlRunStop, 0, 1, true, true);
    runStop->clearFlags(0, ControlParameter::kEngineFlag);
}
