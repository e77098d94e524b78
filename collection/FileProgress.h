#pragma once
// The callback through which the collection reports each file it adds, reads or writes, and through which
// the user can stop it. Called on the thread that runs the operation (a job thread of the user interface).

class Path;

class FileProgress {
public:
    virtual ~FileProgress() = default;
    // True asks the caller to stop.
    virtual bool onFile(const Path& location) = 0;
};
