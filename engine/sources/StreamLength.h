#pragma once
// The length of an open byte stream, for checking chunk and frame sizes against what the file really holds.

#include "gp/src/Common/ByteStream.h"

#include <cstdint>

// The length in bytes with the stream positioned at its start again; -1 when the stream cannot tell.
inline int64_t streamLength(ByteStream& stream) {
    if (!stream.seek(0, SeekFromEnd)) return -1;
    int64_t length = stream.tell();
    if (!stream.seek(0, SeekFromBegin)) return -1;
    return length;
}
