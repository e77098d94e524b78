#pragma once
// The 32-bit float fields of control records, little-endian IEEE single precision as BinaryStream::readFloat
// reads them. Pure functions.

#include "gp/src/Common/BinaryStream.h"

#include <bit>
#include <cstdint>

inline void writeFloat32(BinaryStream& stream, float value) {
    stream.writeUInt32(std::bit_cast<uint32_t>(value));
}
