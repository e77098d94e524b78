#include "engine/deck/DeckPlayer.h"

#include "gp/src/Common/FileType.h"
#include "gp/src/Common/ScopedLock.h"

#include <algorithm>
#include <new>

DeckPlayer::DeckPlayer(MsClock clock)
    : tapTempo_(std::move(clock)),
      sourceFactory_([](TrackSourceKind kind, const Path&) { return makeTrackSource(kind); }) {
    if (!workLeft_.init(workFrames, 44100) || !workRight_.init(workFrames, 44100) ||
        !fadeLeft_.init(fadeFrames, 44100) || !fadeRight_.init(fadeFrames, 44100))
        throw std::bad_alloc();
}

DeckPlayer::~DeckPlayer() {
    if (open_) close();
}

bool DeckPlayer::open() {
    if (open_) return true;
    bool made = renderLock_.create(LockProtocol::PriorityInheritance) && streamLock_.create() &&
                loadLock_.create() && stretchers_.open() == DSP_OK;
    if (!made) {
        stretchers_.close();
        renderLock_.destroy();
        streamLock_.destroy();
        loadLock_.destroy();
        return false;
    }
    open_ = true;
    return true;
}

void DeckPlayer::close() {
    if (!open_) return;
    unload();
    stretchers_.close();
    renderLock_.destroy();
    streamLock_.destroy();
    loadLock_.destroy();
    open_ = false;
}

void DeckPlayer::enterAll() {
    loadLock_.enter();
    streamLock_.enter();
    renderLock_.enter();
}

void DeckPlayer::leaveAll() {
    renderLock_.leave();
    streamLock_.leave();
    loadLock_.leave();
}

bool DeckPlayer::load(const char* path, const AudioId* id) {
    if (!open_) return false;
    Path file(path ? path : "");
    identifyFileType(file);
    enterAll();
    loaded_.store(false, std::memory_order_release);
    atEnd_.store(false, std::memory_order_relaxed);
    forgetFormat();
    sampleMemory_.clear();
    renderLock_.leave();
    streamLock_.leave();
    dropStripe();

    bool opened = openSource(path ? path : "", file);
    if (opened) {
        sampleMemory_.setFormat(format_.rate.load(), format_.blockSize.load(), format_.blockCount.load(),
                                aheadFraction);
        // The render decays its output through the resamplers while nothing is loaded.
        renderLock_.enter();
        prepareForTrack();
        renderLock_.leave();
        loaded_.store(true, std::memory_order_release);
        loadStripe(id);
    }
    loadLock_.leave();
    return opened;
}

// Replaces the source; false (and no source) when none could be made or opened, or its format is one the
// deck cannot hold. Under loadLock, with loaded false.
bool DeckPlayer::openSource(const char* path, const Path& file) {
    std::unique_ptr<TrackSource> made = sourceFactory_(chooseTrackSource(file), file);
    dropSource();
    source_ = std::move(made);
    resetBpmState();
    if (!source_) return false;
    if (!source_->open(path) || !takeFormat(*source_)) {
        dropSource();
        return false;
    }
    std::lock_guard<std::mutex> lock(displayLock_);
    const char* name = source_->name();
    sourceName_ = name ? name : "";
    return true;
}

// A block must fit the read buffers, and the rate and block count must make sense to the arithmetic.
bool DeckPlayer::takeFormat(TrackSource& source) {
    int32_t rate = source.sampleRate();
    int32_t blockSize = source.blockSize();
    int32_t blockCount = source.blockCount();
    float msPerBlock = source.msPerBlock();
    if (rate <= 0 || blockSize <= 0 || uint32_t(blockSize) > readFrames || blockCount < 0) return false;
    if (!(msPerBlock > 0.0f)) return false;
    format_.blockSize.store(uint32_t(blockSize), std::memory_order_relaxed);
    format_.blockCount.store(uint32_t(blockCount), std::memory_order_relaxed);
    format_.msPerBlock.store(msPerBlock, std::memory_order_relaxed);
    format_.bitRate.store(source.bitRate(), std::memory_order_relaxed);
    format_.rate.store(rate, std::memory_order_release);
    return true;
}

void DeckPlayer::forgetFormat() {
    format_.rate.store(0, std::memory_order_release);
    format_.blockSize.store(0, std::memory_order_relaxed);
    format_.blockCount.store(0, std::memory_order_relaxed);
    format_.msPerBlock.store(0.0f, std::memory_order_relaxed);
    format_.bitRate.store(-1, std::memory_order_relaxed);
}

