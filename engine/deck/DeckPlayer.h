#pragma once
// One deck of the engine: the source of the loaded track, its sample memory (the read-ahead window of the
// track), the play state, cue points and loops, the BPM state with tap tempo and beat detection, the stripe
// and the time-stretch objects. render turns all of it into one period of output at a time.
//
// Threads and locks. The track loader loads and unloads; the deck timer thread reads ahead (stream); one
// real-time thread renders; the GUI asks for positions, lengths and wave displays. Three critical sections,
// always taken in the order loadLock, streamLock, renderLock: load and unload take all three to take the
// source out, then leave the other two before closing it (a close may wait for a drive), the read-ahead
// streamLock, the render renderLock (created with priority inheritance, since a normal-priority loader may
// hold it while the real-time thread waits). Whoever takes streamLock or renderLock checks `loaded` again
// under it before touching the source. The GUI's queries never touch the source: they read the format kept
// at load. The stripe and the source name sit under a small lock of their own that no real-time thread
// takes, and that nobody takes while holding renderLock. Single values shared without a lock are atomics. The
// cue points and stored loops sit under a small lock of their own that the render never takes; the active
// loop, which the render reads, is published under a sequence count instead, and the load point, which the
// preview start needs on the device thread, as one atomic position. Owns the source, the stripe and
// the DSP objects. About 8.5 MB: always allocate a deck on the heap.

#include "collection/AudioId.h"
#include "collection/CuePoint.h"
#include "collection/Loop.h"
#include "collection/analysis/StripeData.h"
#include "engine/deck/BeatOnsetDetector.h"
#include "engine/deck/ClockAnchors.h"
#include "engine/deck/DeckSampleMemory.h"
#include "engine/deck/DeckStretchers.h"
#include "engine/deck/ScratchFilter.h"
#include "engine/deck/TapTempo.h"
#include "engine/deck/TrackSourceChoice.h"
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

class AnalyseListener;

class DeckPlayer {
public:
    static constexpr uint32_t workFrames = 32768;
    static constexpr uint32_t fadeFrames = 4096;
    static constexpr uint32_t readFrames = 8192;
    static constexpr int32_t cueCount = 10;
    static constexpr int32_t loopCount = 10;
    static constexpr float aheadFraction = 0.2f;
    static constexpr int32_t minReadBlocks = 8;
    static constexpr uint32_t periodFrames = 128;
    static constexpr uint32_t engineRate = 44100;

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

    // Plays the track at path through this deck from start to end and measures it: audio identity, stripe,
    // BPM and quality (replaced only by a better detection), length, loudness and bit rate. A deck of its
    // own, on a job thread; see DeckAnalysis.h.
    bool analyse(const std::string& path, AnalyseListener* listener, StripeData& stripe, AudioId* id,
                 float* bpmOut, float* qualityOut, int32_t* lengthOut, float* perceivedDbOut,
                 float* peakDbOut, int32_t* bitRateOut);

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
    // The loaded track's own rate, in which its frames count; 0 without a track.
    int32_t sampleRate() const { return format_.rate.load(std::memory_order_acquire); }
    double framesToMs(int32_t frames) const;
    int32_t msToFrames(double ms) const;
    void seekMs(double ms);
    // A seek after a silence (a needle landing on a record): the deck's old place is not faded out into
    // the new one, as a jump does, but the new place fades in from silence.
    void landAtMs(double ms);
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

    // One period: 128 frames into left and right from index 0 (each block must hold them). False when the
    // end of the track was reached in this period (the output then fades out), true otherwise, also when
    // nothing is loaded. The deck's real-time thread; allocates nothing and takes only renderLock.
    bool render(AudioBlock& left, AudioBlock& right);
    // The speed of the last period before the 8.0 limit; 0.0 when nothing is loaded.
    float speed() const { return speed_.load(std::memory_order_relaxed); }
    bool isAtEnd() const { return atEnd_.load(std::memory_order_relaxed); }

