/*
 * Holds the deck's cue points and loops and turns the play, pause, scratch and wind controls into
 * state for the render. Slot records are read and written under cueLock_, while what a real-time
 * thread needs goes out through atomics: the load point as one position, the active loop as fields
 * framed by a version count. Jumps copy the cue out first and then leave a target through seekMs,
 * so no lock is held during the seek. Play and scratch changes also tell the scratch filter to
 * switch or resynchronise.
 */
#include "engine/deck/DeckPlayer.h"

#include <algorithm>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

bool validSlot(int32_t index, int32_t count) {
    return index >= 0 && index < count;
}

} // namespace

CuePoint DeckPlayer::cuePoint(int32_t index) const {
    if (!validSlot(index, cueCount)) return CuePoint();
    std::lock_guard<std::mutex> lock(cueLock_);
    return cuePoints_[index];
}

void DeckPlayer::setCuePoint(int32_t index, const CuePoint& cue) {
    if (!validSlot(index, cueCount)) return;
    std::lock_guard<std::mutex> lock(cueLock_);
    cuePoints_[index] = cue;
    // A name from a track or a mapping may lack its terminator.
    cuePoints_[index].name[sizeof cue.name - 1] = '\0';
    // Published before cueLock_ is released, so that two writers cannot leave an older load point
    // behind a newer slot table.
    publishLoadPoint();
}

int32_t DeckPlayer::findCueByType(int32_t type) const {
    std::lock_guard<std::mutex> lock(cueLock_);
    for (int32_t i = 0; i < cueCount; ++i)
        if (cuePoints_[i].type == type) return i;
    return -1;
}

// Under cueLock_.
void DeckPlayer::publishLoadPoint() {
    // Stays negative when no slot has the type; otherwise the first match ends the search, so the
    // lowest slot wins.
    double position = -1.0;
    for (const CuePoint& cue : cuePoints_)
        if (cue.type == CueTypeLoadPoint) {
            position = cue.position;
            break;
        }
    loadPointMs_.store(position, std::memory_order_release);
}

int32_t DeckPlayer::insertCuePoint(const CuePoint& cue) {
    std::lock_guard<std::mutex> lock(cueLock_);
    int32_t slot = 0;
    // An unset slot (negative position) ends the search as well. With cues at 1000 and 3000 ms and
    // the rest unset, a cue at 2000 stops at slot 1 and the one at 3000 moves to slot 2.
    while (slot < cueCount && cuePoints_[slot].position >= 0.0 && cuePoints_[slot].position < cue.position)
        ++slot;
    if (slot == cueCount) return 0;
    // The ranges overlap towards higher indexes, so the copy must run from the end. The record in
    // the last slot drops out, even if it was set.
    std::copy_backward(cuePoints_ + slot, cuePoints_ + cueCount - 1, cuePoints_ + cueCount);
    cuePoints_[slot] = cue;
    cuePoints_[slot].name[sizeof cue.name - 1] = '\0';
    publishLoadPoint();
    return slot;
}

void DeckPlayer::removeCuePoint(int32_t index) {
    if (!validSlot(index, cueCount)) return;
    std::lock_guard<std::mutex> lock(cueLock_);
    // Later cues move down one index, which keeps the order without gaps. For the last slot the
    // range is empty and only the reset acts.
    std::copy(cuePoints_ + index + 1, cuePoints_ + cueCount, cuePoints_ + index);
    cuePoints_[cueCount - 1].reset();
    publishLoadPoint();
}

void DeckPlayer::jumpToCue(int32_t index, double offsetMs) {
    CuePoint cue = cuePoint(index);
    // An invalid index arrives here as an unset record and fails the position test. A negative sum
    // is raised to 0 by seekMs: a cue at 200 ms with offset -500 seeks to the start.
    if (cue.position >= 0.0 && isLoaded()) seekMs(cue.position + offsetMs);
}

CuePoint DeckPlayer::mainCue() const {
    std::lock_guard<std::mutex> lock(cueLock_);
    return mainCue_;
}

void DeckPlayer::setMainCue() {
    double position = positionMs(false, 0);
    if (position < 0.0) return;
    std::lock_guard<std::mutex> lock(cueLock_);
    // Only the position is replaced; the other fields of the main cue stay. A seek still pending
    // counts as the position.
    mainCue_.position = position;
}

