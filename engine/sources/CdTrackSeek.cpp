// Keeping a CD track source's ring filled around its position: about 384 sectors ahead, refills of 80 to
// 256 sectors in steps of 16, a fresh window on far seeks. Reads never leave the track.
#include "engine/sources/CdTrackSource.h"

#include "engine/sources/CdReaderModule.h"
#include "gp/src/Common/ScopedLock.h"

#include <algorithm>

namespace {

constexpr int32_t keepAhead = 384;
constexpr int32_t refillFull = 256;
constexpr int32_t refillNear = 128;
constexpr int32_t refillMinimum = 64;
constexpr int32_t nearSeek = 192;
constexpr int32_t resetBehind = 128;

// How much to ask for when the window reaches `reach` sectors beyond the position; 0 for nothing.
int32_t refillSize(int32_t reach) {
    if (reach >= keepAhead) return 0;
    int32_t n = reach >= refillNear ? keepAhead - reach : refillFull;
    return n / 16 * 16;
}

} // namespace

int32_t CdTrackSource::seekBlock(int32_t block) {
    current_ = block;
    if (!driveReady() || block < 0 || block >= length_) return current_;
    ScopedLock hold(cdModule().requestLock);
    if (ring_.inValid(block))
        refillInside(block);
    else
        fetchOutside(block);
    return current_;
}

void CdTrackSource::refillInside(int32_t s) {
    if (ring_.busy()) return;
    int32_t b = ring_.behind(s), a = ring_.ahead(s);
    if (b < a) {
        int32_t room = ring_.valid().start;
        int32_t n = std::min(refillSize(b), room);
        // The last stretch before the track's start comes in however short it is.
        if (n > refillMinimum || (n > 0 && n == room)) queueBack(n);
    } else {
        int32_t room = length_ - ring_.valid().end();
        int32_t n = std::min(refillSize(a), room);
        if (n > refillMinimum || (n > 0 && n == room)) queueFront(n);
    }
}

void CdTrackSource::fetchOutside(int32_t s) {
    if (ring_.inPending(s)) return;
    cdAbortCurrentLocked(this);
    int32_t d = ring_.distance(s);
    SectorRing::Window v = ring_.valid();
    if (d < 0 && -d < nearSeek) {
        queueBack(std::min(refillFull, v.start));
    } else if (d >= 0 && d < nearSeek) {
        queueFront(std::min(refillFull, length_ - v.end()));
    } else {
        ring_.reset(std::max(s - resetBehind, 0));
        queueFront(std::min(refillFull, length_ - ring_.valid().start));
    }
}

void CdTrackSource::queueFront(int32_t n) {
    n = std::min(n, length_ - ring_.valid().end());
    if (n > 0) queue(ring_.extendFront(n), n);
}

void CdTrackSource::queueBack(int32_t n) {
    n = std::min(n, ring_.valid().start);
    if (n > 0) queue(ring_.extendBack(n), n);
}

void CdTrackSource::queue(int32_t start, int32_t count) {
    CdReaderModule& module = cdModule();
    if (!module.drives[drive_].hasTable.load()) {
        ring_.rollback();
        return;
    }
    CdRequest& entry = module.entries[slot_];
    entry.source = this;
    entry.ring = &ring_;
    entry.trackFirst = firstSector_;
    entry.start = start;
    entry.count = count;
    entry.drive = drive_;
    entry.done.store(false);
    module.wakeUp.set();
}
