#pragma once
// Every list of tracks in the program (the collection, the special lists, the cases, the CD lists, the deck
// playlist, lists loaded from files): an ordered array of rows that share Track records by use count. A
// list with a parent (the collection) shares the parent's record for a file instead of holding a copy.
// It keeps the browser's sets of artists, albums, labels and genres, marks the rows a view must redraw,
// and tells an optional play timeline of every row it adds or removes.
// No lock: used on the GUI thread, or on a job thread while the GUI waits; other threads work on copies.
// The list owns its rows and, jointly with the other lists, the records they point to; it owns its search.

#include "collection/LocationIndex.h"
#include "collection/MediaKind.h"
#include "collection/PlaylistEntry.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/Path.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class FileProgress;
class PlayTimeline;
class Track;
class TrackSearch;

class QxlMix;
class XmlElement;

class Playlist {
public:
    Playlist();
    ~Playlist();
    Playlist(const Playlist&) = delete;
    Playlist& operator=(const Playlist&) = delete;

    // Null gives "".
    void setName(const char* text);
    const std::string& name() const { return name_; }

    int32_t count() const { return count_; }
    // The row's track, null for an index outside the rows.
    Track* track(int32_t index) const;
    // The row, null for an index outside the rows.
    const PlaylistEntry* entry(int32_t index) const;
    TrackSearch& search() { return *search_; }
    const TrackSearch& search() const { return *search_; }

    // Adding rows. addTrack returns the new row, the existing row of a duplicate, or -1 for a null track and
    // for a track this list refuses (refusesUnstorableFiles). With share the row points to track (its
    // useCount grows); without, the row gets its own copy.
    int32_t addTrack(Track* track, bool share, bool checkDuplicate, bool lookupParent, bool stampImportDate,
                     bool replaceDuplicate);
    int32_t appendTrack(Track* track, bool share, bool stampImportDate);
    // False for an index outside 0 to count and for a refused track.
    bool insertTrack(int32_t index, Track* track, bool share);
    int32_t addFile(const Path& path, bool readTags, const char* folderOverride, MediaKind media,
                    bool stampImportDate);
    // Adds the files of the group found in folder; false when progress asked to stop.
    bool addFolder(const Path& folder, bool recursive, FileTypeGroup group, FileProgress* progress,
                   bool readTags, bool stampImportDate);

    // Removing and moving rows; bad indexes and id lists are refused with false.
    bool removeEntry(int32_t index, bool force, bool alsoFromParent);
    void removeUnlocked();
    bool moveEntry(int32_t from, int32_t to);
    // ids must hold every row's id exactly once.
    bool reorder(const std::vector<int32_t>& ids);
    void clear(bool alsoNameAndFile);
    // Grows with fresh ids, or shrinks releasing the records of the rows dropped.
    void resize(int32_t newCount);

    // Lookups; an index outside the rows gives 0, false or nothing.
    int32_t findEntryById(int32_t id) const;
    bool isTrackPresent(int32_t index) const;
    bool isLocked(int32_t index) const;
    void setLocked(int32_t index, bool locked);
    int32_t entryId(int32_t index) const;
    // For list readers that keep the ids stored in a file; raises the program's id counter to id.
    void setEntryId(int32_t index, int32_t id);
    bool isRowChanged(int32_t index) const;
    void markRowChanged(int32_t index);
    void clearRowChanged(int32_t index);

    // Selection.
    bool isSelected(int32_t index) const;
    void setSelected(int32_t index, bool selected);
    void selectAll();
    void deselectAll();
    int32_t firstSelected() const;
    int32_t nextSelected(int32_t index) const;

    // Change tracking: Track::changeMask holds one bit per view (viewBit).
    void setChanged(bool allTracks);
    // all: every flag; otherwise only the member flag stays.
    void clearTrackFlags(bool all);
    bool isTrackChanged(const Track& track) const;
    void clearTrackChanged(Track& track) const;
    bool collectChangedRows();

    void rebuildBrowseSets();

    // Copies the rows whose track matches every given filter (null matches anything).
    bool copyMatching(const Playlist& source, const char* album, const char* artist, const char* genre,
                      const char* label, bool share, bool clearFirst, bool checkDuplicate);
    // Adds the selected rows of source, overwritten with the values the template has; false (nothing
    // done) when source is this list.
    bool importSelected(const Playlist& source, const Track& defaults, bool stampImportDate,
                        bool replaceDuplicate);
    // Rows whose file the collection holds take the collection's record values.
    void refreshFromCollection(const Playlist& collection);

    // The list's files (Qxl.h and M3u.h say what each does).
    bool writeQxl(const Path& file, QxlMix* mix, FileProgress* progress, int* error = nullptr);
    bool readQxl(const Path& file, bool append, QxlMix* mix, const char* folderOverride, bool setAsFile,
                 FileProgress* progress, bool lookupParent, bool checkFiles);
    int32_t readQxlEntry(const XmlElement& entry, const char* folder, bool newFormat, bool lookupParent,
                         bool checkFiles);
    bool readQxlMix(const XmlElement& mixElement, QxlMix& mix, bool newFormat);
    bool readM3u(const Path& file, bool append);
    // Writes the list over its own file when it has one; false when it has none or the write failed.
    bool saveToFile();

    PlayTimeline* timeline = nullptr; // not owned
    uint8_t keepsBrowseSets = 0;
    uint8_t changed = 1;
    // Any bit but Track::searchTextStale, which belongs to the track search.
    uint32_t viewBit = 1;
    Playlist* parent = nullptr;
    uint8_t marksMembers = 0;
    int32_t showRow = -1;
    std::set<std::string> artists;
    std::set<std::string> albums;
    std::set<std::string> labels;
    std::set<std::string> genres;
    uint8_t hasFile = 0;
    Path file;
    // 1: the program keeps this list in a file, so it takes no track whose file a list file cannot name
    // (isStorableFile, StorableFiles.h): addTrack refuses it with -1 and notes the file.
    uint8_t refusesUnstorableFiles = 0;
    // The browser's last sort: a column, or -1 after a descending sort.
    int32_t sortColumn = 0;
    // The row of the deck playlist that is on a deck.
    int32_t currentRow = -1;

private:
    friend class TrackSearch;

    bool validRow(int32_t index) const { return index >= 0 && index < count_; }
    // The first row at or after from whose file is file (sameLocation), or -1.
    int32_t findFile(int32_t from, std::string_view file) const {
        return locations_.find(from, file, entries_.data(), count_);
    }
    void reserveFor(int32_t newCount);
    void release(PlaylistEntry& row);
    void addToBrowseSets(const Track& track);
    void removeFromParent(const Track& track, bool force);
    void overwriteFromTemplate(Track& track, const Track& defaults) const;
    int32_t takeRow(Track* track, bool share, bool stampImportDate, std::unique_ptr<Track>& copy);

    std::vector<PlaylistEntry> entries_; // capacity rows, the first count_ in use
    int32_t count_ = 0;
    std::string name_;
    std::unique_ptr<TrackSearch> search_;
    mutable LocationIndex locations_; // kept in step with the rows; built again at a lookup when needed
    bool removingFromParent_ = false;
};
