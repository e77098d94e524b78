#pragma once
// One channel of the Platterbox (deck index 0 = A, 1 = B): a time-critical worker thread finds the channel,
// configures it and streams it: isochronous input requests stay in flight, their frames gather in a
// PlatterboxRing, every whole 128-frame block goes to the PlatterboxListener, and the processed frames go
// back out 44 to the millisecond. The application owns the device and calls start, stopThread, close,
// setVolume and setLatencyMode on the user-interface thread (setVolume and setLatencyMode from any thread);
// the worker owns the USB objects and the ring. Stopping never waits without a bound: every wait of the
// worker ends within a second and every sleep as soon as the stop flag is seen.

#include "engine/turntable/PlatterboxHardwareIds.h"
#include "engine/turntable/PlatterboxListener.h"
#include "engine/turntable/PlatterboxMarks.h"
#include "engine/turntable/PlatterboxRing.h"
#include "gp/src/Common/CriticalSection.h"
#include "gp/src/Common/Thread.h"
#include "platform/usb/UsbHost.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class PlatterboxDevice {
public:
    static constexpr int32_t kRequests = 4;
    static constexpr int32_t kMaxPackets = 32;
    static constexpr uint8_t kOutputEndpoint = 0x04;
    static constexpr uint8_t kInputEndpoint = 0x85;
    // A failed input wait: the device gave nothing back within this time.
    static constexpr uint32_t kWaitLimitMs = 1000;
    // How long stopThread waits for the worker to end.
    static constexpr uint32_t kStopWaitMs = 1000;

    // On the installed host (PlatterboxHost.h), or on the given one, which outlives the device.
    PlatterboxDevice();
    explicit PlatterboxDevice(platform::UsbHost& host);
    PlatterboxDevice(const PlatterboxDevice&) = delete;
    PlatterboxDevice& operator=(const PlatterboxDevice&) = delete;
    ~PlatterboxDevice();

    // Stores deck and listener (not owned; null processes nothing), reads the hardware ids from the
    // settings, and starts the worker; true when it runs.
    bool start(int32_t deckIndex, PlatterboxListener* listener);
    // As start, with the hardware ids given.
    bool start(int32_t deckIndex, PlatterboxListener* listener, const PlatterboxHardwareIds& ids);
    bool startThread();
    // Ends the worker; true when there was none or it ended within kStopWaitMs.
    bool stopThread();
    void close();

    // Stores the volume (0.0 .. 1.0) and, once configured, sends it; true when the device took both requests.
    bool setVolume(float volume);
    // 0: 12 packets a request, 2 in flight; 1: 20 and 2; 2: 32 and 4. A new mode restarts the streams.
    void setLatencyMode(int32_t mode);
    int32_t latencyMode() const { return latencyMode_.load(std::memory_order_relaxed); }

    // What the worker has done so far, for the probe and the tests; any thread.
    const PlatterboxMarks& marks() const { return marks_; }
    uint64_t blocksHanded() const { return blocksHanded_.load(std::memory_order_relaxed); }
    // The ring's level (its write position) after the latest input request.
    float ringLevel() const { return ringLevel_.load(std::memory_order_relaxed); }
    float step() const { return step_.load(std::memory_order_relaxed); }
    uint64_t requestsSent() const { return requestsSent_.load(std::memory_order_relaxed); }
    bool streaming() const { return configured_.load() && open_.load(); }

private:
    class Worker : public Thread {
    public:
        explicit Worker(PlatterboxDevice& device) : device_(device) {}

    protected:
        void run() override { device_.workerMain(); }

    private:
        PlatterboxDevice& device_;
    };

    // Worker thread.
    void workerMain();
    void workerLoop();
    bool makeRequests();
    void restartStreams();
    bool openChannel();
    bool openDevice();
    bool configure();
    bool bindPipes();
    void closePipes();
    void closeDevice();
    void streamingTurn();
    void submitInput(int32_t k);
    platform::UsbWait waitInput(int32_t j);
    void failedWait();
    void parseInput(int32_t j);
    void sendOutput(int32_t j);
    void shutDown();
    void pause(uint32_t milliseconds);

    // Any thread.
    bool sendVolume(float volume);
    void joinEndedWorker();
    bool waitForExit(uint32_t milliseconds);

    platform::UsbHost& host_;
    Worker worker_{*this};
    PlatterboxMarks marks_;

    int32_t deckIndex_ = 0;
    PlatterboxListener* listener_ = nullptr;
    PlatterboxHardwareIds ids_;

    // The worker's USB objects; device_ changes only under deviceLock_, which setVolume takes too.
    CriticalSection deviceLock_;
    // Declared so that the pipes go first, then the requests they carried, then the device.
    std::unique_ptr<platform::UsbDevice> device_;
    std::unique_ptr<platform::UsbIsoRequest> input_[kRequests];
    std::unique_ptr<platform::UsbIsoRequest> output_[kRequests];
    std::unique_ptr<platform::UsbPipe> inputPipe_;
    std::unique_ptr<platform::UsbPipe> outputPipe_;
    PlatterboxRing ring_;
    uint32_t requestCounter_ = 0;
    int32_t errorCount_ = 0;
    int32_t packets_ = kMaxPackets; // n and r of the running streams
    int32_t inFlight_ = kRequests;

    std::atomic<bool> threadOwned_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> configured_{false};
    std::atomic<bool> open_{false};
    std::atomic<bool> reconfigure_{false};
    std::atomic<float> volume_{0.5f};
    std::atomic<int32_t> latencyMode_{-1};
    std::atomic<int32_t> packetsPerRequest_{12};
    std::atomic<int32_t> requestsInFlight_{2};

    std::mutex exitLock_;
    std::condition_variable exitSignal_;
    bool exited_ = true;

    std::atomic<uint64_t> blocksHanded_{0};
    std::atomic<float> ringLevel_{0.0f};
    std::atomic<float> step_{PlatterboxRing::kStartStep};
    std::atomic<uint64_t> requestsSent_{0};
};
