/*
 * Keeps map records aligned: read consumes the placeholder int32 that write puts there.
 */
#include "xgl/src/CacheEntry.h"

#include "gp/src/Common/BinaryStream.h"

bool CacheEntry::read(BinaryStream& stream) {
    stream.readInt32();
    return stream.isGood();
}

bool CacheEntry::write(BinaryStream& stream) {
    stream.writeInt32(0);
    return stream.isGood();
}