    // Tempo, key and time stretch (control and GUI threads; the render reads them once a period).
    void setTempoRatio(float ratio) { tempoRatio_.store(ratio, std::memory_order_relaxed); }
    float tempoRatio() const { return tempoRatio_.load(std::memory_order_relaxed); }
    // Limited to 0.25 .. 2.5.
    void setKeyRatio(float ratio);
    float keyRatio() const { return keyRatio_.load(std::memory_order_relaxed); }
    // A change is a jump for the render.
    void setTimeStretchOn(bool on) { stretchOn_.store(on, std::memory_order_relaxed); }
    bool timeStretchOn() const { return stretchOn_.load(std::memory_order_relaxed); }
    void setTempoBend(float bend) { tempoBend_.store(bend, std::memory_order_relaxed); }
    float tempoBend() const { return tempoBend_.load(std::memory_order_relaxed); }
    // Marker stretcher (with grid markers or the analyser) or phase vocoder; a change of stretcher while
    // stretching is a jump that resets the new one.
    void setStretchQuality(bool useMarkerStretcher, bool gridMarkers);
    // The speed of the music: tempoRatio, over keyRatio while stretching.
    float netTempo() const;
    // The BPM as it sounds.
    float currentBpm();

    // BPM (control and GUI threads).
    void setBpm(float bpm, float quality);
    float bpmQuality() const { return bpmQuality_.load(std::memory_order_relaxed); }
    void setBpmRange(int32_t mode, float base);
    int32_t bpmRangeMode() const { return rangeMode_.load(std::memory_order_relaxed); }
    float bpmRangeBase() const { return rangeBase_.load(std::memory_order_relaxed); }
    void setRoundBpm(bool on) { roundBpm_.store(on, std::memory_order_relaxed); }
    bool roundBpm() const { return roundBpm_.load(std::memory_order_relaxed); }
    float detectedBpm() const { return beatDetector_.detectedBpm(); }
    float detectedBpmQuality() const { return beatDetector_.detectedQuality(); }
    // The BPM in use: the live detection where it beats the stored quality, folded by the range mode and
    // rounded when asked; stores the result as the deck's BPM.
    float effectiveBpm();
    // Sets the tempo (within the tempo range) so that the deck plays at masterBpm; false without a BPM.
    bool syncTo(float masterBpm);
    // The first beat after ms: on the grid of the beat anchors when the BPM is good enough, else the next
    // bass onset; 0.0 without a source.
    double nextBeatMs(double ms);
    // Where the play position lies between beats, -0.5 .. 0.5; 0.0 without a source.
    float beatPhase();
    // One tap: the intervals tapped so far (-1 after a rejected tap); from 3 on the taps choose the range,
    // from 8 on they set the BPM, and *deviationOut gets the tap deviation (or -1.0). GUI thread.
    int32_t tap(float* deviationOut);
    // The last tap's own result (1 accepted, 0 ignored, -1 rejected), then 0.
    int32_t takeTapResult();
    void resetTapTempo();

    // Cue points and loops (control and GUI threads). Indexes outside 0 .. 9 give an unset record and are
    // ignored by the setters.
    CuePoint cuePoint(int32_t index) const;
    void setCuePoint(int32_t index, const CuePoint& cue);
    // The lowest slot of that type, -1 when none.
    int32_t findCueByType(int32_t type) const;
    // The position (ms) of the lowest slot of type load point, negative when there is none: kept in step
    // with every change of the slots, and read without the cue lock, so a real-time thread may ask.
    double loadPointMs() const { return loadPointMs_.load(std::memory_order_acquire); }
    // Keeps the slots sorted by position (an equal position goes first); the slot used, or 0 with nothing
    // inserted when all ten are set and earlier.
    int32_t insertCuePoint(const CuePoint& cue);
    void removeCuePoint(int32_t index);
    // Seeks to the slot's position plus offsetMs when the slot is set and a track is loaded.
    void jumpToCue(int32_t index, double offsetMs);
    CuePoint mainCue() const;
    // The play position becomes the main cue.
    void setMainCue();
    void jumpToMainCue(double offsetMs);
    Loop loop(int32_t index) const;
    void setLoop(int32_t index, const Loop& loop);
    // The loop the render plays while the loop is active.
    Loop activeLoop() const;
    void setActiveLoop(const Loop& loop);
    void setLoopActive(bool on) { loopActive_.store(on, std::memory_order_relaxed); }
    bool isLoopActive() const { return loopActive_.load(std::memory_order_relaxed); }

