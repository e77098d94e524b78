// The ASIO back-end against a real JACK server: the private server the test fixture started (its name in
// SELVANECX_JACK_SERVER; dummy driver, 44100 Hz, 128-frame periods). The driver is listed, opened, streams
// for a second with callbacks counted against the elapsed time, and closes; it streams on through a change
// of the server's period, drops no frame when the period comes back, and reports the latency it adds
// meanwhile; and a server of its own (started here with SELVANECX_JACKD) that goes away leaves the device not
// primed.

#include "ab/src/PropertyRecords.h"
#include "ab/src/asio/AsioDevice.h"
#include "platform/audio/JackAsioDriver.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

extern char** environ;

using namespace platform::asio;

namespace {

struct Counter {
    std::atomic<int> blocks{0};
    std::atomic<int> frames{0};

    static void callback(AudioIoBlock* block, int, void* data, void*) {
        auto* self = static_cast<Counter*>(data);
        self->frames.store(block->frames);
        for (int c = 0; c < block->output.count; ++c)
            for (int i = 0; i < block->frames; ++i)
                block->output.buffers[c][i] = 0.1f;
        self->blocks.fetch_add(1);
    }
};

// Waits up to ten seconds for the condition; whether it came.
bool waitUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A client of its own on the server: changes the period and listens to what the device plays on its first
// output.
class JackListener {
public:
    explicit JackListener(const std::string& server) {
        jack_status_t status{};
        client_ = jack_client_open("selvanecx-listener",
                                   static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                                   server.c_str());
        if (!client_) return;
        port_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &JackListener::process, this);
        if (!port_ || jack_activate(client_) != 0) close();
    }
    ~JackListener() { close(); }
    bool ready() const { return client_ != nullptr; }

    // Connects the first output port of the device's client.
    bool listenTo() {
        const char** ports = jack_get_ports(client_, "^SelvaneCX[^:]*:out_1$", JACK_DEFAULT_AUDIO_TYPE, 0);
        if (!ports || !ports[0]) return false;
        const bool connected = jack_connect(client_, ports[0], jack_port_name(port_)) == 0;
        jack_free(ports);
        return connected;
    }
    bool setPeriod(jack_nframes_t frames) { return jack_set_buffer_size(client_, frames) == 0; }
    jack_nframes_t period() const { return jack_get_buffer_size(client_); }
    // Periods heard since the last call in which every sample was the level; then starts counting anew.
    int steadyPeriods(float level) {
        wanted_.store(level);
        return steady_.exchange(0);
    }

private:
    static int process(jack_nframes_t frames, void* self) {
        auto* listener = static_cast<JackListener*>(self);
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(listener->port_, frames));
        const float level = listener->wanted_.load();
        bool steady = true;
        for (jack_nframes_t i = 0; i < frames && steady; ++i)
            steady = std::fabs(samples[i] - level) < 1e-6f;
        if (steady) listener->steady_.fetch_add(1);
        return 0;
    }
    void close() {
        if (client_) jack_client_close(client_);
        client_ = nullptr;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::atomic<float> wanted_{0.0f};
    std::atomic<int> steady_{0};
};

// Frames written as samples: a count below 2^23 is the sample count / 2^23, which a float carries exactly.
constexpr uint32_t countSpan = 1u << 23;

float asSample(uint32_t count) {
    return static_cast<float>(count % countSpan) / static_cast<float>(countSpan);
}

uint32_t asCount(float sample) {
    return static_cast<uint32_t>(std::lround(sample * static_cast<float>(countSpan))) % countSpan;
}

// The device's block callback for the probe below. On the first output each frame carries the server's frame
// time at which it would be heard had it gone straight through: the start of the period in which its block
// was asked for, plus its place among that period's blocks. On the second, the count of frames played so far
// (from 1; 0 is silence).
struct Stamper {
    jack_client_t* clock = nullptr; // any client of the server: the frame time of the period running now
    jack_nframes_t period = 0;
    uint32_t blocksInPeriod = 0;
    uint32_t played = 0;
    std::atomic<int> frames{0};

