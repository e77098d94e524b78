#pragma once
// The lines of an M3U file, read as bytes: a line ends at a carriage return or a line feed (so CR LF, LF
// and CR files read alike), empty lines are skipped and a UTF-8 byte-order mark at the start is dropped.
// A line longer than maxLine bytes is skipped whole: a cut path would name another file. One thread.

#include <cstddef>
#include <string>

class ByteStream;

class M3uLines {
public:
    static constexpr size_t maxLine = 4096;

    explicit M3uLines(ByteStream& input) : input_(input) {}

    // The next non-empty line; false at the end of the input.
    bool next(std::string& line);
    // Lines skipped for their length so far.
    size_t skippedLines() const { return skipped_; }

private:
    bool fill();

    ByteStream& input_;
    char buffer_[16384];
    size_t used_ = 0;
    size_t position_ = 0;
    bool atStart_ = true;
    bool ended_ = false;
    size_t skipped_ = 0;
};
