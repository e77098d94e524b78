// abtone [--seconds N] [--frequency HZ] DEVICE
// Plays a sine tone (440 Hz, -12 dB) for two seconds on the first two output ports of the audio device
// whose name is DEVICE, or begins with it ("DS " takes the first looping-buffer device, as the pre-listen
// output does). The device is opened, started, stopped and closed through the device functions, and the
// blocks it ran are counted. SELVANECX_AUDIO=sim plays through the same back-ends on simulated devices, at
// the pace of the real clock.

#include "ab/src/AbStatus.h"
#include "ab/src/AudioIoBlock.h"
#include "ab/src/DeviceFunctions.h"
#include "ab/src/Init_AB.h"
#include "gp/src/Common/Init_GP.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shared between main and the callback, which runs while main sleeps. The counters are atomic
// because main reads what the callback adds. The frequency and rate are plain, so they must be set
// before the callback is registered, and main does not touch the phase.
struct Tone {
    double frequency = 440.0;
    double phase = 0.0;
    int32_t rate = 44100;
    std::atomic<long> blocks{0};
    std::atomic<long> frames{0};
};

void play(AudioIoBlock* block, int, void* data, void*) {
    auto* tone = static_cast<Tone*>(data);
    // The angle the sine advances in one frame: 440 Hz at 44100 Hz gives about 0.0627.
    const double step = 2.0 * M_PI * tone->frequency / tone->rate;
    for (int i = 0; i < block->frames; ++i) {
        const auto sample = static_cast<float>(0.25 * std::sin(tone->phase));
        tone->phase += step;
        // The phase is carried over from block to block, so the wave has no jump at the border.
        // Taking off a full turn keeps the number small, and with it the precision of the sine.
        if (tone->phase > 2.0 * M_PI) tone->phase -= 2.0 * M_PI;
        for (int c = 0; c < block->output.count && c < 2; ++c)
            block->output.buffers[c][i] = sample;
        // Further outputs are written with zeros, so none plays whatever its buffer held before.
        for (int c = 2; c < block->output.count; ++c)
            block->output.buffers[c][i] = 0.0f;
    }
    tone->blocks.fetch_add(1);
    tone->frames.fetch_add(block->frames);
}

// Gives an empty string if the name cannot be read. findDevice can then never match that device,
// because main refuses an empty wanted name.
std::string nameOf(DeviceHandle device) {
    unsigned size = 0;
    int flags = 0;
    if (abGetPropertyInfo("DeviceName", device, &size, &flags) != AbOk || size == 0) return {};
    // The extra zero byte ends the string even if the property fills its whole size.
    std::vector<char> name(size + 1, 0);
    abGetProperty("DeviceName", device, name.data(), &size);
    return name.data();
}

// Fills names in step with the handles, so one index serves both. The caller prints the names when
// nothing matches.
DeviceHandle findDevice(const std::string& wanted, std::vector<std::string>& names) {
    unsigned size = 0;
    int flags = 0;
    abGetManagerPropertyInfo("AudioDeviceList", &size, &flags);
    std::vector<int32_t> handles(size / 4);
    size = static_cast<unsigned>(handles.size() * 4);
    if (size) abGetManagerProperty("AudioDeviceList", handles.data(), &size);
    for (int32_t handle : handles)
        names.push_back(nameOf(handle));
    // Exact names are tried over the whole list before beginnings. With "DS A long" listed ahead
    // of "DS A", asking for "DS A" still gets the second one.
    for (size_t i = 0; i < handles.size(); ++i)
        if (names[i] == wanted) return handles[i];
    // Searching backwards from position 0 can match only at the start of the name, so the first
    // device that begins with the text wins.
    for (size_t i = 0; i < handles.size(); ++i)
        if (names[i].rfind(wanted, 0) == 0) return handles[i];
    return noDevice;
}

int usage() {
    std::fprintf(stderr, "usage: abtone [--seconds N] [--frequency HZ] DEVICE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 2.0;
    Tone tone;
    std::string wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option without a value after it falls through to the usage text, as does a second
        // device name.
        if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--frequency" && i + 1 < argc) {
            tone.frequency = std::atof(argv[++i]);
        } else if (wanted.empty() && !arg.empty() && arg[0] != '-') {
            wanted = arg;
        } else {
            return usage();
        }
    }
    // The ranges are written as negated conditions so that a NaN from atof fails them too. Text
    // that is not a number gives 0 and is refused as well.
    if (wanted.empty() || !(seconds > 0 && seconds <= 60) || !(tone.frequency > 0 && tone.frequency < 20000))
        return usage();
    if (!gpInit(gpVersion, gpBuild) || !abInit(abVersion, abBuild)) {
        std::fprintf(stderr, "abtone: the audio layer did not start\n");
        return 1;
    }
    abCreateDeviceManager(0x10001, nullptr);
    std::vector<std::string> names;
    const DeviceHandle device = findDevice(wanted, names);
    int result = 0;
    if (device == noDevice) {
        std::fprintf(stderr, "abtone: no audio device \"%s\"; there are:\n", wanted.c_str());
        for (const std::string& name : names)
            std::fprintf(stderr, "  %s\n", name.c_str());
        result = 1;
    } else if (AbStatus status = abAcquire(device, true); status != AbOk) {
        std::fprintf(stderr, "abtone: %s cannot be opened (%d)\n", nameOf(device).c_str(), status);
        result = 1;
    } else {
        unsigned size = 4;
        abGetProperty("SampleRate", device, &tone.rate, &size);
        // The callback divides by the rate, so a value that is missing or not positive must not
        // reach it.
        if (tone.rate <= 0) tone.rate = 44100;
        // Registered once the rate is final and before the device starts, so the first block
        // already has its tone.
        abSetDeviceCallback(device, &play, &tone, nullptr);
        // Taken before the start, so the measured time includes starting and stopping the device.
        // The frames a second printed below can therefore lie somewhat under the device's rate.
        const auto start = std::chrono::steady_clock::now();
        if (AbStatus status = abPrime(device, true); status != AbOk) {
            std::fprintf(stderr, "abtone: %s cannot be started (%d)\n", nameOf(device).c_str(), status);
            result = 1;
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            abPrime(device, false);
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("%s: %.0f Hz for %.2f s at %d Hz: %ld blocks, %ld frames (%.0f frames a second)\n",
                        nameOf(device).c_str(), tone.frequency, elapsed, tone.rate, tone.blocks.load(),
                        tone.frames.load(), tone.frames.load() / elapsed);
        }
        // Also reached when the start failed. The device is made to forget the callback before it
        // is released, because it holds a pointer to tone, a local of this function.
        abSetDeviceCallback(device, nullptr, nullptr, nullptr);
        abAcquire(device, false);
    }
    // Every outcome after the start of the layer ends here, with the exit code kept in result.
    abDestroyDeviceManager();
    abExit();
    gpExit();
    return result;
}