void DeckPlayer::jumpToMainCue(double offsetMs) {
    CuePoint cue = mainCue();
    if (cue.position >= 0.0 && isLoaded()) seekMs(cue.position + offsetMs);
}

Loop DeckPlayer::loop(int32_t index) const {
    if (!validSlot(index, loopCount)) return Loop();
    std::lock_guard<std::mutex> lock(cueLock_);
    return loops_[index];
}

void DeckPlayer::setLoop(int32_t index, const Loop& loop) {
    if (!validSlot(index, loopCount)) return;
    std::lock_guard<std::mutex> lock(cueLock_);
    loops_[index] = loop;
}

// Writers take cueLock_ one at a time; an odd version tells the render that a write is under way. The
// fields are stored with release and loaded with acquire, so a reader that sees any new field also sees
// the odd version after it.
void DeckPlayer::setActiveLoop(const Loop& loop) {
    constexpr auto release = std::memory_order_release;
    std::lock_guard<std::mutex> lock(cueLock_);
    uint32_t version = activeLoopVersion_.load(relaxed);
    // Going from version 4, the count is 5 during the write and 6 after it, so an even value means
    // a complete loop.
    activeLoopVersion_.store(version + 1, relaxed);
    activeLoopStart_.store(loop.start, release);
    activeLoopEnd_.store(loop.end, release);
    activeLoopRepeats_.store(loop.repeats, release);
    activeLoopVersion_.store(version + 2, release);
}

// False while a write is under way (or raced this read): the render then skips its loop check once.
bool DeckPlayer::readActiveLoop(Loop& loop) const {
    constexpr auto acquire = std::memory_order_acquire;
    uint32_t before = activeLoopVersion_.load(acquire);
    loop.start = activeLoopStart_.load(acquire);
    loop.end = activeLoopEnd_.load(acquire);
    loop.repeats = activeLoopRepeats_.load(acquire);
    // The acquire loads above keep this second version load from moving ahead of them. A reader
    // that started at 4 and picked up a new start finds 5 or 6 here and reports failure.
    return (before & 1u) == 0 && activeLoopVersion_.load(relaxed) == before;
}

Loop DeckPlayer::activeLoop() const {
    Loop loop;
    std::lock_guard<std::mutex> lock(cueLock_);
    // The result can be ignored, because no writer can run while cueLock_ is held.
    readActiveLoop(loop);
    return loop;
}

void DeckPlayer::play() {
    bool wasPlaying = false;
    // Only a real change from paused to playing goes on, so a repeated call does not start the
    // fade-in again.
    if (!playing_.compare_exchange_strong(wasPlaying, true)) return;
    atEnd_.store(false, relaxed);
    fadeInPending_.store(true, relaxed);
    scratchFilter_.requestResync();
}

void DeckPlayer::pause() {
    bool wasPlaying = true;
    if (!playing_.compare_exchange_strong(wasPlaying, false)) return;
    scratchFilter_.requestResync();
}

void DeckPlayer::setScratchMode(int32_t mode) {
    int32_t previous = scratchMode_.load(relaxed);
    // Mode 1 owns the filter's active state; a change between the other modes only asks for a
    // resync, and setting the same one again does nothing.
    if (mode == 1)
        scratchFilter_.setActive(true);
    else if (previous == 1)
        scratchFilter_.setActive(false);
    else if (mode != previous)
        scratchFilter_.requestResync();
    scratchMode_.store(mode, relaxed);
}

void DeckPlayer::setScratchValue(int32_t value) {
    switch (scratchMode_.load(relaxed)) {
    case 1:
        scratchFilter_.setTarget(value);
        break;
    case 2:
        // A value of 2048 gives speed 1.0, and -1024 gives -0.5.
        timecodeSpeed_.store(float(value) / 2048.0f, relaxed);
        break;
    default:
        break;
    }
}

void DeckPlayer::setWind(float wind) {
    // NaN would stick in the accumulator for good.
    windInput_.store(wind == wind ? std::clamp(wind, -1.0f, 1.0f) : 0.0f, relaxed);
}
