#pragma once
// The onset positions of one band of a BeatOnsetDetector, ascending, in chunks of 2048 entries that are never
// freed before the list itself, so a reader on another thread never meets freed memory.
// Threads: one writer (the deck's timer or analysis thread) inserts and empties; any thread reads without a
// lock. The count is published after the entry (release), so a reader sees only written entries; an entry
// may change under a reader when streaming restarts behind earlier onsets (the list is then cut there).

#include <atomic>
#include <cstdint>
#include <memory>

class OnsetList {
public:
    static constexpr int32_t chunkEntries = 2048;
    static constexpr int32_t maxChunks = 1024;

    OnsetList() = default;
    ~OnsetList();
    OnsetList(const OnsetList&) = delete;
    OnsetList& operator=(const OnsetList&) = delete;

    // Cuts the list after the last entry below frame and appends frame. previous is that last entry, or -1
    // when frame becomes the first. False when no room could be had (the list is then cut but not extended).
    bool insert(int32_t frame, int32_t& previous);
    // Count 0; the chunks are kept for the next track.
    void empty() { count_.store(0, std::memory_order_release); }

    int32_t count() const { return count_.load(std::memory_order_acquire); }
    // Entries allocated so far (at least one chunk once anything was inserted).
    int32_t capacity() const { return chunksMade_ * chunkEntries; }
    // Index i below count.
    int32_t at(int32_t i) const;
    // The index of the first entry greater than frame, or -1.
    int32_t firstAfter(int64_t frame) const;

private:
    bool reserve(int32_t entries);

    std::atomic<std::atomic<int32_t>*> chunks_[maxChunks] = {};
    std::atomic<int32_t> count_{0};
    int32_t chunksMade_ = 0;
};
