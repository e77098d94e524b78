// The application's side of the decks' track records (the state a deck gives back to its track) and the
// preview deck, which plays on the pre-listen device.

#include "app/AppCore.h"

#include "app/DeckTrackTransfer.h"

#include "ab/src/AudioClient.h"
#include "collection/Track.h"
#include "engine/controls/ControlId.h"

#include <algorithm>

namespace {

// A track that played this long counts as played; a shorter one is only marked as started.
constexpr float countedPlayMs = 5000.0f;
constexpr int32_t playedFlag = 4;
constexpr int32_t startedFlag = 2;
constexpr int32_t seekSteps = 4096;
constexpr uint32_t chunkFrames = MixEngine::blockFrames;
// The pan bytes of a deck's left and right block.
constexpr int8_t leftPan = static_cast<int8_t>(0x80);
constexpr int8_t rightPan = 0x7F;

} // namespace

bool AppCore::storeDeckState(int32_t deck, bool countPlay, bool forceBpm) {
    if (terminalMode) return false;
    Track* track = engineCore().track(deck);
    if (!track) return false;
    DeckPlayer& player = engineCore().deck(deck);
    if (countPlay && (deck == 0 || deck == 1)) {
        if (playTimeMs(deck) > countedPlayMs) {
            track->flags |= playedFlag;
            track->countPlay();
        } else {
            track->flags |= startedFlag;
        }
    }
    track->playtime = static_cast<int32_t>(player.lengthSeconds() + 0.5f);
    track->bitrate = player.sourceBitRate();
    if (forceBpm || player.bpmQuality() > track->bpmQuality) {
        track->bpm = player.effectiveBpm();
        track->bpmQuality = player.bpmQuality();
    }
    copyCuesAndLoopsToTrack(player, *track);
    track->changeMask = Track::allViews;
    return true;
}

int32_t AppCore::unloadDeck(int32_t deck) {
    storeDeckState(deck, true, false);
    return engineCore().unloadDeck(deck);
}

bool AppCore::loadPreview(const Path& file, Track* track) {
    constexpr int32_t preview = EngineCore::previewDeck;
    storeDeckState(preview, true, false);
    float bpm = 0.0f;
    float quality = 0.0f;
    if (track) {
        bpm = track->bpm;
        quality = track->bpmQuality;
        copyCuesAndLoopsToDeck(*track, engineCore().deck(preview));
    }
    const std::string path = file.fullPath();
    int32_t result = engineCore().requestLoad(preview, path.c_str(), 0, track, bpm, quality, false, false);
    deckPlaylist().setChanged(false);
    return result != 0;
}

void AppCore::unloadPreview() {
    storeDeckState(EngineCore::previewDeck, true, false);
    engineCore().unloadDeck(EngineCore::previewDeck);
}

void AppCore::updatePreviewDeck(float) {
    DeckPlayer& deck = engineCore().deck(EngineCore::previewDeck);
    ControlParameter* start = registry().find(ControlPreviewDeckStartStop);
    ControlParameter* seek = registry().find(ControlPreviewDeckSeekPosition);
    if (!start || !seek) return;
    if (start->flags(0) & ControlParameter::kEngineFlag) {
        if (start->value(0) == 0) {
            deck.pause();
            start->clearFlags(0, ControlParameter::kEngineFlag);
        } else if (deck.isLoaded()) {
            // Device thread: the cue points' lock is the GUI's; their load point is published for this.
            const double loadPoint = deck.loadPointMs();
            if (loadPoint >= 0.0) deck.seekMs(loadPoint);
            deck.play();
            start->clearFlags(0, ControlParameter::kEngineFlag);
        }
        // Still loading: the request waits for the source.
    }
    if (seek->takeFlags(0, ControlParameter::kEngineFlag)) {
        deck.setScrubPosition(deck.lengthSeconds() * static_cast<float>(seek->value(0)) / seekSteps);
        return;
    }
    int32_t value = 0;
    float length = deck.lengthSeconds();
    if (length > 0.0f) {
        float steps = deck.positionSeconds() / length * seekSteps;
        value = std::clamp(static_cast<int32_t>(steps), 0, seekSteps);
    }
    seek->setValue(0, value);
    seek->clearFlags(0, ControlParameter::kEngineFlag);
    seek->raiseFlags(0, ControlParameter::kViewFlag);
}

void AppCore::processPreviewAudio(float* const*, float* const* outputs, unsigned, unsigned outCount,
                                  unsigned frames) {
    const uint32_t chunks = frames / chunkFrames;
    const float elapsed = static_cast<float>(chunks) * blockStream().msPerBlock();
    updatePreviewDeck(elapsed);

    // What the device plays on channels that no client channel reaches is silence.
    for (unsigned i = 0; i < outCount; ++i)
        if (outputs[i]) std::fill(outputs[i], outputs[i] + frames, 0.0f);
    float* left = nullptr;
    float* right = nullptr;
    if (AudioClient* client = previewClient()) {
        float* const* channels = client->mapOutputBuffers(outputs, static_cast<int>(outCount));
        left = channels[0];
        right = channels[1];
    } else if (outCount >= 2) {
        left = outputs[0];
        right = outputs[1];
    }

    DeckPlayer& deck = engineCore().deck(EngineCore::previewDeck);
    deck.setClockAnchor(static_cast<uint32_t>(clockMs(true)));
    const uint32_t rate = static_cast<uint32_t>(blockStream().sampleRate());
    for (uint32_t chunk = 0; chunk < chunks; ++chunk) {
        AudioBlock a;
        AudioBlock b;
        if (left) {
            a.wrap(left + chunk * chunkFrames, chunkFrames, rate);
            a.pan = leftPan;
        }
        if (right) {
            b.wrap(right + chunk * chunkFrames, chunkFrames, rate);
            b.pan = rightPan;
        }
        // One routed channel gets the deck as a mono pair.
        if (left && right)
            deck.render(a, b);
        else if (left)
            deck.render(a, a);
        else if (right)
            deck.render(b, b);
        a.detach();
        b.detach();
    }
    deck.advanceClockAnchor(elapsed);
}
