#include "VinylDeckRig.h"

#include "engine/controls/ControlId.h"
#include "engine/testing/MemorySource.h"
#include "gp/src/Common/FileType.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>

namespace {

constexpr uint32_t vinylRigBlock = 128;

// The ramp's frame at a rendered pair: the left channel carries the low 15 bits, the right the bits above;
// the block stream lets 1/257 of each side into the other (its pan law), which is taken out first.
double vinylRampFrame(float a, float b) {
    const double left = (256.0 * a - b) / 255.0;
    const double right = (256.0 * b - a) / 255.0;
    return left * 32768.0 + std::round(right * 32768.0) * 32768.0;
}

} // namespace

// The deck's speed over listener frames [from, to) against the record's: the ratio of the track frames
// played to the record frames the needle travelled, from the first and last frames where the deck sounded.
double playedOverTravelled(const VinylDeckTake& take, size_t from, size_t to) {
    size_t a = from;
    while (a < to && std::isnan(take.played[a]))
        ++a;
    size_t b = to - 1;
    while (b > a && std::isnan(take.played[b]))
        --b;
    if (b <= a) return 0.0;
    return (take.played[b] - take.played[a]) / (take.wanted(b) - take.wanted(a));
}

// Whether the deck played a place at listener frame k (it moved, rather than holding or fading its last
// sample) with the ramp read cleanly: where its low bits wrap, a frame between two ramp frames reads as
// nonsense, which shows as a step to both neighbours.
bool playedCleanly(const VinylDeckTake& take, size_t k) {
    if (k == 0 || k + 1 >= take.frames()) return false;
    const double a = take.played[k - 1];
    const double b = take.played[k];
    const double c = take.played[k + 1];
    if (std::isnan(b) || take.moving[k] == 0.0) return false;
    return !(std::isnan(a) || std::fabs(b - a) > 4.0) || !(std::isnan(c) || std::fabs(c - b) > 4.0);
}

// The largest distance (frames) between the place played and the needle's place over [from, to), frames
// where the deck was silent left out.
double worstPlace(const VinylDeckTake& take, size_t from, size_t to) {
    double worst = 0.0;
    for (size_t k = from; k < to && k < take.frames(); ++k)
        if (playedCleanly(take, k)) worst = std::max(worst, std::fabs(take.played[k] - take.wanted(k)));
    return worst;
}

// The largest step between neighbouring frames played cleanly over [from, to): a jump of the deck.
double largestStep(const VinylDeckTake& take, size_t from, size_t to) {
    double worst = 0.0;
    for (size_t k = from; k + 1 < to && k + 1 < take.frames(); ++k)
        if (playedCleanly(take, k) && playedCleanly(take, k + 1))
            worst = std::max(worst, std::fabs(take.played[k + 1] - take.played[k]));
    return worst;
}

size_t VinylDeckTake::firstWhere(size_t from, bool onRecord) const {
    for (size_t k = from; k < frames(); ++k)
        if (lifted(k) != onRecord) return k;
    return frames();
}

VinylDeckRig::VinylDeckRig(double trackSeconds, bool readWhole, bool engineThreads, int32_t trackRate)
    : readWhole_(readWhole), engineThreads_(engineThreads), trackRate_(trackRate) {
    app_ = std::make_unique<VinylDeckApp>();
    if (!app_->audioLock().create(LockProtocol::PriorityInheritance) || !initFileTypes()) return;
    DeckPlayer& deck = app_->engineCore().deck(0);
    if (!deck.isOpen() && !deck.open()) return;
    MemorySourceSpec spec = memorySpec(static_cast<uint32_t>(trackSeconds * trackRate));
    spec.rate = trackRate;
    deck.setSourceFactory(
        [spec](TrackSourceKind, const Path&) { return std::make_unique<MemorySource>(spec); });
    if (!deck.load("C:\\ramp.wav", nullptr)) return;
    DeckSampleMemory& memory = deck.sampleMemory();
    // As much as the deck's memory holds (the whole track when it fits).
    for (int32_t held = -1; readWhole && held != memory.endBlock();) {
        held = memory.endBlock();
        deck.stream(1000);
    }
    app_->registry().set(ControlDeckTimeStretchOn, 0, 0, true, true);
    if (engineThreads && !app_->engineCore().start()) return;
    ready_ = true;
}

VinylDeckRig::~VinylDeckRig() {
    if (device_) device_->stopThread();
    device_.reset();
    if (engineThreads_) app_->engineCore().stop();
    app_->engineCore().deck(0).close();
    app_->audioLock().destroy();
}

