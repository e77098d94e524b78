#pragma once
// The seam through which the track record reads and writes ID3 tags. The ID3 reader and writer install
// their implementation at start; until then every read and write fails. Install before use, on the main
// thread; the calls themselves run on whatever thread the caller is (GUI or job thread).

#include <atomic>
#include <cstdint>

class Track;

class TagAccess {
public:
    virtual ~TagAccess() = default;
    // Reads the tags of the file at track.file into track; restoreStripe allows writing a missing stripe
    // file from the tag's private frame.
    virtual bool readId3Tags(Track& track, bool restoreStripe) = 0;
    // True when the tag was written and committed.
    virtual bool writeId3Tags(const Track& track, bool ownFrames, bool withStripe, bool automatic) = 0;
};

// Null goes back to the built-in access that fails; the object stays the caller's and must outlive its use.
void setTagAccess(TagAccess* access);
TagAccess& tagAccess();

// The tag-writing mode, the preference "ID3TagMode": 0 standard frames only (and no automatic writes),
// 1 the program's own text frames too, 2 those and the stripe frame. Default 1.
extern std::atomic<int32_t> id3WriteMode;
// A value outside 0 to 2 (a damaged preference) gives the default 1.
void setId3WriteMode(int32_t mode);
