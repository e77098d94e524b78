/*
 * Keeps heap-allocated listener records behind the table's untyped pointers. Registration creates
 * or updates a record, a call looks it up by name, and removal unlinks it before deleting it,
 * because the table's key points into the record.
 */
#include "ab/src/PropertyListeners.h"

#include <vector>

void setListener(PropertyTable& listeners, PropertyListenerFn fn, const char* name, int value, void* object) {
    if (!name) return;
    auto* record = static_cast<ListenerRecord*>(listeners.find(name));
    if (!fn) {
        if (record) delete static_cast<ListenerRecord*>(listeners.remove(name));
        return;
    }
    if (record) {
        record->fn = fn;
        record->value = value;
        record->object = object;
        return;
    }
    // The key must be the record's own string, not the caller's name, which may be gone after this
    // call.
    auto* added = new ListenerRecord{fn, value, object, name};
    listeners.insert(added->name.c_str(), added);
}

void callListener(const PropertyTable* listeners, const char* name, DeviceHandle device) {
    if (!listeners || !name) return;
    const auto* record = static_cast<const ListenerRecord*>(listeners->find(name));
    if (record && record->fn) record->fn(name, device, record->value, record->object);
}

void clearListeners(PropertyTable& listeners) {
    // Collected first because remove() resets the table's walk, so removing inside the loop would
    // end it early.
    std::vector<ListenerRecord*> records;
    const char* key;
    void* value;
    for (bool more = listeners.first(&key, &value); more; more = listeners.next(&key, &value))
        records.push_back(static_cast<ListenerRecord*>(value));
    for (ListenerRecord* record : records) {
        listeners.remove(record->name.c_str());
        delete record;
    }
}
