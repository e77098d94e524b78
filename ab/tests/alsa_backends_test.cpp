// The looping-buffer and wave-device back-ends over real ALSA PCMs. Without a sound card only the "null"
// PCM exists: it takes and gives samples at once, unpaced, so these tests check the whole road (open, prime,
// fifty callbacks, stop, close) and no rates. A PCM of the test's own (an ALSA I/O plugin) stands in for a
// card that is suspended or unplugged while a device streams.

#include "ab/src/PropertyListeners.h"
#include "ab/src/ds/DirectSoundDevice.h"
#include "ab/src/mme/MmeDevice.h"
#include "platform/audio/AlsaDirectSound.h"
#include "platform/audio/AlsaWave.h"

#include <alsa/asoundlib.h>
extern "C" {
#include <alsa/pcm_ioplug.h>
}
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace {

struct Counter {
    std::atomic<int> blocks{0};
    std::atomic<int> badFrames{0};

    static void callback(AudioIoBlock* block, int, void* data, void*) {
        auto* self = static_cast<Counter*>(data);
        if (block->frames <= 0 || block->output.count <= 0) self->badFrames.fetch_add(1);
        for (int c = 0; c < block->output.count; ++c)
            for (int i = 0; i < block->frames; ++i)
                block->output.buffers[c][i] = (i % 64) < 32 ? 0.25f : -0.25f;
        self->blocks.fetch_add(1);
    }

    bool waitFor(int n) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (blocks.load() < n && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return blocks.load() >= n;
    }
};

const std::vector<platform::alsa::PcmName> nullPcm{{"null", "Null"}};

TEST(AlsaBackends, LoopingBufferDeviceStreamsFiftyBlocksIntoTheNullPcm) {
    auto system = std::make_shared<platform::ds::AlsaDsSystem>(nullPcm, nullPcm);
    const auto outputs = system->outputDevices();
    ASSERT_EQ(outputs.size(), 1u);
    DirectSoundDevice device(system, outputs[0], system->captureDevices(), nullptr);
    EXPECT_EQ(device.name(), "DS Null");
    Counter counter;
    device.setCallback(&Counter::callback, &counter, nullptr);
    CaptureDeviceRecord record;
    record.index = 0;
    ASSERT_EQ(device.setProperty("AudioInDevice", &record, sizeof record), AbOk);
    ASSERT_EQ(device.acquire(true), AbOk);
    EXPECT_EQ(device.outputChannels(), 2);
    EXPECT_EQ(device.captureChannels(), 2);
    ASSERT_EQ(device.prime(true), AbOk);
    EXPECT_TRUE(counter.waitFor(50));
    EXPECT_EQ(device.prime(false), AbOk);
    EXPECT_FALSE(device.isPrimed());
    EXPECT_EQ(counter.badFrames.load(), 0);
    EXPECT_EQ(device.acquire(false), AbOk);
}

TEST(AlsaBackends, WaveDeviceStreamsFiftyBlocksThroughTheNullPcmWithInput) {
    auto system = std::make_shared<platform::wave::AlsaWaveSystem>(nullPcm, nullPcm);
    MmeDevice device(system, 0);
    EXPECT_EQ(device.name(), "MME Null");
    Counter counter;
    device.setCallback(&Counter::callback, &counter, nullptr);
    CaptureDeviceRecord record;
    record.index = 0;
    ASSERT_EQ(device.setProperty("AudioInDevice", &record, sizeof record), AbOk);
    ASSERT_EQ(device.acquire(true), AbOk);
    int32_t frames = 512;
    ASSERT_EQ(device.setProperty("BufferSize", &frames, 4), AbOk);
    ASSERT_EQ(device.prime(true), AbOk);
    EXPECT_TRUE(counter.waitFor(50));
    EXPECT_EQ(device.prime(false), AbOk);
    EXPECT_EQ(counter.badFrames.load(), 0);
    EXPECT_EQ(device.acquire(false), AbOk);
}

// A playback PCM whose hardware moves only when the test says: it takes every frame handed to it, its
// position advances by what the test lets it play, and its poll wakes then. A state the test asks for (a
// suspend, an unplugged card) is taken on the stream's own thread at its next look, and then, as with a
// real card, every poll reports an error until something deals with it. A suspended card may still be
// waking up: its resume answers -EAGAIN until the test wakes it; awake, it resumes where it stood or, like
// most cards, cannot resume and must be prepared again. An unplugged card can be neither resumed nor
// prepared.
class FakePcm {
public:
    // The opener the wave system is given.
    static int open(snd_pcm_t** pcm, const std::string& name, bool capture) {
        if (capture) return -ENOENT;
        auto* fake = new FakePcm;
        const int code = fake->create(name);
        if (code < 0) {
            delete fake;
            return code;
        }
        *pcm = fake->io_.pcm;
        return 0;
    }
    // The PCM the stream runs on: the last one set up, until it is closed.
    static inline std::atomic<FakePcm*> stream{nullptr};
    // How the stream's card answers a resume: -EAGAIN while it wakes up, then resumed in place or not.
    static inline std::atomic<bool> waking{false};
    static inline std::atomic<bool> resumesInPlace{false};
    // Resumes asked of the stream's card so far.
    static inline std::atomic<int> resumes{0};

    // What the stream's card answers a resume before alsa-lib's I/O plugin is asked (which drops what its
    // callback answers): -EAGAIN while waking up, -ENODEV once unplugged, else 0.
    static int resumeAnswer(snd_pcm_t* pcm) {
        FakePcm* fake = stream.load();
        if (!fake || fake->io_.pcm != pcm) return 0;
        resumes.fetch_add(1);
        if (fake->unplugged_.load()) return -ENODEV;
        return waking.load() ? -EAGAIN : 0;
    }

    void play(snd_pcm_uframes_t frames) {
        played_.fetch_add(frames);
        wake();
    }
    void enter(snd_pcm_state_t state) {
        if (state == SND_PCM_STATE_DISCONNECTED) unplugged_.store(true);
        wanted_.store(state);
        wake();
    }
    // Suspends the card, which then wakes up only when awake() is called.
    void suspend(bool inPlace) {
        resumesInPlace.store(inPlace);
        waking.store(true);
        enter(SND_PCM_STATE_SUSPENDED);
    }
    static void awake() { waking.store(false); }
    int looks() const { return looks_.load(); }

private:
    int create(const std::string& name) {
        wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        static const snd_pcm_ioplug_callback_t callbacks = [] {
            snd_pcm_ioplug_callback_t c{};
            c.start = [](snd_pcm_ioplug_t*) { return 0; };
            c.stop = [](snd_pcm_ioplug_t*) { return 0; };
            c.pointer = [](snd_pcm_ioplug_t* io) { return self(io).pointer(io); };
            c.transfer = [](snd_pcm_ioplug_t*, const snd_pcm_channel_area_t*, snd_pcm_uframes_t,
                            snd_pcm_uframes_t size) { return static_cast<snd_pcm_sframes_t>(size); };
            c.close = [](snd_pcm_ioplug_t* io) {
                FakePcm* fake = &self(io);
                FakePcm* expected = fake;
                stream.compare_exchange_strong(expected, nullptr);
                delete fake;
                return 0;
            };
            c.hw_params = [](snd_pcm_ioplug_t* io, snd_pcm_hw_params_t*) {
                stream.store(&self(io));
                return 0;
            };
            c.prepare = [](snd_pcm_ioplug_t* io) {
                if (self(io).unplugged_.load()) return -ENODEV;
                self(io).base_ = self(io).played_.load();
                return 0;
            };
            c.resume = [](snd_pcm_ioplug_t* io) {
                if (resumesInPlace.load()) snd_pcm_ioplug_set_state(io, self(io).suspendedFrom_);
                return 0;
            };
            c.poll_revents = [](snd_pcm_ioplug_t* io, struct pollfd*, unsigned int, unsigned short* revents) {
                return self(io).revents(io, revents);
            };
            return c;
        }();
        io_.version = SND_PCM_IOPLUG_VERSION;
        io_.name = "selvanecx-test";
        io_.poll_fd = wakeFd_;
        io_.poll_events = POLLIN;
        io_.callback = &callbacks;
        io_.private_data = this;
        int code = snd_pcm_ioplug_create(&io_, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        if (code < 0) return code;
        static const unsigned int access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
        static const unsigned int format[] = {SND_PCM_FORMAT_S16_LE};
        if ((code = snd_pcm_ioplug_set_param_list(&io_, SND_PCM_IOPLUG_HW_ACCESS, 1, access)) < 0 ||
            (code = snd_pcm_ioplug_set_param_list(&io_, SND_PCM_IOPLUG_HW_FORMAT, 1, format)) < 0 ||
            (code = snd_pcm_ioplug_set_param_minmax(&io_, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2)) < 0 ||
            (code = snd_pcm_ioplug_set_param_minmax(&io_, SND_PCM_IOPLUG_HW_RATE, 8000, 192000)) < 0 ||
            (code = snd_pcm_ioplug_set_param_minmax(&io_, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20)) < 0 ||
            (code = snd_pcm_ioplug_set_param_minmax(&io_, SND_PCM_IOPLUG_HW_PERIODS, 2, 64)) < 0) {
            snd_pcm_ioplug_delete(&io_);
            return code;
        }
        return 0;
    }
    ~FakePcm() {
        if (wakeFd_ >= 0) ::close(wakeFd_);
    }

    static FakePcm& self(snd_pcm_ioplug_t* io) { return *static_cast<FakePcm*>(io->private_data); }

    void wake() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }

    // A state asked for is entered on the stream's thread, at its next look at the PCM.
    void enterWanted(snd_pcm_ioplug_t* io) {
        const int wanted = wanted_.exchange(-1);
        if (wanted == SND_PCM_STATE_SUSPENDED) suspendedFrom_ = io->state;
        if (wanted >= 0) snd_pcm_ioplug_set_state(io, static_cast<snd_pcm_state_t>(wanted));
    }

    snd_pcm_sframes_t pointer(snd_pcm_ioplug_t* io) {
        enterWanted(io);
        return static_cast<snd_pcm_sframes_t>((played_.load() - base_) % io->buffer_size);
    }

    int revents(snd_pcm_ioplug_t* io, unsigned short* revents) {
        looks_.fetch_add(1);
        enterWanted(io);
        const snd_pcm_state_t state = io->state;
        if (state == SND_PCM_STATE_SUSPENDED || state == SND_PCM_STATE_DISCONNECTED ||
            state == SND_PCM_STATE_XRUN) {
            *revents = POLLERR; // the wake stays pending: every poll says so again
            return 0;
        }
        uint64_t count = 0;
        *revents = ::read(wakeFd_, &count, sizeof count) == sizeof count ? POLLOUT : 0;
        return 0;
    }

    snd_pcm_ioplug_t io_{};
    int wakeFd_ = -1;
    std::atomic<uint64_t> played_{0};
    uint64_t base_ = 0; // played when the PCM was last prepared (the stream thread's)
    std::atomic<int> wanted_{-1};
    std::atomic<int> looks_{0};
    std::atomic<bool> unplugged_{false};
    snd_pcm_state_t suspendedFrom_ = SND_PCM_STATE_RUNNING; // the stream thread's
};

} // namespace

