#pragma once
// The seam through which the collection measures and analyses files with a temporary deck player of the
// engine, which the collection cannot reach itself. The engine installs a factory at start; until then no
// player can be made, so play times stay unmeasured (0) and an analysis fails. Install before use, on the
// main thread; players are made and used on the thread that runs the measure or the analysis.

#include "collection/AudioId.h"
#include "collection/analysis/StripeData.h"

#include <cstdint>
#include <memory>
#include <string>

class AnalyseListener;

// What one analysis gives. bpm and bpmQuality go in with the stored values and are replaced only by a
// better detection; the rest is set on success.
struct TrackAnalysisResult {
    StripeData stripe;
    AudioId id;
    float bpm = 0.0f;
    float bpmQuality = 0.0f;
    int32_t lengthSeconds = 0;
    float perceivedDb = 0.0f;
    float peakDb = 0.0f;
    int32_t bitRate = -1;
};

// One temporary deck player: opened once, then used for any number of files, then closed.
class AnalysisPlayer {
public:
    virtual ~AnalysisPlayer() = default;
    virtual bool open() = 0;
    virtual void close() = 0;
    // Loads the file (the program's path text), reads its length in seconds and unloads it; false when the
    // file cannot be loaded.
    virtual bool measureSeconds(const std::string& file, float& seconds) = 0;
    // Runs the whole file through the player. False when it cannot be loaded or the listener cancelled;
    // true with an empty id when the file has no audio.
    virtual bool analyse(const std::string& file, AnalyseListener* listener, TrackAnalysisResult& result) = 0;
};

class AnalysisPlayerFactory {
public:
    virtual std::unique_ptr<AnalysisPlayer> makePlayer() = 0;

protected:
    ~AnalysisPlayerFactory() = default;
};

// Null removes the factory. The object stays the caller's and must outlive its use.
void setAnalysisPlayerFactory(AnalysisPlayerFactory* factory);
// A new player, null when no factory is installed (or it made none).
std::unique_ptr<AnalysisPlayer> makeAnalysisPlayer();