void DeckPlayer::prepareForTrack() {
    beatDetector_.setRate(format_.rate.load(std::memory_order_relaxed));
    resamplerLeft_.reset();
    resamplerRight_.reset();
    stretchers_.reset();
    positionError_.store(0.0f, std::memory_order_relaxed);
    analyzerLead_ = 0;
    stretchWasOn_.store(false, std::memory_order_relaxed);
    renderedMarkers_ = (stretchQuality_.load(std::memory_order_relaxed) & stretchMarkersBit) != 0;
    carryFrames_ = 0;
    lastReverse_ = false;
    fadeInPending_.store(true, std::memory_order_relaxed);
    // A seek or scrub still pending for the previous track has no meaning for this one.
    seekTargetMs_.store(-1.0, std::memory_order_relaxed);
    scrubSeconds_.store(-1.0f, std::memory_order_relaxed);
    jumpPending_.store(false, std::memory_order_relaxed);
}

void DeckPlayer::resetBpmState() {
    bpm_.store(0.0f, std::memory_order_relaxed);
    bpmQuality_.store(0.0f, std::memory_order_relaxed);
    rangeMode_.store(0, std::memory_order_relaxed);
    roundBpm_.store(false, std::memory_order_relaxed);
    tapSavedBpm_.store(0.0f, std::memory_order_relaxed);
    tapSavedQuality_.store(-1.0f, std::memory_order_relaxed);
}

void DeckPlayer::resetCuesAndLoops() {
    {
        std::lock_guard<std::mutex> lock(cueLock_);
        for (CuePoint& cue : cuePoints_)
            cue.reset();
        mainCue_.reset();
        publishLoadPoint();
        for (Loop& loop : loops_)
            loop.reset();
    }
    setActiveLoop(Loop());
}

void DeckPlayer::dropStripe() {
    std::lock_guard<std::mutex> lock(displayLock_);
    stripe_.clear();
}

void DeckPlayer::dropSource() {
    closeSource(std::move(source_));
}

// Under loadLock only: a source's close may wait on a drive or a disk, and the render must not wait with it.
void DeckPlayer::closeSource(std::unique_ptr<TrackSource> source) {
    if (source) source->close();
    source.reset();
    std::lock_guard<std::mutex> lock(displayLock_);
    sourceName_.clear();
}

// The source leaves the deck under all three locks; it is closed, and the cue points, loops and stripe are
// dropped, once the render and the read-ahead may run again.
void DeckPlayer::unload() {
    if (!open_) return;
    enterAll();
    std::unique_ptr<TrackSource> old = std::move(source_);
    if (old) {
        loaded_.store(false, std::memory_order_release);
        atEnd_.store(false, std::memory_order_relaxed);
        forgetFormat();
        sampleMemory_.clear();
        resetBpmState();
        rangeBase_.store(0.0f, std::memory_order_relaxed);
        positionError_.store(0.0f, std::memory_order_relaxed);
        carryFrames_ = 0;
    }
    renderLock_.leave();
    streamLock_.leave();
    if (old) {
        closeSource(std::move(old));
        resetCuesAndLoops();
        dropStripe();
    }
    loadLock_.leave();
}

std::string DeckPlayer::sourceName() const {
    std::lock_guard<std::mutex> lock(displayLock_);
    return sourceName_;
}

int32_t DeckPlayer::sourceBitRate() const {
    return isLoaded() ? format_.bitRate.load(std::memory_order_relaxed) : -1;
}

void DeckPlayer::stream(int32_t elapsedMs) {
    if (!isLoaded()) return;
    ScopedLock lock(streamLock_);
    // The loader may have replaced or dropped the source while this thread waited for the lock.
    if (!isLoaded() || !source_) return;
    float msPerBlock = format_.msPerBlock.load(std::memory_order_relaxed);
    double wanted = elapsedMs > 0 ? elapsedMs * 8.0 / msPerBlock : 0.0;
    int32_t first = -1;
    int32_t count = 0;
    sampleMemory_.planLoad(&first, &count, minReadBlocks, static_cast<int32_t>(std::min(wanted, 1e6)));
    if (count <= 0) return;
    if (readAhead(first, count))
        sampleMemory_.commitLoad();
    else
        sampleMemory_.cancelLoad();
}

// Reads count blocks from first into the sample memory; false at the first block the source cannot give.
bool DeckPlayer::readAhead(int32_t first, int32_t count) {
    const uint32_t blockSize = format_.blockSize.load(std::memory_order_relaxed);
    const bool feed = !sampleMemory_.isPlanReverse() && onsetFeed();
    source_->seekBlock(first);
    for (int32_t block = first; block < first + count; ++block) {
        uint32_t frames = std::min(source_->readBlock(readLeft_, readRight_), blockSize);
        if (frames == 0) return false;
        // The short last block of a file must not carry the previous block's tail into the ring.
        std::fill(readLeft_ + frames, readLeft_ + blockSize, int16_t{0});
        std::fill(readRight_ + frames, readRight_ + blockSize, int16_t{0});
        sampleMemory_.writeBlock(block, readLeft_, readRight_);
        if (feed) beatDetector_.process(uint32_t(block) * blockSize, readLeft_, readRight_, blockSize);
    }
    return true;
}
