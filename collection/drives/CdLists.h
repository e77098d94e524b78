#pragma once
// The playlist of an audio CD: one row per track of the disc in a CD drive. GUI thread (or a job thread
// while the GUI waits).

#include <cstdint>

class Playlist;

// Fills list with the tracks of CD drive cdIndex ("X:\TrackNN.cda", media audio CD, with their track
// numbers and lengths); a disc that cannot be read gives an empty list, a track without a length in the
// table of contents is left out. False (list untouched) when cdIndex is not below cdDriveCount.
bool loadAudioCd(Playlist& list, int32_t cdIndex);
