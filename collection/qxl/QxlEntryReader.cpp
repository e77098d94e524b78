// One ENTRY element as a track record, and a MIX element as a mix description. Numbers read as atoi and atof
// do (C locale), texts are cut to their fields on a character boundary, and anything missing keeps the
// record's default. The rules serve the stream reader (QxlReader.cpp) and the document cursors below.
#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/qxl/Qxl.h"
#include "collection/qxl/QxlEntryRules.h"
#include "collection/qxl/QxlFields.h"
#include "collection/qxl/QxlMix.h"
#include "collection/qxl/QxlServices.h"
#include "collection/xml/XmlBase64.h"
#include "collection/xml/XmlElement.h"
#include "collection/xml/XmlNumbers.h"
#include "collection/xml/XmlValue.h"
#include "gp/src/Common/Path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Keeps the low eight bits without clamping: 255 stays 255, 256 becomes 0 and -1 becomes 255.
uint8_t lowByte(int32_t number) {
    return static_cast<uint8_t>(number & 0xFF);
}

// Builds the path from the attributes that the file's version uses and sets the track's media on
// the way; a MEDIA text other than the two tested leaves media as it was. The flag placed records
// whether a folder part was found, which decides how FILE is read.
Path readLocation(const QxlAttributes& location, bool newFormat, Track& track) {
    std::string value;
    if (location.get("MEDIA", value)) {
        if (value == "REMOVEABLE") track.media = RemovableMedia;
        if (value == "AUDIO_CD") track.media = AudioCdMedia;
    }
    Path path;
    bool placed = false;
    if (newFormat) {
        // An empty VOLUME does not count as placed, but an empty DIR does. With VOLUME empty, no
        // DIR and FILE "C:\a.mp3", the whole text therefore still goes through assign.
        if (location.get("VOLUME", value) && !value.empty()) {
            path.setVolume(value);
            placed = true;
        }
        if (location.get("DIR", value)) {
            path.setDirectory(qxlBackslashes(value));
            placed = true;
        }
    } else if (location.get("PATH", value)) {
        path.setFolder(value);
        placed = true;
    }
    if (location.get("FILE", value)) {
        // A location that did not split was written whole into FILE.
        if (placed)
            path.setFileName(value);
        else
            path.assign(value);
    }
    return path;
}

void readInfo(const QxlAttributes& info, Track& track) {
    std::string value;
    if (info.get("PLAYTIME", value)) track.playtime = parseXmlInt(value);
    // GENRE_ID is read before GENRE so that a name stored in the file wins over the one looked up
    // by number.
    if (info.get("GENRE_ID", value)) setFieldText(track.genre, qxlServices().genreName(parseXmlInt(value)));
    if (info.get("GENRE", value)) setFieldText(track.genre, value);
    if (info.get("LABEL", value)) setFieldText(track.label, value);
    if (info.get("COMMENT", value)) track.comment = value;
    if (info.get("KEY_LYRICS", value)) track.keyLyrics = value;
    if (info.get("RATING", value)) track.rating = value;
    if (info.get("REMIXER", value)) track.remixer = value;
    if (info.get("PRODUCER", value)) track.producer = value;
    if (info.get("KEY", value)) setFieldText(track.key, value);
    if (info.get("RELEASE_DATE", value)) parseQxlDate(value, track.releaseDate);
    if (info.get("BITRATE", value)) track.bitrate = parseXmlInt(value);
    if (info.get("RANKING", value)) {
        // The flag tells a stored ranking of 0 from no ranking at all; hasPlayCount does the same
        // for the play count.
        track.hasRanking = 1;
        track.ranking = lowByte(parseXmlInt(value));
    }
    if (info.get("PLAYCOUNT", value)) {
        track.hasPlayCount = 1;
        track.playCount = parseXmlInt(value);
    }
    if (info.get("LAST_PLAYED", value)) parseQxlDate(value, track.lastPlayed);
    if (info.get("IMPORT_DATE", value)) parseQxlDate(value, track.importDate);
}

void readTempo(const QxlAttributes& tempo, Track& track) {
    std::string value;
    if (tempo.get("BPM", value)) {
        // Number parsing stops at a comma, so "127,5" would read as 127; with the point it reads
        // as 127.5.
        std::replace(value.begin(), value.end(), ',', '.'); // written under a decimal-comma locale
        track.bpm = qxlFloat(parseXmlDouble(value));
    }
    if (tempo.get("BPM_QUALITY", value)) track.bpmQuality = qxlQualityFromPercent(parseXmlInt(value));
}

void readLoudness(const QxlAttributes& loudness, Track& track) {
    std::string value;
    if (loudness.get("PERCEIVED_DB", value)) track.perceivedDb = qxlFloat(parseXmlDouble(value));
    if (loudness.get("PEAK_DB", value)) track.peakDb = qxlFloat(parseXmlDouble(value));
}

