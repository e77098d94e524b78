#include "ui/browser/TagReaderThread.h"

#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"
#include "gp/src/Common/Path.h"
#include "gp/src/Common/ThreadPriority.h"

struct TagReaderThread::Batch {
    struct Item {
        Track before; // the record as it was queued
        Track record; // the reader's copy, which the tag is read into
        bool read = false;
    };

    uint64_t generation = 0;
    // GUI thread only: holds the shared records alive; row i belongs to items[i].
    Playlist shared;
    std::vector<Item> items;
    int32_t done = 0;    // items the reader is through with (under the lock)
    int32_t applied = 0; // items collect() has written back (GUI thread)
};

TagReaderThread::TagReaderThread() = default;

TagReaderThread::~TagReaderThread() {
    stop();
}

std::unique_ptr<TagReaderThread> TagReaderThread::start() {
    std::unique_ptr<TagReaderThread> reader(new TagReaderThread);
    if (!reader->wake_.create(EventReset::Automatic)) return nullptr;
    if (!reader->Thread::start(ThreadPriority(ThreadPriority::levelIdle), 0)) {
        reader->wake_.close();
        reader->stopped_ = true;
        return nullptr;
    }
    return reader;
}

void TagReaderThread::queue(const Playlist& list, const Playlist& collection) {
    auto batch = std::make_unique<Batch>();
    for (int32_t row = 0; row < list.count(); ++row) {
        Track* track = list.track(row);
        Path location;
        if (track == nullptr || !track->getLocation(location)) continue;
        if (collection.search().findByLocation(0, location) >= 0) continue;
        identifyFileType(location);
        if (!(location.type() == mp3FileType)) continue;
        batch->shared.addTrack(track, true, false, false, false, false);
        Batch::Item& item = batch->items.emplace_back();
        item.before = *track;
        item.record = *track;
        // The copy belongs to no list: its location changes must not reach the lists' indexes.
        item.record.useCount = 0;
    }
    std::unique_ptr<Batch> replaced;
    {
        std::lock_guard<std::mutex> hold(lock_);
        batch->generation = ++nextGeneration_;
        generation_.store(batch->generation, std::memory_order_release);
        replaced = std::move(pending_);
        pending_ = std::move(batch);
    }
    wake_.set();
    // A batch the reader never took is freed here, on the GUI thread, with its shared records.
}

void TagReaderThread::run() {
    while (!quit_.load(std::memory_order_acquire)) {
        std::unique_ptr<Batch> batch;
        {
            std::lock_guard<std::mutex> hold(lock_);
            batch = std::move(pending_);
            working_ = batch.get();
        }
        if (batch) {
            read(*batch);
            std::lock_guard<std::mutex> hold(lock_);
            working_ = nullptr;
            finished_.push_back(std::move(batch));
            continue;
        }
        wake_.wait();
    }
}

void TagReaderThread::read(Batch& batch) {
    for (size_t i = 0; i < batch.items.size(); ++i) {
        if (quit_.load(std::memory_order_acquire) ||
            generation_.load(std::memory_order_acquire) != batch.generation)
            return;
        Batch::Item& item = batch.items[i];
        item.read = item.record.readTags() != 0;
        std::lock_guard<std::mutex> hold(lock_);
        batch.done = static_cast<int32_t>(i + 1);
    }
}

int32_t TagReaderThread::apply(Batch& batch, int32_t upTo) {
    int32_t written = 0;
    for (; batch.applied < upTo; ++batch.applied) {
        Batch::Item& item = batch.items[static_cast<size_t>(batch.applied)];
        Track* target = batch.shared.track(batch.applied);
        if (!item.read || target == nullptr || item.record == item.before) continue;
        if (!(*target == item.before)) continue;
        *target = item.record;
        target->changeMask = Track::allViews;
        ++written;
    }
    return written;
}

int32_t TagReaderThread::collect() {
    std::vector<std::unique_ptr<Batch>> finished;
    Batch* working = nullptr;
    int32_t workingDone = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        finished.swap(finished_);
        working = working_;
        if (working != nullptr) workingDone = working->done;
    }
    int32_t written = 0;
    // The reader moves a batch to finished only after its last count, so each batch is applied in order
    // and a finished one that was working a moment ago carries on where it stopped.
    if (working != nullptr) written += apply(*working, workingDone);
    for (auto& batch : finished)
        written += apply(*batch, batch->done);
    return written;
}

void TagReaderThread::requestStop() {
    quit_.store(true, std::memory_order_release);
    wake_.set();
}

void TagReaderThread::stop() {
    if (stopped_) return;
    stopped_ = true;
    requestStop();
    join();
    closeHandle();
    wake_.close();
    std::lock_guard<std::mutex> hold(lock_);
    pending_.reset();
    finished_.clear();
}

bool TagReaderThread::busy() const {
    std::lock_guard<std::mutex> hold(lock_);
    return pending_ != nullptr || working_ != nullptr;
}
