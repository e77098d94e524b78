/*
 * Creates, copies, compares and edits one track record, and routes its memory to the heap or the
 * bulk blocks. Copy construction and assignment share copyFields, which leaves useCount and flags
 * to its callers. The methods that change a record leave bits in changeMask, from which the lists
 * and the search learn what to redo. Where rows point to the record, a new file also ends in
 * noteLocationChanged, so the old file must be compared or saved before it is overwritten.
 */
#include "collection/Track.h"

#include "collection/CollectionValues.h"
#include "collection/LocationIndex.h"
#include "collection/SearchFolding.h"
#include "collection/TagAccess.h"
#include "collection/TextField.h"
#include "collection/analysis/StripeFiles.h"
#include "gp/src/Common/Path.h"

#include <cstring>

void* Track::operator new(size_t size) {
    return ::operator new(size);
}

void* Track::operator new(size_t size, BulkTrack) {
    return allocateBulkTrack(size);
}

// releaseBulkTrack returns false for a heap record and for null, and the global delete accepts
// both.
void Track::operator delete(void* record) noexcept {
    if (!releaseBulkTrack(record)) ::operator delete(record);
}

// The language calls this form only when the constructor throws inside new (bulkTrack) Track;
// without it the slot would never be given back.
void Track::operator delete(void* record, BulkTrack) noexcept {
    operator delete(record);
}

Track::Track() {
    // Only the first byte of each text is set and the rest stays indeterminate, so readers must
    // stop at the terminator.
    title[0] = artist[0] = album[0] = label[0] = genre[0] = key[0] = '\0';
    for (int32_t i = 0; i < cueCount; ++i) {
        cuePos[i] = -1.0;
        setFieldText(cueName[i], "Cue");
        cueType[i] = 0;
    }
    for (int32_t i = 0; i < loopCount; ++i) {
        loopStart[i] = -1.0;
        loopEnd[i] = -1.0;
        loopRepeats[i] = 255;
    }
}

// searchRevision_ is not copied and starts at 0, so the search gives the copy a revision of its
// own.
Track::Track(const Track& other) : useCount(other.useCount) {
    copyFields(other);
    flags = other.flags;
}

Track& Track::operator=(const Track& other) {
    if (this == &other) return *this;
    // Must be worked out before copyFields overwrites file. A record with useCount 0 is in no
    // list, so nobody is told.
    const bool moves = useCount > 0 && file != other.file;
    copyFields(other);
    if (moves) noteLocationChanged();
    return *this;
}

// Callers save an empty before when useCount is 0; testing useCount first keeps that from looking
// like a move.
void Track::noteFile(const std::string& before) const {
    if (useCount > 0 && file != before) noteLocationChanged();
}

// Everything but useCount and flags.
void Track::copyFields(const Track& other) {
    // Fields are copied one by one, so a new member has to be added here too, or copies keep its
    // default and assignment its old value.
    std::memcpy(title, other.title, sizeof title);
    std::memcpy(artist, other.artist, sizeof artist);
    std::memcpy(album, other.album, sizeof album);
    std::memcpy(label, other.label, sizeof label);
    std::memcpy(genre, other.genre, sizeof genre);
    file = other.file;
    comment = other.comment;
    keyLyrics = other.keyLyrics;
    rating = other.rating;
    remixer = other.remixer;
    producer = other.producer;
    releaseDate = other.releaseDate;
    bitrate = other.bitrate;
    hasRanking = other.hasRanking;
    ranking = other.ranking;
    hasPlayCount = other.hasPlayCount;
    playCount = other.playCount;
    lastPlayed = other.lastPlayed;
    importDate = other.importDate;
    perceivedDb = other.perceivedDb;
    peakDb = other.peakDb;
    fadeTime = other.fadeTime;
    present = other.present;
    hasAudioId = other.hasAudioId;
    audioId = other.audioId;
    std::memcpy(key, other.key, sizeof key);
    playtime = other.playtime;
    albumTrack = other.albumTrack;
    std::memcpy(cuePos, other.cuePos, sizeof cuePos);
    std::memcpy(cueName, other.cueName, sizeof cueName);
    std::memcpy(cueType, other.cueType, sizeof cueType);
    std::memcpy(loopStart, other.loopStart, sizeof loopStart);
    std::memcpy(loopEnd, other.loopEnd, sizeof loopEnd);
    std::memcpy(loopRepeats, other.loopRepeats, sizeof loopRepeats);
    bpm = other.bpm;
    bpmQuality = other.bpmQuality;
    media = other.media;
    // The copied texts are this record's now: searches fold them again.
    changeMask = other.changeMask | searchTextStale;
}