    static void callback(AudioIoBlock* block, int, void* data, void*) {
        auto* self = static_cast<Stamper*>(data);
        self->frames.store(block->frames);
        if (block->output.count < 2) return;
        const jack_nframes_t now = jack_last_frame_time(self->clock);
        self->blocksInPeriod = now == self->period ? self->blocksInPeriod + 1 : 0;
        self->period = now;
        const uint32_t at = now + self->blocksInPeriod * static_cast<uint32_t>(block->frames);
        for (int i = 0; i < block->frames; ++i) {
            block->output.buffers[0][i] = asSample(at + static_cast<uint32_t>(i));
            if (++self->played % countSpan == 0) ++self->played;
            block->output.buffers[1][i] = asSample(self->played);
        }
    }
};

// A client of its own on the server that hears the stamper's two outputs: how much later than straight
// through the stamped frames arrive (over a window the test restarts), and whether the count of played
// frames goes on without a break. The server here runs without real-time scheduling on a busy machine, and a
// period whose clients finish late has effects of the server's own: a frame can look later than it is (never
// earlier), so the lateness that counts is the one most frames of the window show; and this client may not
// be run for a period, or be run late and hear a buffer as it is being written. Such periods, and the one
// after them, tell nothing about the device: only a break between two periods heard one after the other,
// undisturbed, is one of the device's. The server's period is put back as the probe found it.
class JackProbe {
public:
    explicit JackProbe(const std::string& server) {
        jack_status_t status{};
        client_ = jack_client_open("selvanecx-probe",
                                   static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                                   server.c_str());
        if (!client_) return;
        stamps_ = jack_port_register(client_, "stamp", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        counts_ = jack_port_register(client_, "count", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &JackProbe::process, this);
        if (!stamps_ || !counts_ || jack_activate(client_) != 0) close();
        found_ = client_ ? period() : 0;
    }
    ~JackProbe() {
        if (client_ && period() != found_) setPeriod(found_);
        close();
    }
    bool ready() const { return client_ != nullptr; }
    jack_client_t* client() const { return client_; }

    // Connects the device's first two outputs.
    bool listen() {
        const char** ports = jack_get_ports(client_, "^SelvaneCX[^:]*:out_[12]$", JACK_DEFAULT_AUDIO_TYPE, 0);
        bool connected = ports && ports[0] && ports[1] &&
                         jack_connect(client_, ports[0], jack_port_name(stamps_)) == 0 &&
                         jack_connect(client_, ports[1], jack_port_name(counts_)) == 0;
        if (ports) jack_free(ports);
        return connected;
    }
    bool setPeriod(jack_nframes_t frames) { return jack_set_buffer_size(client_, frames) == 0; }
    jack_nframes_t period() const { return jack_get_buffer_size(client_); }
    // The server's own output latency: that of its first physical output, and one period.
    int32_t serverOutputLatency() const {
        const char** ports =
            jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
        jack_latency_range_t range{};
        if (ports && ports[0])
            jack_port_get_latency_range(jack_port_by_name(client_, ports[0]), JackPlaybackLatency, &range);
        if (ports) jack_free(ports);
        return static_cast<int32_t>(range.max + period());
    }

    int periods() const { return periods_.load(); }
    // Waits until that many more periods have been heard.
    bool hear(int more) {
        const int until = periods() + more;
        return waitUntil([&] { return periods() >= until; });
    }
    void restartWindow() { restart_.store(true); }
    // The lateness most stamped frames of the window were heard with (frames; -1 before any), and how many
    // frames of the window were heard with it and in all.
    int usualLateness(int* with = nullptr, int* heard = nullptr) const {
        int usual = -1;
        int most = 0;
        int all = 0;
        for (size_t late = 0; late < lateness_.size(); ++late) {
            const int n = lateness_[late].load();
            all += n;
            if (n > most) {
                most = n;
                usual = static_cast<int>(late);
            }
        }
        if (with) *with = most;
        if (heard) *heard = all + unusual_.load();
        return usual;
    }
    // Where the count jumped forward between two undisturbed periods: frames the device left out.
    int breaks() const { return breaks_.load(); }
    // Frames of silence heard between counted frames.
    int silent() const { return silent_.load(); }
    // Periods that did not follow the one heard before, or whose count did not go on by one otherwise.
    int disturbed() const { return disturbed_.load(); }

private:
    static int process(jack_nframes_t frames, void* data) {
        static_cast<JackProbe*>(data)->hearPeriod(frames);
        return 0;
    }
    void hearPeriod(jack_nframes_t frames) {
        if (restart_.exchange(false)) {
            for (std::atomic<int>& n : lateness_)
                n.store(0);
            unusual_.store(0);
        }
        const jack_nframes_t now = jack_last_frame_time(client_);
        // Where the period changed, the server's frame time goes on by the new period.
        const bool follows =
            periodFrames_ != 0 && (now == periodStart_ + periodFrames_ || now == periodStart_ + frames);
        periodStart_ = now;
        periodFrames_ = frames;
        const auto* stamps = static_cast<const float*>(jack_port_get_buffer(stamps_, frames));
        const auto* counts = static_cast<const float*>(jack_port_get_buffer(counts_, frames));
        int irregular = 0;
        bool first = true;
        bool jumpAtStart = false;
        for (jack_nframes_t i = 0; i < frames; ++i) {
            if (const uint32_t stamp = asCount(stamps[i]); stamp != 0) {
                const uint32_t late = (now + i - stamp) % countSpan;
                if (late < lateness_.size())
                    lateness_[late].fetch_add(1);
                else
                    unusual_.fetch_add(1);
            }
            const uint32_t count = asCount(counts[i]);
            if (count == 0) {
                if (last_ != 0) silent_.fetch_add(1);
                continue;
            }
            uint32_t next = (last_ + 1) % countSpan;
            if (next == 0) next = 1;
            if (last_ != 0 && count != next) {
                if (irregular == 0 && first) jumpAtStart = (count - next) % countSpan < countSpan / 2;
                ++irregular;
            }
            first = false;
            last_ = count;
        }
        const bool leftOut = irregular == 1 && jumpAtStart && follows && !disturbedBefore_;
        if (leftOut) breaks_.fetch_add(1);
        disturbedBefore_ = !follows || (irregular > 0 && !leftOut);
        if (disturbedBefore_) disturbed_.fetch_add(1);
        periods_.fetch_add(1);
    }
    void close() {
        if (client_) jack_client_close(client_);
        client_ = nullptr;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* stamps_ = nullptr;
    jack_port_t* counts_ = nullptr;
    std::atomic<int> periods_{0};
    std::atomic<bool> restart_{true};
    std::array<std::atomic<int>, 2048> lateness_{}; // frames of the window heard so many frames late
    std::atomic<int> unusual_{0};
    std::atomic<int> breaks_{0};
    std::atomic<int> silent_{0};
    std::atomic<int> disturbed_{0};
    jack_nframes_t found_ = 0;
    // JACK's thread.
    uint32_t last_ = 0;
    jack_nframes_t periodStart_ = 0;
    jack_nframes_t periodFrames_ = 0;
    bool disturbedBefore_ = false;
};

std::string serverName() {
    const char* name = std::getenv("SELVANECX_JACK_SERVER");
    return name ? name : "";
}

AbStatus enableOutputs(AsioDevice& device) {
    std::vector<uint8_t> buffer(4 + 2 * 76 + 4);
    const int32_t count = 2;
    std::memcpy(buffer.data(), &count, 4);
    for (int i = 0; i < 2; ++i) {
        AudioPortInfo port;
        port.index = i;
        port.output = 1;
        port.active = 1;
        port.enabled = 1;
        std::memcpy(buffer.data() + 4 + 76 * i, &port, sizeof port);
    }
    return device.setProperty("PortDescription", buffer.data(), static_cast<unsigned>(buffer.size()));
}

TEST(AsioJack, ThePrivateServerStreamsAtItsPeriodRate) {
    const std::string server = serverName();
    ASSERT_FALSE(server.empty()) << "SELVANECX_JACK_SERVER names no server";
    auto drivers = std::make_shared<JackDriverList>(std::vector<std::string>{server});
    const std::vector<std::string> names = drivers->names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], JackDriverList::driverName(server));

