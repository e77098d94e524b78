/*
 * Copies cue points and loops slot by slot between a track's parallel arrays and a deck's objects.
 * Both directions stop at the smaller slot count, leaving further slots untouched. The byte
 * helpers let repeats of -1 and 0 to 254 survive a round trip.
 */
#include "app/DeckTrackTransfer.h"

#include "collection/Track.h"
#include "engine/deck/DeckPlayer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t endlessByte = 255;

} // namespace

int32_t loopRepeatsOfByte(uint8_t stored) {
    // Only the endless mark turns negative: counts of 128 and more are counts, not endless loops.
    return stored == endlessByte ? -1 : static_cast<int32_t>(stored);
}

uint8_t loopRepeatsByte(int32_t repeats) {
    if (repeats < 0) return endlessByte;
    // Capped at 254, since 255 would read back as endless: 300 is stored as 254.
    return static_cast<uint8_t>(std::min(repeats, static_cast<int32_t>(endlessByte) - 1));
}

void copyCuesAndLoopsToDeck(const Track& track, DeckPlayer& deck) {
    for (int32_t i = 0; i < Track::cueCount && i < DeckPlayer::cueCount; ++i) {
        CuePoint cue;
        cue.position = track.cuePos[i];
        cue.type = track.cueType[i];
        // One zeroed byte longer than the track's field, so a name that fills the field still ends
        // in a null.
        char name[sizeof track.cueName[i] + 1] = {};
        std::memcpy(name, track.cueName[i], sizeof track.cueName[i]);
        cue.setName(name);
        deck.setCuePoint(i, cue);
    }
    for (int32_t i = 0; i < Track::loopCount && i < DeckPlayer::loopCount; ++i) {
        Loop loop;
        loop.start = track.loopStart[i];
        loop.end = track.loopEnd[i];
        loop.repeats = loopRepeatsOfByte(track.loopRepeats[i]);
        deck.setLoop(i, loop);
        if (i == 0) deck.setActiveLoop(loop);
    }
}

void copyCuesAndLoopsToTrack(const DeckPlayer& deck, Track& track) {
    for (int32_t i = 0; i < Track::cueCount && i < DeckPlayer::cueCount; ++i) {
        CuePoint cue = deck.cuePoint(i);
        track.cuePos[i] = cue.position;
        track.cueType[i] = static_cast<uint8_t>(cue.type);
        // Cleared first because the copy below writes no terminator: a shorter name leaves no old
        // characters, and the field's last byte stays zero.
        std::memset(track.cueName[i], 0, sizeof track.cueName[i]);
        size_t length = strnlen(cue.name, sizeof cue.name - 1);
        std::memcpy(track.cueName[i], cue.name, std::min(length, sizeof track.cueName[i] - 1));
    }
    for (int32_t i = 0; i < Track::loopCount && i < DeckPlayer::loopCount; ++i) {
        Loop loop = deck.loop(i);
        track.loopStart[i] = loop.start;
        track.loopEnd[i] = loop.end;
        track.loopRepeats[i] = loopRepeatsByte(loop.repeats);
    }
}
