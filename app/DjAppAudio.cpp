// The turntable decks' real-time block: the timecode of each Platterbox input recorded into the deck's ring,
// decoded chunk by chunk into the deck's speed and position, the deck's controls applied, and the deck's
// audio rendered back over the channel's buffers. Runs on the two Platterbox workers, one block at a time
// under the audio lock; nothing here allocates, logs or waits for anything but that lock.

#include "app/DjApp.h"

#include "engine/controls/ControlId.h"
#include "engine/sources/BlockStream.h"
#include "engine/turntable/RealtimeConsole.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t chunkFrames = MixEngine::blockFrames;
constexpr double recordRate = 44100.0;
constexpr float toSample = 32767.0f;
constexpr float fromSample = 1.0f / 32768.0f;
constexpr int32_t scratchCentre = 32768;
constexpr int32_t scratchMaximum = 65536;
constexpr int32_t tempoCentre = 32768;
constexpr int32_t tempoMaximum = 65536;
constexpr int32_t seekSteps = 4096;
constexpr int32_t steadyLimit = 3000;
constexpr int32_t steadyEnough = 10;
// Digital silence longer than this (frames) means the needle left the record; up to five spoiled USB
// packets in a row are shorter, and the decoder carries the record's speed across them.
constexpr int32_t needleOffFrames = TimecodeDecoder::kNeedleOffFrames;
constexpr uint32_t allLanes = 0xFF;
constexpr int8_t leftPan = static_cast<int8_t>(0x80);
constexpr int8_t rightPan = 0x7F;
// Record lengths of the fixed stripe scales ("33 RPM Record", "45 RPM Record").
constexpr float record33Seconds = 900.0f;
constexpr float record45Seconds = 720.0f;

constexpr uint16_t engineFlag = ControlParameter::kEngineFlag;

bool isChanged(const ControlParameter* parameter, int32_t deck) {
    return parameter && (parameter->flags(deck) & engineFlag) != 0;
}

void clearChange(ControlParameter* parameter, int32_t deck) {
    if (parameter) parameter->clearFlags(deck, engineFlag);
}

int32_t valueOf(const ControlParameter* parameter, int32_t deck) {
    return parameter ? parameter->value(deck) : 0;
}

// A value set for the recorder, the views and the engine.
void setControl(ControlParameter* parameter, int32_t deck, int32_t value) {
    if (!parameter) return;
    parameter->setValue(deck, value);
    parameter->raiseFlags(deck, ControlParameter::kAllFlags);
}

// Scales a block by a gain that runs from `from` to `to` over its frames.
void rampGain(AudioBlock& block, float from, float to) {
    if (!block.data) return;
    const float step = (to - from) / static_cast<float>(block.frames);
    for (uint32_t i = 0; i < block.frames; ++i)
        block.data[i] *= from + step * static_cast<float>(i + 1);
}

int16_t toInt16(float sample) {
    // The Platterbox delivers at most full scale; anything beyond it is held there rather than wrapped.
    float scaled = std::clamp(sample * toSample, -32768.0f, 32767.0f);
    return static_cast<int16_t>(scaled);
}

} // namespace

TimecodeMode timecodeModeOfState(int32_t decoderState) {
    switch (decoderState) {
    case TimecodeDecoder::WaitingForSignal:
        return TimecodeWaiting;
    case TimecodeDecoder::Calibrating:
    case TimecodeDecoder::Verifying:
        return TimecodeCalibrating;
    case TimecodeDecoder::Tracking:
        return TimecodeTracking;
    default:
        return TimecodeStopped;
    }
}

double keyCorrectionStep(double product, double previous) {
    double k = product <= 0.5 ? 1.5 : std::clamp(0.6 * previous + 0.4 / product, 0.5, 1.5);
    return std::trunc(100.0 * k + 0.5) / 100.0;
}