    AsioDevice device(drivers, names[0], nullptr);
    Counter counter;
    device.setCallback(&Counter::callback, &counter, nullptr);
    ASSERT_EQ(device.acquire(true), AbOk);
    EXPECT_EQ(device.host().inputChannelCount(), 2);
    EXPECT_EQ(device.host().outputChannelCount(), 2);
    ASSERT_NE(device.outputCodec(), nullptr);
    EXPECT_EQ(device.outputCodec()->type(), AsioFloat32LSB);
    int32_t value = 0;
    unsigned size = 4;
    ASSERT_EQ(device.getProperty("BufferSize", &value, &size), AbOk);
    EXPECT_EQ(value, 128);
    size = 4;
    ASSERT_EQ(device.getProperty("SampleRate", &value, &size), AbOk);
    EXPECT_EQ(value, 44100);
    int32_t refused = 48000;
    EXPECT_EQ(device.setProperty("SampleRate", &refused, 4), AseNoClock);

    ASSERT_EQ(enableOutputs(device), AbOk);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(device.prime(true), AseOk);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int blocks = counter.blocks.load();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(device.prime(false), AseOk);
    const int afterStop = counter.blocks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(counter.blocks.load(), afterStop);
    EXPECT_EQ(counter.frames.load(), 128);

    // The dummy driver keeps time with the clock: 44100 / 128 periods a second.
    const double expected = seconds * 44100.0 / 128.0;
    EXPECT_GT(blocks, expected * 0.5) << blocks << " blocks in " << seconds << " s";
    EXPECT_LT(blocks, expected * 1.5) << blocks << " blocks in " << seconds << " s";
    EXPECT_EQ(device.acquire(false), AbOk);
}