// A card's driver answers -EAGAIN to a resume while the card is still waking up from a suspend; alsa-lib's
// I/O plugin always answers 0. The fake card's answer is given here, in front of alsa-lib's own.
extern "C" int snd_pcm_resume(snd_pcm_t* pcm) {
    static const auto alsa = reinterpret_cast<int (*)(snd_pcm_t*)>(dlsym(RTLD_NEXT, "snd_pcm_resume"));
    const int answer = FakePcm::resumeAnswer(pcm);
    return answer != 0 ? answer : alsa(pcm);
}

namespace {

// Waits up to ten seconds for the condition; whether it came.
bool eventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A looping-buffer device over the fake card, with a "DeviceRemoved" listener that counts the reports.
struct LoopingBufferRig {
    LoopingBufferRig() {
        device.setCallback(&Counter::callback, &counter, nullptr);
        setListener(
            listeners,
            [](const char*, DeviceHandle, int, void* object) {
                static_cast<std::atomic<int>*>(object)->fetch_add(1);
            },
            "DeviceRemoved", 0, &removals);
        device.setListenerTable(&listeners);
        device.setListenerLock(&lock);
    }
    ~LoopingBufferRig() {
        std::lock_guard<std::mutex> hold(lock);
        clearListeners(listeners);
    }