int32_t scratchValueOfSpeed(double speed) {
    double value = std::trunc(speed * 0.0625 * 32768.0 + scratchCentre);
    return static_cast<int32_t>(std::clamp(value, 0.0, static_cast<double>(scratchMaximum)));
}

float DjApp::playTimeMs(int32_t deck) const {
    if (deck != 0 && deck != 1) return 0.0f;
    return deckAudio_[deck].playTimeMs.load(std::memory_order_relaxed);
}

void DjApp::clearPlayTime(int32_t deck) {
    if (deck == 0 || deck == 1) deckAudio_[deck].playTimeMs.store(0.0f, std::memory_order_relaxed);
}

void DjApp::processAudio(float* const* inputs, float* const* outputs, uint32_t inCount, uint32_t outCount,
                         uint32_t frames, int32_t deck) {
    if ((deck != 0 && deck != 1) || !audioLock_.isCreated()) {
        for (uint32_t c = 0; c < outCount; ++c)
            if (outputs[c]) std::fill(outputs[c], outputs[c] + frames, 0.0f);
        return;
    }
    audioLock_.enter();
    BlockStream& stream = blockStream();
    const int32_t rate = stream.sampleRate();
    const uint32_t blocks =
        std::min<uint32_t>(frames / chunkFrames, static_cast<uint32_t>(stream.blocksPerLane()));
    const int32_t single = singleInputDeck();
    const bool monitor = valueOf(deckControls_[MonitorInput], deck) != 0;
    const bool carry = inCount != outCount || single != -1;
    DeckPlayer& player = engineCore().deck(deck);
    DeckAudioState& state = deckAudio_[deck];

    if (outCount > 0) {
        stream.reset();
        uint64_t ms = sampleClock_.load(std::memory_order_relaxed) * 1000 / static_cast<uint64_t>(rate);
        blockClockMs_.store(static_cast<int32_t>(static_cast<uint32_t>(ms)), std::memory_order_relaxed);
        player.setClockAnchor(static_cast<uint32_t>(clockMs(true)));
    }
    if (inCount == 2) recordInput(inputs, blocks, single, deck);
    if (outCount == 0) {
        audioLock_.leave();
        return;
    }

    // One frame of catch-up a call when another channel's thread fills this ring.
    int32_t firstLength = chunkFrames;
    if (carry) {
        if (state.inputFill > static_cast<int32_t>(frames))
            firstLength = chunkFrames + 1;
        else if (state.inputFill < static_cast<int32_t>(frames))
            firstLength = chunkFrames - 1;
    }
    int32_t consumed = 0;
    for (uint32_t b = 0; b < blocks; ++b) {
        const int32_t length = std::min(b == 0 ? firstLength : chunkFrames, state.inputFill);
        if (length <= 0) {
            const char mark[2] = {static_cast<char>('A' + deck), '!'};
            realtimeConsole::put(realtimeConsole::Stream::Out, mark, sizeof mark);
        } else if (monitor) {
            const int32_t n = std::min(length, chunkFrames);
            const int16_t* from = state.inputRing + 2 * consumed;
            float* left = outputs[0] ? outputs[0] + b * chunkFrames : nullptr;
            float* right = outCount > 1 && outputs[1] ? outputs[1] + b * chunkFrames : nullptr;
            for (int32_t i = 0; i < chunkFrames; ++i) {
                if (left) left[i] = i < n ? from[2 * i] * fromSample : 0.0f;
                if (right) right[i] = i < n ? from[2 * i + 1] * fromSample : 0.0f;
            }
        } else if (state.timecodeMode.load(std::memory_order_relaxed) != TimecodeOff) {
            followRecord(state, deck, consumed, length);
        }
        updateDeckFromControls(stream, static_cast<int32_t>(b), deck);
        const int32_t used = std::max(length, 0);
        state.inputFill -= used;
        consumed += used;
        sampleClock_.fetch_add(chunkFrames, std::memory_order_relaxed);
    }
    if (carry && state.inputFill > 0)
        std::memmove(state.inputRing, state.inputRing + 2 * consumed,
                     static_cast<size_t>(state.inputFill) * 2 * sizeof(int16_t));
    else
        state.inputFill = 0;

    player.advanceClockAnchor(static_cast<float>(blocks) * stream.msPerBlock());

    if (!monitor) {
        AudioBlock a;
        AudioBlock b;
        if (outputs[0]) a.wrap(outputs[0], frames, static_cast<uint32_t>(rate));
        if (outCount > 1 && outputs[1]) b.wrap(outputs[1], frames, static_cast<uint32_t>(rate));
        if (a.data && b.data)
            stream.mixIntoPair(static_cast<uint16_t>(blocks), a, b, allLanes);
        else if (a.data)
            stream.mixInto(static_cast<uint16_t>(blocks), a, allLanes);
        a.detach();
        b.detach();
    }
    audioLock_.leave();
}

