// platterbox-probe [--seconds S] [--latency 0|1|2] [--restart]: says whether the Platterbox is plugged in
// and ready and, when it is, streams both channels for a while and shows their ring levels and the blocks
// they hand on. With SELVANECX_PLATTERBOX=sim it runs on the simulated interface.

#include "engine/turntable/PlatterboxDevice.h"
#include "engine/turntable/PlatterboxHost.h"
#include "engine/turntable/PlatterboxPresence.h"
#include "gp/src/Common/RegistrySettings.h"
#include "gp/src/Common/SettingsStore.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// Goes to stderr with exit code 2 when parseOptions refuses the command line. The defaults and
// limits in this text repeat those in Options and parseOptions, so they have to be changed
// together.
const char* kUsage =
    "usage: platterbox-probe [--seconds S] [--latency 0|1|2] [--restart]\n"
    "  --seconds S   stream for S seconds when the interface is ready (default 3, at most 3600)\n"
    "  --latency M   latency mode: 0 = 12 packets, 1 = 20, 2 = 32 a request (default 2)\n"
    "  --restart     restart the loader device when the channels are missing\n";

// Hands the audio straight back and counts what it saw.
class CountingListener : public PlatterboxListener {
public:
    // Neither buffer is written, so the audio passes through as it came. Relaxed order is enough
    // because the total stands alone and no other data is published through it.
    void processBlock(float*, float*, uint32_t frames, int32_t) override {
        frames_.fetch_add(frames, std::memory_order_relaxed);
    }
    uint64_t frames() const { return frames_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> frames_{0};
};

// Accepts the text only if all of it is a number: "3s" stops before the end, "" gives an error
// code, and so does a number too large for 32 bits. The value may already be overwritten when the
// range check fails ("5000" for the seconds), so callers must not use it after false.
bool parseInt(const char* text, int32_t low, int32_t high, int32_t& value) {
    const char* end = text + std::strlen(text);
    const auto [rest, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && rest == end && value >= low && value <= high;
}

struct Options {
    int32_t seconds = 3;
    int32_t latency = 2;
    bool restart = false;
};

// Options may come in any order, and a repeated one overrides the earlier. A value option that
// stands last has no value to take, falls through to the final branch and is refused like an
// unknown word.
bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--restart") {
            o.restart = true;
        } else if (option == "--seconds" && i + 1 < argc) {
            if (!parseInt(argv[++i], 1, 3600, o.seconds)) return false;
        } else if (option == "--latency" && i + 1 < argc) {
            if (!parseInt(argv[++i], 0, 2, o.latency)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Every value other than the two named ones gets the last text.
const char* presenceText(int32_t presence) {
    if (presence == platterboxReady) return "ready";
    if (presence == platterboxNotConnected) return "not connected";
    return "connected, channels not ready";
}

// Kinds that never occurred are left out, so a channel without marks prints only its heading.
void printMarks(char letter, const PlatterboxMarks& marks) {
    std::printf("channel %c marks:", letter);
    for (int32_t k = 0; k < PlatterboxMarks::kKinds; ++k) {
        const auto mark = static_cast<PlatterboxMark>(k);
        if (marks.count(mark) == 0) continue;
        std::printf(" %s x%u", mark == PlatterboxMark::Open ? "open" : PlatterboxMarks::text(mark),
                    marks.count(mark));
    }
    std::printf("\n");
}

// Index 0 is printed as channel A and 1 as channel B. A worker that does not start is reported,
// but the other channel goes on and both still appear in the tables and totals.
void stream(const Options& o, const PlatterboxHardwareIds& ids) {
    auto devices = std::make_unique<PlatterboxDevice[]>(2);
    CountingListener listeners[2];
    for (int32_t d = 0; d < 2; ++d) {
        // The latency mode is given before start, so that the worker begins with it.
        devices[d].setLatencyMode(o.latency);
        if (!devices[d].start(d, &listeners[d], ids))
            std::printf("channel %c: worker not started\n", 'A' + d);
    }
    const auto start = std::chrono::steady_clock::now();
    for (int32_t tick = 1; tick <= o.seconds * 2; ++tick) {
        // Each wake-up is counted from the common start, so the time spent printing does not add
        // up: tick 3 is due at 1500 ms whatever ticks 1 and 2 took. Two ticks a second make 6
        // lines for the default 3 seconds.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(500 * tick));
        std::printf("\n%5.1f s", tick * 0.5);
        for (int32_t d = 0; d < 2; ++d)
            std::printf("  %c: ring %7.1f step %.4f blocks %8llu", 'A' + d, devices[d].ringLevel(),
                        devices[d].step(), static_cast<unsigned long long>(devices[d].blocksHanded()));
        std::printf("\n");
        // Shows each line as it happens even when the output goes to a pipe or a file.
        std::fflush(stdout);
    }
    // Both workers are told to stop before the totals are read, so that the numbers below are
    // final once they have stopped.
    for (int32_t d = 0; d < 2; ++d)
        if (!devices[d].stopThread()) std::printf("channel %c: worker did not stop in time\n", 'A' + d);
    std::printf("\n");
    for (int32_t d = 0; d < 2; ++d) {
        std::printf("channel %c: %llu frames handed to the listener, %llu output requests\n", 'A' + d,
                    static_cast<unsigned long long>(listeners[d].frames()),
                    static_cast<unsigned long long>(devices[d].requestsSent()));
        printMarks(static_cast<char>('A' + d), devices[d].marks());
    }
}

} // namespace

// Exit code 0 means ready, 1 any other presence, 2 a bad command line.
int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The program's own settings, so that hardware ids set there are the ones looked for.
    auto* store = new RegistrySettings();
    store->open("SelvaneCX");
    // Once accepted, the store belongs to the settings and goes with releaseSettingsStore; only a
    // refused one is deleted here. This has to come before fromSettings, which reads the ids.
    if (!setSettingsStore(store)) delete store;
    const PlatterboxHardwareIds ids = PlatterboxHardwareIds::fromSettings();
    const int32_t presence = platterboxPresence(platterboxHost(), ids, options.restart);
    std::printf("Platterbox: %s\n", presenceText(presence));
    std::fflush(stdout);
    if (presence == platterboxReady) stream(options, ids);
    // The settings stay installed until streaming has ended.
    releaseSettingsStore();
    return presence == platterboxReady ? 0 : 1;
}
