#pragma once
// Which TrackSource a deck opens a file with: an audio-CD track by its ".cda" extension (any case), WAV and
// AIFF by the file's identified type, anything else as MP3 (which refuses what is none). Pure functions;
// makeTrackSource allocates and may run on any thread.

#include "engine/sources/TrackSource.h"
#include "gp/src/Common/Path.h"

#include <memory>

enum class TrackSourceKind { Cd, Wav, Aiff, Mp3 };

// path's type should have been identified (identifyFileType) by the caller.
TrackSourceKind chooseTrackSource(const Path& path);
// A new, unopened source of that kind; null when this build has none of that kind.
std::unique_ptr<TrackSource> makeTrackSource(TrackSourceKind kind);
