#include "support/PlatterboxRig.h"

#include "engine/turntable/PlatterboxDevice.h"
#include "engine/turntable/PlatterboxMarks.h"
#include "engine/turntable/PlatterboxWorkerExit.h"
#include "engine/turntable/RealtimeDiagnostic.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using platform::SimUsbClock;

// On the real clock the worker runs as it would on the hardware: a request every 32 ms.
TEST(PlatterboxThreads, StartsStreamsAndStopsCleanly) {
    Event& exitEvent = platterboxWorkerExitEvent();
    ASSERT_TRUE(exitEvent.create(EventReset::Manual));
    {
        PlatterboxRig rig(SimUsbClock::Kind::Real);
        ASSERT_TRUE(rig.start(0));
        EXPECT_FALSE(rig.device->startThread()); // one worker at a time
        ASSERT_TRUE(rig.eventually([&] { return rig.listener.calls.load() >= 5; }));
        EXPECT_TRUE(rig.device->streaming());
        EXPECT_TRUE(rig.device->stopThread());
        EXPECT_TRUE(rig.device->stopThread()); // nothing left to stop
        EXPECT_EQ(rig.listener.badSizes.load(), 0u);
        EXPECT_EQ(rig.listener.badSamples.load(), 0u);

        // The worker set the exit event on its way out.
        std::atomic<bool> passed{false};
        std::thread waiter([&] {
            exitEvent.wait();
            passed = true;
        });
        EXPECT_TRUE(rig.eventually([&] { return passed.load(); }));
        exitEvent.set(); // lets a waiter go should the check have failed
        waiter.join();

        // The same device starts again after a stop.
        exitEvent.reset();
        const uint64_t calls = rig.listener.calls.load();
        ASSERT_TRUE(rig.device->startThread());
        ASSERT_TRUE(rig.eventually([&] { return rig.listener.calls.load() >= calls + 5; }));
        EXPECT_TRUE(rig.device->stopThread());
    }
    exitEvent.close();
}

// A device that stops completing requests holds the worker in its input wait; a stop still ends it within its
// bound, and the requests in flight are taken back before their buffers go.
TEST(PlatterboxThreads, StopsWhileTheDeviceStalls) {
    PlatterboxRig rig(SimUsbClock::Kind::Real);
    ASSERT_TRUE(rig.start(0));
    ASSERT_TRUE(rig.eventually([&] { return rig.listener.calls.load() >= 3; }));
    rig.channelA->setStalled(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(rig.device->stopThread());
    EXPECT_FALSE(rig.device->streaming());
}

// Two channels stream side by side, their listeners serialised by one lock as the application's audio lock
// does, while another thread changes volume and latency.
TEST(PlatterboxThreads, TwoChannelsShareTheAudioLock) {
    PlatterboxRig rig(SimUsbClock::Kind::Real);
    std::mutex audioLock;
    rig.listener.audioLock = &audioLock;
    CheckingListener second;
    second.audioLock = &audioLock;
    second.expectedDeck = 1;
    auto deviceB = std::make_unique<PlatterboxDevice>(rig.bus);
    ASSERT_TRUE(rig.start(0));
    ASSERT_TRUE(deviceB->start(1, &second, rig.ids));
    std::atomic<bool> done{false};
    std::thread controls([&] {
        for (int i = 0; !done.load(); ++i) {
            rig.device->setVolume(static_cast<float>(i % 11) / 10.0f);
            deviceB->setLatencyMode(i % 3);
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
        }
    });
    const bool both =
        rig.eventually([&] { return rig.listener.calls.load() >= 10 && second.calls.load() >= 10; });
    done = true;
    controls.join();
    EXPECT_TRUE(both);
    EXPECT_TRUE(deviceB->stopThread());
    EXPECT_TRUE(rig.device->stopThread());
    EXPECT_EQ(second.wrongDeck.load(), 0);
    EXPECT_EQ(second.badSizes.load(), 0u);
    EXPECT_EQ(rig.listener.badSizes.load(), 0u);
    EXPECT_FALSE(rig.channelB->controlRequests().empty());
}

// A channel unplugged mid-stream: the waits fail up the ladder, the worker goes back to waiting for the
// channel, and streams again once it is back.
TEST(PlatterboxThreads, SurvivesADeviceThatVanishes) {
    PlatterboxRig rig(SimUsbClock::Kind::Virtual);
    ASSERT_TRUE(rig.start(0));
    ASSERT_TRUE(rig.streamFor(1.0));
    const uint32_t opens = rig.device->marks().count(PlatterboxMark::Open);
    rig.channelA->setPresent(false);
    ASSERT_TRUE(rig.eventually([&] { return rig.device->marks().count(PlatterboxMark::Open) >= opens + 3; }));
    EXPECT_GE(rig.device->marks().count(PlatterboxMark::WaitFailed4), 1u);
    EXPECT_GT(rig.bus.restarts(), 0);
    const uint64_t calls = rig.listener.calls.load();
    rig.channelA->setPresent(true);
    ASSERT_TRUE(rig.eventually([&] { return rig.listener.calls.load() > calls + 20; }));
    EXPECT_TRUE(rig.device->stopThread());
    EXPECT_EQ(rig.listener.badSizes.load(), 0u);
    EXPECT_EQ(rig.listener.badSamples.load(), 0u);
}

// Destroying a running device stops its worker first: no call reaches the listener afterwards.
TEST(PlatterboxThreads, DestroyingARunningDeviceStopsIt) {
    PlatterboxRig rig(SimUsbClock::Kind::Real);
    ASSERT_TRUE(rig.start(0));
    ASSERT_TRUE(rig.eventually([&] { return rig.listener.calls.load() >= 2; }));
    rig.device.reset();
    const uint64_t calls = rig.listener.calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.listener.calls.load(), calls);
}

