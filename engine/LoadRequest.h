#pragma once
// One deck's pending load: what the GUI asks the track loader to open next. A newer request replaces an
// older one that the loader has not taken yet, so the latest request always wins.
//
// Threads: the GUI files requests, the loader takes them, the deck timer asks whether one is pending; a
// small mutex of its own guards every field, so a request is never lost, leaked or mixed with another.
// Neither side holds it for longer than a copy.

#include "collection/AudioId.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

struct LoadRequest {
    std::string path;
    float bpm = 0.0f;
    float bpmQuality = 0.0f;
    bool pauseAfter = false;
    bool cueOnLoad = false;
    AudioId audioId;
};

class LoadRequestSlot {
public:
    // Replaces whatever is pending (an empty request only cancels it) and marks the deck loading, in one
    // step with the loader's finish.
    void file(std::optional<LoadRequest> request, std::atomic<bool>& loading) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = std::move(request);
        loading.store(true, std::memory_order_release);
    }
    // Empties the slot and hands over what it held.
    std::optional<LoadRequest> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::optional<LoadRequest> taken = std::move(pending_);
        pending_.reset();
        return taken;
    }
    bool isPending() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return pending_.has_value();
    }
    // After a load: the deck stops loading unless a newer request has come in meanwhile.
    void finish(std::atomic<bool>& loading) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!pending_) loading.store(false, std::memory_order_release);
    }

private:
    mutable std::mutex mutex_;
    std::optional<LoadRequest> pending_;
};
