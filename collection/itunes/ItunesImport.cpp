#include "collection/itunes/ItunesImport.h"

#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"
#include "collection/itunes/ItunesLibraryReader.h"
#include "collection/qxl/Qxl.h"
#include "gp/src/Common/FileOps.h"
#include "gp/src/Common/Path.h"
#include "gp/src/Common/ShellFolders.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// What the playlist step needs of one library entry: its id and the collection's record of its file.
struct KeptEntry {
    int32_t trackId;
    Track* record; // null when the file is not in the collection
};

void takeLibraryValues(const ItunesTrack& entry, Track& record) {
    if (entry.rating >= 0 && entry.rating <= 100) {
        record.ranking = static_cast<uint8_t>(entry.rating * 255 / 100);
        record.hasRanking = 1;
        record.changeMask = Track::allViews;
    }
    if (entry.bitRate != -1) {
        // Clamped: a damaged library must not overflow the product.
        record.bitrate = entry.bitRate > 0x7FFFFFFF / 1000 ? 0x7FFFFFFF : entry.bitRate * 1000;
        record.changeMask = Track::allViews;
    }
    if (entry.totalTime >= 0 && record.playtime == -1) {
        record.playtime = static_cast<int32_t>((int64_t{entry.totalTime} + 500) / 1000);
        record.changeMask = Track::allViews;
    }
}

// The SOURCE the import's playlist files carry, by which it knows its own files.
const char* const itunesSource = "iTunes";
// The most numbered names a playlist's file may take ("Name.qxl", "Name (2).qxl" ... "Name (999).qxl").
constexpr int32_t mostFileNumbers = 999;

struct LibraryPlaylist {
    std::string name;
    std::unique_ptr<Playlist> list;
    Path file; // empty: none found
};

// Which file each playlist of the library is written to. A playlist keeps the file an earlier import wrote
// for it (a mirror holding its name), else takes the first of its names that is free or holds a mirror no
// playlist keeps; a file the import did not write is never taken, nor one file for two playlists.
class PlaylistFileChoice {
public:
    PlaylistFileChoice(const Path& folder, FileType type) : folder_(folder), type_(type) {}

    void choose(std::vector<LibraryPlaylist>& playlists) {
        for (LibraryPlaylist& playlist : playlists)
            keepEarlierFile(playlist);
        for (LibraryPlaylist& playlist : playlists)
            if (playlist.file.isEmpty()) takeFreeFile(playlist);
    }

private:
    enum class Kind { Free, Mirror, Other };
    struct Standing {
        Kind kind;
        std::string title; // a mirror's playlist name
    };

    // The earlier import wrote the playlist's files in the order of its names, one after the other.
    void keepEarlierFile(LibraryPlaylist& playlist) {
        for (int32_t number = 1; number <= mostFileNumbers; ++number) {
            Path file;
            if (!itunesPlaylistFile(playlist.name, folder_, type_, file, number)) return;
            const Standing& standing = standingOf(file);
            if (standing.kind == Kind::Free) return;
            if (standing.kind == Kind::Mirror && standing.title == playlist.name && claim(file)) {
                playlist.file = file;
                return;
            }
        }
    }

    void takeFreeFile(LibraryPlaylist& playlist) {
        for (int32_t number = 1; number <= mostFileNumbers; ++number) {
            Path file;
            if (!itunesPlaylistFile(playlist.name, folder_, type_, file, number)) return;
            if (standingOf(file).kind != Kind::Other && claim(file)) {
                playlist.file = file;
                return;
            }
        }
    }

    const Standing& standingOf(const Path& file) {
        auto known = standings_.find(file.fullPath());
        if (known != standings_.end()) return known->second;
        Standing standing{Kind::Other, std::string()};
        std::string source;
        if (!fileExists(file))
            standing.kind = Kind::Free;
        else if (readQxlSource(file, standing.title, source) && source == itunesSource)
            standing.kind = Kind::Mirror;
        return standings_.emplace(file.fullPath(), std::move(standing)).first->second;
    }

    bool claim(const Path& file) { return claimed_.insert(file.fullPath()).second; }

