#pragma once
// QXL, the program's own XML file of a list of tracks: the collection, the cases, the last playlist, the
// audio-CD lists, user playlists and the list inside a mix file. Version 5 is written; every version up
// to it is read (locations before version 5 keep their folder in PATH, later ones in VOLUME and DIR).
// The writer replaces the file only with a complete one; the reader fails, leaving the list as it was,
// on a file that is missing, damaged or not a QXL document, so a shorter list is never saved over it.
// Both stream the file (a collection of 100,000 tracks is read and written in a few megabytes beside its
// records); readQxlEntry and readQxlMix read an element under a document cursor by the same rules.
// No threads of its own: the GUI thread or a job thread while the GUI waits. The XML layer must be started.

#include <cstdint>
#include <string>

class FileProgress;
class Path;
class Playlist;
class QxlMix;
class XmlElement;

constexpr int32_t qxlVersion = 5;
// The PROGRAM text of the HEAD element.
extern const char* const qxlProgram;

// The COMPANY text of the HEAD element: the maker's web address unless the program sets another.
void setQxlCompany(const std::string& text);
std::string qxlCompany();

// Writes the list (and, when mix is given and has a location, its description) to file. False when
// progress cancelled (the file is then not touched) or the file could not be written completely; error,
// when given, then gets the system's error number of the step that failed (0 for a cancel).
// An unnamed list takes the file's name first. A row whose file the format cannot name as it is, and a mix
// whose own file it cannot name, are left out and noted (StorableFiles.h), never written as another name.
bool writeQxl(Playlist& list, const Path& file, QxlMix* mix, FileProgress* progress, int* error = nullptr);
// As writeQxl without a mix, for a list that mirrors a list of another program (an import's): the
// PLAYLIST carries that program's name in SOURCE, which the readers pass over. A list the program writes
// as its own has no SOURCE, so a file whose list the user saved is never taken for a mirror.
bool writeQxlMirror(Playlist& list, const Path& file, const std::string& source);
// The PLAYLIST title and SOURCE ("" when it has none) of file; false when file is not a sound QXL document.
bool readQxlSource(const Path& file, std::string& title, std::string& source);

// Reads file into the list (replacing its rows, or appending them). Rows take the ids and locks stored in
// the file unless appending; progress hears of each row read then (its answer is not used). Lists read
// with lookupParent share their parent's records; checkFiles looks for each file, first in folderOverride
// (or the QXL file's folder). With setAsFile the list remembers file as its own.
bool readQxl(Playlist& list, const Path& file, bool append, QxlMix* mix, const char* folderOverride,
             bool setAsFile, FileProgress* progress, bool lookupParent, bool checkFiles);

// One ENTRY element as a new row of the list; the row, or -1.
int32_t readQxlEntry(Playlist& list, const XmlElement& entry, const char* folder, bool newFormat,
                     bool lookupParent, bool checkFiles);

// The MIX element into mix; false when it has no child element.
bool readQxlMix(const XmlElement& mixElement, QxlMix& mix, bool newFormat);

// 0 when file is not a QXL document (no root, no VERSION or no child element), 1 when it has no MIX
// element, 2 when it has one; title, when given, receives the MIX title when there is one.
int32_t readQxlMixTitle(const Path& file, std::string* title);
