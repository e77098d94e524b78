#pragma once
// A BinaryStream that owns the File it reads and writes: the usual way to read or write a binary file.
// Typical use: construct on the stack, set the byte order of the format, open, read or write, close.
// Going out of scope closes the file. One thread at a time.

#include "gp/src/Common/BinaryStream.h"
#include "gp/src/Common/File.h"

class FileStream : public BinaryStream {
public:
    FileStream() : BinaryStream(file_) {}
    ~FileStream() override = default;

    bool open(const Path& path, FileMode mode) { return file_.open(path, mode); }
    // See File::close: for a Write open, whether the new file now stands in place of the old one.
    bool close() { return file_.close(); }
    bool flush() { return file_.flush(); }

    File& file() { return file_; }

private:
    File file_;
};
