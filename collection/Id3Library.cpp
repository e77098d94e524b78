/*
 * Gives each caller the same mutex, constructed at the first call.
 */
#include "collection/Id3Library.h"

std::mutex& id3LibraryLock() {
    static std::mutex lock;
    return lock;
}
