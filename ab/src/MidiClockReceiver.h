#pragma once
// Follows an external MIDI clock (24 clocks a quarter note, song position, start, stop, continue) and turns
// it into a TimeInfo for each audio block: the position at the block start shifted by the output latency, the
// tempo, and whether the transport plays. Searching until a clock comes within 3 % of the estimate, then
// locked; the position then follows its own prediction block by block and jumps to the clock only when the
// two part by more than a tenth of a quarter note, smaller differences bending the reported tempo instead.
//
// Threads: the audio device thread feeds the block's clock messages (beginBlock, then clock and the transport
// messages) and asks for the record once per block; setLatencyFrames and setSampleRate come from the thread
// that configures the device while no block runs. A plain object: no lock, no allocation.

#include "ab/src/TimeInfo.h"

#include <cstdint>

class MidiClockReceiver {
public:
    MidiClockReceiver() = default;
    virtual ~MidiClockReceiver() = default;

    virtual void setSampleRate(int rate);
    // clocks: the song position in clocks (a 0xF2 message's value x 6). While playing it also moves the
    // count.
    virtual void setSongPosition(int time, int clocks);
    // One 0xF8 message at sampleTime (engine frames), offset frames into its block, timeMs its arrival.
    virtual void clock(int sampleTime, int blockFrames, int offset, int timeMs);
    virtual void start(int sampleTime);
    virtual void stop();
    virtual void continuePlay();
    virtual void beginBlock(int sampleTime, int frames);
    // The record of the block begun last; call once per block, after the block's clocks.
    virtual const TimeInfo* getTimeInfo();

    // The output latency in frames, added to the reported position.
    void setLatencyFrames(int frames) { latencyFrames_ = frames; }
    bool isLocked() const { return locked_ != 0; }
    double tempoEstimate() const { return tempo_; }
    int clockCount() const { return clockCount_; }
    int songPosition() const { return songPosition_; }
    bool isPlaying() const { return playing_ != 0; }

private:
    void restartTransport();

    int32_t latencyFrames_ = 0;
    int32_t clockCount_ = 0;
    int32_t lastClockMs_ = -1; // -1: no clock with a time yet
    int32_t lastClockOffset_ = 0;
    int32_t locked_ = 0;
    int32_t missCount_ = 0;
    int32_t clockSeen_ = 0;
    int32_t blockFrames_ = 0;
    int32_t blockStart_ = 0;
    int32_t lockOffset_ = 0;
    int32_t playing_ = 0;
    int32_t changed_ = 0;
    int32_t songPosition_ = 0;
    double tempo_ = 120;
    double sampleRate_ = 44100;
    double blockStartPosition_ = 0;
    double runningPosition_ = 0;
    TimeInfo info_;
};
