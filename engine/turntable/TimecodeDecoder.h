#pragma once
// Turns the stereo control signal of a timecode record into the deck's speed, direction and absolute
// position, block by block. One decoder per turntable deck, made at start-up (it builds its position-code
// table then) and destroyed with the application.
//
// Threads: process(), restart() and stop() run on the deck's real-time worker; process() allocates nothing,
// takes no lock and does no I/O except a rate-limited console diagnostic. state(), quality(), the option
// flags and the statistics are read by the user interface without a lock, and clearStatistics() is called
// from it; each is a single atomic word.

#include "engine/turntable/PositionCode.h"
#include "engine/turntable/TimecodeBitRing.h"
#include "engine/turntable/TimecodeFrameMarker.h"
#include "engine/turntable/TimecodeJumpGuard.h"
#include "engine/turntable/TimecodeWeight.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class TimecodeDecoder {
public:
    enum State : int32_t { Stopped = 1, Calibrating = 2, Verifying = 3, Tracking = 4, WaitingForSignal = 6 };

    // Frames between extrema of one channel at nominal speed (a 1200 Hz carrier at 44100 Hz).
    static constexpr float kFramesPerBit = 18.375f;
    // Digital silence longer than this (frames) is the needle leaving the record. A shorter run is a few USB
    // packets that arrived spoiled (44 frames each, up to five in a row): the record went on turning, and
    // the decoder carries its speed across.
    static constexpr int32_t kNeedleOffFrames = 256;

    TimecodeDecoder();
    ~TimecodeDecoder();
    TimecodeDecoder(const TimecodeDecoder&) = delete;
    TimecodeDecoder& operator=(const TimecodeDecoder&) = delete;

    // Decodes count interleaved stereo frames (channel 0 first) and overwrites them with the processed
    // signal. *speed gets the block's mean rate (1.0 nominal, negative backwards); *position the position
    // in frames at the block's first frame, or -1.0 when none was read (none is read backwards). A position
    // comes from a place read in this block, or read just before it while the signal goes on steadily;
    // a place away from where the needle was expected is delivered only once a later read agrees.
    void process(int16_t* frames, int32_t count, double* position, double* speed);

    int32_t state() const { return state_.load(std::memory_order_relaxed); }
    void restart();
    void stop() { state_.store(Stopped, std::memory_order_relaxed); }
    float quality() const;
    void clearStatistics();
    bool isSwapped() const { return swapped_.load(std::memory_order_relaxed) != 0; }
    bool isPhaseFixed() const { return phaseFixed_.load(std::memory_order_relaxed) != 0; }
    // Phase fix = bit 0, swap = bit 1.
    void setVariant(int32_t v);

    int32_t bitCount() const { return bitCount_.load(std::memory_order_relaxed); }
    int32_t readsTotal() const { return readsTotal_.load(std::memory_order_relaxed); }
    int32_t errorsTotal() const { return errorsTotal_.load(std::memory_order_relaxed); }
    float readRate() const { return readRate_.load(std::memory_order_relaxed); }
    float errorRate() const { return errorRate_.load(std::memory_order_relaxed); }

    // Coefficients of the carrier low-pass for one speed (the decoder's own table holds them).
    struct LowPass {
        float a1 = 0.0f;
        float a2 = 0.0f;
        float a3 = 0.0f;
    };

