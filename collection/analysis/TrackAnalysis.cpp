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

// Stores what the analysis measured. A stripe file that cannot be written and a failed tag write of an MP3
// go to the report; the analysis itself stands.
void storeResult(Track& track, const TrackAnalysisResult& result, const std::string& where,
                 AnalysisReport* report) {
    track.bpm = result.bpm;
    track.bpmQuality = result.bpmQuality;
    track.perceivedDb = result.perceivedDb;
    track.peakDb = result.peakDb;
    track.bitrate = result.bitRate;
    track.playtime = result.lengthSeconds;
    track.changeMask = Track::allViews;
    // A file without audio gives no fingerprint: an empty one must not become the track's id.
    if (result.id.isEmpty()) return;
    std::string cause;
    if (!writeStripe(result.id, result.stripe, &cause)) {
        debugPrint("analysis: cannot write the stripe of %s: %s\n", track.file.c_str(), cause.c_str());
        if (report) {
            report->stripesNotStored.push_back({where, cause});
            report->stripeFolder = stripesFolder.fullPath();
        }
    }
    track.setAudioId(result.id.data());
    TagWriteFailure failure;
    if (!track.writeTags(true, &failure) && holdsTags(track)) {
        debugPrint("analysis: cannot write the tags of %s\n", track.file.c_str());
        if (report) report->tagsNotWritten.push_back({where, failure});
    }
}

// Passes the listener's calls on and remembers whether it asked to stop.
class CancelWatch : public AnalyseListener {
public:
    explicit CancelWatch(AnalyseListener* listener) : listener_(listener) {}
    bool onTrackProgress(const Path& location, int32_t done, int32_t total) override {
        cancelled = cancelled || (listener_ && listener_->onTrackProgress(location, done, total));
        return cancelled;
    }
    bool onPercent(int32_t percent) override {
        cancelled = cancelled || (listener_ && listener_->onPercent(percent));
        return cancelled;
    }
    bool cancelled = false;

private:
    AnalyseListener* listener_;
};

enum class Outcome { analysed, failed, cancelled };

Outcome analyseTrack(AnalysisPlayer& player, Track& track, CancelWatch& listener, const std::string& where,
                     AnalysisReport* report) {
    TrackAnalysisResult result;
    result.bpm = track.bpm;
    result.bpmQuality = track.bpmQuality;
    result.perceivedDb = track.perceivedDb;
    result.peakDb = track.peakDb;
    result.bitRate = track.bitrate;
    result.lengthSeconds = track.playtime;
    // The player writes into the copies; the track takes them only when the whole file went through.
    if (!player.analyse(track.file, &listener, result))
        return listener.cancelled ? Outcome::cancelled : Outcome::failed;
    storeResult(track, result, where, report);
    return Outcome::analysed;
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
    CancelWatch watch(listener);
    bool result = true;
    int32_t done = 0;
    const int32_t total = int32_t(todo.size());
    for (Track* track : todo) {
        Path location;
        track->getLocation(location);
        if (watch.onTrackProgress(location, done, total)) break;
        const std::string where = location.fullPath().empty() ? track->file : location.fullPath();
        const Outcome outcome = analyseTrack(*player, *track, watch, where, report);
        if (outcome == Outcome::cancelled) break;
        if (outcome == Outcome::analysed) {
            ++done;
        } else {
            result = false;
            if (report) report->notAnalysed.push_back(where);
        }
    }
    player->close();
    return result;
}
