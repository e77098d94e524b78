/*
 * Holds the program's one tag reader and writer and the tag-writing mode. Callers go through
 * tagAccess, which falls back to an object that fails each call while none is installed.
 */
#include "collection/TagAccess.h"

namespace {

// Before the ID3 code is wired in, no tag can be read or written.
class NoTagAccess : public TagAccess {
public:
    bool readId3Tags(Track&, bool) override { return false; }
    bool writeId3Tags(const Track&, bool, bool, bool, TagWriteFailure*) override { return false; }
};

NoTagAccess noAccess;
std::atomic<TagAccess*> installed{nullptr};

} // namespace

std::atomic<int32_t> id3WriteMode{1};

bool isFileAccessFault(TagWriteFault fault) {
    switch (fault) {
    case TagWriteFault::cannotOpen:
    case TagWriteFault::inUse:
    case TagWriteFault::notCopied:
    case TagWriteFault::notReplaced:
        return true;
    default:
        return false;
    }
}

void setTagAccess(TagAccess* access) {
    // Pairs with the acquire in tagAccess: a thread that sees the pointer also sees the object as
    // it was set up before.
    installed.store(access, std::memory_order_release);
}

TagAccess& tagAccess() {
    TagAccess* access = installed.load(std::memory_order_acquire);
    return access != nullptr ? *access : noAccess;
}

void setId3WriteMode(int32_t mode) {
    id3WriteMode.store(mode >= 0 && mode <= 2 ? mode : 1, std::memory_order_relaxed);
}
