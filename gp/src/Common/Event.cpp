/*
 * Forwards to one system event, whose pointer is null before create and after close.
 */
#include "gp/src/Common/Event.h"

#include <new>

bool Event::create(EventReset reset) {
    if (handle_) return false;
    // Lack of memory gives null here, and so false, not an exception.
    handle_ = new (std::nothrow) platform::SyncEvent(reset);
    return handle_ != nullptr;
}

void Event::set() {
    if (handle_) handle_->set();
}

void Event::reset() {
    if (handle_) handle_->reset();
}

void Event::wait() {
    if (handle_) handle_->wait();
}

void Event::close() {
    delete handle_;
    handle_ = nullptr;
}
