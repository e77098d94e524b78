// Playlist to QXL, written as a stream into the file: one ENTRY per row with its children in the order
// LOCATION, ALBUM, INFO, TEMPO, LOUDNESS, CUE, LOOPS, FADE; each attribute only under the condition that the
// format gives it. The bytes are those the document layer's serialiser has always written.
#include "collection/FileProgress.h"
#include "collection/Playlist.h"
#include "collection/StorableFiles.h"
#include "collection/Track.h"
#include "collection/qxl/Qxl.h"
#include "collection/qxl/QxlFields.h"
#include "collection/qxl/QxlMix.h"
#include "collection/xml/XmlBase64.h"
#include "collection/xml/XmlNumbers.h"
#include "collection/xml/XmlStreamWriter.h"
#include "gp/src/Common/File.h"
#include "gp/src/Common/Path.h"

#include <mutex>

// Goes into the HEAD of each list written, so changing it changes the bytes of the golden files.
const char* const qxlProgram = "Selvane DJ";

namespace {

// Guards company, which one thread may replace while another writes a list; qxlCompany returns a
// copy so that no reference to the text outlives the lock.
std::mutex companyLock;
std::string company = "http://www.kyrelle.com";

// The elements and attributes of one list, written straight into the file.
class QxlOutput {
public:
    explicit QxlOutput(XmlStreamWriter& xml) : xml_(xml) {}

    void writeHead();
    void writeMix(const QxlMix& mix);
    void writeEntry(const Track& track, const PlaylistEntry& row);

private:
    void setInt(const char* name, int32_t number) { xml_.attribute(name, formatXmlInt(number)); }
    // The precision passed here is part of the stored bytes: floats use 9 and doubles 15.
    void setFloat(const char* name, float number) { xml_.attribute(name, formatXmlFixed(number, 9)); }
    void setDouble(const char* name, double number) { xml_.attribute(name, formatXmlFixed(number, 15)); }
    // An empty text leaves the attribute out. An entry's TITLE and ARTIST and a cue point's LABEL
    // do not pass through here and are written even when empty.
    void setText(const char* name, std::string_view text) {
        if (!text.empty()) xml_.attribute(name, text);
    }
    // The year alone decides: with a year of 0 or less no attribute is written, even when the
    // other two parts are set.
    void setDate(const char* name, const TrackDate& date) {
        if (date.year > 0) xml_.attribute(name, formatQxlDate(date));
    }
    void setLocation(const Path& path);
    void writeLocation(const Track& track);
    void writeAlbum(const Track& track);
    void writeInfo(const Track& track);
    void writeTempoAndLoudness(const Track& track);
    void writeCuesAndLoops(const Track& track);

