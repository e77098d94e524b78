/*
 * Lists the control parameters as constant rows and turns them into live objects.
 * buildControlParameterTable walks the named rows, then the internal ones, creates a parameter
 * from each, gives it an owner and then offers it to the recorder's sink; the application's rows
 * are only exposed, not built here. Row order therefore decides both the registry's index order
 * and the order in which the sink sees parameters. The build is meant to run once, on an empty
 * registry.
 */
#include "engine/controls/ControlParameterTable.h"

#include "engine/controls/ControlId.h"

namespace {

constexpr ControlRecording No = ControlRecording::No;
constexpr ControlRecording Yes = ControlRecording::Yes;
constexpr ControlRecording Over = ControlRecording::Overridable;

// Columns are name, id, slots, maximum, default and recording. A default may be the middle of the
// range, as for Deck Tempo with 32768 of 65536, which tempoOfValue maps to ratio 1.0. Inserting or
// moving a recorded row, or changing whether a row is recorded, shifts the sequence that mix files
// rely on.
constexpr ControlParameterRow kNamed[] = {
    {"RUN-STOP", ControlRunStop, 0, 1, 0, No},
    {"X-Fader", ControlXFader, 0, 255, 128, Over},
    {"Master Volume", ControlMasterVolume, 0, 255, 191, No},
    {"Master Balance", ControlMasterBalance, 0, 255, 128, No},
    {"Monitor Volume", ControlMonitorVolume, 0, 255, 191, No},
    {"Master Limiter", ControlMasterLimiter, 0, 1, 1, No},
    {"Monitor Limiter", ControlMonitorLimiter, 0, 1, 1, No},
    {"Master Auto Gain", ControlMasterAutoGain, 0, 1, 0, No},
    {"Deck Focus Select", ControlDeckFocusSelect, 0, 1, 0, No},
    {"Monitor Output Mode", ControlMonitorOutputMode, 0, 1, 0, No},
    {"Monitor X-Fader", ControlMonitorXFader, 0, 255, 128, No},
    {"X-Fader Mode", ControlXFaderMode, 0, 1, 0, Yes},
    {"X-Fader Curve", ControlXFaderCurve, 0, 255, 0, Yes},
    {"Deck Tempo Range Mode", ControlDeckTempoRangeMode, 0, 2, 0, Yes},
    {"Deck Pitch/Scratch Sound", ControlDeckPitchScratchSound, 0, 1, 1, Yes},
    {"Master Tempo Lock", ControlMasterTempoLock, 0, 1, 1, No},
    {"Deck Start/Stop", ControlDeckStartStop, 2, 1, 0, Yes},
    {"Deck Pitch (old)", ControlDeckPitchOld, 2, 4096, 2048, No},
    {"Deck Tempo", ControlDeckTempo, 2, 65536, 32768, Yes},
    {"Deck Volume", ControlDeckVolume, 2, 255, 255, Over},
    {"Deck Gain", ControlDeckGain, 2, 255, 128, Over},
    {"Deck Gain Auto", ControlDeckGainAuto, 2, 1, 0, No},
    {"Deck Seek Position", ControlDeckSeekPosition, 2, 4096, 0, No},
    {"EQ Active", ControlEqActive, 2, 1, 1, Over},
    {"EQ Low", ControlEqLow, 2, 255, 128, Over},
    {"EQ Mid", ControlEqMid, 2, 255, 128, Over},
    {"EQ High", ControlEqHigh, 2, 255, 128, Over},
    {"EQ Low Kill", ControlEqLowKill, 2, 1, 0, Over},
    {"EQ Mid Kill", ControlEqMidKill, 2, 1, 0, Over},
    {"EQ High Kill", ControlEqHighKill, 2, 1, 0, Over},
    {"Filter Active", ControlFilterActive, 2, 1, 0, No},
    {"Filter Amount", ControlFilterAmount, 2, 255, 0, Over},
    {"Filter Notch Mode", ControlFilterNotchMode, 2, 1, 0, Over},
    {"Filter Low Cut", ControlFilterLowCut, 2, 255, 0, Over},
    {"Filter Width", ControlFilterWidth, 2, 255, 255, Over},
    {"Filter Resonance", ControlFilterResonance, 2, 255, 128, Over},
    {"Deck Punch In", ControlDeckPunchIn, 2, 2, 0, Over},
    {"Deck Mute", ControlDeckMute, 2, 1, 0, Over},
    {"Deck Skip Forward", ControlDeckSkipForward, 2, 1, 0, Yes},
    {"Deck Skip Backward", ControlDeckSkipBackward, 2, 1, 0, Yes},
    {"Deck Monitor Cue", ControlDeckMonitorCue, 2, 1, 0, No},
    {"Deck Cue Jump", ControlDeckCueJump, 2, 1, 0, No},
    {"Deck Cue Set", ControlDeckCueSet, 2, 1, 0, No},
    {"Deck Cue Loop", ControlDeckCueLoop, 2, 1, 0, Yes},
    {"Deck Cue Set Beat Loop", ControlDeckCueSetBeatLoop, 2, 1024, 0, No},
    {"Deck Reverse", ControlDeckReverse, 2, 1, 0, Yes},
    {"Deck Pitch Bend", ControlDeckPitchBend, 2, 255, 128, Yes},
    {"Deck Tempo Up/Down", ControlDeckTempoUpDown, 2, 255, 128, No},
    {"Deck PFL", ControlDeckPfl, 2, 1, 0, No},
    {"Deck Tempo Sync", ControlDeckTempoSync, 2, 2, 0, No},
    {"Deck Scratch On", ControlDeckScratchOn, 2, 2, 0, Yes},
    {"Deck Scratch", ControlDeckScratch, 2, 65536, 32768, Yes},
    {"Deck Wind", ControlDeckWind, 2, 255, 128, Yes},
    {"Deck Pitch Key Lock (old)", ControlDeckPitchKeyLockOld, 2, 1, 1, No},
    {"Deck Tempo Sync Set", ControlDeckTempoSyncSet, 2, 1, 0, No},
    {"Deck Tempo Sync Master", ControlDeckTempoSyncMaster, 2, 1, 0, No},
    {"Deck Time Stretch On", ControlDeckTimeStretchOn, 2, 1, 0, No},
    {"Deck Time Stretch", ControlDeckTimeStretch, 2, 65536, 32768, Yes},
    {"Deck Key", ControlDeckKey, 2, 65536, 32768, Yes},
    {"Deck Key Up/Down", ControlDeckKeyUpDown, 2, 255, 128, No},
    {"Deck Tempo Bend Up/Down", ControlDeckTempoBendUpDown, 2, 255, 128, No},
};

// The explicit size ties these rows to the internals array: an extra row does not compile, while a
// missing one would leave a zeroed row with a null name and id 0. The ids are not in numeric order
// and 1025 is unrecorded, so the sink gets 1024, 1028, 1029, 1030, 1026, 1027.
constexpr ControlParameterRow kInternal[kInternalControlParameterCount] = {
    {"", 1025, 2, -1, 0, No},  {"", 1024, 2, -1, 0, Yes}, {"", 1028, 2, -1, 0, Yes},
    {"", 1029, 2, -1, 0, Yes}, {"", 1030, 2, -1, 0, Yes}, {"", 1026, 5, -1, 0, Yes},
    {"", 1027, 5, -1, 0, Yes},
};

constexpr ControlParameterRow kApplication[] = {
    {"Preview Deck Start/Stop", ControlPreviewDeckStartStop, 0, 2, 0, No},
    {"Preview Deck Seek Position", ControlPreviewDeckSeekPosition, 0, 4096, 0, No},
    {"Deck Caldrix On", ControlDeckCaldrixOn, 2, 1, 1, No},
    {"Deck Monitor Input Signal", ControlDeckMonitorInputSignal, 2, 1, 0, No},
};

// An empty std::function throws when called, hence the test of sink. X-Fader reaches the sink with
// true, Deck Tempo with false, and Master Volume not at all.
void passRecorded(const ControlParameterRow& row, ControlParameter& parameter,
                  const RecordedParameterSink& sink) {
    if (sink && row.recording != ControlRecording::No)
        sink(parameter, row.recording == ControlRecording::Overridable);
}

} // namespace