// The server's period changes while the device streams (as jack_bufsize 256 would): the device keeps its
// 128-frame blocks and its sound goes on reaching the server, at 256 and back at 128.
TEST(AsioJack, TheStreamGoesOnThroughAChangeOfTheServersPeriod) {
    const std::string server = serverName();
    ASSERT_FALSE(server.empty()) << "SELVANECX_JACK_SERVER names no server";
    auto drivers = std::make_shared<JackDriverList>(std::vector<std::string>{server});
    AsioDevice device(drivers, JackDriverList::driverName(server), nullptr);
    Counter counter;
    device.setCallback(&Counter::callback, &counter, nullptr);
    ASSERT_EQ(device.acquire(true), AbOk);
    ASSERT_EQ(enableOutputs(device), AbOk);
    ASSERT_EQ(device.prime(true), AseOk);
    JackListener listener(server);
    ASSERT_TRUE(listener.ready());
    ASSERT_TRUE(listener.listenTo());
    listener.steadyPeriods(0.1f);
    ASSERT_TRUE(waitUntil([&] { return listener.steadyPeriods(0.1f) > 0; }));

    for (jack_nframes_t period : {256u, 128u}) {
        ASSERT_TRUE(listener.setPeriod(period));
        ASSERT_TRUE(waitUntil([&] { return listener.period() == period; }));
        const int before = counter.blocks.load();
        EXPECT_TRUE(waitUntil([&] { return counter.blocks.load() > before + 20; })) << period;
        listener.steadyPeriods(0.1f);
        int heard = 0;
        EXPECT_TRUE(waitUntil([&] { return (heard += listener.steadyPeriods(0.1f)) >= 20; })) << period;
        EXPECT_EQ(counter.frames.load(), 128) << period;
        EXPECT_TRUE(device.isPrimed()) << period;
    }
    ASSERT_EQ(device.prime(false), AseOk);
    EXPECT_EQ(device.acquire(false), AbOk);
}