// The attributes of an element under a document cursor.
class ElementAttributes : public QxlAttributes {
public:
    // Keeps a reference, not a copy, so the element must outlive this object. The functions below
    // build one as a temporary for a single call.
    explicit ElementAttributes(const XmlElement& element) : element_(element) {}
    bool get(const char* name, std::string& out) const override {
        XmlValue value;
        if (!element_.getAttribute(name, value)) return false;
        out = value.text();
        return true;
    }

private:
    const XmlElement& element_;
};

// Works on a copy of the cursor, because firstChild and nextElement move it while the caller still
// steps through the siblings of cue. A CUE without child elements is in the old form and has its
// points in its own attributes.
void readCues(const XmlElement& cue, Track& track) {
    XmlElement point = cue;
    if (!point.firstChild()) {
        readQxlOldCues(ElementAttributes(cue), track);
        return;
    }
    int32_t slot = 0;
    do {
        // Only a POINT uses up a slot, so other elements between points leave no gap. The loop
        // ends when the slots are full, and further points are ignored.
        if (point.isNamed("POINT")) readQxlPoint(ElementAttributes(point), track, slot++);
    } while (slot < Track::cueCount && point.nextElement());
}

// Fills the slots as readCues does, but has no old form: a LOOPS element without children changes
// nothing, since old loops come from the CUE attributes.
void readLoops(const XmlElement& loops, Track& track) {
    XmlElement loop = loops;
    if (!loop.firstChild()) return;
    int32_t slot = 0;
    do {
        if (loop.isNamed("LOOP")) readQxlLoop(ElementAttributes(loop), track, slot++);
    } while (slot < Track::loopCount && loop.nextElement());
}

} // namespace

// The stream reader walks this table too, comparing the names with its own elements, so a new
// child added here reaches both readers. The size must agree with the declaration in
// QxlEntryRules.h.
const QxlEntryChildName qxlEntryChildren[8] = {
    {"LOCATION", QxlEntryChild::Location}, {"ALBUM", QxlEntryChild::Album},
    {"INFO", QxlEntryChild::Info},         {"TEMPO", QxlEntryChild::Tempo},
    {"LOUDNESS", QxlEntryChild::Loudness}, {"CUE", QxlEntryChild::Cue},
    {"LOOPS", QxlEntryChild::Loops},       {"FADE", QxlEntryChild::Fade}};

// Compares exactly, including case. A name outside the table gives Other, which readQxlEntryChild
// passes over, so an unknown element changes nothing in the record.
QxlEntryChild qxlEntryChild(const char* name) {
    for (const QxlEntryChildName& child : qxlEntryChildren)
        if (std::strcmp(name, child.name) == 0) return child.child;
    return QxlEntryChild::Other;
}

void readQxlEntryAttributes(const QxlAttributes& entry, Track& track) {
    std::string value;
    if (entry.get("TITLE", value)) setFieldText(track.title, value);
    if (entry.get("ARTIST", value)) setFieldText(track.artist, value);
    if (entry.get("AUDIO_ID", value)) {
        AudioId id;
        // A text that does not decode, or decodes to nothing, is no fingerprint: marking it present would
        // make all such tracks one track with one stripe file.
        if (base64Decode(value.c_str(), id.data(), AudioId::size) && !id.isEmpty())
            track.setAudioId(id.data());
    }
}

// Covers the children whose data is all in their own attributes. The version matters only for
// LOCATION, whose result stays in path until placeQxlTrack joins it to the track.
void readQxlEntryChild(QxlEntryChild child, const QxlAttributes& element, bool newFormat, Track& track,
                       Path& path) {
    std::string value;
    switch (child) {
    case QxlEntryChild::Location:
        path = readLocation(element, newFormat, track);
        break;
    case QxlEntryChild::Album:
        if (element.get("TITLE", value)) setFieldText(track.album, value);
        if (element.get("TRACK", value)) track.albumTrack = parseXmlInt(value);
        break;
    case QxlEntryChild::Info:
        readInfo(element, track);
        break;
    case QxlEntryChild::Tempo:
        readTempo(element, track);
        break;
    case QxlEntryChild::Loudness:
        readLoudness(element, track);
        break;
    case QxlEntryChild::Fade:
        if (element.get("TIME", value)) track.fadeTime = qxlFloat(parseXmlDouble(value));
        break;
    // CUE and LOOPS hold their data in child elements, so both readers handle them before coming
    // here; these cases only complete the switch.
    case QxlEntryChild::Cue:
    case QxlEntryChild::Loops:
    case QxlEntryChild::Other:
        break;
    }
}

void readQxlPoint(const QxlAttributes& point, Track& track, int32_t slot) {
    // The callers stop at the last slot themselves; the test keeps any other slot number from
    // writing outside the cue arrays.
    if (slot < 0 || slot >= Track::cueCount) return;
    std::string value;
    if (point.get("LABEL", value)) setFieldText(track.cueName[slot], value);
    if (point.get("TYPE", value)) track.cueType[slot] = lowByte(parseXmlInt(value));
    if (point.get("POS", value)) track.cuePos[slot] = parseXmlDouble(value);
}

