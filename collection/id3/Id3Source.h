#pragma once
// Opening a file's tags: only regular files are read, and the tag library is given the bytes of the first
// ID3v2 tag only, never the file; ID3v2.3 and v2.4 tags are parsed from their plain rebuild (Id3Rebuild.h);
// an ID3v2 tag whose structure does not hold (sizes beyond the file or the tag, broken frame headers, v2.2
// frames the library cannot parse) is never parsed. The ID3v1 tag is read apart and adds only the frames
// the v2 tag lacks: linked together, the library would write the 30 ISO-8859-1 characters of v1 over the
// v2 texts. Caller holds the id3lib lock.

#include <id3/tag.h>

#include <string>

// Fills the tag from the native file for reading. False when the file cannot be opened as a regular file
// or carries no tag that could be read.
bool linkForReading(const std::string& native, ID3_Tag& tag);
// Adds to the tag copies of the ID3v1 frames whose ids it does not hold; true when the file has an ID3v1
// tag.
bool mergeId3v1(const std::string& native, ID3_Tag& tag);
