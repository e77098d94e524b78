#pragma once
// Cue points, loops and BPM between a track record and a deck. A track keeps a loop's repeat count in a
// byte in which 255 stands for an endless loop (-1 on the deck); every other byte is a count as it stands.
// GUI thread (the worker thread too for the store, which writes only the track).

#include <cstdint>

class DeckPlayer;
class Track;

int32_t loopRepeatsOfByte(uint8_t stored);
uint8_t loopRepeatsByte(int32_t repeats);

// The track's ten cue points and ten loops onto the deck; loop 0 also becomes the deck's active loop.
void copyCuesAndLoopsToDeck(const Track& track, DeckPlayer& deck);
// The deck's ten cue points and ten loops into the track.
void copyCuesAndLoopsToTrack(const DeckPlayer& deck, Track& track);