// The three attributes are independent: a LOOP with START alone sets the start and keeps the end
// and repeats the record had.
void readQxlLoop(const QxlAttributes& loop, Track& track, int32_t slot) {
    if (slot < 0 || slot >= Track::loopCount) return;
    std::string value;
    if (loop.get("START", value)) track.loopStart[slot] = parseXmlDouble(value);
    if (loop.get("END", value)) track.loopEnd[slot] = parseXmlDouble(value);
    if (loop.get("REPEATS", value)) track.loopRepeats[slot] = lowByte(parseXmlInt(value));
}

// Files before cue lists: POINT1 a cue, POINT2 a fade-in, POINT3 a fade-out, each into the next slot;
// POINT4 and POINT5 the first loop.
void readQxlOldCues(const QxlAttributes& cue, Track& track) {
    static const char* const names[] = {"Cue", "Fade In", "Fade Out"};
    std::string value;
    int32_t slot = 0;
    for (int32_t i = 0; i < 3; ++i) {
        // Room for "POINT1" to "POINT3", six characters and the terminating null.
        char name[8];
        std::snprintf(name, sizeof name, "POINT%i", static_cast<int>(i + 1));
        // A missing point takes no slot, while the type follows the point's number. With only
        // POINT1 and POINT3, slot 0 gets type 0 and slot 1 gets type 2, "Fade Out".
        if (!cue.get(name, value)) continue;
        setFieldText(track.cueName[slot], names[i]);
        track.cueType[slot] = static_cast<uint8_t>(i);
        track.cuePos[slot] = parseXmlDouble(value);
        ++slot;
    }
    if (cue.get("POINT4", value)) track.loopStart[0] = parseXmlDouble(value);
    if (cue.get("POINT5", value)) track.loopEnd[0] = parseXmlDouble(value);
}

void placeQxlTrack(Track& track, const Path& path, const char* folder, bool checkFiles) {
    if (checkFiles) {
        // Uses the media that readLocation stored in the track, so LOCATION has to be read before
        // the entry is placed.
        track.setFile(path, false, false, folder, static_cast<MediaKind>(track.media));
    } else {
        // The file is taken as present without a look at the disk. The folder is not used on this
        // branch, so the stream reader can pass null for it.
        track.file = path.fullPath();
        track.present = 1;
        track.changeMask = Track::allViews;
    }
}

// Joins the parts as plain text: VOLUME "D:", DIR "/Mixes/" and FILE "a.mp3" give
// "D:\Mixes\a.mp3". No separator is added, so the folder part must bring its own at the end.
std::string readQxlMixLocation(const QxlAttributes& location, bool newFormat) {
    std::string text;
    std::string value;
    if (newFormat) {
        if (location.get("VOLUME", value)) text = value;
        if (location.get("DIR", value)) text += qxlBackslashes(value);
    } else if (location.get("PATH", value)) {
        text = value;
    }
    if (location.get("FILE", value)) text += value;
    return text;
}

int32_t readQxlEntry(Playlist& list, const XmlElement& entry, const char* folder, bool newFormat,
                     bool lookupParent, bool checkFiles) {
    Track track;
    Path path;
    readQxlEntryAttributes(ElementAttributes(entry), track);
    // The copy moves down to the children and along them, while entry stays on the ENTRY element.
    XmlElement child = entry;
    if (child.firstChild()) {
        do {
            std::string name;
            child.getName(name);
            QxlEntryChild kind = qxlEntryChild(name.c_str());
            if (kind == QxlEntryChild::Cue)
                readCues(child, track);
            else if (kind == QxlEntryChild::Loops)
                readLoops(child, track);
            else
                readQxlEntryChild(kind, ElementAttributes(child), newFormat, track, path);
        } while (child.nextElement());
    }
    // Placing waits until all children are read, since LOCATION may stand anywhere among them. An
    // entry without one is placed with an empty path.
    placeQxlTrack(track, path, folder, checkFiles);
    // The record is a local variable, so the list must not take it over: the second argument is
    // false here, where the stream reader passes true to hand over a record from the heap.
    return list.addTrack(&track, false, false, lookupParent, false, false);
}

bool readQxlMix(const XmlElement& mixElement, QxlMix& mix, bool newFormat) {
    XmlValue value;
    // The title is set before the children are looked at, so mix can have a new title even when
    // the result is false.
    if (mixElement.getAttribute("TITLE", value)) mix.setTitle(value.text());
    XmlElement child = mixElement;
    if (!child.firstChild()) return false;
    do {
        if (child.isNamed("LOCATION")) {
            mix.setLocation(readQxlMixLocation(ElementAttributes(child), newFormat));
        } else if (child.isNamed("COMMENT")) {
            std::string comment;
            child.getText(comment);
            mix.setComment(comment);
        }
    } while (child.nextElement());
    return true;
}
