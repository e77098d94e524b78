#pragma once
// The raw byte source and sink under every binary format of the program. Its state is sticky: a short read
// or write, a failed seek or a negative tell leaves it Failed until a successful seek or a new open.
// A stream belongs to one thread at a time; it takes no lock.

#include <cstddef>
#include <cstdint>

enum class ByteStreamState : int32_t { Closed = 0, Ok = 1, AtEnd = 2, Failed = 3 };

enum class FileMode : int32_t { None = 0, Read = 1, Write = 2, Update = 3 };

// Seek origins; other values are accepted and handled by each stream as its contract says.
enum SeekOrigin : int32_t { SeekFromBegin = 0, SeekFromCurrent = 1, SeekFromEnd = 2 };

class ByteStream {
public:
    virtual ~ByteStream() = default;
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    bool isOpen() const { return state_ != ByteStreamState::Closed; }
    // Reads and writes move bytes only in these two states.
    bool isGood() const { return state_ == ByteStreamState::Ok || state_ == ByteStreamState::AtEnd; }
    ByteStreamState state() const { return state_; }
    FileMode mode() const { return mode_; }

    // Marks an open stream Failed, for readers that find the data itself unusable.
    void fail();

    // Returns the number of bytes delivered; fewer than count leaves the stream Failed.
    virtual size_t read(void* destination, size_t count) = 0;
    // Returns the number of bytes written.
    virtual size_t write(const void* source, size_t count) = 0;
    // The position in bytes, or -1 when closed or when the position cannot be had (which fails the stream).
    virtual int64_t tell() = 0;
    // Returns true when the stream stands at the target afterwards.
    virtual bool seek(int64_t offset, int32_t origin) = 0;

protected:
    ByteStream() = default;
    void setState(ByteStreamState state) { state_ = state; }
    void setMode(FileMode mode) { mode_ = mode; }

private:
    FileMode mode_ = FileMode::None;
    ByteStreamState state_ = ByteStreamState::Closed;
};
