#include "collection/analysis/TrackAnalysis.h"

#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/analysis/AnalyseListener.h"
#include "collection/analysis/StripeFiles.h"
#include "collection/analysis/TrackAnalysisPlayer.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/Path.h"

#include <vector>

namespace {

// The rows the analysis covers: the selected ones, or all when none is.
std::vector<int32_t> takenRows(const Playlist& list) {
    std::vector<int32_t> rows;
    for (int32_t i = list.firstSelected(); i >= 0; i = list.nextSelected(i))
        rows.push_back(i);
    if (rows.empty())
        for (int32_t i = 0; i < list.count(); ++i)
            rows.push_back(i);
    return rows;
}

bool isAnalysed(const Track& track) {
    return track.hasAudioId != 0 && track.hasStripe();
}

// Only MP3 files carry the tags: as in the tag-writing job, the write's false for any other file (WAV,
// AIFF, an audio-CD track) means passed over, not failed.
bool holdsTags(const Track& track) {
    Path location;
    if (!track.getLocation(location)) return false;
    identifyFileType(location);
    return isMp3File(location);
}

// Stores what the analysis measured; false when the stripe file could not be written. A failed tag write
// of an MP3 goes to the report (the analysis itself stands).
bool storeResult(Track& track, const TrackAnalysisResult& result, const std::string& where,
                 AnalysisReport* report) {
    track.bpm = result.bpm;
    track.bpmQuality = result.bpmQuality;
    track.perceivedDb = result.perceivedDb;
    track.peakDb = result.peakDb;
    track.bitrate = result.bitRate;
    track.playtime = result.lengthSeconds;
    track.changeMask = Track::allViews;
    // A file without audio gives no fingerprint: an empty one must not become the track's id.
    if (result.id.isEmpty()) return true;
    bool stripeWritten = writeStripe(result.id, result.stripe);
    if (!stripeWritten) debugPrint("analysis: cannot write the stripe of %s\n", track.file.c_str());
    track.setAudioId(result.id.data());
    if (!track.writeTags(true) && holdsTags(track)) {
        debugPrint("analysis: cannot write the tags of %s\n", track.file.c_str());
        if (report) report->tagsNotWritten.push_back(where);
    }
    return stripeWritten;
}

// One track; false when it could not be analysed or its stripe not stored.
bool analyseTrack(AnalysisPlayer& player, Track& track, AnalyseListener* listener, const std::string& where,
                  AnalysisReport* report) {
    TrackAnalysisResult result;
    result.bpm = track.bpm;
    result.bpmQuality = track.bpmQuality;
    result.perceivedDb = track.perceivedDb;
    result.peakDb = track.peakDb;
    result.bitRate = track.bitrate;
    result.lengthSeconds = track.playtime;
    // The player writes into the copies; the track takes them only when the whole file went through.
    if (!player.analyse(track.file, listener, result)) return false;
    return storeResult(track, result, where, report);
}

} // namespace

bool analysePlaylist(Playlist& list, AnalyseListener* listener, bool force, bool onlyQuery,
                     AnalysisReport* report) {
    std::vector<int32_t> rows = takenRows(list);
    if (onlyQuery) {
        for (int32_t row : rows)
            if (const Track* track = list.track(row); track != nullptr && isAnalysed(*track)) return true;
        return false;
    }
    std::vector<Track*> todo;
    for (int32_t row : rows)
        if (Track* track = list.track(row); track != nullptr && (force || !isAnalysed(*track)))
            todo.push_back(track);
    if (todo.empty()) return true;

    std::unique_ptr<AnalysisPlayer> player = makeAnalysisPlayer();
    if (!player || !player->open()) return false;
    bool result = true;
    int32_t done = 0;
    const int32_t total = int32_t(todo.size());
    for (Track* track : todo) {
        Path location;
        track->getLocation(location);
        if (listener != nullptr && listener->onTrackProgress(location, done, total)) break;
        const std::string where = location.fullPath().empty() ? track->file : location.fullPath();
        if (analyseTrack(*player, *track, listener, where, report)) {
            ++done;
        } else {
            result = false;
            if (report) report->notAnalysed.push_back(where);
        }
    }
    player->close();
    return result;
}
