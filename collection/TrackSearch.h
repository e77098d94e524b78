#pragma once
// The search cursor of one playlist: which row holds a file (without regard to case), which row holds a
// track with the same fingerprint, and which is the next row whose texts contain what the user typed (or
// match a pattern track field by field). Texts are compared in their folded form (SearchFolding.h).
// Owned by its playlist; used on the thread that uses the playlist.
// Locations are compared without regard to ASCII case, as stored collections expect; on Linux two files
// whose names differ only in case count as one file here.

#include "collection/Track.h"

#include <cstdint>
#include <string>
#include <vector>

class Path;
class Playlist;

class TrackSearch {
public:
    explicit TrackSearch(const Playlist* playlist);

    // The first row at or after from (negative counts as 0) whose file is location; -1 when none.
    // Stateless.
    int32_t findByLocation(int32_t from, const Path& location) const;
    // The first row at or after from whose track agrees by Track::sameAudioId; -1 when none. A track
    // without a fingerprint finds the first row without one either: check hasAudioId first. Stateless.
    int32_t findByAudioId(int32_t from, const Track& track) const;

    // Starts a search for text, or, when text is empty, for the pattern's fields; returns the first match
    // or -1. On an empty playlist it returns -1 and keeps the previous search.
    int32_t start(const std::string& text, const Track& pattern);
    // The next match after the current one, or -1 (then again -1 until rows are added or start is called).
    int32_t findNext();

    int32_t current() const { return current_; }
    const std::string& text() const { return text_; }

private:
    bool matches(const Track& track);
    bool matchesText(const Track& track);
    bool matchesPattern(const Track& track);

    const Playlist* playlist_;
    int32_t current_ = 0;
    Track pattern_;
    std::string text_;
    std::vector<std::string> words_;
    // Reused between rows so that a search step does not allocate.
    std::string joined_;
    std::string folded_;
};