    // Play state and moving by hand (control and GUI threads).
    // Play fades in from silence; both take effect at once, without the filter's smoothing.
    void play();
    void pause();
    bool isPlaying() const { return playing_.load(std::memory_order_relaxed); }
    // 0 normal, 1 scratch (following the scratch position), 2 timecode speed.
    void setScratchMode(int32_t mode);
    int32_t scratchMode() const { return scratchMode_.load(std::memory_order_relaxed); }
    // The change of the scratch control: a move of the scratch target (mode 1) or the timecode speed × 2048
    // (mode 2); ignored in mode 0.
    void setScratchValue(int32_t value);
    // Limited to -1.0 .. 1.0.
    void setWind(float wind);
    void setSpeedOffset(float offset) { speedOffset_.store(offset, std::memory_order_relaxed); }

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
    void publishLoadPoint();
    void dropStripe();
    void dropSource();
    void closeSource(std::unique_ptr<TrackSource> source);
    int32_t playFrame() const;
    bool readAhead(int32_t first, int32_t count);
    void fillFromStripe(double startMs, uint8_t* out, uint32_t columns) const;

    // The render's steps (DeckPlayerRender.cpp), all under renderLock.
    struct Period;
    void decayOutput(AudioBlock& left, AudioBlock& right);
    float baseSpeed();
    float scratchSpeed(float v);
    void checkLoop();
    bool readActiveLoop(Loop& loop) const;
    bool noteDiscontinuities(Period& period);
    void carryOutJump(Period& period);
    void fillCrossfade(Period& period);
    int32_t feedAnalyzer(int32_t outputFrames, int32_t chunk, const Period& period);
    bool fetchNew(Period& period);
    bool fetchPlain(Period& period);
    bool fetchVocoder(Period& period);
    bool fetchMarkers(Period& period);
    void countFetched(const Period& period, int32_t frames);
    bool fitsWork(int32_t frames) const;
    bool silenceNew(Period& period);
    void blendCrossfade(const Period& period);
    void finishPeriod(Period& period, AudioBlock& left, AudioBlock& right);
    static void fadeIn(AudioBlock& block);
    void advanceDeferredSeek(float advance);
    void restoreTapBpm();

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
    std::atomic<int32_t> tapResult_{0};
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
    // Under cueLock_.
    Loop loops_[loopCount];
    CuePoint mainCue_;
    CuePoint cuePoints_[cueCount];
    mutable std::mutex cueLock_;
    // Tests hold the cue lock to show that a real-time path does not take it.
    friend class DeckCueLockHolder;
    std::atomic<double> loadPointMs_{-1.0};
    // The active loop: written under cueLock_, read by the render between two equal even versions.
    std::atomic<uint32_t> activeLoopVersion_{0};
    std::atomic<double> activeLoopStart_{-1.0};
    std::atomic<double> activeLoopEnd_{-1.0};
    std::atomic<int32_t> activeLoopRepeats_{-1};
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
    ScratchFilter scratchFilter_;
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
    std::atomic<bool> landing_{false};
    int32_t jumpHoldoff_ = 0;
    bool lastReverse_ = false;
    std::atomic<float> keyRatio_{1.0f};
    std::atomic<bool> stretchOn_{false};
    std::atomic<bool> stretchWasOn_{false};
    // The stretcher choice as one word (stretchMarkersBit, stretchGridBit), so that a period never sees half
    // of a change; the render notes which stretcher it last used and makes a change a jump itself.
    static constexpr uint8_t stretchMarkersBit = 1;
    static constexpr uint8_t stretchGridBit = 2;
    std::atomic<uint8_t> stretchQuality_{stretchMarkersBit};
    bool renderedMarkers_ = true;
    int32_t analyzerLead_ = 0;
    DeckStretchers stretchers_;

    // The GUI's view of the track, and the stripe, under displayLock_.
    SourceFormat format_;
    mutable std::mutex displayLock_;
    StripeData stripe_;
    std::string sourceName_;

    SourceFactory sourceFactory_;
    bool open_ = false;
};
