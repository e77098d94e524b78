#pragma once
// The explorer's tag reader: while the browser shows a folder, the ID3 tags of its MP3 files that the
// collection does not hold are read in the background at idle priority, and the rows fill in with titles,
// artists and the rest.
//
// Threads and ownership. The GUI thread calls everything here; run() is the reader's own thread. A queued
// folder becomes a batch: the GUI thread keeps the explorer's records alive in a list of its own (sharing
// them by use count, which only the GUI thread touches) and hands the reader copies of them. The reader
// reads tags into its copies only: it never touches a record that a list holds. The GUI thread takes the
// copies back in collect() (on its tick), writes them into the shared records and frees the batches the
// reader is done with. Queueing a new folder abandons the one being read after its current file; every
// batch carries a generation number, so a freshly queued folder is never lost to the abandon of the one
// before. The lock guards only the hand-over (pending batch, finished batches, progress counts); tags are
// read outside it.

#include "gp/src/Common/Event.h"
#include "gp/src/Common/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class Playlist;

class TagReaderThread : public Thread {
public:
    // Creates the event and starts the thread at idle priority; null when no thread could be made.
    static std::unique_ptr<TagReaderThread> start();
    // Stops the thread first when it still runs.
    ~TagReaderThread() override;

    // Hands the reader the MP3 tracks of list whose location the collection does not hold, replacing a
    // folder queued before and abandoning the one being read.
    void queue(const Playlist& list, const Playlist& collection);
    // Writes the tags read since the last call into the records (each then redraws everywhere) and frees
    // the batches the reader has finished. A record the user changed since it was queued keeps the user's
    // change. The number of records written.
    int32_t collect();
    // Asks the thread to end after the file it reads; stop() then waits for it.
    void requestStop();
    // Ends the thread (after the file in progress) and drops what was not collected. The object may then
    // be deleted.
    void stop();

    // Whether a queued folder waits or is being read.
    bool busy() const;

protected:
    void run() override;

private:
    struct Batch;

    TagReaderThread();
    void read(Batch& batch);
    static int32_t apply(Batch& batch, int32_t upTo);

    Event wake_;
    mutable std::mutex lock_;
    std::unique_ptr<Batch> pending_;               // queued, not yet taken by the reader
    Batch* working_ = nullptr;                     // the batch being read (owned by run())
    std::vector<std::unique_ptr<Batch>> finished_; // read to the end or abandoned, for the GUI to collect
    std::atomic<uint64_t> generation_{0};          // that of the last queued batch
    std::atomic<bool> quit_{false};
    bool stopped_ = false;
    uint64_t nextGeneration_ = 0; // GUI thread
};
