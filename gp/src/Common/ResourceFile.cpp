/*
 * Looks up a resource's bytes, opens the inner memory file over them and forwards stream calls to
 * it, copying its state back after reads, writes and seeks so that isGood and isOpen answer for
 * it.
 */
#include "gp/src/Common/ResourceFile.h"

#include <cstdint>

bool ResourceFile::open(const ResourceModule* module, int32_t id, std::string_view type) {
    close();
    const unsigned char* bytes = nullptr;
    uint32_t size = 0;
    // The memory file takes a signed 32-bit size; 0x80000000 bytes would turn negative in the cast
    // below.
    if (!findResource(module, id, type, bytes, size) || size > static_cast<uint32_t>(INT32_MAX)) return false;
    // Stands in for a null data pointer, so the memory file gets a valid address.
    static const unsigned char empty = 0;
    if (!memory_.open(bytes ? bytes : &empty, static_cast<int32_t>(size))) return false;
    setMode(FileMode::Read);
    mirror();
    return isGood();
}

void ResourceFile::close() {
    memory_.close();
    setMode(FileMode::None);
    setState(ByteStreamState::Closed);
}

size_t ResourceFile::read(void* destination, size_t count) {
    if (!isGood()) return 0;
    size_t done = memory_.read(destination, count);
    mirror();
    return done;
}

size_t ResourceFile::write(const void* source, size_t count) {
    if (!isGood()) return 0;
    size_t done = memory_.write(source, count);
    mirror();
    return done;
}

int64_t ResourceFile::tell() {
    return isOpen() ? memory_.tell() : -1;
}

bool ResourceFile::seek(int64_t offset, int32_t origin) {
    if (!isOpen()) return false;
    bool done = memory_.seek(offset, origin);
    mirror();
    return done;
}