    XmlStreamWriter& xml_;
};

void QxlOutput::writeHead() {
    xml_.startElement("HEAD");
    xml_.attribute("PROGRAM", qxlProgram);
    xml_.attribute("COMPANY", qxlCompany());
    xml_.endElement();
}

// FILE (name and extension), PATH (drive and directory), DIR and VOLUME of a path that splits.
void QxlOutput::setLocation(const Path& path) {
    // PATH and the pair DIR and VOLUME give the same folder twice, and both are needed: the
    // fixtures show a version 4 list read by PATH and a version 5 list by DIR and VOLUME.
    xml_.attribute("FILE", path.name() + path.extension());
    xml_.attribute("PATH", path.folder());
    xml_.attribute("DIR", qxlSlashes(path.directory()));
    xml_.attribute("VOLUME", path.drive());
}

void QxlOutput::writeMix(const QxlMix& mix) {
    xml_.startElement("MIX");
    std::string title = mix.title();
    xml_.attribute("TITLE", title.empty() ? std::string("untitled") : title);
    xml_.startElement("LOCATION");
    setLocation(Path(mix.location()));
    xml_.endElement();
    // Opened and closed even for an empty comment, so each MIX written has the element.
    xml_.startElement("COMMENT");
    // The comment has always been stored up to its first zero byte.
    xml_.text(mix.comment().c_str());
    xml_.endElement();
    xml_.endElement();
}

void QxlOutput::writeLocation(const Track& track) {
    xml_.startElement("LOCATION");
    Path path;
    // A file text that does not split into a path is kept whole in FILE, without PATH, DIR or
    // VOLUME.
    if (track.getLocation(path))
        setLocation(path);
    else
        xml_.attribute("FILE", track.file);
    // Media other than the two tested here leave the attribute out.
    if (track.media == AudioCdMedia) xml_.attribute("MEDIA", "AUDIO_CD");
    if (track.media == RemovableMedia) xml_.attribute("MEDIA", "REMOVEABLE");
    xml_.endElement();
}

void QxlOutput::writeAlbum(const Track& track) {
    // A track number is enough to open the element: an empty album with albumTrack 9 gives an
    // ALBUM that holds TRACK alone.
    if (track.album[0] == '\0' && track.albumTrack <= 0) return;
    xml_.startElement("ALBUM");
    setText("TITLE", track.album);
    if (track.albumTrack > 0) setInt("TRACK", track.albumTrack);
    xml_.endElement();
}

// INFO is written for each entry, even one with nothing else to say, because RANKING and PLAYCOUNT
// have no condition.
void QxlOutput::writeInfo(const Track& track) {
    xml_.startElement("INFO");
    if (track.playtime > 0) setInt("PLAYTIME", track.playtime);
    setText("GENRE", track.genre);
    setText("LABEL", track.label);
    setText("COMMENT", track.comment);
    setText("KEY_LYRICS", track.keyLyrics);
    setText("RATING", track.rating);
    setText("REMIXER", track.remixer);
    setText("PRODUCER", track.producer);
    setText("KEY", track.key);
    setDate("RELEASE_DATE", track.releaseDate);
    if (track.bitrate > 0) setInt("BITRATE", track.bitrate);
    // The value counts only while its flag is set: a ranking of 200 with hasRanking 0 is written
    // as 0.
    setInt("RANKING", track.hasRanking != 0 ? track.ranking : 0);
    setInt("PLAYCOUNT", track.hasPlayCount != 0 ? track.playCount : 0);
    setDate("LAST_PLAYED", track.lastPlayed);
    setDate("IMPORT_DATE", track.importDate);
    xml_.endElement();
}

void QxlOutput::writeTempoAndLoudness(const Track& track) {
    // NaN fails this comparison just as 0 and negative values do. The quality has no place outside
    // TEMPO, so it is dropped together with the tempo.
    if (track.bpm > 0.0f) {
        xml_.startElement("TEMPO");
        setFloat("BPM", track.bpm);
        setInt("BPM_QUALITY", qxlQualityPercent(track.bpmQuality));
        xml_.endElement();
    }
    // Each level is tested on its own, so a track with only a peak gets a LOUDNESS that holds
    // PEAK_DB alone.
    bool perceived = track.perceivedDb != Track::unmeasuredDb;
    bool peak = track.peakDb != Track::unmeasuredDb;
    if (perceived || peak) {
        xml_.startElement("LOUDNESS");
        if (perceived) setFloat("PERCEIVED_DB", track.perceivedDb);
        if (peak) setFloat("PEAK_DB", track.peakDb);
        xml_.endElement();
    }
}

// Makes the same test as the loops below use to skip a slot, so that CUE and LOOPS are not opened
// without a child.
template <size_t N> bool anyPositive(const double (&positions)[N]) {
    for (double position : positions)
        if (position > 0.0) return true;
    return false;
}

void QxlOutput::writeCuesAndLoops(const Track& track) {
    if (anyPositive(track.cuePos)) {
        xml_.startElement("CUE");
        for (int32_t i = 0; i < Track::cueCount; ++i) {
            // The negated form also skips NaN. Slot numbers are not stored: positions 0, 12.5 and
            // -1 give a single POINT, and nothing in it says that it stood in the second slot.
            if (!(track.cuePos[i] > 0.0)) continue;
            xml_.startElement("POINT");
            xml_.attribute("LABEL", track.cueName[i]);
            setInt("TYPE", track.cueType[i]);
            setDouble("POS", track.cuePos[i]);
            xml_.endElement();
        }
        xml_.endElement();
    }
    // The start alone decides whether a loop is written; its end and repeats follow as they are.
    if (anyPositive(track.loopStart)) {
        xml_.startElement("LOOPS");
        for (int32_t i = 0; i < Track::loopCount; ++i) {
            if (!(track.loopStart[i] > 0.0)) continue;
            xml_.startElement("LOOP");
            setDouble("START", track.loopStart[i]);
            setDouble("END", track.loopEnd[i]);
            setInt("REPEATS", track.loopRepeats[i]);
            xml_.endElement();
        }
        xml_.endElement();
    }
}

void QxlOutput::writeEntry(const Track& track, const PlaylistEntry& row) {
    xml_.startElement("ENTRY");
    xml_.attribute("TITLE", track.title);
    xml_.attribute("ARTIST", track.artist);
    // ID and LOCK belong to the row, not to the track, whose record can be shared between lists.
    // The caller must pass a track and a row of the same index.
    setInt("ID", row.id);
    setInt("LOCK", row.locked != 0 ? 1 : 0);
    if (track.hasAudioId != 0) xml_.attribute("AUDIO_ID", base64Encode(track.audioId.data(), AudioId::size));
    writeLocation(track);
    writeAlbum(track);
    writeInfo(track);
    writeTempoAndLoudness(track);
    writeCuesAndLoops(track);
    if (track.fadeTime > 0.0f) {
        xml_.startElement("FADE");
        setFloat("TIME", track.fadeTime);
        xml_.endElement();
    }
    xml_.endElement();
}

// A File destroyed while open commits what it holds: a cancel or an exception on the way drops it instead.
struct DropUnlessCommitted {
    File& file;
    bool committed = false;
    ~DropUnlessCommitted() {
        if (!committed) file.fail();
    }
};

// The File comes from the caller so that its error can still be read after the guard here has run.
// Each return before committed is set, and an exception too, drops what was written.
bool writeQxlInto(File& output, Playlist& list, const Path& file, QxlMix* mix, FileProgress* progress,
                  const std::string& source) {
    if (!output.open(file, FileMode::Write)) return false;
    // Declared before the stream writer and so destroyed after it, which makes fail the last thing
    // done to the file on an early return.
    DropUnlessCommitted guard{output};
    XmlStreamWriter xml(output);
    QxlOutput qxl(xml);
    xml.startElement("QXL");
    xml.attribute("VERSION", formatXmlInt(qxlVersion));
    qxl.writeHead();
    // Without a location the whole MIX is skipped, whatever the title and comment hold.
    if (mix != nullptr && !mix->location().empty()) {
        // A mix file whose name would come back as another file's is not named at all.
        const std::string mixFile = mix->location();
        if (isStorableFile(mixFile))
            qxl.writeMix(*mix);
        else
            noteUnstorableFile(mixFile);
    }
    xml.startElement("PLAYLIST");
    xml.attribute("TITLE", list.name());
    if (!source.empty()) xml.attribute("SOURCE", source);
    for (int32_t i = 0; i < list.count(); ++i) {
        const Track& track = *list.track(i);
        // Asked before the name is checked, so rows that are then left out count as progress too.
        if (progress != nullptr) {
            Path location;
            track.getLocation(location);
            if (progress->onFile(location)) return false; // the old file stays as it was
        }
        // Written, the name would read back as another file's: the row is left out instead.
        if (!isStorableFile(track.file)) {
            noteUnstorableFile(track.file);
            continue;
        }
        qxl.writeEntry(track, *list.entry(i));
    }
    xml.endElement();
    if (!xml.finish()) return false;
    // Set only once the stream has finished without error; from here on the result of close
    // decides.
    guard.committed = true;
    return output.close();
}

bool writeList(Playlist& list, const Path& file, QxlMix* mix, FileProgress* progress,
               const std::string& source, int* error) {
    if (error != nullptr) *error = 0;
    // This renames the caller's list itself, not just the TITLE in the file.
    if (list.name().empty()) list.setName(file.name().c_str());
    File output;
    const bool written = writeQxlInto(output, list, file, mix, progress, source);
    // Read after the guard has dropped a failed file; on success the caller sees the 0 set above.
    if (!written && error != nullptr) *error = output.error();
    return written;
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

bool writeQxl(Playlist& list, const Path& file, QxlMix* mix, FileProgress* progress, int* error) {
    return writeList(list, file, mix, progress, std::string(), error);
}

// Differs from a plain list only by SOURCE on the PLAYLIST element; an empty source leaves even
// that out.
bool writeQxlMirror(Playlist& list, const Path& file, const std::string& source) {
    return writeList(list, file, nullptr, nullptr, source, nullptr);
}