    static std::shared_ptr<platform::ds::AlsaDsSystem> fakeSystem() {
        auto system = std::make_shared<platform::ds::AlsaDsSystem>(
            std::vector<platform::alsa::PcmName>{{"fake", "Fake"}}, std::vector<platform::alsa::PcmName>{});
        system->setPcmOpener(&FakePcm::open);
        return system;
    }

    std::shared_ptr<platform::ds::AlsaDsSystem> system = fakeSystem();
    DirectSoundDevice device{system, system->outputDevices().at(0), {}, nullptr};
    Counter counter;
    PropertyTable listeners;
    std::mutex lock;
    std::atomic<int> removals{0};
};

// A looping-buffer device whose card is unplugged while it streams tells the "DeviceRemoved" listener and
// stops counting as primed.
TEST(AlsaBackends, LoopingBufferDeviceReportsAnUnpluggedCard) {
    LoopingBufferRig rig;
    DirectSoundDevice& device = rig.device;
    Counter& counter = rig.counter;
    std::atomic<int>& removals = rig.removals;
    ASSERT_EQ(device.acquire(true), AbOk);
    ASSERT_EQ(device.prime(true), AbOk);
    FakePcm* pcm = FakePcm::stream.load();
    ASSERT_NE(pcm, nullptr);
    ASSERT_TRUE(counter.waitFor(1));

    pcm->enter(SND_PCM_STATE_DISCONNECTED);
    EXPECT_TRUE(eventually([&] { return removals.load() > 0; }));
    EXPECT_FALSE(device.isPrimed());
    EXPECT_EQ(device.prime(false), AbOk);
    EXPECT_EQ(removals.load(), 1);
    EXPECT_EQ(device.acquire(false), AbOk);
}

// A card suspended while the looping-buffer device streams, which answers -EAGAIN to every resume while it
// wakes up. The timer passes never wait for it: the stream goes on once the card is awake, whether it resumes
// where it stood or is prepared again; a card unplugged while it wakes up is reported gone; and the control
// thread can close the device (which waits for the timer's pass and takes the device lock) while the card
// is still waking up.
TEST(AlsaBackends, LoopingBufferDeviceNeverWaitsForACardWakingUp) {
    LoopingBufferRig rig;
    DirectSoundDevice& device = rig.device;
    Counter& counter = rig.counter;
    std::atomic<int>& removals = rig.removals;
    ASSERT_EQ(device.acquire(true), AbOk);
    FakePcm::awake();
    FakePcm* pcm = nullptr;
    // Plays until the device has delivered that many more blocks.
    auto streams = [&](int more) {
        const int until = counter.blocks.load() + more;
        return eventually([&] {
            pcm->play(128);
            return counter.blocks.load() >= until;
        });
    };
    auto triedToResume = [&] {
        const int resumes = FakePcm::resumes.load();
        return eventually([&] { return FakePcm::resumes.load() >= resumes + 2; });
    };

    ASSERT_EQ(device.prime(true), AbOk);
    ASSERT_NE(pcm = FakePcm::stream.load(), nullptr);
    ASSERT_TRUE(streams(2));
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "resumed in place" : "prepared again");
        pcm->suspend(inPlace);
        ASSERT_TRUE(triedToResume());
        FakePcm::awake();
        EXPECT_TRUE(streams(3));
        EXPECT_TRUE(device.isPrimed());
    }

    pcm->suspend(true);
    ASSERT_TRUE(triedToResume());
    pcm->enter(SND_PCM_STATE_DISCONNECTED);
    EXPECT_TRUE(eventually([&] { return removals.load() > 0; }));
    EXPECT_FALSE(device.isPrimed());
    EXPECT_EQ(device.prime(false), AbOk);
    FakePcm::awake();

    ASSERT_EQ(device.prime(true), AbOk);
    ASSERT_NE(pcm = FakePcm::stream.load(), nullptr);
    ASSERT_TRUE(streams(2));
    pcm->suspend(true);
    ASSERT_TRUE(triedToResume());
    auto closing = std::async(std::launch::async, [&] { return device.acquire(false); });
    // A bound for a hang: a pass that waits for the card holds the device until the card wakes up.
    const bool closed = closing.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    FakePcm::awake();
    EXPECT_TRUE(closed) << "closing the device waited for the card to wake up";
    EXPECT_EQ(closing.get(), AbOk);
    EXPECT_EQ(removals.load(), 1);
    FakePcm::resumesInPlace.store(false);
}

