#pragma once
// The reading rules of a QXL entry, element by element, written once for both ways a file is read: the
// stream reader of readQxl and the document cursors of readQxlEntry and readQxlMix. Each rule reads the
// attributes of one element through QxlAttributes, whatever holds them. Pure functions of their arguments
// (the genre names come from the installed QxlServices); one thread.

#include "collection/MediaKind.h"

#include <cstdint>
#include <string>

class Path;
class Playlist;
class Track;

// The attributes of one element: false when it has no such attribute, else out receives its value.
class QxlAttributes {
public:
    virtual bool get(const char* name, std::string& out) const = 0;

protected:
    ~QxlAttributes() = default;
};

// The children of ENTRY that are read, and the rest.
enum class QxlEntryChild { Location, Album, Info, Tempo, Loudness, Cue, Loops, Fade, Other };

// The names of the children that are read.
struct QxlEntryChildName {
    const char* name;
    QxlEntryChild child;
};
extern const QxlEntryChildName qxlEntryChildren[8];

// Which child an element name is.
QxlEntryChild qxlEntryChild(const char* name);

// ENTRY's own attributes: TITLE, ARTIST and AUDIO_ID.
void readQxlEntryAttributes(const QxlAttributes& entry, Track& track);
// One child of ENTRY other than CUE's and LOOPS' children; LOCATION replaces path.
void readQxlEntryChild(QxlEntryChild child, const QxlAttributes& element, bool newFormat, Track& track,
                       Path& path);
// A POINT child of CUE into the cue slot, a LOOP child of LOOPS into the loop slot.
void readQxlPoint(const QxlAttributes& point, Track& track, int32_t slot);
void readQxlLoop(const QxlAttributes& loop, Track& track, int32_t slot);
// A CUE element without child elements: the attributes of files older than cue lists.
void readQxlOldCues(const QxlAttributes& cue, Track& track);

// What readQxlEntry does with a finished entry before adding it: with checkFiles the file is looked for
// (first in folder), without it the stored location is taken as it is.
void placeQxlTrack(Track& track, const Path& path, const char* folder, bool checkFiles);

// The location of the mix file a MIX's LOCATION element names, in the program's form.
std::string readQxlMixLocation(const QxlAttributes& location, bool newFormat);
