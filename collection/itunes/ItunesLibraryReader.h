#pragma once
// Reads an iTunes library, the XML property list "iTunes Music Library.xml", through the XML layer (which
// never fetches the DTD the file names). A cursor walks the property list: the track entries of the
// "Tracks" dictionary one by one, then the dictionaries of the "Playlists" array and their items. A key's
// value is always the element that follows the key element. Owns its document; one thread (the job thread
// of the collection loading). The XML layer must be started.

#include "collection/itunes/ItunesTrack.h"
#include "collection/xml/XmlDocument.h"
#include "collection/xml/XmlElement.h"
#include "collection/xml/XmlValue.h"

#include <cstdint>
#include <string>

class Path;

class ItunesLibraryReader {
public:
    // Results of open.
    static constexpr int32_t atFirstTrack = 0;
    static constexpr int32_t notLoaded = 1; // missing, not XML, or no root element
    static constexpr int32_t noTracks = 2;
    static constexpr int32_t notSupported = 3; // not a plist 1.0 of major and minor version 1

    int32_t open(const Path& file);

    // Reads the entry whose key the cursor is on and leaves the cursor on the entry's dict. False, with the
    // cursor left where it was, when the cursor is not on a key followed by a dict.
    bool readTrack(ItunesTrack& track);
    // One element on; false when the tracks dict has no more.
    bool nextTrack() { return cursor_.nextElement(); }

    // From the tracks dict to the first playlist dict: the element after the tracks dict must be the key
    // "Playlists", followed by an array with at least one child.
    bool findPlaylists();
    // The cursor must be on a dict that holds the key "Name" followed by its value; afterwards the cursor
    // is on the dict's first child, so that seekKey finds any of its keys.
    bool readPlaylistName(std::string& name);
    // Moves on from the cursor (the cursor's own element included) until an element of that name and text
    // has been passed, then into the first child of the element after it. False when the elements run out
    // first or that element has no children.
    bool seekKey(const char* elementName, const char* text);
    // The cursor must be on a dict whose first child is the key "Track ID" followed by an "integer"; the
    // cursor stays on that dict.
    bool readPlaylistItem(int32_t& trackId);
    bool nextPlaylistItem() { return cursor_.nextElement(); }
    // Back to the playlist dict whose name was read last and on to the next element; false when none.
    bool nextPlaylist();

private:
    int32_t readTopDictionary();
    void readValue(const std::string& key, const XmlElement& value, ItunesTrack& track);
    static bool isKey(const XmlElement& element, const char* text);

    XmlDocument document_;
    XmlValue value_;
    XmlElement cursor_;
    XmlElement tracks_;   // the "Tracks" dict
    XmlElement playlist_; // the playlist dict being read
    std::string text_;
};
