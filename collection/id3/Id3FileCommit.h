#pragma once
// The safe rewrite of a user's MP3 file for tag writing. begin takes the file (a regular file, not in use
// by another writer, with a tag the library can rewrite whole) and makes a working copy beside it under a
// new unique name; the tag library then updates the copy; finish checks that the audio bytes of the copy
// are those of the original, gives it the original's permissions, owner and times, and renames it over
// the original. Until finish succeeds the original is never written; a failed or abandoned commit
// removes the copy. One thread; owns the lock on the original and the copy.
//
// The lock is flock(): advisory on Linux, so it keeps out the program's other writers but not other
// programs; a reader that has the file open keeps reading the old bytes until it opens it again.

#include "collection/TagAccess.h"
#include "collection/id3/Id3RawTag.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>

class Id3FileCommit {
public:
    Id3FileCommit() = default;
    Id3FileCommit(const Id3FileCommit&) = delete;
    Id3FileCommit& operator=(const Id3FileCommit&) = delete;
    ~Id3FileCommit();

    // False, with nothing written, when the file cannot be taken; reason says why.
    bool begin(const std::string& native);
    // The native name of the working copy.
    const std::string& copyName() const { return copy_; }
    // The ID3v2 tag of the original as found.
    const Id3RawTag& originalTag() const { return raw_; }
    // False, with the original untouched, when a check fails.
    bool finish();
    const char* reason() const { return reason_; }
    TagWriteFault fault() const { return fault_; }

private:
    bool fail(const char* reason, TagWriteFault fault = TagWriteFault::notWritten);
    bool takeOriginal(const std::string& native);
    bool mayReplace() const;
    bool makeCopy();
    bool sameAudio(int copyFd, const Id3RawTag& copyTag, uint64_t copySize) const;
    bool settle(int copyFd) const;
    void release();

    int original_ = -1;
    struct stat info_ {};
    std::string target_;
    std::string copy_;
    Id3RawTag raw_;
    const char* reason_ = "";
    TagWriteFault fault_ = TagWriteFault::unknown;
};
