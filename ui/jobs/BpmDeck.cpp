/*
 * Forwards the dialog's deck operations to one deck player, and the beat-check click to the
 * engine, which addresses decks by number. It keeps no state of its own beyond the two references
 * and the deck number, so player and engine must outlive it.
 */
#include "ui/jobs/BpmDeck.h"

#include "engine/EngineCore.h"
#include "engine/deck/DeckPlayer.h"

void DeckPlayerBpmDeck::setBpm(float bpm, float quality) {
    player_.setBpm(bpm, quality);
}
float DeckPlayerBpmDeck::effectiveBpm() {
    return player_.effectiveBpm();
}
float DeckPlayerBpmDeck::bpmQuality() const {
    return player_.bpmQuality();
}
void DeckPlayerBpmDeck::setBpmRange(int32_t mode, float base) {
    player_.setBpmRange(mode, base);
}
int32_t DeckPlayerBpmDeck::bpmRangeMode() const {
    return player_.bpmRangeMode();
}
float DeckPlayerBpmDeck::bpmRangeBase() const {
    return player_.bpmRangeBase();
}
void DeckPlayerBpmDeck::setRoundBpm(bool on) {
    player_.setRoundBpm(on);
}
bool DeckPlayerBpmDeck::roundBpm() const {
    return player_.roundBpm();
}
float DeckPlayerBpmDeck::detectedBpm() const {
    return player_.detectedBpm();
}
float DeckPlayerBpmDeck::detectedBpmQuality() const {
    return player_.detectedBpmQuality();
}
float DeckPlayerBpmDeck::tempoRatio() const {
    return player_.tempoRatio();
}
int32_t DeckPlayerBpmDeck::tap(float* deviationOut) {
    return player_.tap(deviationOut);
}
int32_t DeckPlayerBpmDeck::takeTapResult() {
    return player_.takeTapResult();
}
void DeckPlayerBpmDeck::setClickPeriod(int32_t period) {
    engine_.setClickPeriod(deck_, period);
}
void DeckPlayerBpmDeck::stopClicks() {
    // Both decks are silenced by number, whichever deck this object serves, whereas
    // setClickPeriod() touches its own deck only.
    engine_.setClickPeriod(0, 0);
    engine_.setClickPeriod(1, 0);
}
