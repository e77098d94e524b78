/*
 * Hands out one mutex, built on the first call.
 */
#include "collection/id3/Id3Library.h"

std::mutex& id3LibraryLock() {
    static std::mutex lock;
    return lock;
}
