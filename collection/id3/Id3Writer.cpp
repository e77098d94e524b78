#include "collection/CollectionFileTypes.h"
#include "collection/TagAccess.h"
#include "collection/Track.h"
#include "collection/analysis/StripeFiles.h"
#include "collection/id3/Id3Entries.h"
#include "collection/id3/Id3FileCommit.h"
#include "collection/id3/Id3Frames.h"
#include "collection/id3/Id3Genres.h"
#include "collection/id3/Id3Library.h"
#include "collection/id3/Id3Source.h"
#include "collection/id3/Id3Tags.h"
#include "collection/id3/Id3Version1.h"
#include "collection/xml/XmlBase64.h"
#include "collection/xml/XmlNumbers.h"
#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/Path.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

namespace {

// The user text frames of the program, in the order a write without them removes them.
constexpr const char* ownDescriptions[] = {
    "fBPM",
    "fBPMQuality",
    "SelvaneKeyLyrics",
    "SelvaneRating",
    "SelvaneID",
    "SelvaneRemixer",
    "SelvaneProducer",
    "SelvaneLastPlayed",
    "SelvaneReleaseDate",
    "SelvanePeakDB",
    "SelvanePerceivedDB",
    "SelvaneLoops",
    "SelvaneCuePoints",
};

std::string formatDate(const TrackDate& date) {
    char text[48];
    std::snprintf(text, sizeof text, "%04i/%02i/%02i", date.year, date.month, date.day);
    return text;
}

// The program's popularimeter only (other programs' ratings of the file are theirs), and the play counter.
void writeCounters(const Track& track, ID3_Tag& tag) {
    while (ID3_Frame* old = tag.Find(ID3FID_POPULARIMETER, ID3FN_EMAIL, id3OwnerId))
        delete tag.RemoveFrame(old);
    auto frame = std::make_unique<ID3_Frame>(ID3FID_POPULARIMETER);
    frame->GetField(ID3FN_EMAIL)->Set(id3OwnerId);
    frame->GetField(ID3FN_RATING)->Set(static_cast<uint32>(track.ranking));
    frame->GetField(ID3FN_COUNTER)->Set(static_cast<uint32>(track.playCount));
    tag.AttachFrame(frame.release());
    removeFrames(tag, ID3FID_PLAYCOUNTER);
    auto counter = std::make_unique<ID3_Frame>(ID3FID_PLAYCOUNTER);
    counter->GetField(ID3FN_COUNTER)->Set(static_cast<uint32>(track.playCount));
    tag.AttachFrame(counter.release());
}

// The old total is kept when it still fits the number; numbers are written whole, never cut to a byte.
void writeTrackNumber(const Track& track, ID3_Tag& tag) {
    std::string old;
    int32_t total = 0;
    if (frameText(tag, ID3FID_TRACKNUM, old)) {
        size_t slash = old.find('/');
        if (slash != std::string::npos) total = parseXmlInt(std::string_view(old).substr(slash + 1));
    }
    if (total < track.albumTrack) total = 0;
    removeFrames(tag, ID3FID_TRACKNUM);
    if (track.albumTrack <= 0) return;
    std::string text = formatXmlInt(track.albumTrack);
    if (total > 0) text += "/" + formatXmlInt(total);
    addTextFrame(tag, ID3FID_TRACKNUM, text);
}

void writeGenre(const Track& track, ID3_Tag& tag) {
    int32_t index = id3GenreIndex(track.genre);
    if (index < 0) {
        replaceTextFrame(tag, ID3FID_CONTENTTYPE, track.genre);
        return;
    }
    replaceTextFrame(tag, ID3FID_CONTENTTYPE, "(" + formatXmlInt(index) + ")");
}

// Only the comments the reader maps back are replaced: the plain one, and the copy the tag library makes of
// an ID3v1 comment, which would otherwise keep the old text in the ID3v2 tag.
void writeComment(const Track& track, ID3_Tag& tag) {
    removeComments(tag, "");
    removeComments(tag, "ID3v1 Comment");
    if (track.comment.empty()) return;
    ID3_Frame* frame = addTextFrame(tag, ID3FID_COMMENT, track.comment, "");
    if (ID3_Field* language = frame->GetField(ID3FN_LANGUAGE)) language->Set("eng");
}

// TPE2 (band) and TPE3 (conductor) stay: the reader falls back to them only when TPE1 is missing.
void writeStandardFrames(const Track& track, ID3_Tag& tag) {
    replaceTextFrame(tag, ID3FID_TITLE, track.title);
    replaceTextFrame(tag, ID3FID_ALBUM, track.album);
    replaceTextFrame(tag, ID3FID_LEADARTIST, track.artist);
    replaceTextFrame(tag, ID3FID_PUBLISHER, track.label);
    replaceTextFrame(tag, ID3FID_COMPOSER, track.producer);
    writeTrackNumber(track, tag);
    writeGenre(track, tag);
    writeComment(track, tag);
    if (track.releaseDate.year == -1)
        removeFrames(tag, ID3FID_YEAR);
    else
        replaceTextFrame(tag, ID3FID_YEAR, formatXmlInt(track.releaseDate.year));
    writeCounters(track, tag);
    std::string key = track.key;
    replaceTextFrame(tag, ID3FID_INITIALKEY, key == "off" ? std::string("o") : key);
}

void writeTempo(const Track& track, ID3_Tag& tag) {
    if (track.bpmQuality != 1.0f) return;
    double rounded = static_cast<double>(track.bpm) + 0.5;
    // A tempo that is no number is left out rather than turned into an undefined integer.
    if (!std::isfinite(rounded) || rounded <= INT_MIN - 1.0 || rounded >= INT_MAX + 1.0) return;
    replaceTextFrame(tag, ID3FID_BPM, formatXmlInt(static_cast<int32_t>(rounded)));
}

void removeOwnFrames(ID3_Tag& tag) {
    for (const char* description : ownDescriptions)
        setUserText(tag, description, nullptr);
    setPrivateData(tag, nullptr, 0);
}

void setDate(ID3_Tag& tag, const char* description, const TrackDate& date) {
    setUserText(tag, description, date.year == -1 ? nullptr : formatDate(date).c_str());
}

void setText(ID3_Tag& tag, const char* description, const std::string& text) {
    setUserText(tag, description, text.c_str());
}

void writeAudioId(const Track& track, ID3_Tag& tag, bool withStripe) {
    if (track.hasAudioId == 0) return;
    std::string text = "04-" + base64Encode(track.audioId.data(), AudioId::size);
    setUserText(tag, "SelvaneID", text.c_str());
    StripeData stripe;
    if (withStripe && readStripe(track.audioId, stripe, nullptr) && stripe.length() > 0)
        setPrivateData(tag, stripe.data(), stripe.length());
}

bool cueNamesFit(const Track& track) {
    for (int32_t i = 0; i < Track::cueCount; ++i)
        if (track.cuePos[i] > 0.0 && !isId3CueName(track.cueName[i])) return false;
    return true;
}

// Every frame of the original ID3v2 tag must have reached the library, or the rewrite would drop it.
bool libraryHoldsWholeTag(const ID3_Tag& tag, const Id3FileCommit& commit) {
    if (!commit.originalTag().present) return true;
    return tag.NumFrames() == commit.originalTag().frameCount;
}

bool report(const std::string& native, TagWriteFault fault, const char* reason, TagWriteFailure* failure) {
    debugPrint("ID3 tags not written to %s: %s\n", native.c_str(), reason);
    if (failure) *failure = TagWriteFailure{fault, reason};
    return false;
}

bool reportCommit(const std::string& native, const Id3FileCommit& commit, TagWriteFailure* failure) {
    return report(native, commit.fault(), commit.reason(), failure);
}

// Updates the ID3v2 tag of the working copy, puts the program's own ID3v1 tag at its end, and lets the
// commit check it and put it in place.
bool commitTag(ID3_Tag& tag, const Id3v1Tag& version1, Id3FileCommit& commit, const std::string& native,
               TagWriteFailure* failure) {
    flags_t written = ID3TT_NONE;
    try {
        written = tag.Update(ID3TT_ID3V2);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        written = ID3TT_NONE;
    }
    if (written == ID3TT_NONE)
        return report(native, TagWriteFault::notWritten, "the tag library wrote nothing", failure);
    if (!putId3v1Tag(commit.copyName(), version1))
        return report(native, TagWriteFault::notCopied, "the ID3v1 tag cannot be written", failure);
    if (!commit.finish()) return reportCommit(native, commit, failure);
    return true;
}

// The native name of the track's MP3 file; false, and no word said, for another type of file or one that is
// not there.
bool mp3Location(const Track& track, std::string& native, TagWriteFailure* failure) {
    Path path;
    TagWriteFailure missing{TagWriteFault::notFound, "file not found"};
    if (!track.getLocation(path)) {
        if (failure) *failure = missing;
        return false;
    }
    identifyFileType(path);
    if (mp3FileType.isNone() || !(path.type() == mp3FileType)) {
        if (failure) *failure = TagWriteFailure{TagWriteFault::unknown, "not an MP3 file"};
        return false;
    }
    if (toNative(path, native) && fileExists(path)) return true;
    if (failure) *failure = missing;
    return false;
}

} // namespace

