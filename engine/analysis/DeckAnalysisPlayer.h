#pragma once
// The engine's side of the collection's analysis seam: analysis players over a temporary deck player of
// their own (on the heap), for play-time measures and track analyses on the collection's job threads.
// The engine installs the factory while it runs; the tool installs it itself.

#include "collection/analysis/TrackAnalysisPlayer.h"

#include <memory>

class DeckPlayer;

class DeckAnalysisPlayer : public AnalysisPlayer {
public:
    DeckAnalysisPlayer();
    ~DeckAnalysisPlayer() override;

    bool open() override;
    void close() override;
    bool measureSeconds(const std::string& file, float& seconds) override;
    bool analyse(const std::string& file, AnalyseListener* listener, TrackAnalysisResult& result) override;

private:
    std::unique_ptr<DeckPlayer> deck_;
};

class DeckAnalysisPlayerFactory : public AnalysisPlayerFactory {
public:
    // Null when the deck's memory cannot be had.
    std::unique_ptr<AnalysisPlayer> makePlayer() override;
};
