#pragma once
// One deck of the engine: the source of the loaded track, its sample memory (the read-ahead window of the
// track), the play state, cue points and loops, the BPM state with tap tempo and beat detection, the stripe
// and the time-stretch objects.
//
// Threads and locks. The track loader loads and unloads; the deck timer thread reads ahead (stream); one
// real-time thread renders; the GUI asks for positions, lengths and wave displays. Three critical sections,
// always taken in the order loadLock, streamLock, renderLock: load and unload take all three, the read-ahead
// streamLock, the render renderLock (created with priority inheritance, since a normal-priority loader may
// hold it while the real-time thread waits). Whoever takes streamLock or renderLock checks `loaded` again
// under it before touching the source. The GUI's queries never touch the source: they read the format kept
// at load. The stripe and the source name sit under a small lock of their own that no real-time thread
// takes. Single values shared without a lock are atomics.
// Owns the source, the stripe and the DSP objects. About 8.5 MB: always allocate a deck on the heap.

#include "collection/AudioId.h"
#include "collection/CuePoint.h"
#include "collection/Loop.h"
#include "collection/StripeData.h"
#include "engine/BeatOnsetDetector.h"
#include "engine/ClockAnchors.h"
#include "engine/DeckSampleMemory.h"
#include "engine/DeckStretchers.h"
#include "engine/TapTempo.h"
#include "engine/TrackSourceChoice.h"
#include "engine/sources/AudioBlock.h"
#include "engine/sources/Resampler.h"
#include "engine/sources/TrackSource.h"
#include "gp/src/Common/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class DeckPlayer {
public:
    static constexpr uint32_t workFrames = 32768;
    static constexpr uint32_t fadeFrames = 4096;
    static constexpr uint32_t readFrames = 8192;
    static constexpr int32_t cueCount = 10;
    static constexpr int32_t loopCount = 10;
    static constexpr float aheadFraction = 0.2f;
    static constexpr int32_t minReadBlocks = 8;

    // Makes the source for a file; tests put sources of their own here.
    using SourceFactory = std::function<std::unique_ptr<TrackSource>(TrackSourceKind kind, const Path& path)>;

    // Throws std::bad_alloc when the work blocks cannot be had.
    explicit DeckPlayer(MsClock clock = tickClockMs);
    ~DeckPlayer();
    DeckPlayer(const DeckPlayer&) = delete;
    DeckPlayer& operator=(const DeckPlayer&) = delete;

    // Creates the locks and the DSP objects; false when one of them cannot be made (nothing is kept then).
    bool open();
    // Unloads, then destroys the DSP objects and the locks.
    void close();
    bool isOpen() const { return open_; }
    void setSourceFactory(SourceFactory factory) { sourceFactory_ = std::move(factory); }

    // Opens path (the program's form) and prepares the deck; false when no source could be made or opened
    // (the deck is empty then, the previous track gone). Loader thread.
    bool load(const char* path, const AudioId* id);
    // Forgets the track, its cue points, loops and BPM. Nothing without a source.
    void unload();
    // Reads the stripe file of id when no stripe is held; false otherwise or when there is none.
    bool loadStripe(const AudioId* id);
    std::string sourceName() const;
    // Bits per second of the loaded source; -1 without one.
    int32_t sourceBitRate() const;

    // The read-ahead: reads up to eight times elapsedMs of audio ahead of the play position into the sample
    // memory and feeds the blocks read forwards to the beat detector. Deck timer thread.
    void stream(int32_t elapsedMs);

    // Positions and lengths, for any thread; all 0 (or 0.0) without a track.
    // The pending seek target; else the play frame (with interpolate, the anchor interpolation at clock).
    double positionMs(bool interpolate, uint32_t clock) const;
    void setClockAnchor(uint32_t clock);
    void advanceClockAnchor(float clockDelta);
    // The pending scrub position; else the play position in whole blocks.
    float positionSeconds() const;
    float lengthSeconds() const;
    float remainingSeconds() const;
    uint32_t lengthFrames() const;
    double framesToMs(int32_t frames) const;
    int32_t msToFrames(double ms) const;
    void seekMs(double ms);
    void setScrubPosition(float seconds);

    // Wave displays (GUI thread). Byte pairs (maximum, minimum) per column of 1024 frames at 44100 Hz:
    // from the stripe for kind 1 where one is held, zeros elsewhere, then the sample memory's own overview
    // over the columns it holds.
    void waveOverview(int32_t kind, double startMs, uint8_t* out, uint32_t columns) const;
    // The whole track from the stripe, secondsNum / secondsDen seconds a column from firstColumn on:
    // peaks (p, -p) and averages (a, -a) per column.
    void renderStripe(int32_t secondsNum, int32_t secondsDen, int32_t firstColumn, uint8_t* peaks,
                      uint8_t* averages, int32_t columns) const;
    void setOverviewFullBand(bool fullBand) { sampleMemory_.setFullBand(fullBand); }
    static constexpr double overviewColumnsPerSecond() { return 43.06640625; }
    float peakGain() const { return sampleMemory_.peakGain(); }

    bool isLoaded() const { return loaded_.load(std::memory_order_acquire); }
    // Half width of the tempo control's range (1 - r .. 1 + r).
    float tempoRange() const { return tempoRange_.load(std::memory_order_relaxed); }
    void setTempoRange(float range) { tempoRange_.store(range, std::memory_order_relaxed); }
    // Whether streamed blocks go to the beat detector.
    bool onsetFeed() const { return onsetFeed_.load(std::memory_order_relaxed); }
    void setOnsetFeed(bool on) { onsetFeed_.store(on, std::memory_order_relaxed); }
    bool scratchSound() const { return scratchSound_.load(std::memory_order_relaxed); }
    void setScratchSound(bool on) { scratchSound_.store(on, std::memory_order_relaxed); }

    DeckSampleMemory& sampleMemory() { return sampleMemory_; }
    const DeckSampleMemory& sampleMemory() const { return sampleMemory_; }
    BeatOnsetDetector& beatDetector() { return beatDetector_; }