// The block goes to the deck block a chunk at a time, so that each chunk's speeds can be read after it.
void VinylDeckRig::processBlock(float* left, float* right, uint32_t frames, int32_t deckIndex) {
    if (deckIndex != 0) return;
    DeckPlayer& deck = app_->engineCore().deck(0);
    const DeckAudioState& state = app_->deckAudio(0);
    for (uint32_t at = 0; at + vinylRigBlock <= frames; at += vinylRigBlock, ++blocks_) {
        float* l = left + at;
        float* r = right + at;
        const size_t n = std::min<size_t>(vinylRigBlock, left_.size() - kept_);
        for (size_t i = 0; i < n; ++i) {
            input_[2 * (kept_ + i)] = static_cast<int16_t>(std::lround(l[i] * 32768.0f));
            input_[2 * (kept_ + i) + 1] = static_cast<int16_t>(std::lround(r[i] * 32768.0f));
        }
        while (nextSpoil_ < spoils_.size() &&
               static_cast<double>(kept_) >= spoils_[nextSpoil_].atSeconds * 44100.0)
            channelA_->failPackets(spoils_[nextSpoil_++].packets);
        if (!engineThreads_ && blocks_ % 17 == 0) deck.stream(50);
        // A timer woken by the deck block reads at once.
        if (!engineThreads_ && app_->engineCore().readAheadWakePending()) app_->engineCore().timerPass();
        float* const pair[2] = {l, r};
        app_->processAudio(pair, pair, 2, 2, vinylRigBlock, 0);
        const double decoded = app_->timecodeMode(0) == TimecodeTracking ? state.lastSpeed : 0.0;
        const double moving = deck.speed();
        for (size_t i = 0; i < n; ++i) {
            left_[kept_ + i] = l[i];
            right_[kept_ + i] = r[i];
            decoded_[kept_ + i] = decoded;
            moving_[kept_ + i] = moving;
        }
        kept_ += n;
    }
}

bool VinylDeckRig::play(VinylRecordSignal& signal, double seconds, VinylDeckTake& take) {
    if (!ready_) return false;
    const size_t room = static_cast<size_t>(seconds * 44100.0) + 8192;
    input_.assign(2 * room, 0);
    left_.assign(room, 0.0f);
    right_.assign(room, 0.0f);
    decoded_.assign(room, 0.0);
    moving_.assign(room, 0.0);
    kept_ = 0;
    bus_ = std::make_unique<platform::SimUsbBus>(platform::SimUsbClock::Kind::Virtual);
    bus_->addLoader(*ids_.loader);
    channelA_ = &bus_->addChannel(*ids_.channelA, &signal, nullptr);
    nextSpoil_ = 0;
    bus_->addChannel(*ids_.channelB, nullptr, nullptr);
    device_ = std::make_unique<PlatterboxDevice>(*bus_);
    if (!device_->start(0, this, ids_)) return false;
    const auto until = static_cast<int64_t>(seconds * 44100.0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (signal.framesMade() < until && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    device_->stopThread();
    device_.reset();
    bus_.reset();
    channelA_ = nullptr;
    align(signal, take);
    return signal.framesMade() >= until;
}

// Each listener frame is a record frame, the next one, or one further when the ring dropped one (the same
// again when it repeated one); the samples say which. Where they cannot (silence) the count runs on.
void VinylDeckRig::align(const VinylRecordSignal& signal, VinylDeckTake& take) const {
    take.signal = &signal;
    take.trackRate = trackRate_;
    take.source.assign(kept_, -1);
    take.played.assign(kept_, std::numeric_limits<double>::quiet_NaN());
    take.decoded.assign(decoded_.begin(), decoded_.begin() + static_cast<std::ptrdiff_t>(kept_));
    take.moving.assign(moving_.begin(), moving_.begin() + static_cast<std::ptrdiff_t>(kept_));
    take.level.assign(kept_, 0.0f);
    take.silent.assign(kept_, 0);
    for (size_t k = 0; k < kept_; ++k) {
        take.level[k] = std::max(std::fabs(left_[k]), std::fabs(right_[k]));
        take.silent[k] = input_[2 * k] == 0 && input_[2 * k + 1] == 0 ? 1 : 0;
    }
    const int64_t made = signal.framesKept();
    int64_t j = -1;
    for (size_t k = 0; k < kept_; ++k) {
        const int16_t l = input_[2 * k];
        const int16_t r = input_[2 * k + 1];
        auto matches = [&](int64_t at) {
            return at >= 0 && at < made && signal.frame(at)[0] == l && signal.frame(at)[1] == r;
        };
        int64_t next = -1;
        if (j < 0) {
            // The first frames: the device starts the stream some way into the signal; a run of them tells.
            for (int64_t at = 0; at + 64 < std::min<int64_t>(made, 65536) && next < 0 && k + 64 < kept_;
                 ++at) {
                bool all = true;
                for (int64_t d = 0; d < 64 && all; ++d)
                    all = signal.frame(at + d)[0] == input_[2 * (k + size_t(d))] &&
                          signal.frame(at + d)[1] == input_[2 * (k + size_t(d)) + 1];
                if (all && (l != 0 || r != 0)) next = at;
            }
            if (next < 0) continue;
        } else if (l == 0 && r == 0) {
            next = j + 1;
        } else {
            for (int64_t at : {j + 1, j + 2, j, j + 3})
                if (next < 0 && matches(at)) next = at;
            for (int64_t at = j - 8; next < 0 && at <= j + 64; ++at)
                if (matches(at)) next = at;
            if (next < 0) next = j + 1;
        }
        if (next >= made) break;
        j = next;
        take.source[k] = j;
        const float a = left_[k];
        const float b = right_[k];
        if (a != 0.0f || b != 0.0f) take.played[k] = vinylRampFrame(a, b);
    }
}
