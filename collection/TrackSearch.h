#pragma once
// The search cursor of one playlist: which row holds a file (as the file system names it), which row holds a
// track with the same fingerprint, and which is the next row whose texts contain what the user typed (or
// match a pattern track field by field). Texts are compared in their folded form (SearchFolding.h).
// The search keeps each row's folded texts from the row's first search until its record changes
// (Track::searchTextStale), in one block of memory in row order, so a search step reads one text and folds
// nothing; files are found through the playlist's location index.
// Owned by its playlist; used on the thread that uses the playlist, lookups too (a lookup may build the
// location index, a search marks the records it folds).
// Locations are compared as the file system compares them (sameLocation, LocationMatch.h): on Linux two
// files whose names differ only in case are two files. The texts people search ignore case.

#include "collection/Track.h"

#include <cstdint>
#include <string>
#include <vector>

class Path;
class Playlist;

class TrackSearch {
public:
    explicit TrackSearch(const Playlist* playlist);

    // The first row at or after from (negative counts as 0) whose file is location; -1 when none. Does not
    // move the cursor.
    int32_t findByLocation(int32_t from, const Path& location) const;
    // The first row at or after from whose track agrees by Track::sameAudioId; -1 when none. A track
    // without a fingerprint finds the first row without one either: check hasAudioId first. Stateless.
    int32_t findByAudioId(int32_t from, const Track& track) const;

    // Starts a search for text, or, when text is empty, for the pattern's fields; returns the first match
    // or -1. On an empty playlist it returns -1 and keeps the previous search.
    int32_t start(const std::string& text, const Track& pattern);
    // The next match after the current one, or -1. Past the end the cursor waits there: rows appended
    // later are searched by the next call, from the first of them.
    int32_t findNext();

    int32_t current() const { return current_; }
    const std::string& text() const { return text_; }

    // Told by the playlist: its rows moved as std::rotate (first, middle, last) moves them, or into the order
    // of oldRows (the old row of each new row); their folded texts move with them.
    void rotateRows(int32_t first, int32_t middle, int32_t last);
    void reorderRows(const std::vector<int32_t>& oldRows);

private:
    static constexpr size_t fieldCount = 11;

    // One row's folded texts: the title, artist, album, label, genre, comment, file, key lyrics, rating,
    // producer and remixer joined by blanks, at offset in texts_ (each field from its start). Valid while
    // the row holds the same record at the same search revision.
    struct RowText {
        const Track* track = nullptr;
        uint32_t revision = 0;
        uint32_t offset = 0;
        uint32_t starts[fieldCount] = {};
        uint32_t end = 0;
    };

    bool matches(int32_t row);
    bool matchesPattern(const RowText& row) const;
    // The row's folded texts, made again when the row's record changed or is another.
    const RowText& rowText(int32_t row);
    void fold(Track& track, RowText& row);
    void compact();

    const Playlist* playlist_;
    int32_t current_ = 0;
    // current_ is past the rows searched: no match was found there, so the next call begins at it.
    bool atEnd_ = false;
    Track pattern_;
    std::string text_;
    std::vector<std::string> words_;
    std::vector<RowText> rows_;
    std::string texts_;    // the folded texts, mostly in row order
    size_t liveBytes_ = 0; // the part of texts_ that rows still use
    std::string folded_;   // reused while a field is folded
};
