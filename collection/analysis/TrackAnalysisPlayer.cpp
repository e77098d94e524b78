/*
 * Holds the installed factory in an atomic pointer; the release store and acquire load make its
 * earlier setup visible to other threads.
 */
#include "collection/analysis/TrackAnalysisPlayer.h"

#include <atomic>

namespace {

std::atomic<AnalysisPlayerFactory*> installed{nullptr};

} // namespace

void setAnalysisPlayerFactory(AnalysisPlayerFactory* factory) {
    installed.store(factory, std::memory_order_release);
}

std::unique_ptr<AnalysisPlayer> makeAnalysisPlayer() {
    // Loaded once, so the null test and the call use the same pointer.
    AnalysisPlayerFactory* factory = installed.load(std::memory_order_acquire);
    return factory != nullptr ? factory->makePlayer() : nullptr;
}
