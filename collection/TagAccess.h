#pragma once
// The seam through which the track record reads and writes ID3 tags. The ID3 reader and writer install
// their implementation at start; until then every read and write fails. Install before use, on the main
// thread; the calls themselves run on whatever thread the caller is (GUI or job thread).

#include <atomic>
#include <cstdint>
#include <string>

class Track;

// Why a tag write failed, in the kinds the user's message tells apart.
enum class TagWriteFault : uint8_t {
    unknown,
    notFound,
    cannotOpen,   // no right to open or replace the file, or it cannot be read
    inUse,        // another writer holds it
    notCopied,    // no working copy can be made in its folder
    notReplaced,  // the written copy cannot take its place
    version22Tag, // refused: an ID3v2.2 tag
    version24Tag, // refused: an ID3v2.4 tag
    damagedTag,   // refused: the ID3v2 tag does not hold together
    unusualTag,   // refused: frames the tag library cannot rewrite whole, or a second tag behind the first
    cueName,      // refused: a cue point name holds "|"
    notWritten,   // the tag library failed, or what it wrote failed the check
};

// A failed write: its kind, and the writer's own words for the log (a static text).
struct TagWriteFailure {
    TagWriteFault fault = TagWriteFault::unknown;
    const char* detail = "";
};

// Whether the file itself could not be opened, copied or replaced: only then can write protection, or
// another program holding the file, be the cause.
bool isFileAccessFault(TagWriteFault fault);

// A file whose tags were not written, by its location (full path), and why.
struct FailedTagWrite {
    std::string file;
    TagWriteFailure failure;
};

class TagAccess {
public:
    virtual ~TagAccess() = default;
    // Reads the tags of the file at track.file into track; restoreStripe allows writing a missing stripe
    // file from the tag's private frame.
    virtual bool readId3Tags(Track& track, bool restoreStripe) = 0;
    // True when the tag was written and committed; otherwise failure, when given, says why.
    virtual bool writeId3Tags(const Track& track, bool ownFrames, bool withStripe, bool automatic,
                              TagWriteFailure* failure) = 0;
};

// Null goes back to the built-in access that fails; the object stays the caller's and must outlive its use.
void setTagAccess(TagAccess* access);
TagAccess& tagAccess();

// The tag-writing mode, the preference "ID3TagMode": 0 standard frames only (and no automatic writes),
// 1 the program's own text frames too, 2 those and the stripe frame. Default 1.
extern std::atomic<int32_t> id3WriteMode;
// A value outside 0 to 2 (a damaged preference) gives the default 1.
void setId3WriteMode(int32_t mode);
