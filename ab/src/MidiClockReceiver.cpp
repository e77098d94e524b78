/*
 * Estimates the tempo from the times between clock messages and predicts a song position for each
 * audio block from it. clock counts and measures; getTimeInfo compares the count with the
 * prediction, fills the record and moves the prediction on by the block's length. beginBlock must
 * come before the block's clocks, because it clears clockSeen_.
 */
#include "ab/src/MidiClockReceiver.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double minTempo = 30;
constexpr double maxTempo = 240;

double limitTempo(double tempo) {
    return std::clamp(tempo, minTempo, maxTempo);
}

} // namespace

void MidiClockReceiver::setSampleRate(int rate) {
    sampleRate_ = rate;
    info_.sampleRate = rate;
}

void MidiClockReceiver::setSongPosition(int, int clocks) {
    songPosition_ = clocks;
    if (playing_) clockCount_ = clocks;
}

// The stored song position is used once and then zeroed, so a second start without a new position
// begins at 0. Dropping the lock makes the tempo search begin again.
void MidiClockReceiver::restartTransport() {
    clockCount_ = songPosition_;
    songPosition_ = 0;
    locked_ = 0;
    playing_ = 1;
    changed_ = 1;
}

void MidiClockReceiver::start(int) {
    restartTransport();
}

void MidiClockReceiver::continuePlay() {
    restartTransport();
}

void MidiClockReceiver::stop() {
    playing_ = 0;
    changed_ = 1;
}

void MidiClockReceiver::beginBlock(int sampleTime, int frames) {
    blockStart_ = sampleTime;
    blockFrames_ = frames;
    clockSeen_ = 0;
}

void MidiClockReceiver::clock(int sampleTime, int, int offset, int timeMs) {
    clockSeen_ = 1;
    if (sampleTime == 0) {
        lastClockOffset_ = offset;
        return;
    }
    ++clockCount_;
    lastClockOffset_ = offset;
    // The clock still counts, but a zero interval would divide by zero below.
    if (timeMs == lastClockMs_) return;
    // The first clock has nothing to measure an interval against: it only gives the time.
    if (lastClockMs_ == -1) {
        lastClockMs_ = timeMs;
        return;
    }
    // A clock 21 ms after the last gives 60000 / (24 * 21), about 119.05 quarters a minute.
    const double instant = 60000.0 / (24.0 * (static_cast<double>(timeMs) - lastClockMs_));
    lastClockMs_ = timeMs;
    const double r = instant / tempo_;
    if (locked_) {
        missCount_ = (r > 1.1 || r < 0.9) ? missCount_ + 1 : 0;
        // The eleventh miss in a row ends the lock; one fitting clock resets the count. With tempo
        // 0, the next measured interval becomes the estimate unsmoothed.
        if (missCount_ > 10) {
            tempo_ = 0;
            runningPosition_ = blockStartPosition_ = 0;
            missCount_ = 0;
            locked_ = 0;
            return;
        }
        tempo_ = limitTempo(0.99 * tempo_ + 0.01 * instant);
        return;
    }
    if (r >= 0.97 && r <= 1.03 && offset != 0) {
        blockStartPosition_ = runningPosition_ = 0;
        lockOffset_ = offset;
        locked_ = 1;
        tempo_ = limitTempo(0.99 * tempo_ + 0.01 * instant);
        return;
    }
    tempo_ = tempo_ == 0 ? instant : 0.7 * tempo_ + 0.3 * instant;
}

const TimeInfo* MidiClockReceiver::getTimeInfo() {
    info_.samplePos = blockStart_;
    if (!locked_) {
        info_.flags = 0;
        return &info_;
    }
    const double framesPerQuarter = sampleRate_ * 60.0 / tempo_;
    const double framesPerClock = framesPerQuarter / 24.0;
    double position;
    double tempo = tempo_;
    if (clockSeen_) {
        // Takes the count back to the block start: at tempo 120 and 44100 Hz a clock lasts 918.75
        // frames, so count 48 at offset 459 gives about 47.5 / 24 = 1.98 quarters.
        const double atClock = (clockCount_ - lastClockOffset_ / framesPerClock) / 24.0;
        const double reference =
            runningPosition_ != 0 ? runningPosition_ : (clockCount_ - lockOffset_ / framesPerClock) / 24.0;
        const double difference = atClock - reference;
        if (std::fabs(difference) > 0.1) {
            position = atClock;
        } else {
            position = reference;
            // A clock 0.05 quarters ahead raises the reported tempo by about 1.1 %, while tempo_
            // itself stays.
            if (std::fabs(difference) >= 0.01 && lastClockOffset_ != 0)
                tempo = tempo_ * (1.0 + 0.2222 * difference);
        }
    } else {
        // Without clocks the prediction runs on alone until it is more than two quarters past the
        // count.
        if (runningPosition_ > clockCount_ / 24.0 + 2.0) {
            locked_ = 0;
            info_.flags = 0;
            info_.ppqPos = runningPosition_;
            return &info_;
        }
        position = runningPosition_;
    }
    info_.tempo = tempo;
    const double framesPerQuarterNow = sampleRate_ * 60.0 / tempo;
    info_.ppqPos = position + latencyFrames_ / framesPerQuarterNow;
    // The latency is left out here; adding it would pile it up block after block.
    runningPosition_ = position + blockFrames_ / framesPerQuarterNow;
    blockStartPosition_ = position;
    info_.flags = TimeInfoPpqValid | TimeInfoTempoValid;
    if (playing_) info_.flags |= TimeInfoPlaying;
    if (changed_) {
        info_.flags |= TimeInfoChanged;
        changed_ = 0;
    }
    return &info_;
}
