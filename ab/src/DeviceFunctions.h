#pragma once
// The audio layer's device functions: free functions over the one device manager of the process. Devices
// are named by handle, their settings by property name; every setting is read and written as a byte buffer
// with its size (the records of PropertyRecords.h). Results are AbStatus codes.
//
// While no manager exists every function answers 0 (AbOk, or false where the answer is a truth value):
// callers that need to know ask for a device list first. A handle that names no device gives AbNoSuchDevice,
// except abSetProperty (0) and abSetDeviceCallback (AbOk).
//
// Threads: the control thread (the GUI thread) calls them all; listeners run on it, but for "DeviceRemoved",
// which a device that finds itself gone for good (a "DS " device whose sound card was unplugged) calls from
// its own thread: its listener hands the news on to its own thread and returns. The callbacks stored here
// run on the devices' threads (block callback) and the MIDI input thread (MIDI input function).

#include "ab/src/AbStatus.h"
#include "ab/src/DeviceCallbacks.h"

struct MidiEventRecord;
class DeviceManager;

// Creates the manager, which enumerates every device; AbAlreadyInitialized (keeping the manager there) when
// one exists. version is not examined. Throws std::bad_alloc.
AbStatus abCreateDeviceManager(int version, void* window);
// Deletes the manager with all its devices (each stopped and closed); AbOk.
AbStatus abDestroyDeviceManager();

// The device's read, write and description of a property; after a write to an audio device, the listener
// registered under the property's name is called (whatever the write's status).
AbStatus abGetProperty(const char* name, DeviceHandle device, void* buffer, unsigned* size);
AbStatus abSetProperty(const char* name, DeviceHandle device, const void* buffer, unsigned size);
AbStatus abGetPropertyInfo(const char* name, DeviceHandle device, unsigned* size, int* flags);

// "AudioDeviceList", "MIDIDeviceList", "ActiveAudioDevice", "ActiveMIDIDevice".
AbStatus abGetManagerProperty(const char* name, void* buffer, unsigned* size);
AbStatus abGetManagerPropertyInfo(const char* name, unsigned* size, int* flags);

// Opens or closes the device, then calls the "Acquire" listener (whatever the result).
AbStatus abAcquire(DeviceHandle device, bool on);
// 1 while the device is open, 0 while it is closed.
AbStatus abIsAcquired(DeviceHandle device);
// Starts or stops the device's streaming, then calls the "Prime" listener.
AbStatus abPrime(DeviceHandle device, bool on);
// 1 while the device streams, 0 otherwise.
AbStatus abIsPrimed(DeviceHandle device);

// Hands the record to the MIDI device, which sends its three bytes on the record's port; AbNoSuchDevice
// without a MIDI device.
AbStatus abSendMidi(const MidiEventRecord* record);

// One listener per property name: a new fn replaces the one there, a null fn removes it; AbOk.
AbStatus abSetListener(PropertyListenerFn fn, const char* name, int value, void* object);
// The one function every incoming MIDI message is handed to, as fn(record, 0, data, data2) with the MIDI
// device's callback words; AbOk.
AbStatus abSetMidiInputCallback(MidiInputFn fn);
// The device's block callback, called for every block as fn(block, 0, data, data2) on the device's thread;
// AbOk.
AbStatus abSetDeviceCallback(DeviceHandle device, DeviceCallbackFn fn, void* data, void* data2);

// The manager, or null; for the layer's own code and tools.
DeviceManager* abDeviceManager();
