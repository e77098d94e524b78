#pragma once
// Telling the program when a medium arrives in a drive or leaves it. The window layer (the volume poller on
// its tick, VolumePoller.h) reports a change with notifyVolumeChange; the library brings the volume list up
// to date first and then calls the matching listeners, newest first, on the reporting thread while the
// listener lock is held. The library never deletes a listener; listeners stay until exitVolumes.

#include "gp/src/Common/Volume.h"

#include <cstdint>

enum class VolumeChange : int32_t { Arrived = 0, Removed = 1 };

class VolumeListener {
public:
    virtual void onVolumeChange(VolumeChange change, const Volume& volume) = 0;

protected:
    ~VolumeListener() = default;
};

// Every kind, any root, any letter.
constexpr uint32_t allVolumeKinds = 0xFFFF;

// Adds the listener for every volume.
void addVolumeListener(VolumeListener* listener);
// Adds it for the filter's root (empty: any), kind (used as a mask: 0 any) and letter (0: any). A null
// listener is ignored. A mask that holds all five kind bits also lets volumes of unknown kind through;
// a narrower one only the kinds it names.
void addVolumeListenerFiltered(const Volume& filter, VolumeListener* listener);

// Arrived rescans the list first; Removed erases the drive's record first. Then the listeners run. Only
// after initVolumes.
void notifyVolumeChange(VolumeChange change, const Volume& volume);

// Library-internal: calls the matching listeners (notifyVolumeChange has updated the list by then).
void callVolumeListeners(VolumeChange change, const Volume& volume);
// Library-internal: drops every listener entry (exitVolumes).
void clearVolumeListeners();