std::span<const ControlParameterRow> namedControlParameterRows() {
    return kNamed;
}
std::span<const ControlParameterRow> internalControlParameterRows() {
    return kInternal;
}
std::span<const ControlParameterRow> applicationControlParameterRows() {
    return kApplication;
}

// The caller owns the result and has to hand it to an owner, either a registry or a unique_ptr.
ControlParameter* makeControlParameter(const ControlParameterRow& row) {
    return new ControlParameter(row.name, row.id, row.slots, row.maximum, row.defaultValue);
}

void buildControlParameterTable(ControlRegistry& registry, InternalControlParameters& internals,
                                const RecordedParameterSink& sink) {
    for (const ControlParameterRow& row : kNamed) {
        ControlParameter* parameter = makeControlParameter(row);
        // Ownership passes to the registry, but the object stays where it is on the heap, so the
        // raw pointer can still be used for the sink.
        registry.add(parameter);
        passRecorded(row, *parameter, sink);
    }
    for (int i = 0; i < kInternalControlParameterCount; ++i) {
        // These go to internals alone, so the registry cannot find them by id. Both owners must
        // outlive whatever pointers the sink keeps.
        internals[i].reset(makeControlParameter(kInternal[i]));
        passRecorded(kInternal[i], *internals[i], sink);
    }
}
