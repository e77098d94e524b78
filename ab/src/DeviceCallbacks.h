#pragma once
// The three kinds of function the audio layer calls back: a device's block callback (on the device's own
// thread, for every block), the MIDI input function (on the MIDI input thread, for every incoming message)
// and a property listener (on the thread that made the change). The integer argument of the first two is
// always 0; data and data2 are the words given when the callback was set.

#include "ab/src/AbStatus.h"

struct AudioIoBlock;
struct MidiEventRecord;

using DeviceCallbackFn = void (*)(AudioIoBlock* block, int reserved, void* data, void* data2);
using MidiInputFn = void (*)(const MidiEventRecord* record, int reserved, void* data, void* data2);
using PropertyListenerFn = void (*)(const char* property, DeviceHandle device, int value, void* object);
