#pragma once
// The one lock around the id3lib tag library, which is not known to be safe on several threads at once.
// Tag reading (GUI thread, file-check and import workers) and tag writing (job threads) take it for the
// life of their tag object. Never taken on an audio thread.

#include <mutex>

std::mutex& id3LibraryLock();