// Stdout and stderr as one pipe that nobody reads and that is full: a write to it blocks, as a console
// piped into a stalled program would.
class FullConsole {
public:
    FullConsole() {
        std::signal(SIGPIPE, SIG_IGN);
        if (::pipe2(fds_, O_CLOEXEC) != 0) return;
        ::fcntl(fds_[1], F_SETFL, O_NONBLOCK);
        char chunk[4096] = {};
        while (::write(fds_[1], chunk, sizeof chunk) > 0) {
        }
        while (::write(fds_[1], chunk, 1) > 0) {
        }
        ::fcntl(fds_[1], F_SETFL, 0);
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = ::dup(STDOUT_FILENO);
        savedErr_ = ::dup(STDERR_FILENO);
        ready_ = savedOut_ >= 0 && savedErr_ >= 0 && ::dup2(fds_[1], STDOUT_FILENO) >= 0 &&
                 ::dup2(fds_[1], STDERR_FILENO) >= 0;
    }
    // Gives the console back, then empties the pipe so that a write still waiting in it can finish.
    ~FullConsole() {
        if (savedOut_ >= 0) ::dup2(savedOut_, STDOUT_FILENO);
        if (savedErr_ >= 0) ::dup2(savedErr_, STDERR_FILENO);
        if (fds_[0] >= 0) {
            ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
            char sink[4096];
            for (int round = 0; round < 50; ++round) {
                while (::read(fds_[0], sink, sizeof sink) > 0) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        for (int fd : {fds_[0], fds_[1], savedOut_, savedErr_})
            if (fd >= 0) ::close(fd);
    }
    bool ready() const { return ready_; }

private:
    int fds_[2] = {-1, -1};
    int savedOut_ = -1;
    int savedErr_ = -1;
    bool ready_ = false;
};

// The worker's marks and lines and the decoder's diagnostics come from time-critical threads: a console
// that takes no text must not stall them.
TEST(PlatterboxThreads, MarksAndDiagnosticsNeverWaitForTheConsole) {
    PlatterboxMarks marks;
    static RealtimeDiagnostic diagnostic("diagnostic under test\n");
    std::atomic<bool> returned{false};
    auto console = std::make_unique<FullConsole>();
    const bool ready = console->ready();
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            marks.note(PlatterboxMark::WaitFailed1);
            platterboxConsole("Platterbox-A: a status line %d\n", i);
            diagnostic.note();
        }
        returned = true;
    });
    // No test output while the console is the full pipe: it would block this thread too.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!returned.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool finished = returned.load();
    console.reset();
    worker.join();
    ASSERT_TRUE(ready);
    EXPECT_TRUE(finished);
    EXPECT_EQ(marks.count(PlatterboxMark::WaitFailed1), 20u);
    EXPECT_EQ(diagnostic.count(), 20u);
}

} // namespace
