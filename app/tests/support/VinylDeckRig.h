#pragma once
// Deck A steered by a record on the simulated Platterbox: a VinylRecordSignal on channel A of a simulated
// bus (virtual clock), the real device and its worker handing the blocks to the application's deck block
// (DjApp::processAudio, as the program's listener does), and deck A holding a long ramp track (at any
// rate) whose every frame says where it is. Each block's input and rendered output are kept, on the
// listener's time line, together with the record frame each input frame came from (the device's ring drops
// and repeats frames) and the speeds of each 128-frame chunk (the rig hands the device's blocks over a chunk
// at a time), so that what the deck played can be held against where the needle was.

#include "VinylRecordSignal.h"

#include "app/DjApp.h"
#include "engine/turntable/PlatterboxDevice.h"
#include "engine/turntable/PlatterboxHardwareIds.h"
#include "platform/usb/SimUsbBus.h"

#include <cstdint>
#include <memory>
#include <vector>

// The application without its program around it: the engine, the audio lock and the decks.
class VinylDeckApp : public DjApp {
public:
    bool startAudio(bool, bool) override { return true; }
    void setLatencyMode(int32_t) override {}
    int32_t latencyMode() override { return 0; }
    void installFolder(Path& out) override { out.clear(); }
    bool personalFolder(std::string&) override { return false; }
};

struct VinylDeckTake {
    static constexpr double kRate = 44100.0;
    static constexpr double kLeadIn = 5.0 * 44100.0;

    // Per listener frame: the record frame it came from (-1 before the first match), and the track frame
    // the deck played there (NaN where the deck was silent).
    std::vector<int64_t> source;
    std::vector<double> played;
    // The speed the deck block took from the decoder for the chunk of each listener frame (0 while the
    // decoder does not track).
    std::vector<double> decoded;
    // The speed the deck rendered the chunk at (0: it stood still, holding or fading its last sample).
    std::vector<double> moving;
    // What the deck sounded: the larger of the two output samples' magnitudes (full scale 1.0).
    std::vector<float> level;
    // Whether the listener's input frame was digital silence (a lift, or a spoiled USB packet).
    std::vector<uint8_t> silent;
    const VinylRecordSignal* signal = nullptr;
    // The track's own rate, in which its frames count.
    double trackRate = kRate;

    size_t frames() const { return played.size(); }
    bool lifted(size_t k) const { return source[k] < 0 || signal->liftedAt(source[k]); }
    // The track frame the needle's place stands for (the record's lead-in taken off): a second of record is
    // a second of track.
    double wanted(size_t k) const { return (signal->placeAt(source[k]) - kLeadIn) * (trackRate / kRate); }
    // The first listener frame at or after from where the needle is on (or off) the record.
    size_t firstWhere(size_t from, bool onRecord) const;
    // Where the needle landed after the first lift at or after from: the first listener frame on the
    // record again (frames() when it did not).
    size_t landing(size_t from) const { return firstWhere(firstWhere(from, false), true); }
};

// What the deck played in a take, over listener frames [from, to), in frames of the track:
// the ratio of the track frames played to those the needle travelled, from the first and last frames where
// the deck sounded;
double playedOverTravelled(const VinylDeckTake& take, size_t from, size_t to);
// whether the deck played a place at frame k (it moved, rather than holding or fading its last sample) with
// the ramp read cleanly;
bool playedCleanly(const VinylDeckTake& take, size_t k);
// the largest distance between the place played and the needle's place, frames where the deck was silent
// left out;
double worstPlace(const VinylDeckTake& take, size_t from, size_t to);
// the largest step between neighbouring frames played cleanly: a jump of the deck.
double largestStep(const VinylDeckTake& take, size_t from, size_t to);

class VinylDeckRig : public PlatterboxListener {
public:
    // trackSeconds of ramp at trackRate on deck A, read whole into the deck's memory when readWhole (as
    // much as it holds), else as the deck timer would; with engineThreads the engine's own loader and timer
    // run, else the rig reads the deck ahead every 17 blocks (about the timer's 50 ms) on the listener's
    // thread, and makes the timer's pass there as soon as the deck block wakes it.
    explicit VinylDeckRig(double trackSeconds = 120.0, bool readWhole = true, bool engineThreads = false,
                          int32_t trackRate = 44100);
    ~VinylDeckRig() override;

    bool ready() const { return ready_; }
    VinylDeckApp& app() { return *app_; }
    // Streams the signal through the device until seconds of it were made; false when that did not happen.
    bool play(VinylRecordSignal& signal, double seconds, VinylDeckTake& take);
    // Has the bus spoil that many input packets of channel A in a row once the listener has seen atSeconds
    // of frames (given before play).
    void spoilPackets(double atSeconds, int32_t packets) { spoils_.push_back({atSeconds, packets}); }

    void processBlock(float* left, float* right, uint32_t frames, int32_t deckIndex) override;

private:
    void align(const VinylRecordSignal& signal, VinylDeckTake& take) const;

    std::unique_ptr<VinylDeckApp> app_;
    bool ready_ = false;
    bool readWhole_ = true;
    bool engineThreads_ = false;
    int32_t trackRate_ = 44100;
    PlatterboxHardwareIds ids_ = PlatterboxHardwareIds::defaults();
    struct Spoil {
        double atSeconds;
        int32_t packets;
    };

    std::unique_ptr<platform::SimUsbBus> bus_;
    platform::SimUsbChannel* channelA_ = nullptr;
    std::vector<Spoil> spoils_;
    size_t nextSpoil_ = 0;
    std::unique_ptr<PlatterboxDevice> device_;
    // What the listener saw and sent back, preallocated.
    std::vector<int16_t> input_;
    std::vector<float> left_;
    std::vector<float> right_;
    std::vector<double> decoded_;
    std::vector<double> moving_;
    size_t kept_ = 0;
    int64_t blocks_ = 0;
};
