/*
 * Sets up and tears down a recursive pthread mutex, reporting a refused step of the setup as
 * false.
 */
#include "platform/threads/RecursiveMutex.h"

namespace platform {

bool RecursiveMutex::init(LockProtocol protocol) {
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) return false;
    bool ok = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0;
    if (ok && protocol == LockProtocol::PriorityInheritance)
        ok = pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT) == 0;
    ok = ok && pthread_mutex_init(&native_, &attributes) == 0;
    // The mutex keeps no tie to the attributes, so they can go whether or not it was made.
    pthread_mutexattr_destroy(&attributes);
    return ok;
}

void RecursiveMutex::destroy() {
    pthread_mutex_destroy(&native_);
}

} // namespace platform
