/*
 * One cursor moves through the elements of the property list, while the saved tracks and playlist
 * elements serve as bookmarks to return to. After open succeeds, readTrack and nextTrack alternate
 * over the key and dict pairs of the tracks. findPlaylists starts again from the tracks bookmark,
 * so it does not matter where the track walk stopped. For each playlist the order is
 * readPlaylistName, seekKey, then the items, and nextPlaylist climbs back out through the playlist
 * bookmark.
 */
#include "collection/itunes/ItunesLibraryReader.h"

#include "collection/itunes/ItunesLocation.h"

namespace {

// Ties a key's text to the member that takes its value, so that readValue can store by lookup; a
// key in neither table is ignored unless it is "Location".
struct IntegerKey {
    const char* key;
    int32_t ItunesTrack::*field;
};

struct TextKey {
    const char* key;
    std::string ItunesTrack::*field;
};

constexpr IntegerKey integerKeys[] = {
    {"Track ID", &ItunesTrack::trackId},
    {"Size", &ItunesTrack::size},
    {"Total Time", &ItunesTrack::totalTime},
    {"Bit Rate", &ItunesTrack::bitRate},
    {"Sample Rate", &ItunesTrack::sampleRate},
    {"File Type", &ItunesTrack::fileType},
    {"File Creator", &ItunesTrack::fileCreator},
    {"File Folder Count", &ItunesTrack::fileFolderCount},
    {"Library Folder Count", &ItunesTrack::libraryFolderCount},
    {"Play Count", &ItunesTrack::playCount},
    {"Play Date", &ItunesTrack::playDate},
    {"Rating", &ItunesTrack::rating},
};

constexpr TextKey textKeys[] = {
    {"Name", &ItunesTrack::name},
    {"Comments", &ItunesTrack::comments},
    {"Kind", &ItunesTrack::kind},
    {"Date Modified", &ItunesTrack::dateModified},
    {"Date Added", &ItunesTrack::dateAdded},
};

std::string textOf(const XmlElement& element) {
    std::string text;
    element.getText(text);
    return text;
}

} // namespace

bool ItunesLibraryReader::isKey(const XmlElement& element, const char* text) {
    return element.isNamed("key") && textOf(element) == text;
}

int32_t ItunesLibraryReader::open(const Path& file) {
    // Cleared before loading, so that after a failed open no bookmark refers to the earlier
    // document and findPlaylists gives false.
    cursor_ = XmlElement();
    tracks_ = XmlElement();
    playlist_ = XmlElement();
    XmlElement root;
    if (!document_.load(file) || !document_.root(root, 0)) return notLoaded;
    if (!root.isNamed("plist") || !root.getAttribute("version", value_) || value_.text() != "1.0")
        return notSupported;
    cursor_ = root;
    if (!cursor_.firstChild() || !cursor_.isNamed("dict") || !cursor_.firstChild()) return notSupported;
    return readTopDictionary();
}

// Walks the top dictionary up to the "Tracks" key and steps into the tracks dict.
int32_t ItunesLibraryReader::readTopDictionary() {
    do {
        // In a do loop, continue still runs the condition, so a skipped element also moves the
        // cursor on.
        if (!cursor_.isNamed("key")) continue;
        std::string key = textOf(cursor_);
        // The versions are checked only where they stand before "Tracks", since the walk ends
        // there; a library that lacks them is accepted.
        if (key == "Major Version" || key == "Minor Version") {
            if (!cursor_.nextElement() || parseItunesInteger(textOf(cursor_)) != 1) return notSupported;
        } else if (key == "Tracks") {
            if (!cursor_.nextElement()) return noTracks;
            // Saved before stepping inside, because findPlaylists needs the dict itself to reach
            // its next sibling.
            tracks_ = cursor_;
            return cursor_.firstChild() ? atFirstTrack : noTracks;
        } else if (!cursor_.nextElement()) {
            break; // a key without a value ends the dictionary
        }
    } while (cursor_.nextElement());
    return noTracks;
}

bool ItunesLibraryReader::readTrack(ItunesTrack& track) {
    // A copy looks ahead, so the cursor moves only once the key and dict pair is confirmed. From
    // the dict, nextTrack reaches the next entry's key; after a failure it goes on by one element.
    XmlElement entry = cursor_;
    if (!entry.isNamed("key") || !entry.nextElement() || !entry.isNamed("dict")) return false;
    cursor_ = entry;
    XmlElement child = entry;
    // An empty dict still counts as an entry; the track keeps the values it came in with.
    if (!child.firstChild()) return true;
    do {
        if (!child.isNamed("key")) continue;
        std::string key = textOf(child);
        if (!child.nextElement()) break;
        readValue(key, child, track);
    } while (child.nextElement());
    return true;
}

void ItunesLibraryReader::readValue(const std::string& key, const XmlElement& value, ItunesTrack& track) {
    value.getText(text_);
    for (const IntegerKey& entry : integerKeys)
        if (key == entry.key) {
            track.*entry.field = parseItunesInteger(text_);
            return;
        }
    for (const TextKey& entry : textKeys)
        if (key == entry.key) {
            track.*entry.field = text_;
            return;
        }
    // The result is not needed: a URL that is not a local file leaves the location empty, and the
    // import adds no track for such an entry.
    if (key == "Location") decodeItunesLocation(text_, track.location);
}

bool ItunesLibraryReader::findPlaylists() {
    XmlElement element = tracks_;
    if (element.isNull() || !element.nextElement() || !isKey(element, "Playlists")) return false;
    if (!element.nextElement() || !element.isNamed("array") || !element.firstChild()) return false;
    cursor_ = element;
    return true;
}

bool ItunesLibraryReader::readPlaylistName(std::string& name) {
    if (!cursor_.isNamed("dict")) return false;
    XmlElement child = cursor_;
    if (!child.firstChild()) return false;
    XmlElement first = child;
    do {
        if (!isKey(child, "Name")) continue;
        if (!child.nextElement()) return false;
        child.getText(name);
        // The dict is saved before the cursor goes down into it, as seekKey and the item walk move
        // the cursor further away from it.
        playlist_ = cursor_;
        cursor_ = first;
        return true;
    } while (child.nextElement());
    return false;
}

bool ItunesLibraryReader::seekKey(const char* elementName, const char* text) {
    XmlElement element = cursor_;
    do {
        if (!element.isNamed(elementName) || textOf(element) != text) continue;
        // Two steps after the match: for the key "Playlist Items", first to the element holding
        // the items, then to the first item, where readPlaylistItem expects the cursor.
        if (!element.nextElement() || !element.firstChild()) return false;
        cursor_ = element;
        return true;
    } while (element.nextElement());
    return false;
}

bool ItunesLibraryReader::readPlaylistItem(int32_t& trackId) {
    XmlElement child = cursor_;
    if (!cursor_.isNamed("dict") || !child.firstChild() || !isKey(child, "Track ID")) return false;
    if (!child.nextElement() || !child.isNamed("integer")) return false;
    trackId = parseItunesInteger(textOf(child));
    return true;
}

bool ItunesLibraryReader::nextPlaylist() {
    if (playlist_.isNull()) return false;
    cursor_ = playlist_;
    return cursor_.nextElement();
}
