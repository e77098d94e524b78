// The play times a playlist's timeline is laid out with.
#include "collection/drives/FileCheck.h"

#include "collection/PlayTimeline.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/analysis/TrackAnalysisPlayer.h"

#include <limits>

namespace {

// Whole seconds of the file, 0 when it cannot be loaded or measured.
int32_t measuredSeconds(const std::string& file) {
    std::unique_ptr<AnalysisPlayer> player = makeAnalysisPlayer();
    if (!player || !player->open()) return 0;
    float seconds = 0.0f;
    bool measured = player->measureSeconds(file, seconds);
    player->close();
    // A length that no timeline can hold counts as unknown.
    if (!measured || !(seconds >= 0.0f) || seconds > float(std::numeric_limits<int32_t>::max() / 1000))
        return 0;
    return int32_t(seconds);
}

} // namespace

bool fillMissingPlaytimes(Playlist& list) {
    PlayTimeline* timeline = list.timeline;
    if (timeline == nullptr) return false;
    timeline->clear();
    timeline->source = PlayTimeline::sourcePlaylist;
    for (int32_t i = 0; i < list.count(); ++i) {
        Track* track = list.track(i);
        if (track == nullptr) continue;
        if (track->playtime < 1) {
            track->playtime = measuredSeconds(track->file);
            track->changeMask = Track::allViews;
        }
        int64_t lengthMs = int64_t{track->playtime} * 1000;
        if (lengthMs > std::numeric_limits<int32_t>::max()) lengthMs = std::numeric_limits<int32_t>::max();
        timeline->append(list.entryId(i), int32_t(lengthMs), false);
    }
    timeline->dirty = 1;
    return true;
}
