#pragma once
// Results of the audio layer's device functions and of every back-end's property and state operations, and
// the number by which callers name a device.

#include <cstdint>

using AbStatus = int32_t;

constexpr AbStatus AbOk = 0;
constexpr AbStatus AbAlreadyInitialized = -9364;
constexpr AbStatus AbListEmpty = -9365;
constexpr AbStatus AbNoSuchDevice = -9366;
constexpr AbStatus AbNoSuchProperty = -9367;
constexpr AbStatus AbNotReady = -9368;

// A device of the device manager: a non-negative 16-bit number, distinct for every device and fixed while the
// manager exists; -1 means no device.
using DeviceHandle = int32_t;
constexpr DeviceHandle noDevice = -1;