// A suspended card is resumed and the stream goes on; an unplugged one ends the stream thread, which no
// longer polls, and the device stops counting as primed. Neither makes the stream thread go round without
// end.
TEST(AlsaBackends, WaveDeviceRecoversASuspendAndStopsOnAnUnpluggedCard) {
    auto system = std::make_shared<platform::wave::AlsaWaveSystem>(
        std::vector<platform::alsa::PcmName>{{"fake", "Fake"}}, std::vector<platform::alsa::PcmName>{});
    system->setPcmOpener(&FakePcm::open);
    MmeDevice device(system, 0);
    Counter counter;
    device.setCallback(&Counter::callback, &counter, nullptr);
    ASSERT_EQ(device.acquire(true), AbOk);
    int32_t frames = 256;
    ASSERT_EQ(device.setProperty("BufferSize", &frames, 4), AbOk);
    ASSERT_EQ(device.prime(true), AbOk);
    FakePcm* pcm = FakePcm::stream.load();
    ASSERT_NE(pcm, nullptr);
    for (int block = 1; block <= 4; ++block) {
        pcm->play(256);
        ASSERT_TRUE(counter.waitFor(block)) << block;
    }

    pcm->enter(SND_PCM_STATE_SUSPENDED);
    const int before = counter.blocks.load();
    EXPECT_TRUE(eventually([&] {
        pcm->play(256);
        return counter.blocks.load() >= before + 4;
    }));
    EXPECT_TRUE(device.isPrimed());

    pcm->enter(SND_PCM_STATE_DISCONNECTED);
    EXPECT_TRUE(eventually([&] { return !device.isPrimed(); }));
    const int looks = pcm->looks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(pcm->looks(), looks);
    EXPECT_EQ(device.prime(false), AbOk);

    // A new stream on a card that is back plays again.
    ASSERT_EQ(device.prime(true), AbOk);
    pcm = FakePcm::stream.load();
    ASSERT_NE(pcm, nullptr);
    const int restarted = counter.blocks.load();
    pcm->play(256);
    EXPECT_TRUE(counter.waitFor(restarted + 1));
    EXPECT_EQ(device.prime(false), AbOk);
    EXPECT_EQ(device.acquire(false), AbOk);
}

} // namespace