void DjApp::recordInput(const float* const* inputs, uint32_t blocks, int32_t single, int32_t deck) {
    if (!inputs[0] || !inputs[1]) return;
    DeckAudioState* rings[2] = {};
    int32_t ringCount = 0;
    if (single == -1)
        rings[ringCount++] = &deckAudio_[deck];
    else if (single == deck) {
        // "Single Turntable Mode": one record steers both decks.
        rings[ringCount++] = &deckAudio_[0];
        rings[ringCount++] = &deckAudio_[1];
    }
    for (int32_t r = 0; r < ringCount; ++r) {
        DeckAudioState& ring = *rings[r];
        for (uint32_t b = 0; b < blocks; ++b) {
            const int32_t room = DeckAudioState::ringFrames - ring.inputFill;
            const int32_t n = std::min(room, chunkFrames);
            const float* left = inputs[0] + b * chunkFrames;
            const float* right = inputs[1] + b * chunkFrames;
            int16_t* to = ring.inputRing + 2 * ring.inputFill;
            for (int32_t i = 0; i < n; ++i) {
                to[2 * i] = toInt16(left[i]);
                to[2 * i + 1] = toInt16(right[i]);
            }
            ring.inputFill += n;
        }
    }
}

void DjApp::followRecord(DeckAudioState& state, int32_t deck, int32_t consumed, int32_t length) {
    TimecodeDecoder& decoder = decoders_[deck];
    int16_t* frames = state.inputRing + 2 * consumed;
    // A needle off the record gives digital silence; where it lands again is for the decoder to say.
    int32_t silent = state.silentFrames;
    for (int32_t i = 0; i < length; ++i)
        silent = frames[2 * i] == 0 && frames[2 * i + 1] == 0 ? std::min(silent + 1, needleOffFrames + 1) : 0;
    state.silentFrames = silent;
    if (silent > needleOffFrames) {
        state.placeKnown = false;
        state.needleOff = true;
    }

    double position = -1.0;
    double speed = 0.0;
    decoder.process(frames, length, &position, &speed);

    double average = 0.99 * state.averageSpeed.load(std::memory_order_relaxed) + 0.01 * speed;
    state.averageSpeed.store(average, std::memory_order_relaxed);
    int32_t steadyCount = state.steadyCount.load(std::memory_order_relaxed);
    if (0.99 * average < speed && speed < 1.01 * average) {
        state.steadyCount.store(std::min(steadyCount + 1, steadyLimit), std::memory_order_relaxed);
        double steady = 0.995 * state.steadySpeed.load(std::memory_order_relaxed) + 0.005 * speed;
        state.steadySpeed.store(steady, std::memory_order_relaxed);
    } else if (steadyCount > 0) {
        state.steadyCount.store(steadyCount - 1, std::memory_order_relaxed);
    } else {
        state.steadySpeed.store(speed, std::memory_order_relaxed);
    }

    const int32_t decoderState = decoder.state();
    state.timecodeMode.store(timecodeModeOfState(decoderState), std::memory_order_relaxed);
    if (decoderState != TimecodeDecoder::Tracking) return;

    DeckPlayer& player = engineCore().deck(deck);
    const int32_t deckFrames = player.msToFrames(player.positionMs(false, 0));
    // The record counts its place in frames at 44.1 kHz, the deck in frames of the track's own rate: a
    // second of record is a second of track, whatever the rate it was recorded at.
    const int32_t trackRate = player.sampleRate();
    const double trackFramesPerRecordFrame = trackRate > 0 ? trackRate / recordRate : 1.0;
    const bool wasKnown = state.placeKnown;
    if (position >= 0.0) {
        state.positionSeen.store(true, std::memory_order_relaxed);
        state.placeKnown = true;
        state.needleOff = false;
        const double leadIn = static_cast<double>(leadInTime.load(std::memory_order_relaxed));
        state.timecodeFrame = position - leadIn * recordRate;
    } else if (state.placeKnown) {
        // Kept in frames with their fraction: truncating each chunk's sum lost up to a frame a chunk
        // backwards, where the decoder reads no places to put it right.
        state.timecodeFrame += state.lastSpeed * chunkFrames;
    }
    state.lastSpeed = speed;
    if (!state.placeKnown) {
        // The deck stands silent rather than play a place the record did not give.
        setControl(deckControls_[Scratch], deck, scratchValueOfSpeed(0.0));
        return;
    }
    double s = speed;
    int32_t p = 0;
    double place = 0.0;
    if (state.timecodeFrame < 0.0) {
        s = 0.0;
        state.leadInRemaining.store(static_cast<float>(state.timecodeFrame * (-1.0 / recordRate)),
                                    std::memory_order_relaxed);
        state.trackFrame.store(0, std::memory_order_relaxed);
    } else {
        state.leadInRemaining.store(0.0f, std::memory_order_relaxed);
        state.trackFrame.store(static_cast<int32_t>(state.timecodeFrame), std::memory_order_relaxed);
        place = state.timecodeFrame * trackFramesPerRecordFrame;
        p = static_cast<int32_t>(place);
    }
    // The error and its correction in record frames, so that a track follows as closely, and as calmly,
    // whatever its rate.
    const double diff = (place - deckFrames) / trackFramesPerRecordFrame;
    if (std::fabs(diff) > timecodeMaxError.load(std::memory_order_relaxed)) {
        // The needle landed: nothing of the deck's old place is heard on the way to the new one.
        if (!wasKnown)
            player.landAtMs(player.framesToMs(p));
        else
            player.seekMs(player.framesToMs(p));
        // The deck may not hold the new place: the timer reads it now rather than at its next pass.
        engineCore().wakeReadAhead();
    } else if (timecodeErrorAdjust.load(std::memory_order_relaxed) && std::fabs(s) > 0.3) {
        double correction = diff / static_cast<double>(chunkFrames) * 0.03;
        if (std::fabs(correction) > 0.0001) s += correction;
    }
    setControl(deckControls_[Scratch], deck, scratchValueOfSpeed(s));
}

