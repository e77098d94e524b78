#pragma once
// A byte stream over a file, opened by its Path and read and written through the C run-time's buffered
// stream with 64-bit positions. Read and Update open existing regular files in place (Update creates a
// missing one first). Write replaces the file as a whole: the bytes go to a temporary file beside it,
// which close renames over the old file only when every write succeeded, so a failed or interrupted write
// leaves the old file untouched. One thread at a time; the File owns its stream and closes it when destroyed
// (a Write open destroyed by an exception unwinding is abandoned, not installed).

#include "gp/src/Common/ByteStream.h"
#include "gp/src/Common/FileReplacement.h"
#include "gp/src/Common/Path.h"

#include <cstdio>

class File : public ByteStream {
public:
    File() = default;
    ~File() override;

    // Closes an open file first. Write is allowed only for a File path that carries a FileType, and like any
    // mode other than Read, Write and Update it otherwise returns false and changes nothing. A file that
    // cannot be opened leaves the stream Failed and returns false.
    bool open(const Path& path, FileMode mode);
    // For a Write open, true when the new contents now stand in place of the old file; for Read and Update,
    // true when the stream closed cleanly. False when nothing was open.
    bool close();
    // Pushes buffered bytes to the file; a failure leaves the stream Failed.
    bool flush();

    size_t read(void* destination, size_t count) override;
    size_t write(const void* source, size_t count) override;
    int64_t tell() override;
    bool seek(int64_t offset, int32_t origin) override;

    const Path& path() const { return path_; }
    // For a Write open: the system's error number of the first step that failed (the open, a write, a flush,
    // the close that installs the file), kept past the close until the next open. 0 when none failed, when
    // the stream was failed by its writer, and for the other modes.
    int error() const { return error_; }

private:
    enum class Direction { None, Reading, Writing };

    std::FILE* openExisting(const std::string& native, FileMode mode);
    bool finish();
    void turnTo(Direction direction);
    void noteError(int error);

    std::FILE* stream_ = nullptr;
    FileReplacement replacement_; // owns stream_ in Write mode
    Path path_;
    Direction direction_ = Direction::None;
    bool writeLost_ = false; // a write or flush failed since open; a later seek does not undo that
    int exceptionsAtOpen_ = 0;
    int error_ = 0;
};
