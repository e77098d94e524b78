#pragma once
// The record of one audio file or audio-CD track: texts, dates, location, analysis results, the user's cue
// points and loops, and the bookkeeping of the playlists. A plain record without virtual operations.
// Playlists share records by pointer and count their rows in useCount; the list that drops the last row
// deletes the record. Searches, editors, jobs and decks copy records by value. Text is UTF-8; the fixed
// fields are cut on a character boundary (TextField.h).
// No lock: a record shared by several playlists is changed on one thread at a time (the GUI thread, or a
// job thread while the GUI waits); worker threads work on copies.

#include "collection/AudioId.h"
#include "collection/MediaKind.h"
#include "collection/TrackDate.h"
#include "collection/TrackMemory.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Path;
struct TagWriteFailure;

class Track {
public:
    static constexpr int32_t cueCount = 10;
    static constexpr int32_t loopCount = 10;
    static constexpr float unmeasuredDb = -666.0f;
    static constexpr uint32_t allViews = 0xFFFFFFFFu;
    // Bit 0 of flags: a row of a playlist that marks its members holds this track.
    static constexpr int32_t memberFlag = 1;
    // Bit 31 of changeMask: the track search must fold the record's texts again. Every change sets it, as
    // it sets all bits (allViews); no list takes it for its view bit.
    static constexpr uint32_t searchTextStale = 0x80000000u;
    // Every view's bit but the search's: a row is drawn again where its record's texts stay as they were
    // (a row added, moved or shown anew).
    static constexpr uint32_t everyView = allViews & ~searchTextStale;

    Track();
    // Copies every field, useCount and flags included: a copy that is put into a list with share must have
    // its useCount set to 0 first.
    Track(const Track& other);
    // Copies every field except useCount and flags, which stay those of this record.
    Track& operator=(const Track& other);
    ~Track() = default;

    // Records come from the heap, and those of a collection read in bulk (new (bulkTrack) Track) from blocks
    // of large pages (TrackMemory.h); delete gives each back where it came from. Arrays and containers of
    // records use the heap.
    static void* operator new(size_t size);
    static void* operator new(size_t size, BulkTrack);
    static void operator delete(void* record) noexcept;
    static void operator delete(void* record, BulkTrack) noexcept;

    // All fields except fadeTime, flags, useCount and changeMask; ranking and playCount only where set.
    bool operator==(const Track& other) const;
    // Both or neither have a fingerprint, and the 256 bytes agree (compared even without one).
    bool sameAudioId(const Track& other) const;

    void setAudioId(const uint8_t* bytes256);
    uint8_t* audioIdData() { return audioId.data(); }
    bool hasStripe() const;
    void countPlay();

    // False, and out cleared, when the location text does not split strictly.
    bool getLocation(Path& out) const;
    // The file of a record that rows point to is changed through setLocation, setFile or assignment, so
    // that the lists' location indexes follow (LocationIndex.h); code that writes file itself sets it
    // back before the next lookup or calls setLocation.
    void setLocation(const Path& path);
    // Fills location, media and present from a path (CD track detection, a folder to try first, relocation
    // across the removable drives). Always true.
    bool setFile(const Path& path, bool titleFromName, bool readTags, const char* folderOverride,
                 MediaKind media);
    bool checkPresent();
    bool checkCdTrack();

    // Through the installed tag access (TagAccess.h): 1 on success, 0 otherwise.
    int32_t readTags();
    // False when the tags were not written; failure, when given, then says why.
    bool writeTags(bool automatic, TagWriteFailure* failure = nullptr);

    // Replaces the searchable texts by their folded forms (SearchFolding.h); for search patterns only.
    void foldText();

    char title[64];
    char artist[64];
    char album[64];
    char label[64];
    char genre[32];
    std::string file;
    std::string comment;
    std::string keyLyrics;
    std::string rating;
    std::string remixer;
    std::string producer;
    TrackDate releaseDate;
    int32_t bitrate = -1;
    uint8_t hasRanking = 0;
    uint8_t ranking = 0;
    uint8_t hasPlayCount = 0;
    int32_t playCount = 0;
    TrackDate lastPlayed;
    TrackDate importDate;
    float perceivedDb = unmeasuredDb;
    float peakDb = unmeasuredDb;
    float fadeTime = 0.0f;
    uint8_t present = 0;
    uint8_t hasAudioId = 0;
    AudioId audioId;
    char key[4];
    int32_t playtime = -1;
    int32_t albumTrack = 0;
    double cuePos[cueCount];
    char cueName[cueCount][16];
    uint8_t cueType[cueCount];
    double loopStart[loopCount];
    double loopEnd[loopCount];
    uint8_t loopRepeats[loopCount];
    float bpm = 0.0f;
    float bpmQuality = 0.0f;
    int32_t flags = 0;
    int32_t media = FixedDiskMedia;
    int32_t useCount = 0;
    // Every change of the record sets it to allViews: each list redraws the row, the search folds again.
    uint32_t changeMask = allViews;

private:
    friend class TrackSearch;

    void copyFields(const Track& other);
    bool sameCuesAndLoops(const Track& other) const;
    // Tells the location indexes when the file of a record that rows point to becomes another.
    void noteFile(const std::string& before) const;

    // Which folding of its texts the track search last made (0: none yet); each search keeps the folded
    // texts of its rows with the revision they were made at. Copies get their own.
    uint32_t searchRevision_ = 0;
};
