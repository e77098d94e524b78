// Playlist to QXL: one ENTRY per row with its children in the order LOCATION, ALBUM, INFO, TEMPO,
// LOUDNESS, CUE, LOOPS, FADE; each attribute only under the condition that the format gives it.
#include "collection/FileProgress.h"
#include "collection/Playlist.h"
#include "collection/qxl/Qxl.h"
#include "collection/qxl/QxlFields.h"
#include "collection/qxl/QxlMix.h"
#include "collection/Track.h"
#include "collection/xml/XmlDocument.h"
#include "collection/xml/XmlValue.h"

#include <mutex>

const char* const qxlProgram = "Selvane DJ";

namespace {

std::mutex companyLock;
std::string company = "http://www.kyrelle.com";

void setInt(XmlElement& element, const char* name, int32_t number) {
    XmlValue value;
    value.setInt(number);
    element.setAttribute(name, value);
}

void setFloat(XmlElement& element, const char* name, float number) {
    XmlValue value;
    value.setFloat(number);
    element.setAttribute(name, value);
}

void setDouble(XmlElement& element, const char* name, double number) {
    XmlValue value;
    value.setDouble(number);
    element.setAttribute(name, value);
}

void setText(XmlElement& element, const char* name, const std::string& text) {
    if (!text.empty()) element.setAttribute(name, text);
}

void setDate(XmlElement& element, const char* name, const TrackDate& date) {
    if (date.year > 0) element.setAttribute(name, formatQxlDate(date));
}

void writeHead(XmlElement& root) {
    XmlElement head = root;
    head.appendChild("HEAD", nullptr, &head);
    head.setAttribute("PROGRAM", std::string(qxlProgram));
    head.setAttribute("COMPANY", qxlCompany());
}

void writeMix(XmlElement& root, const QxlMix& mix) {
    XmlElement element = root;
    element.appendChild("MIX", nullptr, &element);
    std::string title = mix.title();
    element.setAttribute("TITLE", title.empty() ? std::string("untitled") : title);
    XmlElement location;
    element.appendChild("LOCATION", nullptr, &location);
    setQxlLocation(location, Path(mix.location()));
    element.appendChild("COMMENT", mix.comment().c_str(), nullptr);
}

void writeLocation(XmlElement& entry, const Track& track) {
    XmlElement location;
    entry.appendChild("LOCATION", nullptr, &location);
    Path path;
    if (track.getLocation(path))
        setQxlLocation(location, path);
    else
        location.setAttribute("FILE", track.file);
    if (track.media == AudioCdMedia) location.setAttribute("MEDIA", std::string("AUDIO_CD"));
    if (track.media == RemovableMedia) location.setAttribute("MEDIA", std::string("REMOVEABLE"));
}

void writeAlbum(XmlElement& entry, const Track& track) {
    if (track.album[0] == '\0' && track.albumTrack <= 0) return;
    XmlElement album;
    entry.appendChild("ALBUM", nullptr, &album);
    setText(album, "TITLE", track.album);
    if (track.albumTrack > 0) setInt(album, "TRACK", track.albumTrack);
}

void writeInfo(XmlElement& entry, const Track& track) {
    XmlElement info;
    entry.appendChild("INFO", nullptr, &info);
    if (track.playtime > 0) setInt(info, "PLAYTIME", track.playtime);
    setText(info, "GENRE", track.genre);
    setText(info, "LABEL", track.label);
    setText(info, "COMMENT", track.comment);
    setText(info, "KEY_LYRICS", track.keyLyrics);
    setText(info, "RATING", track.rating);
    setText(info, "REMIXER", track.remixer);
    setText(info, "PRODUCER", track.producer);
    setText(info, "KEY", track.key);
    setDate(info, "RELEASE_DATE", track.releaseDate);
    if (track.bitrate > 0) setInt(info, "BITRATE", track.bitrate);
    setInt(info, "RANKING", track.hasRanking != 0 ? track.ranking : 0);
    setInt(info, "PLAYCOUNT", track.hasPlayCount != 0 ? track.playCount : 0);
    setDate(info, "LAST_PLAYED", track.lastPlayed);
    setDate(info, "IMPORT_DATE", track.importDate);
}

void writeTempoAndLoudness(XmlElement& entry, const Track& track) {
    if (track.bpm > 0.0f) {
        XmlElement tempo;
        entry.appendChild("TEMPO", nullptr, &tempo);
        setFloat(tempo, "BPM", track.bpm);
        setInt(tempo, "BPM_QUALITY", qxlQualityPercent(track.bpmQuality));
    }
    bool perceived = track.perceivedDb != Track::unmeasuredDb;
    bool peak = track.peakDb != Track::unmeasuredDb;
    if (perceived || peak) {
        XmlElement loudness;
        entry.appendChild("LOUDNESS", nullptr, &loudness);
        if (perceived) setFloat(loudness, "PERCEIVED_DB", track.perceivedDb);
        if (peak) setFloat(loudness, "PEAK_DB", track.peakDb);
    }
}

template <size_t N> bool anyPositive(const double (&positions)[N]) {
    for (double position : positions)
        if (position > 0.0) return true;
    return false;
}

void writeCuesAndLoops(XmlElement& entry, const Track& track) {
    if (anyPositive(track.cuePos)) {
        XmlElement cue;
        entry.appendChild("CUE", nullptr, &cue);
        for (int32_t i = 0; i < Track::cueCount; ++i) {
            if (!(track.cuePos[i] > 0.0)) continue;
            XmlElement point;
            cue.appendChild("POINT", nullptr, &point);
            point.setAttribute("LABEL", std::string(track.cueName[i]));
            setInt(point, "TYPE", track.cueType[i]);
            setDouble(point, "POS", track.cuePos[i]);
        }
    }
    if (anyPositive(track.loopStart)) {
        XmlElement loops;
        entry.appendChild("LOOPS", nullptr, &loops);
        for (int32_t i = 0; i < Track::loopCount; ++i) {
            if (!(track.loopStart[i] > 0.0)) continue;
            XmlElement loop;
            loops.appendChild("LOOP", nullptr, &loop);
            setDouble(loop, "START", track.loopStart[i]);
            setDouble(loop, "END", track.loopEnd[i]);
            setInt(loop, "REPEATS", track.loopRepeats[i]);
        }
    }
}

void writeEntry(XmlElement& playlist, const Track& track, const PlaylistEntry& row) {
    XmlElement entry;
    playlist.appendChild("ENTRY", nullptr, &entry);
    entry.setAttribute("TITLE", std::string(track.title));
    entry.setAttribute("ARTIST", std::string(track.artist));
    setInt(entry, "ID", row.id);
    setInt(entry, "LOCK", row.locked != 0 ? 1 : 0);
    if (track.hasAudioId != 0) {
        XmlValue id;
        id.setBase64(track.audioId.data(), AudioId::size);
        entry.setAttribute("AUDIO_ID", id);
    }
    writeLocation(entry, track);
    writeAlbum(entry, track);
    writeInfo(entry, track);
    writeTempoAndLoudness(entry, track);
    writeCuesAndLoops(entry, track);
    if (track.fadeTime > 0.0f) {
        XmlElement fade;
        entry.appendChild("FADE", nullptr, &fade);
        setFloat(fade, "TIME", track.fadeTime);
    }
}

} // namespace

void setQxlCompany(const std::string& text) {
    std::lock_guard<std::mutex> hold(companyLock);
    company = text;
}

std::string qxlCompany() {
    std::lock_guard<std::mutex> hold(companyLock);
    return company;
}

bool writeQxl(Playlist& list, const Path& file, QxlMix* mix, FileProgress* progress) {
    XmlDocument document;
    XmlElement root;
    if (!document.create("QXL") || !document.root(root, 0)) return false;
    setInt(root, "VERSION", qxlVersion);
    writeHead(root);
    if (mix != nullptr && !mix->location().empty()) writeMix(root, *mix);

    if (list.name().empty()) list.setName(file.name().c_str());
    XmlElement playlist = root;
    playlist.appendChild("PLAYLIST", nullptr, &playlist);
    playlist.setAttribute("TITLE", list.name());
    for (int32_t i = 0; i < list.count(); ++i) {
        const Track& track = *list.track(i);
        if (progress != nullptr) {
            Path location;
            track.getLocation(location);
            if (progress->onFile(location)) return false;
        }
        writeEntry(playlist, track, *list.entry(i));
    }
    return document.save(file);
}
