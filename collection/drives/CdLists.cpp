/*
 * Builds playlist rows for the disc in a CD drive: cdAccess gives the track count and each length,
 * and index k becomes track k + 1.
 */
#include "collection/drives/CdLists.h"

#include "collection/CollectionValues.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/drives/CdAccess.h"
#include "gp/src/Common/Path.h"

#include <algorithm>
#include <cstdio>

bool loadAudioCd(Playlist& list, int32_t cdIndex) {
    std::shared_ptr<const DriveRoots::List> roots = cdDrives.snapshot();
    // cdDriveCount and the snapshot can differ, so the index must lie below both. Checking before
    // clear keeps the list untouched on false.
    if (cdIndex < 0 || cdIndex >= cdDriveCount() || size_t(cdIndex) >= roots->size()) return false;
    list.clear(true);
    const std::string root = (*roots)[size_t(cdIndex)];
    // A disc holds at most 99 tracks, whatever the layer below says.
    int32_t tracks = std::min(cdAccess().openDrive(root.c_str(), false), int32_t{99});
    for (int32_t k = 0; k < tracks; ++k) {
        int32_t seconds = 0;
        // Skipped tracks keep their number: without index 4, Track06 follows Track04.
        if (!cdAccess().trackLength(root.c_str(), k, &seconds)) continue;
        char name[32];
        std::snprintf(name, sizeof name, "Track%02i.cda", static_cast<int>(k + 1));
        Path path;
        path.setVolume(root);
        path.setDirectory("\\");
        path.setFileName(name);
        Track* track = list.track(list.addFile(path, false, nullptr, AudioCdMedia, false));
        if (track == nullptr) continue;
        track->albumTrack = k + 1;
        track->playtime = seconds;
    }
    return true;
}
