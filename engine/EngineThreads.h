#pragma once
// The engine core's two workers: the track loader, which opens requested tracks on the decks, and the deck
// timer, which wakes the loader and reads every deck ahead every 50 ms. Each runs its owner's loop; the
// owner starts, stops and joins them.

#include "gp/src/Common/Thread.h"

class EngineCore;

class TrackLoaderThread : public Thread {
public:
    explicit TrackLoaderThread(EngineCore& core) : core_(core) {}

protected:
    void run() override;

private:
    EngineCore& core_;
};

class DeckTimerThread : public Thread {
public:
    explicit DeckTimerThread(EngineCore& core) : core_(core) {}

protected:
    void run() override;

private:
    EngineCore& core_;
};
