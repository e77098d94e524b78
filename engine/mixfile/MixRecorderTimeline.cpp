#include "collection/PlayTimeline.h"
#include "engine/mixfile/MixRecorder.h"
#include "engine/mixfile/QxmFormat.h"
#include "gp/src/Common/ScopedLock.h"

namespace {

constexpr int32_t crossfaderLimitA = 192; // deck A is heard below it
constexpr int32_t crossfaderLimitB = 64;  // deck B above it
constexpr int32_t startVolume = 16;
constexpr int32_t keepVolume = 4;

// One deck's track while the mix is walked: the followed track value and the time it was heard.
struct DeckSpan {
    int32_t track = -1;
    int32_t start = -1;
    int32_t end = -1;

    void close(PlayTimeline& timeline, int deck) {
        if (track == -1 || start == -1) return;
        // The track value comes from the file: wrap instead of overflowing.
        int32_t entryId = static_cast<int32_t>(static_cast<uint32_t>(track) - 1u);
        timeline.insertByStart(deck, entryId, start, end - start);
        start = end = -1;
    }
};

int32_t blockTimeMs(uint32_t position) {
    return static_cast<int32_t>(static_cast<double>(position) * qxmFramesPerBlock / qxmSampleRate * 1000.0);
}

} // namespace

bool MixRecorder::buildTimeline(PlayTimeline& timeline) {
    ScopedLock hold(lock_);
    uint32_t saved = position_;
    rewind();
    timeline.clear();
    timeline.source = PlayTimeline::sourceMix;
    DeckSpan decks[2];
    while (position_ < length_ && step(true, false, nullptr, nullptr)) {
        int32_t t = blockTimeMs(position_);
        for (int d = 0; d < 2; ++d) {
            DeckSpan& deck = decks[d];
            if (deckTrack_[d] != deck.track) {
                deck.close(timeline, d);
                deck.track = deckTrack_[d];
            }
            bool audible =
                deckPlaying_[d] && (d == 0 ? crossfader_ < crossfaderLimitA : crossfader_ > crossfaderLimitB);
            if (deck.start == -1 && audible && deckVolume_[d] > startVolume)
                deck.start = deck.end = t;
            else if (deck.start != -1 && audible && deckVolume_[d] > keepVolume)
                deck.end = t;
        }
    }
    for (int d = 0; d < 2; ++d)
        decks[d].close(timeline, d);
    seek(saved);
    timeline.dirty = 1;
    return true;
}