void DjApp::updateDeckFromControls(BlockStream& stream, int32_t chunkIndex, int32_t deck) {
    DeckPlayer& player = engineCore().deck(deck);
    DeckAudioState& state = deckAudio_[deck == 1 ? 1 : 0];
    TimecodeDecoder& decoder = decoders_[deck == 1 ? 1 : 0];
    ControlParameter* const* c = deckControls_;
    const float msPerBlock = stream.msPerBlock();
    const double r = player.tempoRange();

    // 1. Play time: the record moves forward, or the deck plays on its own.
    if (valueOf(c[Scratch], deck) > scratchCentre || valueOf(c[StartStop], deck) != 0)
        state.playTimeMs.store(state.playTimeMs.load(std::memory_order_relaxed) + msPerBlock,
                               std::memory_order_relaxed);

    // 2. The record takes over: the deck's own play stops.
    if (isChanged(c[CaldrixOn], deck) && valueOf(c[CaldrixOn], deck) != 0) setControl(c[StartStop], deck, 0);

    // 3. A start hands a record-steered deck over to its own play at the turntable's steady speed.
    if (isChanged(c[StartStop], deck) && valueOf(c[StartStop], deck) != 0) {
        if (valueOf(c[CaldrixOn], deck) != 0) {
            double s = state.steadyCount.load(std::memory_order_relaxed) > steadyEnough
                           ? state.steadySpeed.load(std::memory_order_relaxed)
                           : 1.0;
            if (s < 1.0 - r || s > 1.0 + r) s = 1.0;
            setControl(c[CaldrixOn], deck, 0);
            double tempo = std::round(tempoMaximum * (s - (1.0 - r)) / (2.0 * r));
            setControl(c[Tempo], deck, static_cast<int32_t>(std::clamp(tempo, 0.0, double(tempoMaximum))));
        } else if (resetPitchOnPause.load(std::memory_order_relaxed)) {
            setControl(c[Tempo], deck, tempoCentre);
        }
    }

    // 4. Start and stop.
    if (isChanged(c[StartStop], deck)) {
        if (valueOf(c[StartStop], deck) != 0)
            player.play();
        else
            player.pause();
        clearChange(c[StartStop], deck);
    }

    // 5. Vinyl control on and off.
    if (isChanged(c[CaldrixOn], deck)) {
        state.needleOff = false;
        if (valueOf(c[CaldrixOn], deck) != 0) {
            decoder.restart();
            state.placeKnown = false;
            state.timecodeMode.store(TimecodeWaiting, std::memory_order_relaxed);
            setControl(c[ScratchOn], deck, 2);
            setControl(c[Tempo], deck, tempoCentre);
        } else {
            decoder.stop();
            state.timecodeMode.store(TimecodeOff, std::memory_order_relaxed);
            setControl(c[ScratchOn], deck, 0);
        }
        clearChange(c[CaldrixOn], deck);
    }
    const bool vinyl = state.timecodeMode.load(std::memory_order_relaxed) != TimecodeOff;

    // 6. The seek bar: a request from it, else the position it shows.
    float length = player.lengthSeconds();
    float leadIn = 0.0f;
    const uint32_t stripe = stripeMode.load(std::memory_order_relaxed);
    if (stripe == 0 || stripe == 1) {
        length = stripe == 0 ? record33Seconds : record45Seconds;
        leadIn = static_cast<float>(leadInTime.load(std::memory_order_relaxed));
    }
    if (ControlParameter* seek = c[SeekPosition]) {
        if (isChanged(seek, deck)) {
            if (!vinyl) {
                float t = static_cast<float>(seek->value(deck)) * length / seekSteps;
                if (leadIn > t) {
                    state.leadInRemaining.store(leadIn - t, std::memory_order_relaxed);
                    player.setScrubPosition(0.0f);
                } else {
                    state.leadInRemaining.store(0.0f, std::memory_order_relaxed);
                    player.setScrubPosition(t - leadIn);
                }
            }
            clearChange(seek, deck);
        } else {
            double shown = 0.0;
            if (length > leadIn) {
                const double trackFrame = state.trackFrame.load(std::memory_order_relaxed);
                if (vinyl && leadIn == 0.0f) {
                    shown = seekSteps * trackFrame / (recordRate * length);
                } else if (vinyl) {
                    double remaining = state.leadInRemaining.load(std::memory_order_relaxed);
                    shown =
                        seekSteps * (trackFrame + (leadIn - remaining) * recordRate) / (recordRate * length);
                } else {
                    state.leadInRemaining.store(0.0f, std::memory_order_relaxed);
                    shown = seekSteps * (player.positionSeconds() + leadIn) / length;
                }
            }
            seek->setValue(deck, std::min(static_cast<int32_t>(shown), seekSteps));
            seek->clearFlags(deck, engineFlag);
            seek->raiseFlags(deck, ControlParameter::kViewFlag);
        }
    }

    // 7. Tempo, and the key that time stretching keeps.
    if (isChanged(c[TimeStretchOn], deck)) {
        player.setTimeStretchOn(valueOf(c[TimeStretchOn], deck) != 0);
        clearChange(c[TimeStretchOn], deck);
    }
    const double tempoRatio = (1.0 - r) + valueOf(c[Tempo], deck) * 2.0 * r / tempoMaximum;
    if (valueOf(c[TimeStretchOn], deck) == 0) {
        state.keyCorrection = 1.0;
        if (isChanged(c[Tempo], deck)) {
            player.setTempoRatio(static_cast<float>(tempoRatio));
            clearChange(c[Tempo], deck);
        }
    } else {
        // The tempo's change stays pending, so the plain ratio returns as soon as stretching goes off.
        double speed =
            valueOf(c[ScratchOn], deck) == 2 ? (valueOf(c[Scratch], deck) - scratchCentre) / 2048.0 : 1.0;
        double k = keyCorrectionStep(std::fabs(speed * tempoRatio), state.keyCorrection);
        player.setKeyRatio(static_cast<float>(k));
        state.keyCorrection = k;
        player.setTempoRatio(static_cast<float>(k * tempoRatio));
    }

    // 8. Scratch mode: a record-steered deck always follows the record's speed.
    if (isChanged(c[ScratchOn], deck)) {
        if (vinyl && c[ScratchOn]) c[ScratchOn]->setValue(deck, 2);
        player.setScratchMode(valueOf(c[ScratchOn], deck));
        clearChange(c[ScratchOn], deck);
    }

    // 9. The scratch value is a step from the centre; the control goes back there without a new change.
    if (isChanged(c[Scratch], deck)) {
        player.setScratchValue(valueOf(c[Scratch], deck) - scratchCentre);
        c[Scratch]->setValue(deck, scratchCentre);
        clearChange(c[Scratch], deck);
    }

    // 10. The scratch sound, for both turntable decks at once.
    if (isChanged(c[PitchScratchSound], 0)) {
        bool on = valueOf(c[PitchScratchSound], 0) != 0;
        engineCore().deck(0).setScratchSound(on);
        engineCore().deck(1).setScratchSound(on);
        clearChange(c[PitchScratchSound], 0);
    }

    // 11. The chunk's audio, into two lanes of the block stream.
    const uint16_t chunk = static_cast<uint16_t>(chunkIndex);
    const uint16_t leftLane = stream.store(chunk, 1);
    const uint16_t rightLane = leftLane == BlockStream::noLane ? BlockStream::noLane : stream.store(chunk, 1);
    if (rightLane == BlockStream::noLane) return;
    AudioBlock& left = stream.block(leftLane, chunk);
    AudioBlock& right = stream.block(rightLane, chunk);
    left.pan = leftPan;
    right.pan = rightPan;
    left.weight = right.weight = AudioBlock::unityWeight;
    player.render(left, right);
    // A deck left standing by the needle would fade out of its last sample for some 35 ms (a stopped
    // stream falls by 0.995 a frame); it falls silent within the chunk instead, and comes back the same
    // way once the record gives its place again.
    const float needleGain = state.needleOff ? 0.0f : 1.0f;
    if (needleGain != 1.0f || state.needleGain != 1.0f) {
        rampGain(left, state.needleGain, needleGain);
        rampGain(right, state.needleGain, needleGain);
        state.needleGain = needleGain;
    }

    // 12. Automatic gain, smoothed from chunk to chunk.
    const uint32_t gainMode = autoGainMode.load(std::memory_order_relaxed);
    if (gainMode != 0) {
        float target = 0.0f;
        if (!engineCore().isLoading(deck)) {
            target = engineCore().autoGainFactor(deck, gainMode == 2);
            if (gainMode == 2) target *= 0.9f;
        }
        state.autoGain = (target + state.autoGain) / 2.0f;
        left.applyGain(state.autoGain);
        right.applyGain(state.autoGain);
    }
}
