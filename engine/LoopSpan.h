#pragma once
// What the deck asks of a stored loop beyond its fields. Pure functions, any thread.

#include "collection/Loop.h"

// The loop is set and ms lies within it, 3 ms of slack on either side.
inline bool loopContains(const Loop& loop, double ms) {
    return loop.start >= 0.0 && loop.start - 3.0 <= ms && ms <= loop.end + 3.0;
}