private:
    // What the GUI's queries need of the source, kept at load; rate 0 while there is no source.
    struct SourceFormat {
        std::atomic<int32_t> rate{0};
        std::atomic<uint32_t> blockSize{0};
        std::atomic<uint32_t> blockCount{0};
        std::atomic<float> msPerBlock{0.0f};
        std::atomic<int32_t> bitRate{-1};
    };

    bool hasSource() const { return format_.rate.load(std::memory_order_acquire) > 0; }
    void enterAll();
    void leaveAll();
    void forgetFormat();
    bool takeFormat(TrackSource& source);
    bool openSource(const char* path, const Path& file);
    void prepareForTrack();
    void resetBpmState();
    void resetCuesAndLoops();
    void dropStripe();
    void dropSource();
    int32_t playFrame() const;
    bool readAhead(int32_t first, int32_t count);
    void fillFromStripe(double startMs, uint8_t* out, uint32_t columns) const;

    // Under the locks (load and unload hold all three; stream and render re-check `loaded` first).
    std::unique_ptr<TrackSource> source_;
    DeckSampleMemory sampleMemory_;
    AudioBlock workLeft_;
    AudioBlock workRight_;
    AudioBlock fadeLeft_;
    AudioBlock fadeRight_;
    bool crossfadeActive_ = false;
    int32_t crossfadeIndex_ = 0;
    std::atomic<bool> fadeInPending_{true};
    int16_t readLeft_[readFrames] = {};
    int16_t readRight_[readFrames] = {};

    TapTempo tapTempo_;
    int32_t tapResult_ = 0;
    std::atomic<float> tempoRatio_{1.0f};
    std::atomic<float> speedOffset_{0.0f};
    std::atomic<float> windInput_{0.0f};
    float windAccumulator_ = 0.0f;
    std::atomic<float> speed_{0.0f};
    int32_t carryFrames_ = 0;
    std::atomic<float> scrubSeconds_{-1.0f};
    std::atomic<float> tempoBend_{1.0f};
    std::atomic<bool> loaded_{false};
    std::atomic<bool> atEnd_{true};
    std::atomic<bool> playing_{false};
    Loop activeLoop_;
    Loop loops_[loopCount];
    CuePoint mainCue_;
    CuePoint cuePoints_[cueCount];
    std::atomic<bool> loopActive_{false};
    int32_t loopPasses_ = 0;
    ClockAnchors anchors_;
    BeatOnsetDetector beatDetector_;
    CriticalSection renderLock_;
    CriticalSection streamLock_;
    CriticalSection loadLock_;
    std::atomic<float> bpm_{0.0f};
    std::atomic<float> bpmQuality_{0.0f};
    std::atomic<float> rangeBase_{0.0f};
    std::atomic<int32_t> rangeMode_{0};
    std::atomic<bool> roundBpm_{false};
    std::atomic<float> tapSavedBpm_{0.0f};
    std::atomic<float> tapSavedQuality_{-1.0f};
    std::atomic<float> timecodeSpeed_{0.0f};
    Resampler resamplerLeft_;
    Resampler resamplerRight_;
    std::atomic<int32_t> scratchMode_{0};
    std::atomic<float> tempoRange_{0.35f};
    std::atomic<bool> onsetFeed_{true};
    std::atomic<bool> scratchSound_{false};
    std::atomic<double> seekTargetMs_{-1.0};
    std::atomic<float> positionError_{0.0f};
    std::atomic<bool> jumpPending_{false};
    int32_t jumpHoldoff_ = 0;
    bool lastReverse_ = false;
    std::atomic<bool> stretchOn_{false};
    bool stretchWasOn_ = false;
    std::atomic<bool> useMarkerStretcher_{true};
    int32_t analyzerLead_ = 0;
    std::atomic<bool> gridMarkers_{false};
    DeckStretchers stretchers_;

    // The GUI's view of the track, and the stripe, under displayLock_.
    SourceFormat format_;
    mutable std::mutex displayLock_;
    StripeData stripe_;
    std::string sourceName_;

    SourceFactory sourceFactory_;
    bool open_ = false;
};
