/*
 * Replays a recorded mix block by block. step decodes events from readOffset_ up to the next block
 * marker, keeps the followed values current and, while applying, moves the control parameters and
 * the running values A and B. seek reaches its target by stepping without applying, since the
 * stream decodes only forwards. seek holds lock_ while it calls step, which takes it again, so the
 * lock must admit its own thread twice.
 */
#include "engine/controls/ControlParameter.h"
#include "engine/mixfile/MixRecorder.h"
#include "engine/mixfile/QxmEvents.h"
#include "gp/src/Common/ScopedLock.h"

// A raised engine flag counts as a live change. applyRecord raises the same flag, so it must be
// taken between applying steps, or playback's own write takes an overridable entry over.
void MixRecorder::takeOverLiveChanges() {
    for (RecordedParameter& entry : entries_) {
        if ((entry.flags & RecordedParameter::overridable) == 0) continue;
        if ((entry.parameter->flags(entry.slot) & ControlParameter::kEngineFlag) == 0) continue;
        entry.flags |= RecordedParameter::takenOver;
        anyOverride_ = true;
    }
}

// The followed values; the file decides the slot, and only decks A and B are followed.
void MixRecorder::follow(uint16_t id, uint8_t slot, int32_t value) {
    if (id == crossfaderId) {
        crossfader_ = value;
        return;
    }
    // Keeps the slot inside the two-element arrays.
    if (slot > 1) return;
    if (id == deckTrackId) deckTrack_[slot] = value;
    if (id == deckVolumeId) deckVolume_[slot] = value;
    if (id == deckPlayingId) deckPlaying_[slot] = value != 0;
}

void MixRecorder::applyRecord(uint16_t id, uint8_t slot, int32_t value) {
    RecordedParameter* entry = findEntry(id, slot);
    if (entry == nullptr || (entry->flags & RecordedParameter::takenOver) != 0) return;
    entry->parameter->setValue(slot, value);
    entry->parameter->raiseFlags(slot, ControlParameter::kEngineFlag | ControlParameter::kViewFlag);
}

bool MixRecorder::step(bool advance, bool apply, int32_t* a, int32_t* b) {
    ScopedLock hold(lock_);
    bool applying = apply && isPlaying();
    // Runs before the block's records: they raise the engine flag themselves, and an entry marked
    // here is already skipped in this block.
    if (applying) takeOverLiveChanges();
    if (position_ >= length_) {
        playing_.store(false, std::memory_order_release);
        return false;
    }
    // A local copy, so a look-ahead (advance false) leaves the next step to read the same block
    // again.
    size_t offset = readOffset_;
    QxmEvent event;
    while (readQxmEvent(events_.data(), events_.size(), offset, event)) {
        if (!event.isMarker) {
            follow(event.id, event.slot, event.value);
            if (applying) applyRecord(event.id, event.slot, event.value);
            continue;
        }
        if (applying) {
            valueA_ = applyQxmCode(event.codeA, event.dataA, valueA_);
            valueB_ = applyQxmCode(event.codeB, event.dataB, valueB_);
            if (a != nullptr) *a = valueA_;
            if (b != nullptr) *b = valueB_;
        }
        if (advance) {
            ++position_;
            readOffset_ = offset;
        }
        return true;
    }
    // The stream ended inside the block: the mix cannot go on.
    playing_.store(false, std::memory_order_release);
    return false;
}

void MixRecorder::rewind() {
    position_ = 0;
    readOffset_ = 0;
    // The replay rebuilds them; values of an earlier pass or an earlier mix must not leak into it.
    resetFollowedValues();
}

void MixRecorder::resetFollowedValues() {
    crossfader_ = -1;
    deckTrack_[0] = deckTrack_[1] = -1;
    deckVolume_[0] = deckVolume_[1] = -1;
    deckPlaying_[0] = deckPlaying_[1] = false;
}

void MixRecorder::seek(uint32_t block) {
    ScopedLock hold(lock_);
    // Also keeps length_ - 2 from wrapping below zero.
    if (length_ < 3) {
        position_ = 0;
        readOffset_ = 0;
        return;
    }
    block -= block % seekStep;
    if (block >= length_) block = length_ - 2;
    if (block < position_) rewind();
    while (position_ < block)
        if (!step(true, false, nullptr, nullptr)) break;
}
