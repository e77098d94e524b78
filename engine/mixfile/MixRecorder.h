#pragma once
// One recorded mix: the moves of the recorded control parameters in blocks of 128 frames at 44100 Hz (an
// event stream, QxmEvents.h), the playlist it uses and its title, comment and location. It loads and saves
// QXM mix files (QxmFormat.h) with the playlist embedded as a QXL file, steps and seeks through the events,
// can apply them to the control parameters during playback unless a live control took one over, and lays
// the mix out as a play timeline. The program opens and saves mixes; nothing records new moves.
//
// Threads: the lock, which lives as long as the recorder, serialises stepping, seeking, the override marks
// and the playing state, so a driver on an audio thread and the GUI thread may share the recorder. Loading,
// saving, the texts and the parameter list are the GUI thread's while the recorder is not being stepped.
// Owned by the engine; the ControlParameters it points to are the engine's and must outlive it.

#include "collection/qxl/QxlMix.h"
#include "engine/mixfile/RecordedParameter.h"
#include "gp/src/Common/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ControlParameter;
class Path;
class PlayTimeline;
class Playlist;

class MixRecorder : public QxlMix {
public:
    // Parameter ids whose last values the recorder follows while stepping.
    static constexpr int32_t crossfaderId = 5;
    static constexpr int32_t deckPlayingId = 100;
    static constexpr int32_t deckVolumeId = 102;
    static constexpr int32_t deckTrackId = 1024;
    // The seek granularity in blocks.
    static constexpr uint32_t seekStep = 256;

    MixRecorder();
    ~MixRecorder() override;
    MixRecorder(const MixRecorder&) = delete;
    MixRecorder& operator=(const MixRecorder&) = delete;

    // The engine's start and stop call these. The lock already exists from construction and is released
    // by the destructor, so a mix may be opened while the engine is stopped; createLock only makes sure it
    // exists and destroyLock leaves it to the destructor.
    bool createLock();
    void destroyLock() {}

    // One entry per slot of the parameter (one for slot 0 when it has none). The engine calls it for
    // every recorded parameter, in table order, before any other thread runs.
    void addRecordedParameter(ControlParameter* parameter, bool overridable);
    int32_t recordedCount() const { return static_cast<int32_t>(entries_.size()); }
    // Null outside the list.
    const RecordedParameter* recorded(int32_t index) const;

    // Empties the events and the location (with alsoTexts the title and comment too); the followed
    // values stay.
    void clear(bool alsoTexts);

    // The mix description, as the embedded playlist carries it. title is "untitled" when there is none,
    // comment and location "" (location "" means the mix has no file).
    std::string title() const override;
    std::string location() const override;
    std::string comment() const override;
    void setTitle(const std::string& text) override { title_ = text; }
    void setLocation(const std::string& text) override { location_ = text; }
    void setComment(const std::string& text) override { comment_ = text; }
    // Null removes the text.
    void setTitle(const char* text);
    void setLocation(const char* text);
    void setComment(const char* text);
    bool hasLocation() const { return location_.has_value(); }

    uint32_t lengthBlocks() const { return length_; }
    double lengthSeconds() const;
    // Nothing records in this program.
    bool isRecording() const { return false; }
    bool isPlaying() const { return playing_.load(std::memory_order_acquire); }
    // Turning playback on first clears every override; the position stays.
    void setPlaying(bool on);
    // Only while playing: marks or clears the taken-over mark of the parameter's entry in that slot.
    // Returns the previous mark; false when not playing or there is no such entry.
    bool setOverride(int32_t parameterId, int32_t slot, bool on);
    // Marks or clears every overridable entry.
    void setOverrides(bool on);
    bool anyOverride() const;

    // Reads one block. With apply while playing, the records go to the parameters that were not taken
    // over and the block's running values to a and b (either may be null). Without advance the block is
    // read again next time (the followed values keep its updates). False, and playback ends, at the end
    // of the mix or when the stream ends before the block does.
    bool step(bool advance, bool apply, int32_t* a, int32_t* b);
    // Steps to block, rounded down to a multiple of seekStep (at most length - 2), replaying from block 0
    // when going back.
    void seek(uint32_t block);
    // Lays the mix out by the decks that were audible: crossfader below 192 for deck A and above 64 for
    // deck B, a volume above 16 to start a track and above 4 to keep it. The position is kept.
    bool buildTimeline(PlayTimeline& timeline);

    // Reads a QXM file; with a playlist its embedded list and the texts too (files looked for first in the
    // mix file's folder). False, with the recorder and the playlist as they were, for a file that cannot be
    // read, is damaged or lies about its sizes, or has a version above 4; false with the recorder emptied
    // (the title then still comes from the file name) for a wrong header. A missing end mark leaves an empty
    // recorder and true.
    bool load(const Path& file, Playlist* playlist);
    // Writes the mix with the playlist embedded; the file is replaced only by a complete one. False
    // without a playlist or when any part could not be written (the old file then stands).
    bool save(const Path& file, Playlist* playlist);

    // What the stepping followed; slots 0 and 1 only.
    uint32_t position() const;
    int32_t crossfader() const;
    int32_t deckTrack(int deck) const;
    int32_t deckVolume(int deck) const;
    bool deckPlaying(int deck) const;
    int32_t valueA() const;
    int32_t valueB() const;
    // The event stream as loaded (for tools).
    const std::vector<uint8_t>& events() const { return events_; }

private:
    enum class LoadResult { Failed, WrongHeader, Loaded };

    void rewind();
    void resetFollowedValues();
    void takeOverLiveChanges();
    void follow(uint16_t id, uint8_t slot, int32_t value);
    void applyRecord(uint16_t id, uint8_t slot, int32_t value);
    RecordedParameter* findEntry(int32_t parameterId, int32_t slot);
    LoadResult readFile(const Path& file, Playlist* playlist);
    void startAfresh(bool alsoTexts);
    bool readEmbeddedPlaylist(const std::string& qxl, const Path& file, Playlist& playlist);
    bool embedPlaylist(Playlist& playlist, std::string& qxl);
    bool writeFile(const Path& file, const std::string& qxl) const;
    void takeTitleFromFile(const Path& file);

    mutable CriticalSection lock_;
    std::vector<RecordedParameter> entries_;
    uint32_t position_ = 0;
    uint32_t length_ = 0;
    std::atomic<bool> playing_{false};
    std::vector<uint8_t> events_;
    size_t readOffset_ = 0;
    bool anyOverride_ = false;
    int32_t crossfader_ = -1;
    int32_t deckTrack_[2] = {-1, -1};
    int32_t deckVolume_[2] = {-1, -1};
    bool deckPlaying_[2] = {false, false};
    int32_t valueA_ = -1;
    int32_t valueB_ = -1;
    std::optional<std::string> title_;
    std::optional<std::string> comment_;
    std::optional<std::string> location_;
};