// The server's period changes under the streaming device and comes back, to a longer period and to a
// shorter one. The device keeps its blocks of the period it started with; every frame it played is heard,
// in order, none left out when the period comes back (silence comes only where the period first gets
// shorter than a block); and the output latency it reports is the server's own plus how much later than
// straight through its frames are heard, at every period. The periods are long enough for a server
// without real-time scheduling to keep up on a busy machine.
TEST(AsioJack, APeriodChangeAndBackDropsNoFrameAndTheLatencyInUseIsReported) {
    const std::string server = serverName();
    ASSERT_FALSE(server.empty()) << "SELVANECX_JACK_SERVER names no server";
    JackProbe probe(server);
    ASSERT_TRUE(probe.ready());
    constexpr jack_nframes_t block = 512;
    ASSERT_TRUE(probe.setPeriod(block));
    ASSERT_TRUE(waitUntil([&] { return probe.period() == block; }));
    Stamper stamper;
    stamper.clock = probe.client();
    auto drivers = std::make_shared<JackDriverList>(std::vector<std::string>{server});
    AsioDevice device(drivers, JackDriverList::driverName(server), nullptr);
    device.setCallback(&Stamper::callback, &stamper, nullptr);
    ASSERT_EQ(device.acquire(true), AbOk);
    ASSERT_EQ(enableOutputs(device), AbOk);
    ASSERT_EQ(device.prime(true), AseOk);
    ASSERT_TRUE(probe.listen());

    // How much later than straight through the frames are heard, against what the device reports.
    auto lateness = [&](jack_nframes_t period) {
        SCOPED_TRACE(testing::Message() << "period " << period);
        ASSERT_TRUE(probe.hear(20));
        probe.restartWindow();
        ASSERT_TRUE(probe.hear(50));
        int32_t input = 0;
        int32_t output = 0;
        ASSERT_EQ(device.host().latencies(&input, &output), AseOk);
        const int32_t added = output - probe.serverOutputLatency();
        int with = 0;
        int heard = 0;
        const int late = probe.usualLateness(&with, &heard);
        EXPECT_EQ(late, added);
        std::printf("period %u: %d of %d frames heard %d frames late, reported %d frames over the server's; "
                    "so far %d frames of silence, %d of %d periods disturbed\n",
                    period, with, heard, late, added, probe.silent(), probe.disturbed(), probe.periods());
    };
    lateness(block);
    for (const jack_nframes_t changed : {2 * block, block / 2})
        for (const jack_nframes_t period : {changed, block}) {
            ASSERT_TRUE(probe.setPeriod(period));
            ASSERT_TRUE(waitUntil([&] { return probe.period() == period; }));
            lateness(period);
        }
    EXPECT_EQ(stamper.frames.load(), static_cast<int>(block));
    EXPECT_EQ(probe.breaks(), 0);
    // A period of half a block must wait for a second one before a block can be asked for.
    EXPECT_LE(probe.silent(), static_cast<int>(block / 2));
    EXPECT_TRUE(device.isPrimed());
    ASSERT_EQ(device.prime(false), AseOk);
    EXPECT_EQ(device.acquire(false), AbOk);
}

// A server of this test's own that ends while the device streams: the device no longer says it is primed,
// stopping it is no error, and it cannot be started again on the dead server.
TEST(AsioJack, AServerThatGoesAwayLeavesTheDeviceNotPrimed) {
    const char* jackd = std::getenv("SELVANECX_JACKD");
    ASSERT_NE(jackd, nullptr) << "SELVANECX_JACKD names no jackd";
    const std::string server = "selvanecx-gone-" + std::to_string(getpid());
    std::vector<std::string> words{jackd, "--no-realtime", "-n", server, "-d", "dummy",
                                   "-r",  "44100",         "-p", "128"};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, jackd, nullptr, nullptr, argv.data(), environ), 0);
    auto drivers = std::make_shared<JackDriverList>(std::vector<std::string>{server});
    const bool answered = waitUntil([&] { return !drivers->names().empty(); });
    if (!answered) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "the server did not answer";
    }

    AsioDevice device(drivers, JackDriverList::driverName(server), nullptr);
    Counter counter;
    device.setCallback(&Counter::callback, &counter, nullptr);
    ASSERT_EQ(device.acquire(true), AbOk);
    ASSERT_EQ(enableOutputs(device), AbOk);
    ASSERT_EQ(device.prime(true), AseOk);
    EXPECT_TRUE(waitUntil([&] { return counter.blocks.load() > 10; }));
    EXPECT_TRUE(device.isPrimed());

    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(waitUntil([&] { return !device.isPrimed(); }));
    EXPECT_EQ(device.prime(false), AseOk);
    EXPECT_NE(device.prime(true), AseOk);
    EXPECT_FALSE(device.isPrimed());
    EXPECT_EQ(device.acquire(false), AbOk);
}

TEST(AsioJack, AServerThatDoesNotAnswerIsNotListed) {
    JackDriverList drivers({"selvanecx-no-such-server"});
    EXPECT_TRUE(drivers.names().empty());
}

} // namespace
