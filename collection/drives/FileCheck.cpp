#include "collection/drives/FileCheck.h"

#include "collection/CollectionValues.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "gp/src/Common/Path.h"
#include "gp/src/Common/Volume.h"

namespace {

// Tries the track's file on each drive in turn; it stays at the first that holds it, else where it was.
void relocate(Track& track) {
    Path location;
    if (!track.getLocation(location)) return;
    const std::string original = track.file;
    const std::shared_ptr<const DriveRoots::List> roots = drives.snapshot();
    for (const std::string& root : *roots) {
        location.setVolume(root);
        track.setLocation(location);
        if (track.checkPresent()) return;
    }
    track.file = original;
}

void checkTrack(Track& track, bool onlyRemovable) {
    if (track.media == AudioCdMedia) {
        track.checkCdTrack();
        return;
    }
    if (onlyRemovable && track.media != RemovableMedia) return;
    const uint8_t wasPresent = track.present;
    if (!track.checkPresent() && track.media == RemovableMedia && !drives.empty()) relocate(track);
    // A view redraws only rows whose track says it changed.
    if (track.present != wasPresent) track.changeMask = Track::allViews;
}

} // namespace

void checkFiles(Playlist& list, bool onlyRemovable) {
    for (int32_t i = 0; i < list.count(); ++i)
        if (Track* track = list.track(i)) checkTrack(*track, onlyRemovable);
    list.setChanged(false);
}

void volumeRemoved(Playlist& list, const Volume& volume) {
    for (int32_t i = 0; i < list.count(); ++i) {
        Track* track = list.track(i);
        if (track == nullptr || (track->media != AudioCdMedia && track->media != RemovableMedia)) continue;
        Path location;
        track->getLocation(location);
        const uint8_t wasPresent = track->present;
        if (location.drive() == volume.root) {
            track->present = 0;
            track->changeMask = Track::allViews;
            continue;
        }
        // A CD track is no file here: the CD layer answers for it.
        if (track->media == AudioCdMedia)
            track->checkCdTrack();
        else
            track->checkPresent();
        if (track->present != wasPresent) track->changeMask = Track::allViews;
    }
}
