#pragma once
// A deck over an in-memory track (by default a ramp: every sample encodes its frame index), streamed
// whole and rendered period by period into two blocks, for the render tests.

#include "engine/deck/DeckPlayer.h"
#include "gp/src/Common/FileType.h"
#include "engine/testing/MemorySource.h"

#include <cmath>
#include <memory>
#include <vector>

class RenderedDeck {
public:
    explicit RenderedDeck(MemorySourceSpec spec = memorySpec(44100 * 8), MsClock clock = tickClockMs)
        : deck(std::make_unique<DeckPlayer>(std::move(clock))), spec_(std::move(spec)) {
        left.init(DeckPlayer::periodFrames, 44100);
        right.init(DeckPlayer::periodFrames, 44100);
    }
    ~RenderedDeck() {
        if (deck->isOpen()) deck->close();
    }

    // Opens and loads the deck, then reads the whole track into its sample memory.
    bool start() {
        if (!initFileTypes() || !deck->open()) return false;
        deck->setSourceFactory([this](TrackSourceKind, const Path&) -> std::unique_ptr<TrackSource> {
            return std::make_unique<MemorySource>(spec_);
        });
        if (!deck->load("C:\\ramp.wav", nullptr)) return false;
        streamAll();
        return true;
    }
    void streamAll() {
        DeckSampleMemory& memory = deck->sampleMemory();
        for (int i = 0; i < 1000 && memory.endBlock() < int32_t(memory.blockCount()); ++i)
            deck->stream(1000);
    }

    // One period; its samples are appended to the history.
    bool render() {
        bool result = deck->render(left, right);
        for (uint32_t i = 0; i < DeckPlayer::periodFrames; ++i) {
            outLeft.push_back(left.data[i]);
            outRight.push_back(right.data[i]);
        }
        return result;
    }
    void render(int periods) {
        for (int i = 0; i < periods; ++i)
            render();
    }
    // The frame a ramp sample of the history came from.
    int64_t frameAt(size_t index) const { return frameOfSamples(outLeft[index], outRight[index]); }
    // The left channel in 16-bit steps (the ramp's low 15 bits).
    double levelAt(size_t index) const { return outLeft[index] * 32768.0; }
    size_t rendered() const { return outLeft.size(); }
    int32_t playFrame() const { return deck->msToFrames(deck->positionMs(false, 0)); }

    std::unique_ptr<DeckPlayer> deck;
    AudioBlock left;
    AudioBlock right;
    std::vector<float> outLeft;
    std::vector<float> outRight;

private:
    MemorySourceSpec spec_;
};