private:
    struct Channel {
        float bandPass = 0.0f;
        float lowPass = 0.0f;
        // The carrier low-pass (two integrator states).
        float carrier1 = 0.0f;
        float carrier2 = 0.0f;
        float current = 0.0f;
        float previous = 0.0f;
        float previousSlope = 0.0f;
        float history[4] = {};
        float latestTime = 0.0f;
        float previousTime = 0.0f;
        int32_t polarity = 0;
        int32_t previousPolarity = 0;
        float latestValue = 0.0f;
        float previousValue = 0.0f;
        // The highest and lowest values since the latest extremum: the next extremum's value is its peak,
        // not the value a frame or two past it where the slope turns.
        float highest = 0.0f;
        float lowest = 0.0f;
        bool accepted = false;
        // Extrema accepted since the tracking was cleared, up to 2: the first one's half-cycle is not one.
        int32_t extremaSeen = 0;
        // Extrema accepted since the latest bridged gap in the signal (up to kGapExtrema), and whether the
        // next one is the first after it: its swing counts from the middle, as after a pause.
        int32_t sinceGap = kGapExtrema;
        bool afterGap = false;
        float amplitude = 0.0f;
        int32_t bit = 0;
        // The latest half-cycle showed the low or the high level (not the middle one, which only says that
        // the bit differs from the one before).
        bool definite = false;
        // The latest half-cycle had the steady length.
        bool steady = false;
        // The channel's latest bit is sure: a definite level came after its latest unsteady half-cycle.
        bool bitKnown = false;
        float lowThreshold = 0.0f;
        float highThreshold = 0.0f;
        float acceptLevel = 0.0f;
        // The mean swing between accepted extrema; gates extrema before the levels are calibrated.
        float swingEnvelope = 0.0f;
        // Calibration: 64-bit sums, so that no length of signal can overflow them.
        int64_t binSum[256] = {};
        int32_t binCount[256] = {};
        double periodSum = 0.0;
        double periodSquareSum = 0.0;
        std::atomic<int32_t> periodCount{0};
    };
    // Extrema of each channel after a bridged gap before the rate is measured again: the first may be
    // shifted by the signal's sudden return, the next two give a whole half-cycle after it.
    static constexpr int32_t kGapExtrema = 3;
    // The shortest silence taken for a gap: half a spoiled packet.
    static constexpr int32_t kShortestGap = 22;

    struct Levels {
        float high = 0.0f;
        float middle = 0.0f;
        float low = 0.0f;
    };

    // Front end (TimecodeDecoder.cpp).
    void prepareBlock(int16_t* frames, int32_t count) const;
    static void filter(Channel& ch, float x, float g, const LowPass& lp);
    void detectExtremum(Channel& ch);
    static void smooth(Channel& ch);
    // Follows the runs of digital silence in the input: a short one is bridged, a long one is the needle
    // leaving.
    void trackSilence(bool silent);
    void updateRate(bool anyExtremum);
    void updatePeriod(float c, bool anyExtremum);
    // The rate of the mean of the latest half-cycle lengths.
    float meanRate(bool newLength);
    void rebase();
    // Bits and calibration (TimecodeCalibration.cpp).
    void onExtrema();
    void decideBit(Channel& ch);
    // The calibration histogram's bin of an amplitude, -1 outside it.
    static int32_t amplitudeBin(float amplitude);
    void tryCalibration();
    bool findLevels(const Channel& ch, Levels& levels) const;
    void clearCalibration();
    void clearTracking();
    void forgetBits();
    void stepVariant();
    // Bit rings and position lookup (TimecodePosition.cpp).
    void pushBits();
    bool steadyHalfCycle(const Channel& ch);
    void restartRings();
    void startRings(int32_t direction);
    void takeBit(int32_t c);
    void lookUpPosition();
    bool deliverPosition(double* position, int32_t frame, double rateSum, double blockTravel,
                         int64_t& nearest) const;

    const std::array<float, kTimecodeWeightEntries>* weights_;
    const LowPass* lowPass_;
    std::unique_ptr<PositionCode> code_;
    std::atomic<int32_t> state_{WaitingForSignal};
    int32_t variant_ = 0;
    std::atomic<int32_t> swapped_{0};
    std::atomic<int32_t> phaseFixed_{0};
    int32_t frameCounter_ = 0;
    Channel ch_[2];
    float period_ = 0.0f;
    // The period before the current frame's update: what the next half-cycle should last.
    float periodBefore_ = 0.0f;
    float rate_ = 0.0f;
    // The rate the period gives, and whether the period stopped moving (it only does while no extremum
    // comes: then the next frame's computation would give it again).
    float periodRate_ = 0.0f;
    bool periodSettled_ = false;
    // The latest half-cycle lengths (the period at each extremum, one direction), newest last: the rate
    // comes from their mean, as a rate from each single length, jittered by noise, averages fast.
    static constexpr int32_t kPeriodHistory = 8;
    float periodHistory_[kPeriodHistory] = {};
    int32_t periodHistoryCount_ = 0;
    float periodHistorySign_ = 0.0f;
    // Frames of digital silence up to the current one (at most kNeedleOffFrames + 1). While a run is
    // bridged, and after it until both channels show whole half-cycles again, the rate from before the run
    // holds; sinceGapEnd_ counts the frames since the run ended.
    int32_t silentRun_ = 0;
    bool bridging_ = false;
    // The current silent run began the bridge (rather than coming while one held).
    bool gapOpensBridge_ = false;
    float bridgedRate_ = 0.0f;
    int32_t sinceGapEnd_ = 0;
    // The running sum of the per-frame rates (frames of the record travelled, negative backwards).
    double travel_ = 0.0;
    std::atomic<float> publishedRate_{0.0f};
    int32_t calibrationThreshold_ = 1000;
    bool tracking_ = false;
    bool reentry_ = true;
    TimecodeBitRing rings_[2];
    TimecodeFrameMarker marker_;
    // The direction the rings are filled in, 0 when they start over with the next steady half-cycle.
    int32_t ringDirection_ = 0;
    // Bits at the end of each ring whose sense is not known yet: they follow the last bit taken in, and are
    // all inverted at once if the next definite level shows that bit was wrong.
    int32_t unsure_[2] = {0, 0};
    // The length of a half-cycle in the steady signal (frames, 0 when unknown), and a new length that
    // half-cycles have kept to for a few in a row.
    float steadyHalf_ = 0.0f;
    // The channel of the latest extremum: the two take turns while the record moves one way.
    int32_t lastChannel_ = -1;
    float newHalf_ = 0.0f;
    int32_t newHalfCount_ = 0;
    // Channel-0 bits taken into the rings, ever, and whether one was taken in the current frame.
    int64_t bitsTaken_ = 0;
    bool tookBit_ = false;
    TimecodeJumpGuard guard_;
    // The latest place read and let through (code bits), the frame it was read in (counted over the
    // decoder's life) and the travel then; the lock stands until the next lookup or a restart of the rings.
    int32_t position_ = 0;
    int64_t positionFrame_ = 0;
    double positionTravel_ = 0.0;
    bool locked_ = false;
    int64_t framesSeen_ = 0;
    // The rings started over in the current block.
    bool brokenOff_ = false;
    // What the current wiring has shown since the latest calibration: positions read, and lookups made
    // (failures counted from the 50th bit on, as the statistics count them).
    int32_t wiringReads_ = 0;
    int32_t wiringLookups_ = 0;
    std::atomic<int32_t> bitCount_{0};
    std::atomic<int32_t> readsTotal_{0};
    std::atomic<int32_t> errorsTotal_{0};
    std::atomic<float> readRate_{0.0f};
    std::atomic<float> errorRate_{0.0f};
};