void writeOwnId3Frames(const Track& track, ID3_Tag& tag, bool withStripe) {
    writeAudioId(track, tag, withStripe);
    if (track.peakDb != Track::unmeasuredDb) setText(tag, "SelvanePeakDB", formatXmlFixed(track.peakDb, 0));
    if (track.perceivedDb != Track::unmeasuredDb)
        setText(tag, "SelvanePerceivedDB", formatXmlFixed(track.perceivedDb, 0));
    setText(tag, "fBPM", formatXmlFixed(track.bpm, 0));
    setText(tag, "fBPMQuality", formatXmlFixed(track.bpmQuality, 0));
    setDate(tag, "SelvaneReleaseDate", track.releaseDate);
    setDate(tag, "SelvaneLastPlayed", track.lastPlayed);
    setText(tag, "SelvaneKeyLyrics", track.keyLyrics);
    setText(tag, "SelvaneRating", track.rating);
    setText(tag, "SelvaneRemixer", track.remixer);
    setUserText(tag, "SelvaneProducer", nullptr);
    setText(tag, "SelvaneCuePoints", formatCueEntries(track));
    setText(tag, "SelvaneLoops", formatLoopEntries(track));
}

bool writeId3Tags(const Track& track, bool ownFrames, bool withStripe, bool automatic,
                  TagWriteFailure* failure) {
    std::string native;
    if (!mp3Location(track, native, failure)) return false;
    // A "|" would end the cue entry early and shift every entry after it on the next read.
    if (ownFrames && !cueNamesFit(track))
        return report(native, TagWriteFault::cueName, "a cue point name holds \"|\"", failure);
    Id3FileCommit commit;
    if (!commit.begin(native)) return reportCommit(native, commit, failure);
    std::lock_guard<std::mutex> lock(id3LibraryLock());
    auto tag = std::make_unique<ID3_Tag>();
    tag->Link(commit.copyName().c_str(), ID3TT_ID3V2);
    if (!libraryHoldsWholeTag(*tag, commit))
        return report(native, TagWriteFault::unusualTag, "the tag library cannot read every frame", failure);
    mergeId3v1(commit.copyName(), *tag);
    Id3v1Tag oldVersion1;
    const bool hadVersion1 = readId3v1Tag(commit.copyName(), oldVersion1);
    const Id3v1Texts before = id3v1Texts(*tag);
    if (!automatic) writeStandardFrames(track, *tag);
    writeTempo(track, *tag);
    if (ownFrames)
        writeOwnId3Frames(track, *tag, withStripe);
    else
        removeOwnFrames(*tag);
    const Id3v1Tag version1 = makeId3v1Tag(before, id3v1Texts(*tag), hadVersion1 ? &oldVersion1 : nullptr);
    return commitTag(*tag, version1, commit, native, failure);
}
