// The ASIO back-end against a real JACK server: the private server the test fixture started (its name in
// SELVANECX_JACK_SERVER; dummy driver, 44100 Hz, 128-frame periods). The driver is listed, opened, streams
// for a second with callbacks counted against the elapsed time, and closes; it streams on through a change
// of the server's period; and a server of its own (started here with SELVANECX_JACKD) that goes away leaves
// the device not primed.

#include "ab/src/PropertyRecords.h"
#include "ab/src/asio/AsioDevice.h"
#include "platform/audio/JackAsioDriver.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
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
