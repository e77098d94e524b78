#pragma once
// Track analysis with a deck player: plays a whole file through the deck at normal speed, as fast as the
// machine allows, and derives what the collection stores for a track: the AudioId, the stripe, the BPM and
// its quality (the deck's beat detector listens to the read-ahead), the length, the bit rate, the perceived
// loudness (ReplayGain title gain) and the peak level.
//
// Runs on the caller's thread (an analysis job) with a deck of its own that is open and not used by anyone
// else; the deck is loaded and unloaded here. Analyses of the loudness are serialised process-wide.

#include "collection/AudioId.h"
#include "collection/analysis/StripeData.h"

#include <cstdint>
#include <string>

class AnalyseListener;
class DeckPlayer;

// The "not measured" value of the loudness outputs.
inline constexpr float unmeasuredLoudnessDb = -666.0f;

// False when the file does not load or the listener cancels (the outputs then hold what was written so
// far); true when the analysis ran to the end, and also, with nothing written, for a track without frames.
// bpmOut and qualityOut are replaced only by a detection better than the quality qualityOut holds.
// Loudness values that cannot be measured (too short, silent) come out as unmeasuredLoudnessDb.
bool analyseWithDeck(DeckPlayer& deck, const std::string& path, AnalyseListener* listener, StripeData& stripe,
                     AudioId* id, float* bpmOut, float* qualityOut, int32_t* lengthOut, float* perceivedDbOut,
                     float* peakDbOut, int32_t* bitRateOut);