    Path folder_;
    FileType type_;
    std::unordered_map<std::string, Standing> standings_;
    std::unordered_set<std::string> claimed_;
};

class ItunesImport {
public:
    ItunesImport(Playlist& collection, bool onlyAddNew) : collection_(collection), onlyAddNew_(onlyAddNew) {}

    void importTracks(ItunesLibraryReader& reader);
    bool writePlaylists(ItunesLibraryReader& reader, const Path& folder, FileType type);

private:
    Track* importTrack(const ItunesTrack& entry);
    void fillPlaylist(ItunesLibraryReader& reader, Playlist& list) const;

    Playlist& collection_;
    bool onlyAddNew_;
    std::vector<KeptEntry> entries_;
    std::unordered_map<int32_t, std::vector<size_t>> entriesById_;
};

void ItunesImport::importTracks(ItunesLibraryReader& reader) {
    do {
        ItunesTrack entry;
        if (!reader.readTrack(entry)) continue;
        entriesById_[entry.trackId].push_back(entries_.size());
        entries_.push_back({entry.trackId, importTrack(entry)});
    } while (reader.nextTrack());
}

// The collection's record of the entry's file, added when missing; null when there is none.
Track* ItunesImport::importTrack(const ItunesTrack& entry) {
    // An entry without a local file would become a track without one.
    if (entry.location.isEmpty()) return nullptr;
    int32_t row = collection_.search().findByLocation(0, entry.location);
    Track* record = nullptr;
    if (row < 0) {
        row = collection_.addFile(entry.location, true, nullptr, FixedDiskMedia, true);
        if (row < 0) return nullptr;
        record = collection_.track(row);
    } else {
        record = collection_.track(row);
        if (onlyAddNew_) return record;
        record->readTags();
    }
    takeLibraryValues(entry, *record);
    return record;
}

void ItunesImport::fillPlaylist(ItunesLibraryReader& reader, Playlist& list) const {
    do {
        int32_t trackId = 0;
        if (!reader.readPlaylistItem(trackId)) continue;
        auto found = entriesById_.find(trackId);
        if (found == entriesById_.end()) continue;
        for (size_t index : found->second)
            if (Track* record = entries_[index].record)
                list.addTrack(record, true, false, false, false, false);
    } while (reader.nextPlaylistItem());
}

bool ItunesImport::writePlaylists(ItunesLibraryReader& reader, const Path& folder, FileType type) {
    if (!reader.findPlaylists() || !folderExists(folder)) return false;
    std::vector<LibraryPlaylist> playlists;
    std::string name;
    while (reader.readPlaylistName(name)) {
        if (reader.seekKey("key", "Playlist Items")) {
            LibraryPlaylist& playlist = playlists.emplace_back();
            playlist.name = name;
            playlist.list = std::make_unique<Playlist>();
            fillPlaylist(reader, *playlist.list);
            playlist.list->setName(name.c_str());
        }
        if (!reader.nextPlaylist()) break;
    }
    PlaylistFileChoice choice(folder, type);
    choice.choose(playlists);
    // A playlist that has no file or cannot be written is left out; the import itself went well.
    for (LibraryPlaylist& playlist : playlists)
        if (!playlist.file.isEmpty()) writeQxlMirror(*playlist.list, playlist.file, itunesSource);
    return true;
}

} // namespace

std::string findItunesLibrary() {
    constexpr const char* fileName = "iTunes Music Library.xml";
    std::string music;
    if (!readShellFolder("My Music", music)) return fileName;
    return music + "\\iTunes\\" + fileName;
}

bool importItunesLibrary(const Path& libraryFile, Playlist& collection, bool writePlaylists, bool onlyAddNew,
                         const Path& playlistFolder, FileType playlistType) {
    ItunesLibraryReader reader;
    int32_t opened = reader.open(libraryFile);
    if (opened == ItunesLibraryReader::noTracks) return true;
    if (opened != ItunesLibraryReader::atFirstTrack) return false;
    ItunesImport import(collection, onlyAddNew);
    import.importTracks(reader);
    if (!writePlaylists) return true;
    return import.writePlaylists(reader, playlistFolder, playlistType);
}
