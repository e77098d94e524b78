/*
 * Holds the state of one mix: the list of recorded parameters, the texts, the playing flag and the
 * marks that say which parameters a live control has taken over. The engine fills the list first;
 * setPlaying then starts with fresh marks, and setOverride adds or removes them during playback.
 * What GUI and audio threads share is read and written under one lock, except the playing flag,
 * which is atomic so that it can also be read without it.
 */
#include "engine/mixfile/MixRecorder.h"

#include "engine/controls/ControlParameter.h"
#include "engine/mixfile/QxmFormat.h"
#include "gp/src/Common/ScopedLock.h"

MixRecorder::MixRecorder() {
    // Must come first, because clear already takes the lock.
    createLock();
    clear(true);
}

MixRecorder::~MixRecorder() {
    lock_.destroy();
}

bool MixRecorder::createLock() {
    // A driver on an audio thread may wait for it: lend it the waiter's priority.
    return lock_.create(LockProtocol::PriorityInheritance);
}

void MixRecorder::addRecordedParameter(ControlParameter* parameter, bool overridable) {
    if (parameter == nullptr) return;
    // A parameter without slots still gets one entry, for slot 0; one with three gets entries 0, 1
    // and 2. Adding entries can move the list in memory, so pointers from recorded() do not
    // survive a later call.
    int32_t slots = parameter->slots() > 0 ? parameter->slots() : 1;
    for (int32_t slot = 0; slot < slots && ControlParameter::validSlot(slot); ++slot) {
        RecordedParameter entry;
        entry.slot = static_cast<uint8_t>(slot);
        entry.parameter = parameter;
        entry.flags = overridable ? RecordedParameter::overridable : 0;
        entries_.push_back(entry);
    }
}

const RecordedParameter* MixRecorder::recorded(int32_t index) const {
    if (index < 0 || index >= recordedCount()) return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

void MixRecorder::clear(bool alsoTexts) {
    ScopedLock hold(lock_);
    position_ = 0;
    length_ = 0;
    readOffset_ = 0;
    // Swapping with an empty vector gives the memory back, which a plain clear() of the vector
    // need not do.
    std::vector<uint8_t>().swap(events_);
    playing_.store(false, std::memory_order_release);
    location_.reset();
    if (!alsoTexts) return;
    title_.reset();
    comment_.reset();
}

std::string MixRecorder::title() const {
    return title_.value_or("untitled");
}

std::string MixRecorder::location() const {
    return location_.value_or("");
}

std::string MixRecorder::comment() const {
    return comment_.value_or("");
}

// Null and "" differ: after null, title() answers "untitled", while "" is kept as an empty title.
void MixRecorder::setTitle(const char* text) {
    if (text == nullptr)
        title_.reset();
    else
        title_ = text;
}

void MixRecorder::setLocation(const char* text) {
    if (text == nullptr)
        location_.reset();
    else
        location_ = text;
}

void MixRecorder::setComment(const char* text) {
    if (text == nullptr)
        comment_.reset();
    else
        comment_ = text;
}

double MixRecorder::lengthSeconds() const {
    // The cast comes first so that the whole product is computed in floating point: 11025 blocks ×
    // 128 / 44100 is exactly 32 seconds.
    return static_cast<double>(length_) * qxmFramesPerBlock / qxmSampleRate;
}

void MixRecorder::setPlaying(bool on) {
    ScopedLock hold(lock_);
    // setOverrides takes the lock again on the same thread, so the lock has to be re-entrant. The
    // marks are reset before the flag tells other threads that playback runs.
    if (on) setOverrides(false);
    playing_.store(on, std::memory_order_release);
}

bool MixRecorder::setOverride(int32_t parameterId, int32_t slot, bool on) {
    ScopedLock hold(lock_);
    // Tested under the lock, so setPlaying or clear cannot change the state between this test and
    // the mark.
    if (!isPlaying()) return false;
    RecordedParameter* entry = findEntry(parameterId, slot);
    if (entry == nullptr) return false;
    bool previous = (entry->flags & RecordedParameter::takenOver) != 0;
    if (on) {
        entry->flags |= RecordedParameter::takenOver;
        anyOverride_ = true;
    } else {
        entry->flags &= static_cast<uint16_t>(~RecordedParameter::takenOver);
    }
    return previous;
}

void MixRecorder::setOverrides(bool on) {
    ScopedLock hold(lock_);
    for (RecordedParameter& entry : entries_) {
        if ((entry.flags & RecordedParameter::overridable) == 0) continue;
        if (on)
            entry.flags |= RecordedParameter::takenOver;
        else
            entry.flags &= static_cast<uint16_t>(~RecordedParameter::takenOver);
    }
    anyOverride_ = on;
}

bool MixRecorder::anyOverride() const {
    ScopedLock hold(lock_);
    return anyOverride_;
}

// Call with the lock held while other threads run. The entries have no null parameter, since
// addRecordedParameter turns those away.
RecordedParameter* MixRecorder::findEntry(int32_t parameterId, int32_t slot) {
    for (RecordedParameter& entry : entries_)
        if (entry.slot == slot && entry.parameter->id() == parameterId) return &entry;
    return nullptr;
}

uint32_t MixRecorder::position() const {
    ScopedLock hold(lock_);
    return position_;
}

int32_t MixRecorder::crossfader() const {
    ScopedLock hold(lock_);
    return crossfader_;
}

int32_t MixRecorder::deckTrack(int deck) const {
    ScopedLock hold(lock_);
    // -1 answers an unknown deck and is also the starting value, so a caller cannot tell the two
    // apart.
    return deck == 0 || deck == 1 ? deckTrack_[deck] : -1;
}

int32_t MixRecorder::deckVolume(int deck) const {
    ScopedLock hold(lock_);
    return deck == 0 || deck == 1 ? deckVolume_[deck] : -1;
}

bool MixRecorder::deckPlaying(int deck) const {
    ScopedLock hold(lock_);
    return (deck == 0 || deck == 1) && deckPlaying_[deck];
}

int32_t MixRecorder::valueA() const {
    ScopedLock hold(lock_);
    return valueA_;
}

int32_t MixRecorder::valueB() const {
    ScopedLock hold(lock_);
    return valueB_;
}
