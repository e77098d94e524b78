// One ENTRY element as a track record. Numbers read as atoi and atof do (C locale), texts are cut to their
// fields on a character boundary, and anything missing keeps the record's default.
#include "collection/Playlist.h"
#include "collection/qxl/Qxl.h"
#include "collection/qxl/QxlFields.h"
#include "collection/qxl/QxlServices.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/xml/XmlElement.h"
#include "collection/xml/XmlValue.h"

#include <algorithm>
#include <cstdio>

namespace {

// The attribute's value when the element has it.
const XmlValue* attribute(const XmlElement& element, const char* name, XmlValue& value) {
    return element.getAttribute(name, value) ? &value : nullptr;
}

void readAudioId(const XmlElement& entry, Track& track) {
    XmlValue value;
    if (!entry.getAttribute("AUDIO_ID", value)) return;
    AudioId id;
    // A text that does not decode, or decodes to nothing, is no fingerprint: marking it present would make
    // all such tracks one track with one stripe file.
    if (value.getBase64(id.data(), AudioId::size) && !id.isEmpty()) track.setAudioId(id.data());
}

Path readLocation(const XmlElement& location, bool newFormat, Track& track) {
    XmlValue value;
    if (location.getAttribute("MEDIA", value)) {
        if (value.text() == "REMOVEABLE") track.media = RemovableMedia;
        if (value.text() == "AUDIO_CD") track.media = AudioCdMedia;
    }
    Path path;
    bool placed = false;
    if (newFormat) {
        if (location.getAttribute("VOLUME", value) && !value.text().empty()) {
            path.setVolume(value.text());
            placed = true;
        }
        if (location.getAttribute("DIR", value)) {
            path.setDirectory(qxlBackslashes(value.text()));
            placed = true;
        }
    } else if (location.getAttribute("PATH", value)) {
        path.setFolder(value.text());
        placed = true;
    }
    if (location.getAttribute("FILE", value)) {
        // A location that did not split was written whole into FILE.
        if (placed)
            path.setFileName(value.text());
        else
            path.assign(value.text());
    }
    return path;
}

void readInfo(const XmlElement& info, Track& track) {
    XmlValue value;
    if (attribute(info, "PLAYTIME", value)) track.playtime = value.toInt();
    if (attribute(info, "GENRE_ID", value)) setFieldText(track.genre, qxlServices().genreName(value.toInt()));
    if (attribute(info, "GENRE", value)) setFieldText(track.genre, value.text());
    if (attribute(info, "LABEL", value)) setFieldText(track.label, value.text());
    if (attribute(info, "COMMENT", value)) track.comment = value.text();
    if (attribute(info, "KEY_LYRICS", value)) track.keyLyrics = value.text();
    if (attribute(info, "RATING", value)) track.rating = value.text();
    if (attribute(info, "REMIXER", value)) track.remixer = value.text();
    if (attribute(info, "PRODUCER", value)) track.producer = value.text();
    if (attribute(info, "KEY", value)) setFieldText(track.key, value.text());
    if (attribute(info, "RELEASE_DATE", value)) parseQxlDate(value.text(), track.releaseDate);
    if (attribute(info, "BITRATE", value)) track.bitrate = value.toInt();
    if (attribute(info, "RANKING", value)) {
        track.hasRanking = 1;
        track.ranking = static_cast<uint8_t>(value.toInt() & 0xFF);
    }
    if (attribute(info, "PLAYCOUNT", value)) {
        track.hasPlayCount = 1;
        track.playCount = value.toInt();
    }
    if (attribute(info, "LAST_PLAYED", value)) parseQxlDate(value.text(), track.lastPlayed);
    if (attribute(info, "IMPORT_DATE", value)) parseQxlDate(value.text(), track.importDate);
}

void readTempo(const XmlElement& tempo, Track& track) {
    XmlValue value;
    if (attribute(tempo, "BPM", value)) {
        std::string text = value.text();
        std::replace(text.begin(), text.end(), ',', '.'); // written under a decimal-comma locale
        value.setText(text);
        track.bpm = qxlFloat(value.toDouble());
    }
    if (attribute(tempo, "BPM_QUALITY", value)) track.bpmQuality = qxlQualityFromPercent(value.toInt());
}

void readLoudness(const XmlElement& loudness, Track& track) {
    XmlValue value;
    if (attribute(loudness, "PERCEIVED_DB", value)) track.perceivedDb = qxlFloat(value.toDouble());
    if (attribute(loudness, "PEAK_DB", value)) track.peakDb = qxlFloat(value.toDouble());
}

void readPoint(const XmlElement& point, Track& track, int32_t slot) {
    XmlValue value;
    if (attribute(point, "LABEL", value)) setFieldText(track.cueName[slot], value.text());
    if (attribute(point, "TYPE", value)) track.cueType[slot] = static_cast<uint8_t>(value.toInt() & 0xFF);
    if (attribute(point, "POS", value)) track.cuePos[slot] = value.toDouble();
}

// Files before cue lists: POINT1 a cue, POINT2 a fade-in, POINT3 a fade-out, each into the next slot;
// POINT4 and POINT5 the first loop.
void readOldCues(const XmlElement& cue, Track& track) {
    static const char* const names[] = {"Cue", "Fade In", "Fade Out"};
    XmlValue value;
    int32_t slot = 0;
    for (int32_t i = 0; i < 3; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "POINT%i", static_cast<int>(i + 1));
        if (!attribute(cue, name, value)) continue;
        setFieldText(track.cueName[slot], names[i]);
        track.cueType[slot] = static_cast<uint8_t>(i);
        track.cuePos[slot] = value.toDouble();
        ++slot;
    }
    if (attribute(cue, "POINT4", value)) track.loopStart[0] = value.toDouble();
    if (attribute(cue, "POINT5", value)) track.loopEnd[0] = value.toDouble();
}

