#pragma once
// The analysis of a playlist's tracks: fingerprint, stripe, tempo, loudness, length and bit rate measured
// with a temporary deck player (TrackAnalysisPlayer.h), then the stripe file and the tags written. Runs on
// the calling thread (the analysis dialog's job thread while the GUI waits).

#include "collection/TagAccess.h"

#include <string>
#include <vector>

class AnalyseListener;
class Playlist;

// A track whose waveform overview could not be stored, and the cause.
struct FailedStripeWrite {
    std::string file;
    std::string cause;
};

// What went wrong in one analysis, by the tracks' locations (full paths), for the summary at its end.
struct AnalysisReport {
    std::vector<std::string> notAnalysed;            // unreadable or not audio
    std::vector<FailedTagWrite> tagsNotWritten;      // analysed, but the ID3 tags could not be written
    std::vector<FailedStripeWrite> stripesNotStored; // analysed, but the stripe file could not be written
    std::string stripeFolder;                        // where those stripes were to go
};

// Analyses the selected rows, or every row when none is selected: with force all of them, else those that
// lack a fingerprint or a stripe file. With onlyQuery nothing is analysed; the answer is whether any of
// those rows is analysed already. Otherwise false when a file could not be analysed (its row keeps its
// values); a track whose stripe could not be written keeps what was measured (it counts as analysed once
// its stripe is there). A cancel from the listener stops at once and returns the result so far: the track
// it cut short is neither a failure nor analysed. A report, when given, receives the tracks that failed.
bool analysePlaylist(Playlist& list, AnalyseListener* listener, bool force, bool onlyQuery,
                     AnalysisReport* report = nullptr);
