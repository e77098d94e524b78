/*
 * Turns the lines of an M3U file into rows of a Playlist. A comment line fills a pending title and
 * length, the next file line becomes a row that takes them over, and the pending values are then
 * reset so that they cannot reach a later row. The list is cleared only once the file has opened,
 * and the playtimes and file checks follow when the rows are in.
 */
#include "collection/qxl/M3u.h"
#include "collection/qxl/M3uLines.h"
#include "collection/Playlist.h"
#include "collection/qxl/QxlServices.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/xml/XmlNumbers.h"
#include "gp/src/Common/File.h"

#include <string>

namespace {

// What an "#EXTINF:" line says of the next file line.
struct Pending {
    std::string title;
    // -1 means no length was given; addEntry then leaves the track's playtime alone.
    int32_t seconds = -1;
};

void readComment(const std::string& line, Pending& pending) {
    static const std::string marker = "#EXTINF:";
    size_t at = line.find(marker);
    if (at == std::string::npos) return;
    size_t start = at + marker.size();
    // The first comma after the marker ends the length: "#EXTINF:215,Artist - Song" gives 215 and
    // "Artist - Song", and later commas stay in the title.
    size_t comma = line.find(',', start);
    if (comma == std::string::npos) return;
    pending.seconds = parseXmlInt(std::string_view(line).substr(start, comma - start));
    pending.title = line.substr(comma + 1);
}

bool hasDrive(const std::string& line) {
    return line.size() >= 2 && line[1] == ':' &&
           ((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z'));
}

void addEntry(Playlist& list, const std::string& line, const std::string& folder, const Pending& pending) {
    int32_t row = list.addFile(m3uEntryPath(line, folder), true, folder.c_str(), FixedDiskMedia, false);
    Track* track = list.track(row);
    if (track == nullptr) return;
    if (!pending.title.empty()) {
        setFieldText(track->title, pending.title);
        track->changeMask = Track::allViews;
    }
    if (pending.seconds != -1) track->playtime = pending.seconds;
}

} // namespace

Path m3uEntryPath(const std::string& line, const std::string& folder) {
    Path path;
    if (line.empty()) return path;
    // A leading slash is tried as a native path first; when fromNative refuses it, the line is
    // taken as it stands, without the folder.
    if (line[0] == '/' && fromNative(line, path)) return path;
    if (hasDrive(line) || line[0] == '\\' || line[0] == '/') {
        path.assign(line);
        return path;
    }
    path.assign(folder + line);
    return path;
}

bool readM3u(Playlist& list, const Path& file, bool append) {
    File input;
    if (!input.open(file, FileMode::Read)) return false;
    if (!append) list.clear(true);
    std::string folder = file.folder();
    list.setName(file.name().c_str());

    M3uLines lines(input);
    Pending pending;
    std::string line;
    while (lines.next(line)) {
        if (line[0] == '#') {
            readComment(line, pending);
            continue;
        }
        addEntry(list, line, folder, pending);
        pending = Pending();
    }
    input.close();
    if (!append && list.timeline != nullptr) qxlServices().fillMissingPlaytimes(list);
    qxlServices().checkFiles(list, false);
    list.setChanged(true);
    return true;
}
