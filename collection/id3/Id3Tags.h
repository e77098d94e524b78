#pragma once
// Reading a track's ID3 tags into its record and writing the record back into the tags of its MP3 file:
// the standard frames, the program's own user text frames and its private stripe frame. Called on a copy
// of the track by the GUI thread, the import and file-check workers (reading) and job threads (writing);
// each call makes and destroys its own tag object under the id3lib lock.

#include <id3/tag.h>

class Track;
struct TagWriteFailure;

// Reads the tags of the file at track.file into track. True, also when a file cannot be opened or carries
// no tag (the track is then left as it was); false only when memory ran out on the way, with the track
// part-read (the callers read into a copy and drop it then). restoreStripe allows writing a missing
// stripe file from the private frame.
bool readId3Tags(Track& track, bool restoreStripe);

// Writes the track into its MP3 file (ID3v2.3 and ID3v1). Unless automatic, the standard frames are
// rewritten; ownFrames adds the program's user text frames (else removes them and the private frame);
// withStripe adds the private stripe frame. The ID3v1 tag is the program's own (Id3Version1.h). The file is
// rewritten through a checked copy beside it and keeps its times and permissions. False, with the file
// untouched, when it is not an MP3 file, cannot be taken exclusively, holds a tag that cannot be rewritten
// safely, or the write fails; failure, when given, then says why.
bool writeId3Tags(const Track& track, bool ownFrames, bool withStripe, bool automatic,
                  TagWriteFailure* failure = nullptr);

// The program's own frames into an open tag (the caller holds the id3lib lock).
void writeOwnId3Frames(const Track& track, ID3_Tag& tag, bool withStripe);
