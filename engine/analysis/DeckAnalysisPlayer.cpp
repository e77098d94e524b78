/*
 * Lets analysis jobs measure tracks with a deck the player owns. open must succeed before
 * measureSeconds or analyse, which otherwise return false; the destructor closes a deck left open.
 */
#include "engine/analysis/DeckAnalysisPlayer.h"

#include "engine/analysis/DeckAnalysis.h"
#include "engine/deck/DeckPlayer.h"

#include <new>

DeckAnalysisPlayer::DeckAnalysisPlayer() : deck_(std::make_unique<DeckPlayer>()) {}

DeckAnalysisPlayer::~DeckAnalysisPlayer() {
    close();
}

bool DeckAnalysisPlayer::open() {
    // A deck already open counts as success and is not opened again.
    return deck_->isOpen() || deck_->open();
}

void DeckAnalysisPlayer::close() {
    if (deck_->isOpen()) deck_->close();
}

bool DeckAnalysisPlayer::measureSeconds(const std::string& file, float& seconds) {
    // On failure the caller's seconds stay as they were.
    if (!deck_->isOpen() || !deck_->load(file.c_str(), nullptr)) return false;
    seconds = deck_->lengthSeconds();
    deck_->unload();
    return true;
}

bool DeckAnalysisPlayer::analyse(const std::string& file, AnalyseListener* listener,
                                 TrackAnalysisResult& result) {
    if (!deck_->isOpen()) return false;
    return deck_->analyse(file, listener, result.stripe, &result.id, &result.bpm, &result.bpmQuality,
                          &result.lengthSeconds, &result.perceivedDb, &result.peakDb, &result.bitRate);
}

std::unique_ptr<AnalysisPlayer> DeckAnalysisPlayerFactory::makePlayer() {
    // Making the player also allocates its deck; if either runs out of memory, the caller gets
    // null instead of an exception.
    try {
        return std::make_unique<DeckAnalysisPlayer>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
