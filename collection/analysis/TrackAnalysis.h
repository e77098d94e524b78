#pragma once
// The analysis of a playlist's tracks: fingerprint, stripe, tempo, loudness, length and bit rate measured
// with a temporary deck player (TrackAnalysisPlayer.h), then the stripe file and the tags written. Runs on
// the calling thread (the analysis dialog's job thread while the GUI waits).

#include <string>
#include <vector>

class AnalyseListener;
class Playlist;

// What went wrong in one analysis, by the tracks' locations (full paths), for the summary at its end.
struct AnalysisReport {
    std::vector<std::string> notAnalysed;    // unreadable, not audio, or the stripe not stored
    std::vector<std::string> tagsNotWritten; // analysed, but the ID3 tags could not be written
};

// Analyses the selected rows, or every row when none is selected: with force all of them, else those that
// lack a fingerprint or a stripe file. With onlyQuery nothing is analysed; the answer is whether any of
// those rows is analysed already. Otherwise false when a file could not be analysed (its row keeps its
// values) or its stripe could not be written; a cancel from the listener stops at once and returns the
// result so far. A report, when given, receives the tracks that failed.
bool analysePlaylist(Playlist& list, AnalyseListener* listener, bool force, bool onlyQuery,
                     AnalysisReport* report = nullptr);