void readCues(const XmlElement& cue, Track& track) {
    XmlElement point = cue;
    if (!point.firstChild()) {
        readOldCues(cue, track);
        return;
    }
    int32_t slot = 0;
    do {
        if (point.isNamed("POINT")) readPoint(point, track, slot++);
    } while (slot < Track::cueCount && point.nextElement());
}

void readLoops(const XmlElement& loops, Track& track) {
    XmlElement loop = loops;
    if (!loop.firstChild()) return;
    int32_t slot = 0;
    do {
        if (!loop.isNamed("LOOP")) continue;
        XmlValue value;
        if (attribute(loop, "START", value)) track.loopStart[slot] = value.toDouble();
        if (attribute(loop, "END", value)) track.loopEnd[slot] = value.toDouble();
        if (attribute(loop, "REPEATS", value))
            track.loopRepeats[slot] = static_cast<uint8_t>(value.toInt() & 0xFF);
        ++slot;
    } while (slot < Track::loopCount && loop.nextElement());
}

void readChild(const XmlElement& child, bool newFormat, Track& track, Path& path) {
    XmlValue value;
    if (child.isNamed("LOCATION")) {
        path = readLocation(child, newFormat, track);
    } else if (child.isNamed("ALBUM")) {
        if (attribute(child, "TITLE", value)) setFieldText(track.album, value.text());
        if (attribute(child, "TRACK", value)) track.albumTrack = value.toInt();
    } else if (child.isNamed("INFO")) {
        readInfo(child, track);
    } else if (child.isNamed("TEMPO")) {
        readTempo(child, track);
    } else if (child.isNamed("LOUDNESS")) {
        readLoudness(child, track);
    } else if (child.isNamed("CUE")) {
        readCues(child, track);
    } else if (child.isNamed("LOOPS")) {
        readLoops(child, track);
    } else if (child.isNamed("FADE")) {
        if (attribute(child, "TIME", value)) track.fadeTime = qxlFloat(value.toDouble());
    }
}

} // namespace

int32_t readQxlEntry(Playlist& list, const XmlElement& entry, const char* folder, bool newFormat,
                     bool lookupParent, bool checkFiles) {
    Track track;
    Path path;
    XmlValue value;
    if (attribute(entry, "TITLE", value)) setFieldText(track.title, value.text());
    if (attribute(entry, "ARTIST", value)) setFieldText(track.artist, value.text());
    readAudioId(entry, track);
    XmlElement child = entry;
    if (child.firstChild()) {
        do {
            readChild(child, newFormat, track, path);
        } while (child.nextElement());
    }
    if (checkFiles) {
        track.setFile(path, false, false, folder, static_cast<MediaKind>(track.media));
    } else {
        track.file = path.fullPath();
        track.present = 1;
        track.changeMask = Track::allViews;
    }
    return list.addTrack(&track, false, false, lookupParent, false, false);
}
