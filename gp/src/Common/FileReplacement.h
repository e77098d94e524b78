#pragma once
// The temporary file behind a File opened for writing: the new contents go to a fresh file in the target's
// folder (named as platform/files/OwnTemporaryFiles.h says, so that one a killed run left can be told and
// removed), and only a complete, flushed and synced file is renamed over the target, so a crash or a failed
// write never leaves the user's old file truncated or half-written. One thread at a time; owns its stdio
// stream until commit or abandon.

#include <cstdio>
#include <string>

class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement() { abandon(); }

    // Creates the temporary file for the native target name. Null when the target is something other than
    // a regular file (or a link to one) or the folder does not take a new file. The stream stays owned here.
    std::FILE* begin(const std::string& target);
    // Flushes, syncs and closes the stream, then renames the temporary file over the target. On any failure
    // the temporary file is removed, the target is left as it was, and the result is false.
    bool commit();
    // Closes the stream and removes the temporary file; the target is left as it was.
    void abandon();
    // The system's error number of the step that made the last begin or commit fail (0 when none did).
    int error() const { return error_; }

private:
    std::FILE* stream_ = nullptr;
    std::string target_;
    std::string temporary_;
    int error_ = 0;
};
