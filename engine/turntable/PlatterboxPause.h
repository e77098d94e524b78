#pragma once
// Sleeping on the Platterbox bus's clock in short slices, so that a thread being stopped wakes within one
// slice instead of sleeping a whole second or more.

#include "platform/usb/UsbHost.h"

#include <atomic>
#include <cstdint>

// Lets milliseconds pass on the host's clock, or fewer once *cancel turns true (null: never).
void platterboxPause(platform::UsbHost& host, uint32_t milliseconds, const std::atomic<bool>* cancel);