namespace {

// Stops at the terminator, so bytes left behind by an earlier, longer text do not make two fields
// differ.
bool sameText(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

} // namespace

bool Track::operator==(const Track& other) const {
    bool texts = file == other.file && sameText(title, other.title) && sameText(artist, other.artist) &&
                 sameText(album, other.album) && sameText(label, other.label) && sameText(genre, other.genre);
    bool numbers = albumTrack == other.albumTrack && bpm == other.bpm && bpmQuality == other.bpmQuality &&
                   playtime == other.playtime && media == other.media && present == other.present;
    bool notes = keyLyrics == other.keyLyrics && comment == other.comment && rating == other.rating &&
                 remixer == other.remixer && producer == other.producer;
    // With hasRanking 0 on both sides, rankings of 3 and 5 still compare equal; the same goes for
    // playCount.
    bool counts = releaseDate == other.releaseDate && bitrate == other.bitrate &&
                  hasRanking == other.hasRanking && (hasRanking == 0 || ranking == other.ranking) &&
                  hasPlayCount == other.hasPlayCount && (hasPlayCount == 0 || playCount == other.playCount);
    bool analysis = lastPlayed == other.lastPlayed && importDate == other.importDate &&
                    perceivedDb == other.perceivedDb && peakDb == other.peakDb;
    return texts && numbers && notes && counts && analysis && sameCuesAndLoops(other) &&
           sameText(key, other.key) && sameAudioId(other);
}

bool Track::sameCuesAndLoops(const Track& other) const {
    for (int32_t i = 0; i < cueCount; ++i) {
        if (cuePos[i] != other.cuePos[i] || cueType[i] != other.cueType[i]) return false;
        if (!sameText(cueName[i], other.cueName[i])) return false;
    }
    for (int32_t i = 0; i < loopCount; ++i) {
        if (loopStart[i] != other.loopStart[i] || loopEnd[i] != other.loopEnd[i]) return false;
        if (loopRepeats[i] != other.loopRepeats[i]) return false;
    }
    return true;
}

bool Track::sameAudioId(const Track& other) const {
    return (hasAudioId != 0) == (other.hasAudioId != 0) && audioId == other.audioId;
}

void Track::setAudioId(const uint8_t* bytes256) {
    std::memcpy(audioId.data(), bytes256, AudioId::size);
    hasAudioId = 1;
    changeMask = allViews;
}

bool Track::hasStripe() const {
    return stripeExists(audioId);
}

// A count of 2147483647 becomes -2147483648 on the next play. The date is taken from
// collectionDate, not from a clock read here.
void Track::countPlay() {
    // Wraps like the stored 32-bit count rather than overflowing.
    playCount = static_cast<int32_t>(static_cast<uint32_t>(playCount) + 1u);
    hasPlayCount = 1;
    lastPlayed = TrackDate{collectionDate.year, static_cast<uint8_t>(collectionDate.month),
                           static_cast<uint8_t>(collectionDate.day)};
    changeMask = allViews;
}

bool Track::getLocation(Path& out) const {
    // A fresh split, so that a kind left in out by an earlier use cannot bend this one.
    out.clear();
    if (out.assignChecked(file)) return true;
    out.clear();
    return false;
}

// Sets only the search's bit in changeMask; the view bits stay as they were, unlike in setAudioId
// or countPlay.
void Track::setLocation(const Path& path) {
    const bool moves = useCount > 0 && file != path.fullPath();
    file = path.fullPath();
    changeMask |= searchTextStale;
    if (moves) noteLocationChanged();
}

// The tags are read into a copy, so a failed read leaves this record untouched. The assignment
// back keeps useCount and flags and reports a changed file.
int32_t Track::readTags() {
    Track copy(*this);
    if (!tagAccess().readId3Tags(copy, true)) return 0;
    *this = copy;
    return 1;
}

bool Track::writeTags(bool automatic, TagWriteFailure* failure) {
    // Loaded once, so that every test below sees the same mode even if another thread changes it.
    // Mode 0 skips automatic writes and reports success, leaving failure untouched; a requested
    // write still goes ahead, with both mode arguments false. Mode 1 passes true and false, mode 2
    // true and true.
    int32_t mode = id3WriteMode.load(std::memory_order_relaxed);
    if (mode == 0 && automatic) return true;
    Track copy(*this);
    return tagAccess().writeId3Tags(copy, mode != 0, mode == 2, automatic, failure);
}

namespace {

// Folds into scratch first, then cuts the result to the field: a 64-byte field takes at most 63
// bytes.
template <size_t N> void foldField(char (&field)[N], std::string& scratch) {
    foldSearchText(field, scratch);
    setFieldText(field, scratch);
}

// The swap leaves the old text in scratch, whose storage the next fold can reuse.
void foldString(std::string& text, std::string& scratch) {
    foldSearchText(text, scratch);
    text.swap(scratch);
}

} // namespace

void Track::foldText() {
    // The file is folded along with the other texts, so its old value is kept for noteFile at the
    // end. The copy is skipped when no row points to the record.
    const std::string before = useCount > 0 ? file : std::string();
    std::string scratch;
    foldField(title, scratch);
    foldField(artist, scratch);
    foldField(album, scratch);
    foldField(label, scratch);
    foldField(genre, scratch);
    foldString(comment, scratch);
    foldString(keyLyrics, scratch);
    foldString(rating, scratch);
    foldString(file, scratch);
    foldString(remixer, scratch);
    foldString(producer, scratch);
    changeMask = allViews;
    noteFile(before);
}
