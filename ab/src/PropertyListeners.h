#pragma once
// The listeners of the device manager: one per property name, told after a change of that property (and
// after every open/close and start/stop under "Acquire" and "Prime"). The records live in a PropertyTable
// keyed by their own copy of the name, so a caller's name need not outlive the call that registered it.
// The control thread only.

#include "ab/src/DeviceCallbacks.h"
#include "ab/src/PropertyTable.h"

#include <string>

struct ListenerRecord {
    PropertyListenerFn fn = nullptr;
    int value = 0;
    void* object = nullptr;
    std::string name; // the table's key points here
};

// Registers fn for the name, replacing the function, value and object of a listener already there; a null
// fn removes the name's listener (nothing when there is none). The table owns nothing: the records are
// created and deleted here.
void setListener(PropertyTable& listeners, PropertyListenerFn fn, const char* name, int value, void* object);
// Calls the name's listener, when there is one, as fn(name, device, value, object).
void callListener(const PropertyTable* listeners, const char* name, DeviceHandle device);
// Deletes every record and empties the table.
void clearListeners(PropertyTable& listeners);
