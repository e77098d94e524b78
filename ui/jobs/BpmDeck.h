#pragma once
// What the BPM edit dialog changes on one deck: the deck player's BPM, quality, range, rounding and tap
// tempo, and the engine's beat-check click for that deck. DeckPlayerBpmDeck serves it from the engine; tests
// give a fake that records the calls. GUI thread.

#include <cstdint>

class DeckPlayer;
class EngineCore;

class BpmDeck {
public:
    virtual ~BpmDeck() = default;

    virtual void setBpm(float bpm, float quality) = 0;
    // The BPM in use (folded by the range, rounded when asked); below 0 when there is none.
    virtual float effectiveBpm() = 0;
    virtual float bpmQuality() const = 0;
    virtual void setBpmRange(int32_t mode, float base) = 0;
    virtual int32_t bpmRangeMode() const = 0;
    virtual float bpmRangeBase() const = 0;
    virtual void setRoundBpm(bool on) = 0;
    virtual bool roundBpm() const = 0;
    virtual float detectedBpm() const = 0;
    virtual float detectedBpmQuality() const = 0;
    virtual float tempoRatio() const = 0;
    // One tap: the number of taps so far; deviationOut gets the tap deviation (negative when there is none).
    virtual int32_t tap(float* deviationOut) = 0;
    // The last tap's own result: 1 accepted, 0 ignored, -1 rejected.
    virtual int32_t takeTapResult() = 0;
    // The engine clicks every period samples on this deck; 0 stops it.
    virtual void setClickPeriod(int32_t period) = 0;
    // The beat-check click of both main decks off (what the dialog leaves behind).
    virtual void stopClicks() = 0;
};

// A deck of the engine: its player and the engine's click.
class DeckPlayerBpmDeck : public BpmDeck {
public:
    DeckPlayerBpmDeck(DeckPlayer& player, EngineCore& engine, int32_t deck)
        : player_(player), engine_(engine), deck_(deck) {}

    void setBpm(float bpm, float quality) override;
    float effectiveBpm() override;
    float bpmQuality() const override;
    void setBpmRange(int32_t mode, float base) override;
    int32_t bpmRangeMode() const override;
    float bpmRangeBase() const override;
    void setRoundBpm(bool on) override;
    bool roundBpm() const override;
    float detectedBpm() const override;
    float detectedBpmQuality() const override;
    float tempoRatio() const override;
    int32_t tap(float* deviationOut) override;
    int32_t takeTapResult() override;
    void setClickPeriod(int32_t period) override;
    void stopClicks() override;

private:
    DeckPlayer& player_;
    EngineCore& engine_;
    int32_t deck_;
};
